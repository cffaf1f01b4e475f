#include "appendcommands.h"

#include "bytesource.h"
#include "codepage.h"
#include "decimalseparator.h"
#include "filmserror.h"
#include "hosterrors.h"
#include "hostfile.h"
#include "interruption.h"
#include "progressbar.h"
#include "recordappend.h"
#include "recordencoder.h"
#include "stagedrecords.h"

#include <QFileInfo>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

// Bad lines named one by one before the rest are only counted.
constexpr int BadLinesShown = 10;

// The record file taken for writing when it is there; a missing one is made at the end.
std::unique_ptr<RecordFileWrite> TakeIfThere(const QString &file, std::chrono::milliseconds wait)
{
    try {
        return std::make_unique<RecordFileWrite>(file, wait);
    } catch (const FilmsError &error) {
        if (error.Code == host::FileNotFound)
            return nullptr;
        throw;
    }
}

// Reads every line into `staged`; raises FilmsError naming the bad lines when there are any.
void StageLines(ByteSource &source, const QString &sourceName, const QString &file,
                const ImportOptions &options, StagedRecords &staged)
{
    const RecordEncoder encoder(AnsiCodePage(), DecimalSeparator());
    DelimitedReader reader(source, options.Format);
    std::vector<std::string_view> fields;
    std::string error;
    QString problems;
    int bad = 0;
    const auto complain = [&](long long line, const std::string &why) {
        if (++bad <= BadLinesShown)
            problems += QStringLiteral("%1: line %2: %3.\n")
                            .arg(sourceName)
                            .arg(line)
                            .arg(QString::fromStdString(why));
    };
    ProgressBar bar("reading", 0);
    bool first = true;
    TFilm film{};
    while (reader.Next(fields, error)) {
        bar.Step(static_cast<std::int64_t>(reader.Position()));
        if (std::exchange(first, false) && options.Header)
            continue;
        if (fields.size() != FilmColumnCount) {
            complain(reader.LineNumber(),
                     std::to_string(fields.size()) + (fields.size() == 1 ? " field" : " fields")
                         + " where a film has 5 (title, genre, country, year, duration)");
            continue;
        }
        if (const auto problem =
                encoder.Encode({fields[0], fields[1], fields[2], fields[3], fields[4]}, film)) {
            complain(reader.LineNumber(),
                     std::string(FieldName(problem->Field)) + ": " + problem->Why);
            continue;
        }
        if (bad == 0)
            staged.Add(film);
    }
    if (!error.empty())
        complain(reader.LineNumber(), error);
    if (bad > BadLinesShown)
        problems +=
            QStringLiteral("%1: %2 more bad %3.\n")
                .arg(sourceName)
                .arg(bad - BadLinesShown)
                .arg(bad - BadLinesShown == 1 ? QStringLiteral("line") : QStringLiteral("lines"));
    if (bad != 0) {
        problems += QStringLiteral("%1: nothing was written.").arg(file);
        throw FilmsError(problems);
    }
    staged.Finish();
}

std::int64_t Import(const QString &file, std::unique_ptr<RecordFileWrite> write,
                    StagedRecords &staged, ByteSource &source, const QString &sourceName,
                    const ImportOptions &options)
{
    StageLines(source, sourceName, file, options, staged);
    ProgressBar bar("writing", staged.Count());
    AppendStaged(file, write.get(), staged,
                 {options.OverTail, options.Wait, [&](std::int64_t done) { bar.Step(done); }});
    return staged.Count();
}

}  // namespace

std::int64_t ImportFilms(const QString &file, const QString &source, const ImportOptions &options)
{
    // The file first, so that one that cannot be written is refused before the source is read.
    std::unique_ptr<RecordFileWrite> write = TakeIfThere(file, options.Wait);
    StagedRecords staged(file);
    const std::unique_ptr<DescriptorSource> text = DescriptorSource::Open(source);
    const host::FileIdentity target =
        write ? host::IdentityOf(write->File()) : host::FileIdentity{};
    if (write && target.Device == text->Device() && target.Inode == text->Inode())
        throw FilmsError(QStringLiteral("%1: is the file the records would be written to; "
                                        "nothing was written.")
                             .arg(text->Name()));
    return Import(file, std::move(write), staged, *text, text->Name(), options);
}

std::int64_t ImportFilms(const QString &file, ByteSource &source, const QString &sourceName,
                         const ImportOptions &options)
{
    std::unique_ptr<RecordFileWrite> write = TakeIfThere(file, options.Wait);
    StagedRecords staged(file);
    return Import(file, std::move(write), staged, source, sourceName, options);
}

void AddFilm(const QString &file, const std::array<QString, 5> &texts, bool overTail,
             std::chrono::milliseconds wait)
{
    const RecordEncoder encoder(AnsiCodePage(), DecimalSeparator());
    std::array<QByteArray, FilmColumnCount> utf8;
    std::array<std::string_view, FilmColumnCount> views;
    for (std::size_t i = 0; i < FilmColumnCount; ++i) {
        utf8[i] = texts[i].toUtf8();
        views[i] = std::string_view(utf8[i].constData(), static_cast<std::size_t>(utf8[i].size()));
    }
    TFilm film{};
    if (const auto problem = encoder.Encode(views, film))
        throw FilmsError(QStringLiteral("--%1: %2; %3: nothing was written.")
                             .arg(QLatin1String(FieldName(problem->Field)),
                                  QString::fromStdString(problem->Why), file));
    std::unique_ptr<RecordFileWrite> write = TakeIfThere(file, wait);
    StagedRecords staged(file);
    staged.Add(film);
    staged.Finish();
    AppendStaged(file, write.get(), staged, {overTail, wait, {}});
}
