#pragma once

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/types.h>

// The POSIX calls the file layer makes, gathered in one table. The program always uses the real
// ones; tests put a table in place that makes any one of them fail, to see that every failure
// ends in a result code and leaves no descriptor or stray byte behind.
namespace host {

struct SystemCalls {
    int (*Open)(const char *path, int flags, mode_t mode);
    ssize_t (*Read)(int fd, void *buffer, size_t count);
    ssize_t (*Pread)(int fd, void *buffer, size_t count, off_t offset);
    ssize_t (*Write)(int fd, const void *buffer, size_t count);
    off_t (*Lseek)(int fd, off_t offset, int whence);
    int (*Fstat)(int fd, struct stat *status);
    int (*Lstat)(const char *path, struct stat *status);
    int (*Stat)(const char *path, struct stat *status);
    int (*Fstatat)(int folder, const char *name, struct stat *status, int flags);
    ssize_t (*Readlink)(const char *path, char *buffer, size_t size);
    // Only the commands that take an int or no argument.
    int (*Fcntl)(int fd, int command, int argument);
    // The commands that take a lock description: F_OFD_SETLK and F_OFD_GETLK.
    int (*FcntlLock)(int fd, int command, struct flock *lock);
    int (*Ftruncate)(int fd, off_t length);
    // Linux releases the descriptor even when close reports a failure.
    int (*Close)(int fd);
    int (*Unlink)(const char *path);
    int (*Poll)(pollfd *fds, nfds_t count, int timeoutMilliseconds);
    ssize_t (*Pwrite)(int fd, const void *buffer, size_t count, off_t offset);
    int (*Fdatasync)(int fd);
    int (*Fsync)(int fd);
    int (*Flock)(int fd, int operation);
    int (*Linkat)(int fromFolder, const char *from, int toFolder, const char *to, int flags);
};

// The real calls.
const SystemCalls &RealSystemCalls();

// The calls the file layer makes.
const SystemCalls &Calls();

// Puts another table in place and returns the one that was there.
SystemCalls ReplaceSystemCalls(const SystemCalls &calls);

}  // namespace host
