/*
 * Appends the films of a text source to a record file, all of them or none. Both ImportFilms
 * overloads take the record file for writing first, then Import works in two passes: StageLines
 * parses and encodes the lines into StagedRecords while BadLines collects the faults, and
 * AppendStaged moves the staged records on to the file. A bad line raises FilmsError between the
 * two passes, before a record is appended. ImportCommand fills ImportOptions from the command line
 * and calls the overload that opens the source by name.
 */
#include "importcommand.h"

#include "bytesource.h"
#include "codepage.h"
#include "decimalseparator.h"
#include "decodingsource.h"
#include "existingwrite.h"
#include "filmserror.h"
#include "filmtexts.h"
#include "hostfile.h"
#include "importlines.h"
#include "progressbar.h"
#include "recordappend.h"
#include "recordencoder.h"
#include "stagedrecords.h"

#include <array>
#include <memory>
#include <optional>
#include <string>

namespace {

constexpr std::array ImportOptionTable = {Option::Csv,      Option::Tsv,      Option::Delimiter,
                                          Option::Json,     Option::Header,   Option::Columns,
                                          Option::Encoding, Option::YearBase, Option::OverTail,
                                          Option::Wait,     Option::CodePage};

std::unique_ptr<Command> Make() { return std::make_unique<ImportCommand>(); }

// The bad lines of a source: the first few named one by one, the rest only counted.
class BadLines {
public:
    explicit BadLines(const QString &sourceName) : sourceName_(sourceName) {}

    bool None() const { return count_ == 0; }

    void Add(long long line, const std::string &reason)
    {
        // Counting goes on past Shown because Refuse needs the full number: 12 bad lines give ten
        // messages and "2 more bad lines", 11 give ten and "1 more bad line".
        if (++count_ <= Shown)
            problems_ += QStringLiteral("%1: line %2: %3.\n")
                             .arg(sourceName_)
                             .arg(line)
                             .arg(QString::fromStdString(reason));
    }

    // Does not return, so StageLines reaches staged.Finish() only when no line was bad.
    [[noreturn]] void Refuse(const QString &file) const
    {
        QString problems = problems_;
        if (count_ > Shown)
            problems +=
                QStringLiteral("%1: %2 more bad %3.\n")
                    .arg(sourceName_)
                    .arg(count_ - Shown)
                    .arg(count_ - Shown == 1 ? QStringLiteral("line") : QStringLiteral("lines"));
        throw FilmsError(problems + QStringLiteral("%1: nothing was written.").arg(file));
    }

private:
    static constexpr int Shown = 10;

    QString sourceName_;
    QString problems_;
    int count_ = 0;
};

// Reads every line into `staged`; raises FilmsError naming the bad lines when there are any.
void StageLines(ByteSource &source, const QString &sourceName, const QString &file,
                const ImportOptions &options, StagedRecords &staged)
{
    const RecordEncoder encoder(AnsiCodePage(), DecimalSeparator());
    // A byte-order mark is skipped, and another encoding read as what it is.
    DecodingSource text(source, options.Encoding, sourceName);
    ImportLines lines(text, {options.Format, options.Delimiter, options.Header, options.Columns,
                             options.YearBase});
    std::array<std::string_view, 5> texts;
    std::string why;
    BadLines bad(sourceName);
    ProgressBar bar("reading", 0);
    TFilm film{};
    bool more = true;
    while (more) {
        more = lines.Next(texts, why);
        bar.Step(static_cast<std::int64_t>(lines.Position()));
        // Tested before `more`, because a false from Next can come with a reason when the reader
        // refuses a line. That line is then reported too, and the loop ends at its condition.
        if (!why.empty()) {
            bad.Add(lines.LineNumber(), why);
            continue;
        }
        if (!more)
            break;
        // Encoded the quick way; only a text that does not fit is looked at again.
        std::optional<FieldProblem> problem = encoder.Encode(texts, film);
        // EncodeFilm may fit the text to the code page and so clear the problem; one that remains
        // is a real refusal, reported with the field's name in front.
        if (problem)
            problem = EncodeFilm(encoder, texts, film);
        // After the first bad line the later ones are still encoded, so that their faults are
        // reported, but no longer staged, as nothing will be written.
        if (problem)
            bad.Add(lines.LineNumber(),
                    std::string(FieldName(problem->Field)) + ": " + problem->Why);
        else if (bad.None())
            staged.Add(film);
    }
    if (!bad.None())
        bad.Refuse(file);
    staged.Finish();
}

std::int64_t Import(const QString &file, std::unique_ptr<RecordFileWrite> write,
                    StagedRecords &staged, ByteSource &source, const QString &sourceName,
                    const ImportOptions &options)
{
    StageLines(source, sourceName, file, options, staged);
    ProgressBar bar("writing", staged.Count());
    // `write` is null when the record file was not there. It stays owned by this function until
    // the append is over.
    AppendStaged(file, write.get(), staged,
                 {options.OverTail, options.Wait, [&](std::int64_t done) { bar.Step(done); }});
    return staged.Count();
}

}  // namespace

std::int64_t ImportFilms(const QString &file, const QString &source, const ImportOptions &options)
{
    // The file first, so that one that cannot be written is refused before the source is read.
    std::unique_ptr<RecordFileWrite> write = TakeForWritingIfThere(file, options.Wait);
    StagedRecords staged(file);
    const std::unique_ptr<DescriptorSource> text = DescriptorSource::Open(source);
    // With no record file yet there is nothing the source could coincide with, so the identity
    // stays empty and the comparison is skipped.
    const host::FileIdentity target =
        write ? host::IdentityOf(write->File()) : host::FileIdentity{};
    // Device and inode are compared rather than names, so a link or another spelling of the path
    // is recognised too. Without this the import would append to the very file it reads.
    if (write && target.Device == text->Device() && target.Inode == text->Inode())
        throw FilmsError(QStringLiteral("%1: is the file the records would be written to; "
                                        "nothing was written.")
                             .arg(text->Name()));
    return Import(file, std::move(write), staged, *text, text->Name(), options);
}

std::int64_t ImportFilms(const QString &file, ByteSource &source, const QString &sourceName,
                         const ImportOptions &options)
{
    // The source is not compared with the record file here, so the caller has to pass one that
    // reads from somewhere else.
    std::unique_ptr<RecordFileWrite> write = TakeForWritingIfThere(file, options.Wait);
    StagedRecords staged(file);
    return Import(file, std::move(write), staged, source, sourceName, options);
}

const CommandSpec ImportCommand::Spec = {
    "import",
    "FILE [SOURCE]",
    "[--csv|--tsv|--json|--delimiter C] [--header] [--columns A,B,C,D,E] [--encoding NAME] "
    "[--year-base N] [--over-tail] [--wait SECONDS] [--code-page N] FILE [SOURCE]",
    "append a record per line of SOURCE or the standard input",
    "Appends one record per line of SOURCE, or of the standard input when SOURCE is absent or "
    "\"-\": title, genre, country, year and duration, tab-separated, CSV or JSON Lines, in UTF-8 "
    "(or UTF-16 by its byte-order mark, or --encoding). Every line is checked first; with any bad "
    "line nothing is written.",
    ImportOptionTable,
    "videoteka-films import --header films.dat films.tsv",
    FileUse::Writes,
    Make,
};

void ImportCommand::Read(OptionReader &reader)
{
    file = reader.File(FileUse::Writes);
    const QStringList rest = reader.Operands(1);
    // Left empty when absent; ReadsStandardInput treats that and "-" alike.
    source_ = rest.isEmpty() ? QString() : rest.front();
    reader.Format(options_.Format, options_.Delimiter);
    options_.Columns = reader.Text(Option::Columns);
    options_.Encoding = reader.Encoding();
    options_.YearBase = reader.YearBase();
    options_.Header = reader.Given(Option::Header);
    options_.OverTail = reader.Given(Option::OverTail);
    options_.Wait = reader.Wait(DefaultWriterWait);
    // Goes to the inherited member and not to ImportOptions; StageLines takes its code page from
    // AnsiCodePage().
    codePage = reader.CodePage();
}

int ImportCommand::Run(TextOutput &)
{
    // The count of records is not used. A failure leaves as FilmsError, so 0 is returned only
    // after a complete import.
    ImportFilms(file, source_, options_);
    return 0;
}
