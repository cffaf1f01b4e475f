#pragma once

#include <sys/types.h>

// The user that permission checks run as when the tests run as root: nobody, in its own group.
constexpr uid_t UnprivilegedUser = 65534;
constexpr gid_t UnprivilegedGroup = 65534;

// The report of a check that could not give up root's rights.
extern const char *const CannotDropPrivileges;

// Makes the calling process the unprivileged user, with no supplementary groups, when it runs as
// root; there is no way back, so call it in a child. Says whether the process now runs without
// root's rights.
bool BecomeUnprivileged();
