#pragma once

#include <functional>

// Runs a check in a forked child that has dropped to the unprivileged user nobody, so that file
// permissions hold even when the tests run as root. Returns the check's result; false when the
// child could not drop its rights or died.
bool RunUnprivileged(const std::function<bool()> &check);

// Whether this process is privileged enough that it needs RunUnprivileged to meet a refusal.
bool RunningAsRoot();
