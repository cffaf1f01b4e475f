#pragma once

#include "command.h"

#include <QString>

class TextOutput;

// Writes each break of the record format with its record's number, then a summary line; returns
// whether the file meets the format. A regular file is read through the record slot, as list
// reads it, to the end of its whole records, and what is left after them by its size is a
// partial record; a stream (the standard input, a pipe, a FIFO, a device) is read to the end of
// its data. Raises FilmsError with its message when a read fails, after the breaks found before
// it; a file named "-" is the standard input. Where a write to the file was cut short, first puts
// it back as it was (see PutBackIfCutShort) and says so.
bool CheckFilms(const QString &file, TextOutput &out);

// "check FILE": CheckFilms on the command line; exits with 1 when the file breaks the format.
class CheckCommand : public Command {
public:
    static const CommandSpec Spec;

    CheckCommand() : Command(Spec) {}
    void Read(OptionReader &reader) override;
    int Run(TextOutput &out) override;
    bool ReadsStandardInput() const override { return file == QLatin1String("-"); }
    bool WritesStandardOutput() const override { return true; }
};
