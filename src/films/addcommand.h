#pragma once

#include "command.h"
#include "recordfilewrite.h"

#include <QString>

#include <array>
#include <chrono>
#include <optional>

struct AddOptions {
    std::array<QString, 5> Texts;  // title, genre, country, year, duration
    bool OverTail = false;
    std::chrono::milliseconds Wait = DefaultWriterWait;
    std::optional<int> YearBase;
};

// Appends one record made of the five texts (title, genre, country, year, duration) after the
// last whole record of `file`, made when missing. Raises FilmsError with its message when it
// fails or is refused; the record file then holds exactly what it held before.
void AddFilm(const QString &file, const std::array<QString, 5> &texts, bool overTail,
             std::chrono::milliseconds wait = DefaultWriterWait,
             std::optional<int> yearBase = std::nullopt);

// "add FILE --title T ...": AddFilm on the command line; every field is needed.
class AddCommand : public Command {
public:
    static const CommandSpec Spec;

    AddCommand() : Command(Spec) {}
    void Read(OptionReader &reader) override;
    int Run(TextOutput &out) override;

private:
    AddOptions options_;
};
