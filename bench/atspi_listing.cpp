// The window of the program, timed listing a large record file after a small one, for
// atspi_listing.sh, which runs it on a real accessibility bus with and without a screen reader:
//   atspi_listing SMALL LARGE FOLDER
// lists a file of SMALL records, prints "ready", and keeps the event loop running (so that a
// screen reader can read the table) until FOLDER/go exists; then lists a file of LARGE records
// after the first, as a second "Открыть файл" does, prints the milliseconds it took, and keeps
// the window up until FOLDER/quit exists.
#include "recordfiles.h"

#include "Unit1.h"
#include "codepage.h"
#include "decimalseparator.h"
#include "grid/stringgrid.h"
#include "grid/stringgridaccessible.h"
#include "guardedapplication.h"
#include "pushbutton.h"

#include <QAccessible>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QTimer>

#include <cstdio>
#include <cstdlib>

namespace {

// "Открыть файл", until the event loop has done what the listing queued.
void List(TForm1 &form)
{
    form.Button7->click();
    QApplication::processEvents();
    QApplication::processEvents();
}

}  // namespace

int main(int argc, char **argv)
{
    GuardedApplication application(argc, argv);
    InstallStringGridAccessibility();
    if (argc != 4) {
        std::fprintf(stderr, "usage: atspi_listing SMALL LARGE FOLDER\n");
        return 2;
    }
    const int small = std::atoi(argv[1]);
    const int large = std::atoi(argv[2]);
    const QString folder = QFile::decodeName(argv[3]);
    AnsiCodePage();
    ReadDecimalSeparator();

    RecordFiles files;
    const QString smallPath = files.File(small);
    const QString largePath = files.File(large);
    TForm1 form;
    form.show();
    QApplication::processEvents();
    form.Edit1->setText(smallPath);
    List(form);
    std::printf("ready: %d rows listed, screen reader support %s\n",
                form.StringGrid1->RowCount() - 1, QAccessible::isActive() ? "on" : "off");
    std::fflush(stdout);

    bool listed = false;
    int exitCode = 1;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (listed) {
            if (QFile::exists(folder + QStringLiteral("/quit")))
                QApplication::exit(exitCode);
            return;
        }
        if (!QFile::exists(folder + QStringLiteral("/go")))
            return;
        // The name typed before the command, which a reader hears of too.
        form.Edit1->setText(largePath);
        QApplication::processEvents();
        const int before = FilmCount;
        QElapsedTimer clock;
        clock.start();
        List(form);
        const double ms = double(clock.nsecsElapsed()) / 1e6;
        listed = true;
        exitCode = FilmCount - before == large ? 0 : 1;
        std::printf("listed: %d records in %.1f ms\n", FilmCount - before, ms);
        std::fflush(stdout);
    });
    poll.start(20);
    return QApplication::exec();
}
