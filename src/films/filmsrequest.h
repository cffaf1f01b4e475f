#pragma once

#include "filmcommands.h"

#include <QString>
#include <QStringList>

#include <array>
#include <optional>

enum class FilmsCommand { List, Add, Import, Check };

// What the command line asks for.
struct FilmsRequest {
    FilmsCommand Command = FilmsCommand::List;
    QString File;
    QString Source;  // import: empty for the standard input
    FieldFormat Format = FieldFormat::Tsv;
    bool Header = false;
    bool OverTail = false;
    int CodePage = 0;              // 0: the locale's
    std::array<QString, 5> Texts;  // add: title, genre, country, year, duration
};

// Reads the arguments (program name first). Returns the request, or nullopt after writing what
// was wrong to `problem`; --help and --version write their text to `text` and leave `exitNow`.
struct ParsedArguments {
    std::optional<FilmsRequest> Request;
    QString Problem;  // a usage error
    QString Text;     // --help or --version output
};
ParsedArguments ParseFilmsArguments(const QStringList &arguments);
