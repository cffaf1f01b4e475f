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

const QString Writing = QStringLiteral("writing its journal");
const QString Reading = QStringLiteral("reading it");
const QString PuttingBack = QStringLiteral("putting it back as it was");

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

Header HeaderOf(host::File &file, std::int64_t size, std::int64_t from, std::int64_t keepTo)
{
    const host::FileIdentity identity = host::IdentityOf(file);
    Header header;
    header.Device = identity.Device;
    header.Inode = identity.Inode;
    header.Size = size;
    header.From = from;
    header.Kept = std::max<std::int64_t>(0, keepTo - from);
    return header;
}

// A journal on its way to the disk and the sum of what is in it so far. On a failure that one is
// said and the journal removed: one not whole that stays is removed unused by the next command.
class JournalWriter {
public:
    JournalWriter(const QString &journal, host::File &open) : journal_(journal), open_(open) {}
    void Put(const char *bytes, std::uint32_t count);
    void PutBytesOf(host::File &file, std::int64_t from, std::int64_t count, char *block);
    void PutSumAndClose();

private:
    void Discard();
    [[noreturn]] void Fail(std::int32_t code);

    const QString &journal_;
    host::File &open_;
    QCryptographicHash hash_{Hash};
};

void JournalWriter::Discard()
{
    static_cast<void>(host::CloseFile(open_));
    static_cast<void>(host::DeleteFile(journal_));
}

void JournalWriter::Fail(std::int32_t code)
{
    Discard();
    ThrowFileFailure(journal_, code, Writing);
}

void JournalWriter::Put(const char *bytes, std::uint32_t count)
{
    std::uint32_t written = 0;
    if (const std::int32_t code = host::WriteFile(open_, bytes, count, written))
        Fail(code);
    hash_.addData(QByteArrayView(bytes, count));
}

void JournalWriter::PutBytesOf(host::File &file, std::int64_t from, std::int64_t count, char *block)
{
    for (std::int64_t done = 0; done < count;) {
        // A long journal (of a remove near the start) stops when asked, leaving none behind.
        if (const int signal = InterruptingSignal()) {
            Discard();
            throw Interruption(signal);
        }
        const auto want =
            static_cast<std::uint32_t>(std::min<std::int64_t>(BlockSize, count - done));
        std::uint32_t got = 0;
        if (const std::int32_t code = host::ReadFileAt(file, from + done, block, want, got))
            Fail(code);
        if (got != want)
            Fail(ShortRecord);  // the file shrank under its hold: nothing to keep a write of
        Put(block, got);
        done += got;
    }
}

void JournalWriter::PutSumAndClose()
{
    const QByteArray sum = hash_.result();
    std::uint32_t written = 0;
    if (const std::int32_t code = host::WriteFile(open_, sum.constData(),
                                                  static_cast<std::uint32_t>(sum.size()), written))
        Fail(code);
    if (const std::int32_t code = host::SyncFile(open_))
        Fail(code);
    // A delete after a failure: the failure said is the one that matters, and the file is not
    // touched yet.
    if (const std::int32_t code = host::CloseFile(open_)) {
        static_cast<void>(host::DeleteFile(journal_));
        ThrowFileFailure(journal_, code, Writing);
    }
    // Its name must survive a power cut before the file's first byte changes.
    if (const std::int32_t code = host::SyncFolderOf(journal_)) {
        static_cast<void>(host::DeleteFile(journal_));
        ThrowFileFailure(journal_, code, Writing);
    }
}

// Whether the journal's last bytes are the sum of the `end` before them.
bool SumMatches(const QString &journal, host::File &open, std::int64_t end)
{
    QCryptographicHash hash(Hash);
    const auto block = NewBlock();
    std::uint32_t got = 0;
    for (std::int64_t at = 0; at < end;) {
        const auto want = static_cast<std::uint32_t>(std::min<std::int64_t>(BlockSize, end - at));
        CheckFileCall(journal, host::ReadFileAt(open, at, block.get(), want, got), Reading);
        if (got != want)
            break;
        hash.addData(QByteArrayView(block.get(), got));
        at += got;
    }
    std::array<char, HashSize> sum{};
    CheckFileCall(journal, host::ReadFileAt(open, end, sum.data(), HashSize, got), Reading);
    return got == HashSize
           && hash.result() == QByteArrayView(sum.data(), static_cast<qsizetype>(HashSize));
}

// Whether the journal is whole: a header, as many bytes as it says and their sum. `header` is
// left as read.
bool JournalIsWhole(const QString &journal, host::File &open, Header &header)
{
    std::int64_t size = 0;
    CheckFileCall(journal, host::FileSize(open, size), Reading);
    std::uint32_t got = 0;
    CheckFileCall(journal, host::ReadFileAt(open, 0, &header, sizeof header, got), Reading);
    return got == sizeof header && header.Mark == Magic && header.Kept >= 0
           && size == static_cast<std::int64_t>(sizeof header) + header.Kept + HashSize
           && SumMatches(journal, open, size - HashSize);
}

// Writes the bytes a whole journal kept back where they were in the record file `name`.
void PutKeptBytesBack(const QString &journal, host::File &open, const Header &header,
                      const QString &name, host::File &file)
{
    const auto block = NewBlock();
    for (std::int64_t done = 0; done < header.Kept;) {
        const auto want =
            static_cast<std::uint32_t>(std::min<std::int64_t>(BlockSize, header.Kept - done));
        std::uint32_t got = 0;
        CheckFileCall(journal,
                      host::ReadFileAt(open, static_cast<std::int64_t>(sizeof header) + done,
                                       block.get(), want, got),
                      Reading);
        if (got != want)
            ThrowFileFailure(journal, ShortRecord, Reading);  // shrank since it was checked
        CheckFileCall(name, host::WriteFileAt(file, header.From + done, block.get(), got),
                      PuttingBack);
        done += got;
    }
}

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
    const Header header = HeaderOf(file, size, from, keepTo);
    OpenJournal open;
    CheckFileCall(journal,
                  host::OpenFile(journal, host::Access::ReadWrite, host::Share::Read,
                                 host::Disposition::CreateNew, open.File),
                  QStringLiteral("making the journal of a write"));
    JournalWriter writer(journal, open.File);
    writer.Put(reinterpret_cast<const char *>(&header), sizeof header);
    const auto block = NewBlock();
    writer.PutBytesOf(file, from, header.Kept, block.get());
    writer.PutSumAndClose();
}

void RemoveJournal(const QString &journal)
{
    CheckFileCall(journal, host::DeleteFile(journal), QStringLiteral("removing it"));
    CheckFileCall(journal, host::SyncFolderOf(journal), QStringLiteral("removing it"));
}

JournalUse PutBackFromJournal(const QString &journal, const QString &name, host::File &file)
{
    Header header;
    bool whole = false;
    {
        OpenJournal open;
        CheckFileCall(journal,
                      host::OpenFile(journal, host::Access::Read, host::Share::Read,
                                     host::Disposition::OpenExisting, open.File),
                      Reading);
        whole = JournalIsWhole(journal, open.File, header);
        const host::FileIdentity identity = host::IdentityOf(file);
        if (whole && (header.Device != identity.Device || header.Inode != identity.Inode)) {
            // Open for reading: a failed close loses nothing, and lets go of the handle anyway.
            static_cast<void>(host::CloseFile(open.File));
            RemoveJournal(journal);
            return JournalUse::OfAnotherFile;
        }
        if (whole)
            PutKeptBytesBack(journal, open.File, header, name, file);
    }
    if (!whole) {
        RemoveJournal(journal);
        return JournalUse::NotWhole;
    }
    CheckFileCall(name, host::TruncateFile(file, header.Size), PuttingBack);
    CheckFileCall(name, host::SyncFile(file), PuttingBack);
    RemoveJournal(journal);
    return JournalUse::PutBack;
}
