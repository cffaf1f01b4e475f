#include "rollbackjournal.h"

#include "filefailure.h"
#include "fileslots.h"
#include "hosterrors.h"
#include "interruption.h"

#include <QCryptographicHash>
#include <QFileInfo>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>

namespace {

constexpr std::array<char, 8> Magic = {'V', 'T', 'K', 'J', 'R', 'N', 'L', '1'};
constexpr std::uint32_t BlockSize = 1 << 20;
constexpr auto Hash = QCryptographicHash::Sha256;
constexpr std::int64_t HashSize = 32;

// Written in the byte order of the machine: a journal is read back only where it was written.
struct Header {
    std::array<char, 8> Mark = Magic;
    std::uint64_t Device = 0;
    std::uint64_t Inode = 0;
    std::int64_t Size = 0;  // of the file before the write
    std::int64_t From = 0;  // the first byte kept
    std::int64_t Kept = 0;  // how many bytes follow the header
    std::array<std::uint64_t, 2> Unused{};
};
static_assert(sizeof(Header) == 64);

const QString Doing = QStringLiteral("writing its journal");

// Closes a journal however the work on it ends.
struct OpenJournal {
    host::File File;
    OpenJournal() = default;
    OpenJournal(const OpenJournal &) = delete;
    OpenJournal &operator=(const OpenJournal &) = delete;
    ~OpenJournal()
    {
        // Left open only when reading it or on a failure on its way: a failed close loses
        // nothing that counts.
        if (!File.IsNull())
            static_cast<void>(host::CloseFile(File));
    }
};

auto NewBlock() { return std::make_unique_for_overwrite<char[]>(BlockSize); }

}  // namespace

QString JournalNameOf(const QString &file) { return file + QStringLiteral("-journal"); }

bool JournalExists(const QString &journal)
{
    bool exists = false;
    CheckFileCall(journal, host::EntryExists(journal, exists),
                  QStringLiteral("cannot look for it"));
    return exists;
}

void WriteJournal(const QString &journal, host::File &file, std::int64_t size, std::int64_t from,
                  std::int64_t keepTo)
{
    const host::FileIdentity identity = host::IdentityOf(file);
    Header header;
    header.Device = identity.Device;
    header.Inode = identity.Inode;
    header.Size = size;
    header.From = from;
    header.Kept = std::max<std::int64_t>(0, keepTo - from);

    OpenJournal open;
    CheckFileCall(journal,
                  host::OpenFile(journal, host::Access::ReadWrite, host::Share::Read,
                                 host::Disposition::CreateNew, open.File),
                  QStringLiteral("making the journal of a write"));
    // On a failure that one is said: a journal not whole that stays is removed unused by the next
    // command.
    const auto fail = [&](std::int32_t code) {
        static_cast<void>(host::CloseFile(open.File));
        static_cast<void>(host::DeleteFile(journal));
        ThrowFileFailure(journal, code, Doing);
    };
    QCryptographicHash hash(Hash);
    const auto put = [&](const char *bytes, std::uint32_t count) {
        std::uint32_t written = 0;
        if (const std::int32_t code = host::WriteFile(open.File, bytes, count, written))
            fail(code);
        hash.addData(QByteArrayView(bytes, count));
    };
    put(reinterpret_cast<const char *>(&header), sizeof header);
    const auto block = NewBlock();
    for (std::int64_t done = 0; done < header.Kept;) {
        // A long journal (of a remove near the start) stops when asked, leaving none behind.
        if (const int signal = InterruptingSignal()) {
            // Not whole: one that stays is removed unused by the next command.
            static_cast<void>(host::CloseFile(open.File));
            static_cast<void>(host::DeleteFile(journal));
            throw Interruption(signal);
        }
        const auto want =
            static_cast<std::uint32_t>(std::min<std::int64_t>(BlockSize, header.Kept - done));
        std::uint32_t got = 0;
        if (const std::int32_t code = host::ReadFileAt(file, from + done, block.get(), want, got))
            fail(code);
        if (got != want)
            fail(ShortRecord);  // the file shrank under its hold: nothing to keep a write of
        put(block.get(), got);
        done += got;
    }
    const QByteArray sum = hash.result();
    std::uint32_t written = 0;
    if (const std::int32_t code = host::WriteFile(open.File, sum.constData(),
                                                  static_cast<std::uint32_t>(sum.size()), written))
        fail(code);
    if (const std::int32_t code = host::SyncFile(open.File))
        fail(code);
    // A delete after a failure: the failure said is the one that matters, and the file is not
    // touched yet.
    if (const std::int32_t code = host::CloseFile(open.File)) {
        static_cast<void>(host::DeleteFile(journal));
        ThrowFileFailure(journal, code, Doing);
    }
    // Its name must survive a power cut before the file's first byte changes.
    if (const std::int32_t code = host::SyncFolderOf(journal)) {
        static_cast<void>(host::DeleteFile(journal));
        ThrowFileFailure(journal, code, Doing);
    }
}

void RemoveJournal(const QString &journal)
{
    CheckFileCall(journal, host::DeleteFile(journal), QStringLiteral("removing it"));
    CheckFileCall(journal, host::SyncFolderOf(journal), QStringLiteral("removing it"));
}

JournalUse PutBackFromJournal(const QString &journal, const QString &name, host::File &file)
{
    const QString puttingBack = QStringLiteral("putting it back as it was");
    const QString doing = QStringLiteral("reading it");
    Header header;
    bool whole = false;
    {
        OpenJournal open;
        CheckFileCall(journal,
                      host::OpenFile(journal, host::Access::Read, host::Share::Read,
                                     host::Disposition::OpenExisting, open.File),
                      doing);
        std::int64_t size = 0;
        CheckFileCall(journal, host::FileSize(open.File, size), doing);
        std::uint32_t got = 0;
        CheckFileCall(journal, host::ReadFileAt(open.File, 0, &header, sizeof header, got), doing);
        whole = got == sizeof header && header.Mark == Magic && header.Kept >= 0
                && size == static_cast<std::int64_t>(sizeof header) + header.Kept + HashSize;
        if (whole) {
            QCryptographicHash hash(Hash);
            const auto block = NewBlock();
            const std::int64_t end = size - HashSize;
            for (std::int64_t at = 0; at < end;) {
                const auto want =
                    static_cast<std::uint32_t>(std::min<std::int64_t>(BlockSize, end - at));
                CheckFileCall(journal, host::ReadFileAt(open.File, at, block.get(), want, got),
                              doing);
                if (got != want)
                    break;
                hash.addData(QByteArrayView(block.get(), got));
                at += got;
            }
            std::array<char, HashSize> sum{};
            CheckFileCall(journal, host::ReadFileAt(open.File, end, sum.data(), HashSize, got),
                          doing);
            whole =
                got == HashSize
                && hash.result() == QByteArrayView(sum.data(), static_cast<qsizetype>(HashSize));
        }
        const host::FileIdentity identity = host::IdentityOf(file);
        if (whole && (header.Device != identity.Device || header.Inode != identity.Inode)) {
            // Open for reading: a failed close loses nothing, and lets go of the handle anyway.
            static_cast<void>(host::CloseFile(open.File));
            RemoveJournal(journal);
            return JournalUse::OfAnotherFile;
        }
        if (whole) {
            const auto block = NewBlock();
            for (std::int64_t done = 0; done < header.Kept;) {
                const auto want = static_cast<std::uint32_t>(
                    std::min<std::int64_t>(BlockSize, header.Kept - done));
                CheckFileCall(journal,
                              host::ReadFileAt(open.File,
                                               static_cast<std::int64_t>(sizeof header) + done,
                                               block.get(), want, got),
                              doing);
                if (got != want)
                    ThrowFileFailure(journal, ShortRecord, doing);  // shrank since it was checked
                CheckFileCall(name, host::WriteFileAt(file, header.From + done, block.get(), got),
                              puttingBack);
                done += got;
            }
        }
    }
    if (!whole) {
        RemoveJournal(journal);
        return JournalUse::NotWhole;
    }
    CheckFileCall(name, host::TruncateFile(file, header.Size), puttingBack);
    CheckFileCall(name, host::SyncFile(file), puttingBack);
    RemoveJournal(journal);
    return JournalUse::PutBack;
}
