#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// A fresh temporary folder for a test's files, removed with everything in it afterwards.
class ScratchFolder {
public:
    explicit ScratchFolder(const QString &pattern = QDir::tempPath()
                                                    + QStringLiteral("/videoteka-test-XXXXXX"))
        : dir_(pattern)
    {
    }

    bool IsValid() const { return dir_.isValid(); }
    QString FolderPath() const { return dir_.path(); }
    QString Path(const QString &name) const { return dir_.path() + u'/' + name; }

    // Writes the whole file, replacing what it held.
    void WriteBytes(const QString &name, const QByteArray &bytes) const
    {
        QFile file(Path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }

private:
    QTemporaryDir dir_;
};
