#pragma once

#include "command.h"
#include "delimited.h"

#include <QString>

class TextOutput;

struct ListOptions {
    FieldFormat Format = FieldFormat::Tsv;
    bool Header = false;
    bool Numbers = false;    // each line starts with its record's number, from 1
    bool ReadsAhead = true;  // false: a regular file is read record by record too
    char Delimiter = ',';    // of CSV fields
    int YearBase = 0;        // added to each year's byte
    bool Exact = false;      // durations that read back to the same bits
    bool Bom = false;        // a UTF-8 byte-order mark first, for spreadsheets that need it
    QString Workbook{};      // when given, the films go into this workbook (.xlsx) instead
};

// One line per whole record, the five texts as the window's table shows them. A regular file
// stops where the window's listing stops, a stream (the standard input, a pipe, a FIFO, a device)
// at the end of its data, where a partial record is a failure; either after writing the lines
// before it. Nothing is written before the file is open, the header included. Raises FilmsError
// with its message when it fails; a file named "-" is the standard input. Where a write to the
// file was cut short, first puts it back as it was (see PutBackIfCutShort).
void ListFilms(const QString &file, const ListOptions &options, TextOutput &out);

// "list FILE": ListFilms on the command line.
class ListCommand : public Command {
public:
    static const CommandSpec Spec;

    ListCommand() : Command(Spec) {}
    void Read(OptionReader &reader) override;
    int Run(TextOutput &out) override;
    bool ReadsStandardInput() const override { return file == QLatin1String("-"); }
    bool WritesStandardOutput() const override { return true; }

private:
    ListOptions options_;
};
