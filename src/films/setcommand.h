#pragma once

#include "command.h"
#include "recordfilewrite.h"

#include <QString>

#include <array>
#include <chrono>
#include <optional>

// The texts of the fields to change, in the order of the table's columns (title, genre, country,
// year, duration); a field without a text keeps its bytes.
using FieldTexts = std::array<std::optional<QString>, 5>;

// Changes the named fields of record `number` (from 1, as `list --numbers` shows it), keeping every
// other byte of the record: the bytes after each text, the gap, the fields not named. A year is
// counted from `yearBase` when given. One writer at a time, and the whole change or none of it
// (see RecordFileWrite); raises FilmsError with its message when it fails or is refused, having
// changed nothing.
void SetFilm(const QString &file, const QString &number, const FieldTexts &texts,
             std::chrono::milliseconds wait, std::optional<int> yearBase = std::nullopt);

// "set FILE N --title T ...": SetFilm on the command line; at least one field.
class SetCommand : public Command {
public:
    static const CommandSpec Spec;

    SetCommand() : Command(Spec) {}
    void Read(OptionReader &reader) override;
    int Run(TextOutput &out) override;

private:
    QString number_;
    FieldTexts texts_;
    std::chrono::milliseconds wait_ = DefaultWriterWait;
    std::optional<int> yearBase_;
};
