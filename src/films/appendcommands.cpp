/*
 * Builds film records from text and appends them to a record file, many at once from an import
 * source or one from five given texts. Records are first collected in StagedRecords and reach the
 * file through AppendStaged only when all the input has proved good, so one bad line stops the
 * whole import before anything is appended. ImportFilms takes the record file, StageLines reads
 * and encodes the lines, and Import joins staging and writing. Both the import and FilmFromTexts
 * encode through EncodeFilm when a text needs fitting or a better message.
 */
#include "appendcommands.h"

#include "bytesource.h"
#include "codepage.h"
#include "decimalseparator.h"
#include "decodingsource.h"
#include "filmserror.h"
#include "hosterrors.h"
#include "hostfile.h"
#include "importlines.h"
#include "interruption.h"
#include "progressbar.h"
#include "recordappend.h"
#include "recordencoder.h"
#include "stagedrecords.h"
#include "yearbase.h"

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
        // Only a missing file becomes null, which AppendStaged later receives as its write
        // pointer. Any other failure, such as a file that cannot be taken, goes on to the caller
        // unchanged.
        if (error.Code == host::FileNotFound)
            return nullptr;
        throw;
    }
}

// Encodes the film's texts, fitting a text the code page lacks a character of as Windows does,
// and naming the likely encoding of a text that is not UTF-8.
std::optional<FieldProblem> EncodeFilm(const RecordEncoder &encoder,
                                       const std::array<std::string_view, 5> &texts, TFilm &film)
{
    std::optional<FieldProblem> problem = encoder.Encode(texts, film);
    if (!problem)
        return problem;
    // Each call fits one field and then encodes all five again through itself. If genre and
    // country both hold characters the code page lacks, the outer call fits the one reported first
    // and the inner call the other.
    if (problem->CharacterNotHeld) {
        const auto field = static_cast<std::size_t>(problem->Field);
        const std::optional<QString> fitted = encoder.Fitted(
            QString::fromUtf8(texts[field].data(), static_cast<qsizetype>(texts[field].size())));
        if (fitted) {
            // Must outlive the nested call, as again[field] is only a view of these bytes.
            const QByteArray utf8 = fitted->toUtf8();
            std::array<std::string_view, 5> again = texts;
            again[field] =
                std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size()));
            // When the fitted texts still fail, the inner problem is dropped and the first one,
            // which concerns the text as given, is reported below.
            if (auto still = EncodeFilm(encoder, again, film); !still)
                return still;
        }
    }
    // The hint is made from the original bytes of the failing field; without one the reason stays
    // as the encoder gave it.
    if (problem && problem->NotUtf8) {
        const std::string hint =
            LikelyEncodingHint(texts[static_cast<std::size_t>(problem->Field)]);
        if (!hint.empty())
            problem->Why += "; " + hint;
    }
    return problem;
}

// Reads every line into `staged`; raises FilmsError naming the bad lines when there are any.
void StageLines(ByteSource &source, const QString &sourceName, const QString &file,
                const ImportOptions &options, StagedRecords &staged)
{
    const RecordEncoder encoder(AnsiCodePage(), DecimalSeparator());
    // A byte-order mark is skipped, and another encoding read as what it is.
    DecodingSource text(source, options.Encoding, sourceName);
    // The readers are chained by reference, lines over text over source, so they are declared in
    // that order and source must last for the whole call.
    ImportLines lines(text, {options.Format, options.Delimiter, options.Header, options.Columns,
                             options.YearBase});
    std::array<std::string_view, 5> texts;
    std::string why;
    QString problems;
    int bad = 0;
    // Counts each bad line but words only the first BadLinesShown, which keeps the message short
    // for a source that is bad throughout.
    const auto complain = [&](long long line, const std::string &reason) {
        if (++bad <= BadLinesShown)
            problems += QStringLiteral("%1: line %2: %3.\n")
                            .arg(sourceName)
                            .arg(line)
                            .arg(QString::fromStdString(reason));
    };
    ProgressBar bar("reading", 0);
    TFilm film{};
    bool more = true;
    while (more) {
        // The result and the reason are separate: a last line can be bad while Next already
        // returns false. The reason is therefore looked at before the end, or that line would go
        // uncounted.
        more = lines.Next(texts, why);
        bar.Step(static_cast<std::int64_t>(lines.Position()));
        if (!why.empty()) {
            complain(lines.LineNumber(), why);
            continue;
        }
        if (!more)
            break;
        // Encoded the quick way; only a text that does not fit is looked at again.
        std::optional<FieldProblem> problem = encoder.Encode(texts, film);
        if (problem)
            problem = EncodeFilm(encoder, texts, film);
        if (problem) {
            complain(lines.LineNumber(),
                     std::string(FieldName(problem->Field)) + ": " + problem->Why);
            continue;
        }
        // After the first bad line nothing more is staged, since the import will be refused
        // anyway; reading goes on only to find and count the other bad lines.
        if (bad == 0)
            staged.Add(film);
    }
    // With 12 bad lines, ten are named and "2 more bad lines" follows; with 11 it is "1 more bad
    // line".
    if (bad > BadLinesShown)
        problems +=
            QStringLiteral("%1: %2 more bad %3.\n")
                .arg(sourceName)
                .arg(bad - BadLinesShown)
                .arg(bad - BadLinesShown == 1 ? QStringLiteral("line") : QStringLiteral("lines"));
    // Raised before Finish and before Import reaches AppendStaged, so the staged records are never
    // appended.
    if (bad != 0) {
        problems += QStringLiteral("%1: nothing was written.").arg(file);
        throw FilmsError(problems);
    }
    staged.Finish();
}

// Owns the taken file until it returns, so the file stays taken while the source is read and the
// records are written.
std::int64_t Import(const QString &file, std::unique_ptr<RecordFileWrite> write,
                    StagedRecords &staged, ByteSource &source, const QString &sourceName,
                    const ImportOptions &options)
{
    StageLines(source, sourceName, file, options, staged);
    // Made after staging because its total is the number of staged records, known only now. The
    // callback refers to this bar, which outlives the append.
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
    // Device and inode are compared rather than names, so the record file is recognised as the
    // source under another path or a link too. With no file taken there is nothing to compare, and
    // the empty identity is not used.
    const host::FileIdentity target =
        write ? host::IdentityOf(write->File()) : host::FileIdentity{};
    if (write && target.Device == text->Device() && target.Inode == text->Inode())
        throw FilmsError(QStringLiteral("%1: is the file the records would be written to; "
                                        "nothing was written.")
                             .arg(text->Name()));
    return Import(file, std::move(write), staged, *text, text->Name(), options);
}

// The caller keeps the source, which must last until this returns; sourceName is what bad lines
// are reported under.
std::int64_t ImportFilms(const QString &file, ByteSource &source, const QString &sourceName,
                         const ImportOptions &options)
{
    std::unique_ptr<RecordFileWrite> write = TakeIfThere(file, options.Wait);
    StagedRecords staged(file);
    return Import(file, std::move(write), staged, source, sourceName, options);
}

std::optional<TFilm> FilmFromTexts(const std::array<QString, 5> &texts, std::optional<int> yearBase,
                                   QString &why)
{
    const RecordEncoder encoder(AnsiCodePage(), DecimalSeparator());
    // Holds the bytes that views points to, so it has to live until encoding is done.
    std::array<QByteArray, FilmColumnCount> utf8;
    std::array<std::string_view, FilmColumnCount> views;
    for (std::size_t i = 0; i < FilmColumnCount; ++i) {
        utf8[i] = texts[i].toUtf8();
        views[i] = std::string_view(utf8[i].constData(), static_cast<std::size_t>(utf8[i].size()));
    }
    // Declared outside the if, because views[3] may point to it while the film is encoded.
    std::string year;
    if (yearBase) {
        // The year text is replaced before encoding, so the encoder sees only the result. Without
        // a year base the text goes to it as given.
        if (auto problem = TakeYearBase(views[3], *yearBase, year)) {
            why = QStringLiteral("--year: ") + QString::fromStdString(*problem);
            return std::nullopt;
        }
        views[3] = year;
    }
    // Starts with all 72 bytes zero, the Gap bytes included, rather than with whatever was in
    // memory.
    TFilm film{};
    if (const auto problem = EncodeFilm(encoder, views, film)) {
        // Both parts go in with one arg call, so a "%2" inside the reason is not taken for a
        // placeholder.
        why = QStringLiteral("--%1: %2")
                  .arg(QLatin1String(FieldName(problem->Field)),
                       QString::fromStdString(problem->Why));
        return std::nullopt;
    }
    return film;
}

void AddFilm(const QString &file, const std::array<QString, 5> &texts, bool overTail,
             std::chrono::milliseconds wait, std::optional<int> yearBase)
{
    QString why;
    // Unlike an import, the texts come first here: they are at hand, and a refusal then leaves the
    // file untouched.
    const std::optional<TFilm> film = FilmFromTexts(texts, yearBase, why);
    if (!film)
        throw FilmsError(QStringLiteral("%1; %2: nothing was written.").arg(why, file));
    std::unique_ptr<RecordFileWrite> write = TakeIfThere(file, wait);
    StagedRecords staged(file);
    staged.Add(*film);
    staged.Finish();
    // The empty last member means that no progress is reported for a single record.
    AppendStaged(file, write.get(), staged, {overTail, wait, {}});
}
