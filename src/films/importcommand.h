#pragma once

#include "command.h"
#include "delimited.h"
#include "recordfilewrite.h"

#include <QString>

#include <chrono>
#include <cstdint>
#include <optional>

class ByteSource;

struct ImportOptions {
    FieldFormat Format = FieldFormat::Tsv;
    bool Header = false;  // the first line is a header, its columns taken by name
    bool OverTail = false;
    std::chrono::milliseconds Wait = DefaultWriterWait;
    char Delimiter = ',';  // of CSV fields
    QString Encoding{};    // of the source; empty: UTF-8, or UTF-16 by its byte-order mark
    QString Columns{};     // the source's columns for the five fields, by header or number
    std::optional<int> YearBase{};
};

// Appends one record per line of the UTF-8 text in `source` (a file, or the standard input for
// "" and "-") to `file`, made when missing. The file is taken for writing before the source is
// read, every line is checked before any record reaches the file, and the source is read as a
// stream in bounded memory. Returns the number of records appended. Raises FilmsError with its
// message when it fails or is refused; the record file then holds exactly what it held before.
std::int64_t ImportFilms(const QString &file, const QString &source, const ImportOptions &options);

// The same from a source already open, named `sourceName` in messages.
std::int64_t ImportFilms(const QString &file, ByteSource &source, const QString &sourceName,
                         const ImportOptions &options);

// "import FILE [SOURCE]": ImportFilms on the command line.
class ImportCommand : public Command {
public:
    static const CommandSpec Spec;

    ImportCommand() : Command(Spec) {}
    void Read(OptionReader &reader) override;
    int Run(TextOutput &out) override;
    bool ReadsStandardInput() const override
    {
        return source_.isEmpty() || source_ == QLatin1String("-");
    }

private:
    QString source_;  // empty for the standard input
    ImportOptions options_;
};
