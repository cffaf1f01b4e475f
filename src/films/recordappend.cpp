#include "recordappend.h"

#include "failure.h"
#include "filmserror.h"
#include "hosterrors.h"
#include "hostfile.h"

#include <algorithm>
#include <array>

namespace {

// Records per write: a little under a megabyte.
constexpr std::size_t RecordsPerWrite = 14563;

constexpr auto RecordSize = static_cast<std::int64_t>(sizeof(TFilm));

// The open file; closed on the way out of any failure.
class OpenRecordFile {
public:
    explicit OpenRecordFile(const QString &name) : name_(name)
    {
        std::int32_t code = Open(host::Disposition::OpenExisting);
        if (code == host::FileNotFound) {
            // Made here only when nobody made it meanwhile: only then is it removed on failure.
            code = Open(host::Disposition::CreateNew);
            made_ = code == host::NoError;
            if (code == host::FileExists) {
                // Gone again as well: what stopped the making is the answer.
                const std::int32_t again = Open(host::Disposition::OpenExisting);
                code = again == host::FileNotFound ? host::FileExists : again;
            }
        }
        if (code != host::NoError)
            throw MakeInOutError(code);
    }
    ~OpenRecordFile()
    {
        if (!file_.IsNull())
            host::CloseFile(file_);
    }
    OpenRecordFile(const OpenRecordFile &) = delete;
    OpenRecordFile &operator=(const OpenRecordFile &) = delete;

    host::File &File() { return file_; }
    bool Made() const { return made_; }

    // Closes the file, and removes it when this open made it; after a failure.
    void Abandon()
    {
        host::CloseFile(file_);
        if (made_)
            host::DeleteFile(name_);
    }

    std::int32_t Close() { return host::CloseFile(file_); }

private:
    std::int32_t Open(host::Disposition disposition)
    {
        return host::OpenFile(name_, host::Access::ReadWrite, host::Share::ReadWrite, disposition,
                              file_);
    }

    QString name_;
    host::File file_;
    bool made_ = false;
};

}  // namespace

AppendResult AppendFilms(const QString &name, std::span<const TFilm> films, bool overTail,
                         const std::function<void(std::int64_t)> &step)
{
    OpenRecordFile open(name);
    host::File &file = open.File();
    const auto fail = [&](std::int32_t code) {
        open.Abandon();
        throw MakeInOutError(code);
    };

    std::int64_t size = 0;
    if (const std::int32_t code = host::FileSize(file, size))
        fail(code);
    AppendResult result;
    result.RecordsBefore = size / RecordSize;
    const auto tailSize = static_cast<std::uint32_t>(size % RecordSize);
    std::array<char, sizeof(TFilm)> tail{};
    if (tailSize != 0) {
        if (!overTail) {
            open.Abandon();
            throw FilmsError(
                QStringLiteral("%1 ends in a partial record of %2 %3 after record %4; "
                               "nothing was written (--over-tail writes over it).")
                    .arg(name)
                    .arg(tailSize)
                    .arg(tailSize == 1 ? QStringLiteral("byte") : QStringLiteral("bytes"))
                    .arg(result.RecordsBefore));
        }
        // Kept to be put back if the new records do not all reach the file.
        std::uint32_t got = 0;
        if (const std::int32_t code = host::SeekFile(file, size - tailSize))
            fail(code);
        if (const std::int32_t code = host::ReadFile(file, tail.data(), tailSize, got))
            fail(code);
        if (got != tailSize)
            fail(100);
    }
    if (films.empty()) {
        if (const std::int32_t code = open.Close())
            throw MakeInOutError(code);
        return result;
    }
    const std::int64_t start = result.RecordsBefore * RecordSize;
    if (const std::int32_t code = host::SeekFile(file, start))
        fail(code);

    const auto putBack = [&](std::int32_t code) {
        // The file as it was: its whole records, then the partial one written over.
        host::TruncateFile(file, start);
        std::uint32_t written = 0;
        if (tailSize != 0)
            host::WriteFile(file, tail.data(), tailSize, written);
        if (open.Made())
            open.Abandon();
        else
            host::CloseFile(file);
        throw MakeInOutError(code);
    };
    for (std::size_t done = 0; done < films.size();) {
        const std::size_t count = std::min(RecordsPerWrite, films.size() - done);
        std::uint32_t written = 0;
        if (const std::int32_t code =
                host::WriteFile(file, films.data() + done,
                                static_cast<std::uint32_t>(count * sizeof(TFilm)), written))
            putBack(code);
        done += count;
        result.Written = static_cast<std::int64_t>(done);
        if (step)
            step(result.Written);
    }
    if (const std::int32_t code = open.Close())
        throw MakeInOutError(code);
    return result;
}
