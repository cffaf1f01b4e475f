#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

// What ReadBytes gives for a file it cannot read, so that a missing file never passes for an
// empty one.
constexpr char MissingFile[] = "<missing>";

// A fresh temporary folder for a test's files, removed with everything in it afterwards.
class ScratchFolder {
public:
    // Who can reach the folder: its owner alone, or every user too, as a check run by the
    // unprivileged user needs.
    enum class Reach { Owner, Everyone };

    explicit ScratchFolder(Reach reach = Reach::Owner) : dir_(PatternFor(reach))
    {
        valid_ = dir_.isValid()
                 && (reach == Reach::Owner
                     || ::chmod(QFile::encodeName(dir_.path()).constData(), 0777) == 0);
    }

    // Whether the folder was made, and opened to every user when asked.
    bool IsValid() const { return valid_; }
    QString FolderPath() const { return dir_.path(); }
    QString Path(const QString &name) const { return dir_.path() + u'/' + name; }

    // Writes the whole file, replacing what it held.
    void WriteBytes(const QString &name, const QByteArray &bytes) const
    {
        QFile file(Path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }

    // The whole file, or MissingFile.
    QByteArray ReadBytes(const QString &name) const
    {
        QFile file(Path(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray(MissingFile);
    }

    // The names in the folder, hidden and special files included, in order.
    QStringList Entries() const
    {
        return QDir(FolderPath())
            .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System | QDir::Hidden,
                       QDir::Name);
    }

private:
    static QString PatternFor(Reach reach)
    {
        // The environment's temporary folder may lie inside one that only its owner can enter.
        const QString parent = reach == Reach::Everyone ? QStringLiteral("/tmp") : QDir::tempPath();
        return parent + QStringLiteral("/videoteka-test-XXXXXX");
    }

    QTemporaryDir dir_;
    bool valid_ = false;
};
