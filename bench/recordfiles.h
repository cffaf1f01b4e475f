#pragma once

#include <QString>
#include <QTemporaryDir>

// Record files of a given number of records, made once in a temporary folder.
class RecordFiles {
public:
    RecordFiles();

    // The path of a file of `records` records, written on first use.
    QString File(int records);

private:
    QTemporaryDir folder_;
};
