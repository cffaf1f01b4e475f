/*
 * Adds a single film record from the command line. Read gathers the file, the switches and the
 * five field texts into the command's members, and Run passes them to AddFilm. AddFilm encodes the
 * texts, takes the file, stages the one record and appends it, with each step starting only when
 * the one before has succeeded.
 */
#include "addcommand.h"

#include "existingwrite.h"
#include "filmserror.h"
#include "filmtexts.h"
#include "recordappend.h"
#include "stagedrecords.h"

namespace {

constexpr std::array AddOptionTable = {Option::Title,    Option::Genre,    Option::Country,
                                       Option::Year,     Option::Duration, Option::YearBase,
                                       Option::OverTail, Option::Wait,     Option::CodePage};

std::unique_ptr<Command> Make() { return std::make_unique<AddCommand>(); }

}  // namespace

void AddFilm(const QString &file, const std::array<QString, 5> &texts, bool overTail,
             std::chrono::milliseconds wait, std::optional<int> yearBase)
{
    QString why;
    const std::optional<TFilm> film = FilmFromTexts(texts, yearBase, why);
    if (!film)
        throw FilmsError(QStringLiteral("%1; %2: nothing was written.").arg(why, file));
    // Taken only once the texts have encoded, so a bad text is refused without waiting for the
    // file. The pointer stays owned here until the append is over.
    std::unique_ptr<RecordFileWrite> write = TakeForWritingIfThere(file, wait);
    StagedRecords staged(file);
    staged.Add(*film);
    // Staging is finished after the last Add and before AppendStaged reads the records.
    staged.Finish();
    AppendStaged(file, write.get(), staged, {overTail, wait, {}});
}

const CommandSpec AddCommand::Spec = {
    "add",
    "FILE --title T --genre G --country C --year Y --duration D",
    "FILE --title T --genre G --country C --year Y --duration D [--year-base N] [--over-tail] "
    "[--wait SECONDS] [--code-page N]",
    "append one record; makes FILE when missing",
    "Appends one record made of the five texts after the last whole record of FILE, which is "
    "made when missing. Every field is needed.",
    AddOptionTable,
    "videoteka-films add films.dat --title Сталкер --genre драма \\\n"
    "      --country СССР --year 79 --duration 163",
    FileUse::Writes,
    Make,
};

void AddCommand::Read(OptionReader &reader)
{
    file = reader.File(FileUse::Writes);
    reader.Operands(0);
    options_.YearBase = reader.YearBase();
    options_.OverTail = reader.Given(Option::OverTail);
    options_.Wait = reader.Wait(DefaultWriterWait);
    codePage = reader.CodePage();
    // FieldOptions[i] fills Texts[i], so both must run title, genre, country, year, duration:
    // FilmFromTexts takes index 3 as the year.
    for (std::size_t i = 0; i < FieldOptions.size(); ++i) {
        if (!reader.Given(FieldOptions[i]))
            reader.Refuse(ShownOption(FieldOptions[i]) + QStringLiteral(" is missing"));
        options_.Texts[i] = reader.Text(FieldOptions[i]);
    }
}

int AddCommand::Run(TextOutput &)
{
    // A failure leaves as an exception, so 0 is returned only after the record has been appended.
    AddFilm(file, options_.Texts, options_.OverTail, options_.Wait, options_.YearBase);
    return 0;
}
