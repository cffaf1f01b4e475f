#pragma once

#include "hostfile.h"

#include <QString>

#include <cstdint>

// A way to open a file through the host: the access it asks, what it lets other opens do, and
// whether it creates the file.
struct OpenMode {
    const char *Label;
    host::Access AccessAsked;
    host::Share SharingAllowed;
    host::Disposition Creation;
};

// The opens of the file slots: OpenRead, CreateWrite and OpenUpdate.
constexpr OpenMode ReadSharingRead{"read, others read", host::Access::Read, host::Share::Read,
                                   host::Disposition::OpenExisting};
constexpr OpenMode CreateSharingRead{"create for writing, others read", host::Access::Write,
                                     host::Share::Read, host::Disposition::CreateAlways};
constexpr OpenMode UpdateSharingAll{"read and write, others too", host::Access::ReadWrite,
                                    host::Share::ReadWrite, host::Disposition::OpenExisting};

// The other opens the host offers, none of which empties the file.
constexpr OpenMode WriteSharingRead{"write, others read", host::Access::Write, host::Share::Read,
                                    host::Disposition::OpenExisting};
constexpr OpenMode UpdateSharingRead{"read and write, others read", host::Access::ReadWrite,
                                     host::Share::Read, host::Disposition::OpenExisting};
constexpr OpenMode ReadSharingAll{"read, others read and write", host::Access::Read,
                                  host::Share::ReadWrite, host::Disposition::OpenExisting};
constexpr OpenMode WriteSharingAll{"write, others read and write", host::Access::Write,
                                   host::Share::ReadWrite, host::Disposition::OpenExisting};

// Every access with every sharing, each opening the file as it is, so that a refused open can be
// seen to leave it alone.
constexpr OpenMode EveryAccessAndSharing[] = {ReadSharingRead, WriteSharingRead, UpdateSharingRead,
                                              ReadSharingAll,  WriteSharingAll,  UpdateSharingAll};

// Opens `name` as `mode` asks and returns the host's result code.
std::int32_t OpenAs(const QString &name, const OpenMode &mode, host::File &file);

// Closes `file` when an open left it open and returns the close's code; NoError for the null
// handle a refused open leaves, so that a test can close whatever its open gave and still see a
// close that fails.
std::int32_t CloseIfOpen(host::File &file);
