/*
 * Drops the groups before the user, since after setuid the process could no longer change them.
 */
#include "unprivileged.h"

#include <grp.h>
#include <unistd.h>

const char *const CannotDropPrivileges = "cannot become nobody";

bool BecomeUnprivileged()
{
    return ::getuid() != 0
           || (::setgroups(0, nullptr) == 0 && ::setgid(UnprivilegedGroup) == 0
               && ::setuid(UnprivilegedUser) == 0);
}
