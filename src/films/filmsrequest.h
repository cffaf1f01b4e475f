#pragma once

#include "delimited.h"

#include <QString>
#include <QStringList>

#include <array>
#include <chrono>
#include <optional>

enum class FilmsCommand { List, Add, Import, Check, Set, Remove };

// Whether the command writes its record file.
bool Writes(FilmsCommand command);

// What the command line asks for.
struct FilmsRequest {
    FilmsCommand Command = FilmsCommand::List;
    QString File;
    QString Source;  // import: empty for the standard input
    FieldFormat Format = FieldFormat::Tsv;
    bool Header = false;
    bool OverTail = false;
    bool Numbers = false;
    int CodePage = 0;  // 0: the locale's
    std::chrono::milliseconds Wait{10000};
    // add, set: title, genre, country, year, duration; set changes only those given.
    std::array<std::optional<QString>, 5> Texts;
    QStringList Records;   // set: one record number; remove: numbers and ranges
    char Delimiter = ',';  // of CSV fields
    QString Encoding;      // import: of the source
    QString Columns;       // import: the source's columns for the five fields
    std::optional<int> YearBase;
    bool Exact = false;  // list: durations that read back to the same bits
    bool Bom = false;    // list: a UTF-8 byte-order mark first
    QString Workbook;    // list: the workbook to write instead
};

// What the arguments (program name first) ask for: a request, a usage error, or the text of
// --help, "help COMMAND" or --version to write and end with.
struct ParsedArguments {
    std::optional<FilmsRequest> Request;
    QString Problem;  // a usage error
    QString Text;     // --help or --version output
    QString Command;  // the command named, when known, for the hint after a usage error
};
ParsedArguments ParseFilmsArguments(const QStringList &arguments);
