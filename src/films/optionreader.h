#pragma once

#include "argumentsplit.h"
#include "delimited.h"

#include <QString>
#include <QStringList>

#include <array>
#include <chrono>
#include <optional>

// Whether a command writes its FILE: one that does cannot take the standard input for it.
enum class FileUse { Reads, Writes };

// A command's operands and option values, read and checked in the order the command asks for
// them. The first problem is kept, as "<command>: <why>", and every read after it gives a default,
// so that a command reads all it takes and looks at Problem() once.
class OptionReader {
public:
    OptionReader(const QString &command, const SplitArguments &split);

    const QString &Problem() const { return problem_; }

    // The operand after the command's name.
    QString File(FileUse use);
    // The operands after FILE, at most `most`.
    QStringList Operands(qsizetype most);
    // The same, at least one: set's and remove's record numbers.
    QStringList RecordNumbers(qsizetype most);

    bool Given(Option option) const { return split_.Value(option).has_value(); }
    QString Text(Option option) const { return split_.Value(option).value_or(QString()); }
    const std::optional<QString> &Value(Option option) const { return split_.Value(option); }

    // --csv, --tsv, --json, --delimiter or --xlsx, one at most; JSON with neither --header nor
    // --columns.
    void Format(FieldFormat &format, char &delimiter);
    QString Encoding();
    std::optional<int> YearBase();
    std::chrono::milliseconds Wait(std::chrono::milliseconds otherwise);
    int CodePage();  // 0: the locale's

    // The texts of --title, --genre, --country, --year and --duration, each when given.
    std::array<std::optional<QString>, 5> Fields() const;

    // Keeps `why` when it is the first problem.
    void Refuse(const QString &why);

private:
    char Delimiter(const QString &given);

    QString command_;
    const SplitArguments &split_;
    QString problem_;
};

// The options of the five fields, in the order of the table's columns.
inline constexpr std::array<Option, 5> FieldOptions = {
    Option::Title, Option::Genre, Option::Country, Option::Year, Option::Duration};
