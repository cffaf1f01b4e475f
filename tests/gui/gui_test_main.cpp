#include "fonts.h"
#include "grid/stringgridaccessible.h"
#include "guardedapplication.h"
#include "hostfile.h"
#include "qttranslations.h"
#include "taskprogress.h"

#include <gtest/gtest.h>

// Runs the window tests inside the program's own application object, on the offscreen platform
// unless another one is asked for.
int main(int argc, char **argv)
{
    // Texts in files are expected in code page 1251 and numbers with ".", whatever the user's
    // locale.
    qputenv("LC_ALL", "C.UTF-8");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    GuardedApplication app(argc, argv);
    InstallStringGridAccessibility();
    // Closing a window in one test must not end the application the next test runs in.
    app.setQuitOnLastWindowClosed(false);
    InstallQtTranslations();
    LoadDesktopFonts();
    host::SetWaitTick(&TaskProgress::Poll);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
