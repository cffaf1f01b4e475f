/*
 * Creates the file or empties an old one, writes the head, then lets ftruncate stretch it to full
 * size.
 */
#include "sparsefile.h"

#include <QFile>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

QString MakeSparseFile(const QString &path, const QByteArray &head, std::int64_t size)
{
    const QByteArray name = QFile::encodeName(path);
    // O_TRUNC drops an older file's bytes, which would otherwise show in the hole.
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return QString::fromLocal8Bit(std::strerror(errno));
    QString refusal;
    if (::write(fd, head.constData(), std::size_t(head.size())) != head.size()
        || ::ftruncate(fd, size) != 0)
        refusal = QString::fromLocal8Bit(std::strerror(errno));
    ::close(fd);
    return refusal;
}
