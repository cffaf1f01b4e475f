#include "formfixture.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTest>

void FormTest::SetUp()
{
    ASSERT_TRUE(folder.isValid());
    previousFolder = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(folder.path()));

    // Binding an empty name closes whatever an earlier test left open and restores the start state.
    AssignName(NoteFile, QString());
    AssignName(FilmFile, QString());
    PendingIoCode = 0;
    FilmCount = 0;
    Film = TFilm{};

    previousPresenter = SetErrorBoxPresenter([this](QWidget *, const QString &caption, const QString &text) {
        boxes.push_back({caption, text});
    });
    form = std::make_unique<TForm1>();
    form->show();
    QApplication::setActiveWindow(form.get());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
}

void FormTest::TearDown()
{
    form.reset();
    AssignName(NoteFile, QString());
    AssignName(FilmFile, QString());
    SetErrorBoxPresenter(previousPresenter);
    QDir::setCurrent(previousFolder);
}

QByteArray FormTest::bytesOf(const QString &name) const
{
    QFile file(path(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void FormTest::writeFile(const QString &name, const QByteArray &bytes) const
{
    QFile file(path(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

void FormTest::click(QWidget *control)
{
    QTest::mouseClick(control, Qt::LeftButton);
}

std::vector<QString> FormTest::boxTexts() const
{
    std::vector<QString> texts;
    for (const Box &box : boxes)
        texts.push_back(box.text);
    return texts;
}
