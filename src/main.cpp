#include "Unit1.h"

#include "codepage.h"
#include "decimalseparator.h"
#include "errorboxroom.h"
#include "filesignals.h"
#include "fonts.h"
#include "grid/stringgridaccessible.h"
#include "guardedapplication.h"
#include "hostfile.h"
#include "paintthreads.h"
#include "qttranslations.h"
#include "sessionsignals.h"
#include "taskprogress.h"

#include <QByteArray>
#include <QtGlobal>

#include <memory>

int main(int argc, char **argv)
{
    // A failed write is reported in a box, never by a signal that ends the program.
    host::IgnoreFileSignals();
    // Before the application connects to the display. Qt's X11 backing store receives a
    // descriptor from the X server with each shared-memory image it makes, for a new or resized
    // window; one the process has no room for breaks the X connection. Images go through the X
    // connection itself instead.
    qputenv("QT_XCB_NO_MITSHM", QByteArrayLiteral("1"));
    GuardedApplication application(argc, argv);
    // A session manager's, a terminal's or systemd's end of the session closes the program as the
    // desktop's close request does.
    CloseOnSessionSignals();
    StartPaintThreads();
    InstallStringGridAccessibility();
    application.setDesktopFileName(QStringLiteral("videoteka"));
    // Qt's own texts in Russian, as the window's are, whatever the locale.
    InstallQtTranslations();
    // A read or write that waits for a pipe is long work too: it keeps the busy cursor going, and
    // the progress window of a running task.
    host::SetWaitTick(&TaskProgress::Poll);
    LoadDesktopFonts();
    // The code page and the separator as they stand at start-up.
    AnsiCodePage();
    ReadDecimalSeparator();

    auto window = std::make_unique<TForm1>();
    window->show();
    ReserveRoomForErrorBox();
    const int exitCode = application.exec();
    window.reset();
    return exitCode;
}
