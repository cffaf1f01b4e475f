/*
 * Words a failed file call from its result code, and for four codes looks at the name on disk to
 * say something more precise. FailureMessage puts the name and the action in front and the
 * window's text behind; WhyInWords picks the words, first from what Look finds, then from Table,
 * then a general phrase. The look comes after the failure, so it tells what is there now, which
 * may differ from what the failed call met.
 */
#include "failurewords.h"

#include "failure.h"
#include "filenamebytes.h"
#include "hosterrors.h"

#include <sys/stat.h>

#include <array>

namespace {

struct Words {
    std::int32_t Code;
    const char *Why;
};

// One line per result code the file calls and the slots give.
constexpr std::array<Words, 25> Table = {{
    {host::FileNotFound, "no such file"},
    {host::PathNotFound, "a folder on its path is missing"},
    {host::TooManyOpenFiles, "too many files are open"},
    {host::AccessDenied, "permission denied"},
    {host::InvalidHandle, "it is not open for this"},
    {host::NotEnoughMemory, "the system has no memory left for it"},
    {host::SharingViolation, "another program is using it"},
    {host::NotSupported, "its file system cannot do that"},
    {host::FileExists, "a file of that name is already there"},
    {100, "it ends before the record does"},
    {101, "the disk is full"},
    {103, "it is not open"},
    {105, "it is not open for writing"},
    {host::DiskFull, "the disk is full"},
    {host::InvalidName, "the name holds a character the file system cannot store"},
    {host::NegativeSeek, "a position before its start"},
    {host::SeekOnDevice, "a pipe or device has no position to write at"},
    {host::FileNameTooLong, "the name is too long"},
    {host::FileTooLarge, "it would grow past the file-size limit"},
    {host::PipeClosing, "the reader at the other end has gone"},
    {host::PipeNotConnected, "nobody reads the other end"},
    {host::ArithmeticOverflow, "it holds more records than can be counted"},
    {host::IoDevice, "the device reported an input/output error"},
    {host::Timeout, "nothing came for too long"},
    {host::CannotResolveName, "too many levels of symbolic links"},
}};

// What is at the name, asked only to word a failure better.
struct Found {
    bool Any = false;
    bool Link = false;
    bool LinkTarget = false;
    mode_t Mode = 0;
};

// Asks lstat first, since stat fails on a dangling link and would hide it. An empty name, a name
// that gives no bytes or a failed lstat leaves Any false, and the wording then falls back to
// Table.
Found Look(const QString &name)
{
    Found found;
    const std::optional<QByteArray> path = host::FileNameBytes(name);
    struct stat status {};
    if (name.isEmpty() || !path || ::lstat(path->constData(), &status) != 0)
        return found;
    found.Any = true;
    found.Link = S_ISLNK(status.st_mode);
    found.Mode = status.st_mode;
    // For a link that leads somewhere, Mode becomes the target's, so a link to a folder is worded
    // as a folder. A dangling link keeps LinkTarget false.
    if (found.Link && ::stat(path->constData(), &status) == 0) {
        found.LinkTarget = true;
        found.Mode = status.st_mode;
    }
    return found;
}

}  // namespace

QString WhyInWords(std::int32_t code, const QString &name)
{
    // The other codes get an empty Found and cost no file-system call.
    const Found found = code == host::FileNotFound || code == host::FileExists
                                || code == host::AccessDenied || code == host::SeekOnDevice
                            ? Look(name)
                            : Found();
    // Has to come before Table, whose words for these two codes would say nothing of the link.
    if ((code == host::FileNotFound || code == host::FileExists) && found.Link && !found.LinkTarget)
        return QStringLiteral("it is a symbolic link to a file that is not there");
    if (code == host::AccessDenied && found.Any && S_ISDIR(found.Mode))
        return QStringLiteral("it is a folder");
    if (code == host::SeekOnDevice && found.Any && S_ISFIFO(found.Mode))
        return QStringLiteral("it is a FIFO, which cannot hold records");
    if (code == host::SeekOnDevice && found.Any && (S_ISCHR(found.Mode) || S_ISBLK(found.Mode)))
        return QStringLiteral("it is a device, which cannot hold records");
    for (const Words &words : Table) {
        if (words.Code == code)
            return QString::fromLatin1(words.Why);
    }
    return QStringLiteral("the system reported a failure");
}

QString FailureMessage(const QString &name, const QString &doing, std::int32_t code)
{
    QString message = name + QStringLiteral(": ");
    if (!doing.isEmpty())
        message += doing + QStringLiteral(": ");
    // With an empty doing, code 101 on "a.dat" gives "a.dat: the disk is full (", then the
    // window's text and ")".
    return message + WhyInWords(code, name) + QStringLiteral(" (")
           + ErrorBoxText(InOutErrorMessage(code)) + QLatin1Char(')');
}
