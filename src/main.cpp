#include "Unit1.h"

#include "codepage.h"
#include "decimalseparator.h"
#include "filesignals.h"
#include "fonts.h"
#include "guardedapplication.h"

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
