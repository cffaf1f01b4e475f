#pragma once

#include "optioncatalog.h"
#include "optionreader.h"

#include <QString>

#include <memory>
#include <span>

class Command;
class TextOutput;

// What a command is to the command line: its name, its help and its option table.
struct CommandSpec {
    const char *Name;
    const char *Operands;             // in the general help
    const char *Synopsis;             // after the command's name in its own help
    const char *Summary;              // its line in the general help
    const char *Details;              // its own help
    std::span<const Option> Options;  // the options it takes, in its help's order
    const char *Example;
    FileUse File;
    std::unique_ptr<Command> (*Make)();
};

// One command of videoteka-films with its own options: read from the command line, then run.
class Command {
public:
    explicit Command(const CommandSpec &spec) : spec_(spec) {}
    virtual ~Command() = default;
    Command(const Command &) = delete;
    Command &operator=(const Command &) = delete;

    const CommandSpec &Spec() const { return spec_; }
    bool WritesFile() const { return spec_.File == FileUse::Writes; }
    const QString &File() const { return file; }
    int CodePage() const { return codePage; }  // 0: the locale's

    // Takes the command's operands and options; a problem stays in the reader.
    virtual void Read(OptionReader &reader) = 0;
    // Does the work; returns the exit status. Raises Exception (FilmsError, EInOutError, ...)
    // with the message of a failure.
    virtual int Run(TextOutput &out) = 0;
    virtual bool ReadsStandardInput() const { return false; }
    // Whether the command's result goes to the standard output, which must then be open.
    virtual bool WritesStandardOutput() const { return false; }

protected:
    QString file;
    int codePage = 0;

private:
    const CommandSpec &spec_;
};
