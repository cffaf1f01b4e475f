/*
 * Gives window tests their common ground: a form on screen in a scratch folder, error boxes
 * collected in a vector, and helpers that find, describe, count and cancel progress windows. SetUp
 * puts the process-wide state (current folder, file slots, error box presenter) in place before
 * the form exists, and TearDown undoes it once the form is gone.
 */
#include "formfixture.h"

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QLocale>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>

QProgressDialog *ShownProgress()
{
    for (QWidget *window : QApplication::topLevelWidgets()) {
        auto *progress = qobject_cast<QProgressDialog *>(window);
        // Hidden dialogs are passed over, since a QProgressDialog can exist before its minimum
        // duration has run out.
        if (progress && progress->isVisible())
            return progress;
    }
    return nullptr;
}

void SightProgress(const QProgressDialog &progress, qint64 afterMs, ProgressSighting &seen)
{
    seen.AfterMs = afterMs;
    const QCursor *cursor = QGuiApplication::overrideCursor();
    // overrideCursor() is null while no override is set, which counts as not busy.
    seen.BusyCursor = cursor && cursor->shape() == Qt::BusyCursor;
    seen.Title = progress.windowTitle();
    seen.Label = progress.labelText();
    if (const auto *button = progress.findChild<QPushButton *>())
        seen.Button = button->text();
    seen.Owner = progress.parentWidget();
}

int ProgressWindowsShownDuring(const std::function<void()> &work)
{
    // Any window shown is seen by the application's filter.
    struct ShowCounter : QObject {
        int Shown = 0;
        bool eventFilter(QObject *watched, QEvent *event) override
        {
            if (event->type() == QEvent::Show && qobject_cast<QProgressDialog *>(watched))
                ++Shown;
            // False lets the event go on to its window, so counting changes nothing. A dialog
            // hidden and shown again counts twice.
            return false;
        }
    } counter;
    qApp->installEventFilter(&counter);
    work();
    qApp->removeEventFilter(&counter);
    return counter.Shown;
}

QString RussianNumber(std::int64_t value)
{
    return QLocale(QLocale::Russian, QLocale::Russia).toString(qlonglong(value));
}

void PrintTo(const CancelCase &cancel, std::ostream *out) { *out << cancel.Name; }

const std::vector<CancelCase> &ProgressCancels()
{
    static const std::vector<CancelCase> cases = {
        {"CancelButton",
         [](QProgressDialog &progress) {
             QTest::mouseClick(progress.findChild<QPushButton *>(), Qt::LeftButton);
         }},
        {"Escape", [](QProgressDialog &progress) { QTest::keyClick(&progress, Qt::Key_Escape); }},
        {"ClosingTheProgressWindow", [](QProgressDialog &progress) { progress.close(); }},
    };
    return cases;
}

// GoogleTest puts this into the test's name, so each Name must be unique and hold no spaces or
// punctuation.
std::string CancelName(const testing::TestParamInfo<CancelCase> &info) { return info.param.Name; }

void FormTest::SetUp()
{
    ASSERT_TRUE(IsValid());
    previousFolder_ = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(FolderPath()));

    // Binding an empty name closes whatever an earlier test left open and restores the start state.
    AssignName(NoteFile, QString());
    AssignName(FilmFile, QString());
    PendingIoCode = 0;
    FilmCount = 0;
    Film = TFilm{};

    // The lambda captures this fixture, so it must not stay installed after the test; the
    // presenter it replaces is kept for TearDown.
    previousPresenter_ =
        SetErrorBoxPresenter([this](QWidget *, const QString &caption, const QString &text) {
            boxes.push_back({caption, text});
        });
    form = std::make_unique<TForm1>();
    form->show();
    QApplication::setActiveWindow(form.get());
    // Simulated clicks and keys need a window that is really up.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
}

void FormTest::TearDown()
{
    // The form goes first, while the slots, presenter and folder it ran with are still in place.
    form.reset();
    AssignName(NoteFile, QString());
    AssignName(FilmFile, QString());
    SetErrorBoxPresenter(previousPresenter_);
    QDir::setCurrent(previousFolder_);
}

void FormTest::Click(QWidget *control) { QTest::mouseClick(control, Qt::LeftButton); }

std::vector<QString> FormTest::BoxTexts() const
{
    std::vector<QString> texts;
    for (const Box &box : boxes)
        texts.push_back(box.Text);
    return texts;
}
