// Qt's own texts in the window read in Russian, as Qt's translators wrote them, and stay English
// where the translations are missing.
#include "formfixture.h"

#include "qttranslations.h"

#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

namespace {

// The texts of the context menu that `widget` opens at its centre, without mnemonics and
// shortcuts. A menu may run its own loop (a scroll bar's) or just pop up (an edit field's).
QStringList ContextMenuTexts(QWidget *widget)
{
    QStringList texts;
    bool read = false;
    QTimer::singleShot(0, [&] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        read = true;
        if (!menu)
            return;
        for (const QAction *action : menu->actions()) {
            if (!action->isSeparator())
                texts << action->text().section(u'\t', 0, 0).remove(u'&');
        }
        menu->close();
    });
    const QPoint centre = widget->rect().center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, centre, widget->mapToGlobal(centre));
    QApplication::sendEvent(widget, &event);
    EXPECT_TRUE(QTest::qWaitFor([&] { return read; }));
    return texts;
}

// The vertical scroll bar of the table, shown by rows enough to need it.
QScrollBar *TableScrollBar(TForm1 &form)
{
    form.StringGrid1->SetRowCount(50);
    QScrollBar *bar = form.StringGrid1->verticalScrollBar();
    EXPECT_TRUE(QTest::qWaitFor([bar] { return bar->isVisible(); }));
    return bar;
}

bool HasLatinLetter(const QString &text)
{
    static const QRegularExpression latin(QStringLiteral("[A-Za-z]"));
    return text.contains(latin);
}

}  // namespace

class QtTexts : public FormTest {
protected:
    void TearDown() override
    {
        InstallQtTranslations();
        FormTest::TearDown();
    }
};

TEST_F(QtTexts, EditFieldsContextMenusReadInRussian)
{
    ASSERT_TRUE(InstallQtTranslations());
    for (QLineEdit *edit : {form->Edit1, form->Edit6, form->ComboBox1->lineEdit()}) {
        SCOPED_TRACE(edit->objectName().toStdString());
        const QStringList texts = ContextMenuTexts(edit);
        EXPECT_TRUE(texts.contains(QStringLiteral("Копировать"))) << texts.join(u'|').toStdString();
        EXPECT_TRUE(texts.contains(QStringLiteral("Выделить всё")))
            << texts.join(u'|').toStdString();
        EXPECT_EQ(texts.size(), 7);
        for (const QString &text : texts)
            EXPECT_FALSE(HasLatinLetter(text)) << text.toStdString();
    }
}

TEST_F(QtTexts, TableScrollBarsContextMenuReadsInRussian)
{
    ASSERT_TRUE(InstallQtTranslations());
    const QStringList texts = ContextMenuTexts(TableScrollBar(*form));
    EXPECT_TRUE(texts.contains(QStringLiteral("Прокрутить вниз")))
        << texts.join(u'|').toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("На страницу вверх")))
        << texts.join(u'|').toStdString();
    EXPECT_EQ(texts.size(), 7);
    for (const QString &text : texts)
        EXPECT_FALSE(HasLatinLetter(text)) << text.toStdString();
}

TEST_F(QtTexts, WithoutTheTranslationsQtsTextsStayEnglish)
{
    const ScratchFolder empty;
    ASSERT_FALSE(InstallQtTranslations(empty.FolderPath()));
    EXPECT_TRUE(ContextMenuTexts(form->Edit1).contains(QStringLiteral("Copy")));
    EXPECT_TRUE(ContextMenuTexts(TableScrollBar(*form)).contains(QStringLiteral("Scroll down")));

    // Put back, they replace the English texts again.
    ASSERT_TRUE(InstallQtTranslations());
    EXPECT_TRUE(ContextMenuTexts(form->Edit1).contains(QStringLiteral("Копировать")));
}
