#include "Unit1.h"

#include "host/codepage.h"
#include "host/decimalseparator.h"
#include "host/filesignals.h"
#include "widgets/fonts.h"
#include "widgets/guardedapplication.h"

#include <memory>

int main(int argc, char **argv)
{
    // A failed write is reported in a box, never by a signal that ends the program.
    host::IgnoreFileSignals();
    GuardedApplication application(argc, argv);
    application.setDesktopFileName(QStringLiteral("videoteka"));
    LoadDesktopFonts();
    AnsiCodePage();
    ReadDecimalSeparator();

    auto window = std::make_unique<TForm1>();
    window->show();
    const int exitCode = application.exec();
    window.reset();
    return exitCode;
}
