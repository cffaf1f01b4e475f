#pragma once

#include "command.h"
#include "recordfilewrite.h"

#include <QString>
#include <QStringList>

#include <chrono>

// Takes the records named by `numbers` ("7", or a range "3-5") out of the file; the others keep
// their order, and so does a partial record at the end. Each record may be named once. One
// writer at a time, and the whole change or none of it (see RecordFileWrite); raises FilmsError
// with its message when it fails or is refused, having changed nothing.
void RemoveFilms(const QString &file, const QStringList &numbers, std::chrono::milliseconds wait);

// "remove FILE N|N-M...": RemoveFilms on the command line.
class RemoveCommand : public Command {
public:
    static const CommandSpec Spec;

    RemoveCommand() : Command(Spec) {}
    void Read(OptionReader &reader) override;
    int Run(TextOutput &out) override;

private:
    QStringList numbers_;
    std::chrono::milliseconds wait_ = DefaultWriterWait;
};
