#include "notices.h"

#include "commandline.h"
#include "progressbar.h"
#include "textoutput.h"

#include <unistd.h>

#include <string>

namespace {

bool Failed = false;

}  // namespace

void Notify(const QString &message)
{
    std::string text;
    // Bytes that are not UTF-8 show as \xNN, and characters that would act on the terminal
    // escaped, so that each line on the terminal is one line of the message.
    for (const QString &line :
         ShownText(message, true).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        text += "videoteka-films: ";
        AppendUtf8(text, line);
        text += '\n';
    }
    ProgressBar::WipeForExit();
    if (WriteAll(STDERR_FILENO, text) != 0)
        Failed = true;
}

bool NoticeFailed() { return Failed; }
