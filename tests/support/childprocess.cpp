/*
 * Runs checks in forked children, so that what they change in the process (user, limits, standard
 * input) ends with the child. RunInChild carries the report back through a pipe, and
 * RunUnprivileged and RunWithLimit wrap the check in one that first changes the child. Report
 * gathers failures into such a text, which stays empty while all holds.
 */
#include "childprocess.h"

#include <QDir>

#include <cerrno>
#include <string>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

std::string RunInChild(const std::function<std::string()> &check)
{
    int channel[2];
    if (::pipe(channel) != 0)
        return "pipe failed";
    const pid_t child = ::fork();
    if (child == -1)
        return "fork failed";
    if (child == 0) {
        ::close(channel[0]);
        const std::string report = check();
        // An empty report is a write of no bytes and still exits with 0. _exit keeps the child
        // from running the exit handlers and flushing the stdio buffers it copied from the parent.
        const ssize_t written = ::write(channel[1], report.data(), report.size());
        ::_exit(written == static_cast<ssize_t>(report.size()) ? 0 : 1);
    }
    ::close(channel[1]);
    // The parent's copy of the write end must be closed by now, or the read loop would never meet
    // the end of the pipe. Reading comes before waitpid because a child with a report larger than
    // the pipe holds cannot exit until it is read.
    std::string report;
    char chunk[256];
    ssize_t got = 0;
    while ((got = ::read(channel[0], chunk, sizeof chunk)) > 0)
        report.append(chunk, static_cast<std::size_t>(got));
    ::close(channel[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    // The number is the raw wait status, not the exit code: on Linux an exit with 1 shows as 256,
    // a kill by signal 9 as 9.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        report += " [child ended abnormally, status " + std::to_string(status) + "]";
    return report;
}

std::string RunUnprivileged(const std::function<std::string()> &check)
{
    return RunInChild(
        [&]() -> std::string { return BecomeUnprivileged() ? check() : CannotDropPrivileges; });
}

std::string RunWithLimit(int resource, std::uint64_t limit,
                         const std::function<std::string()> &check)
{
    return RunInChild([&]() -> std::string {
        // Descriptors already open stay open under a lower RLIMIT_NOFILE, so the pipe for the
        // report still works.
        const rlimit lowered{rlim_t(limit), rlim_t(limit)};
        if (::setrlimit(resource, &lowered) != 0)
            return "cannot lower the limit";
        return check();
    });
}

std::vector<TestUser> EveryUser()
{
    return {{"as the user running the tests", RunInChild},
            {"as an unprivileged user", RunUnprivileged}};
}

Report &Report::Check(const char *what, std::int64_t actual, std::int64_t expected)
{
    if (actual != expected)
        text_ += std::string(what) + ": " + std::to_string(actual) + " instead of "
                 + std::to_string(expected) + "; ";
    return *this;
}

Report &Report::Check(const char *what, bool holds)
{
    if (!holds)
        text_ += std::string(what) + " does not hold; ";
    return *this;
}

int OpenDescriptorCount()
{
    // QDir::System keeps the entries whose link leads to no path, such as pipes and sockets.
    return int(QDir(QStringLiteral("/proc/self/fd"))
                   .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System)
                   .size());
}

std::vector<StandardInputCase> UnusableStandardInputs()
{
    // EBADF counts as success for the closed case, since the input was closed already. The pipe's
    // write end stays open, so a read there waits instead of finding the end.
    return {
        {"closed", [] { return ::close(STDIN_FILENO) == 0 || errno == EBADF; }},
        {"pipe",
         [] {
             int ends[2];
             return ::pipe(ends) == 0 && ::dup2(ends[0], STDIN_FILENO) == STDIN_FILENO;
         }},
        {"/dev/null",
         [] {
             const int fd = ::open("/dev/null", O_RDONLY);
             return fd >= 0 && ::dup2(fd, STDIN_FILENO) == STDIN_FILENO;
         }},
        // A regular file that holds two records but is open only for writing.
        {"write-only file",
         [] {
             // O_TMPFILE makes a file without a name, so nothing is left to remove.
             const int fd = ::open("/tmp", O_TMPFILE | O_WRONLY, 0600);
             const std::string records(144, 'r');
             return fd >= 0 && ::write(fd, records.data(), records.size()) == 144
                    && ::dup2(fd, STDIN_FILENO) == STDIN_FILENO;
         }},
    };
}
