#pragma once

#include "unprivileged.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Checks that must run in a process of their own: as an unprivileged user, with another standard
// input, or with lower limits. A check returns a report, empty when everything held.

// Runs `check` in a forked child and returns its report, or why the child failed.
std::string RunInChild(const std::function<std::string()> &check);

// As RunInChild, with the child's limit `resource` (RLIMIT_NOFILE, RLIMIT_FSIZE, ...) lowered to
// `limit`, soft and hard alike.
std::string RunWithLimit(int resource, std::uint64_t limit,
                         const std::function<std::string()> &check);

// As RunInChild, with the child running as the unprivileged user when the tests run as root, so
// that file permissions hold; the report is CannotDropPrivileges when the child cannot become it.
std::string RunUnprivileged(const std::function<std::string()> &check);

// A user a permission rule must hold for, and how to run a check as that user.
struct TestUser {
    const char *Label;
    std::string (*Run)(const std::function<std::string()> &check);
};

// The user running the tests (root on CI) and an unprivileged one.
std::vector<TestUser> EveryUser();

// What a check found wrong, in the order it checked.
class Report {
public:
    Report &Check(const char *what, std::int64_t actual, std::int64_t expected);
    Report &Check(const char *what, bool holds);
    const std::string &Text() const { return text_; }

private:
    std::string text_;
};

// The number of file descriptors this process has open.
int OpenDescriptorCount();

// A way for a process to have no usable standard input; Prepare makes it so in the calling
// process (run it in a child) and says whether it could.
struct StandardInputCase {
    const char *Label;
    std::function<bool()> Prepare;
};

// A closed standard input, a pipe, /dev/null and a file open only for writing.
std::vector<StandardInputCase> UnusableStandardInputs();
