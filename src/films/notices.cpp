#include "notices.h"

#include "commandline.h"
#include "textoutput.h"

#include <unistd.h>

#include <cerrno>

#include <string>

void Notify(const QString &message)
{
    std::string text;
    // Names given as bytes that are not UTF-8 show those bytes as \xNN.
    for (const QString &line : ShownName(message).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        text += "videoteka-films: ";
        AppendUtf8(text, line);
        text += '\n';
    }
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t wrote = ::write(STDERR_FILENO, text.data() + done, text.size() - done);
        if (wrote == -1 && errno == EINTR)
            continue;
        if (wrote <= 0)
            return;
        done += static_cast<std::size_t>(wrote);
    }
}
