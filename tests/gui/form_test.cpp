// The main window as laid out, its start state, keyboard focus, closing and the table's reset.
#include "formfixture.h"

#include "decimalseparator.h"
#include "fonts.h"
#include "grid/stringgrid.h"
#include "pushbutton.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QCompleter>
#include <QDir>
#include <QFile>
#include <QFontInfo>
#include <QFontMetrics>
#include <QIcon>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

namespace {

// One expected control of the window. The placement test pairs these rows by position with the
// window's child widgets, so a row added out of creation order breaks the match for the rows after
// it.
struct ControlRow {
    const char *Name;
    const char *Kind;  // the Qt class the control must be
    // Left, top, width and height in the window's own coordinates. The right edge that Qt reports
    // is left + width - 1: for Label1, 40 + 129 - 1 = 168.
    QRect Geometry;
    // The tests here read just the sign, which tells labels from focusable controls. The order
    // itself is proved by the Tab walk, which spells out its own list of names, so a change of
    // order must be made in both places.
    int TabOrder;  // -1: takes no focus
    // The text at start-up, as UTF-8 bytes; it has to go through QString::fromUtf8 before it is
    // compared, since QLatin1String would garble the Cyrillic captions.
    const char *Text;
};

// Every control of the window, in the order the layout creates them.
const ControlRow Layout[] = {
    {"Label1", "QLabel", {40, 198, 129, 19}, -1, "Название фильма"},
    {"Label2", "QLabel", {40, 241, 40, 19}, -1, "Жанр"},
    {"Label3", "QLabel", {40, 281, 52, 19}, -1, "Страна"},
    {"Label4", "QLabel", {40, 323, 90, 19}, -1, "Год выпуска"},
    {"Label5", "QLabel", {40, 363, 151, 19}, -1, "Продолжительность"},
    {"Button1", "PushButton", {117, 456, 95, 25}, 0, "Записать в файл"},
    {"Edit1", "QLineEdit", {197, 200, 121, 21}, 1, ""},
    {"Button2", "PushButton", {237, 456, 113, 25}, 2, "Вывести в таблицу"},
    {"Button3", "PushButton", {504, 456, 89, 25}, 3, "Удалить запись"},
    {"StringGrid1", "StringGrid", {8, 24, 713, 145}, 4, ""},
    {"Button4", "PushButton", {8, 456, 84, 25}, 5, "Создать файл"},
    {"Edit2", "QLineEdit", {197, 243, 121, 21}, 6, ""},
    {"Edit3", "QLineEdit", {197, 283, 121, 21}, 7, ""},
    {"Edit4", "QLineEdit", {197, 325, 121, 21}, 8, ""},
    {"Edit5", "QLineEdit", {197, 365, 121, 21}, 9, ""},
    {"ComboBox1", "QComboBox", {440, 200, 145, 21}, 10, ""},
    {"Button5", "PushButton", {376, 456, 105, 25}, 11, "Добавить запись"},
    {"Button6", "PushButton", {504, 496, 169, 25}, 12, "Закрыть"},
    {"Edit6", "QLineEdit", {128, 418, 121, 21}, 13, "Введи имя файла"},
    {"Button7", "PushButton", {8, 416, 89, 25}, 14, "Открыть файл"},
    {"Button8", "PushButton", {264, 496, 155, 25}, 15, "Удалить файл"},
};

// Each label and the edit field it names, which stands to its right.
const std::pair<const char *, const char *> LabelledEdits[] = {
    {"Label1", "Edit1"}, {"Label2", "Edit2"}, {"Label3", "Edit3"},
    {"Label4", "Edit4"}, {"Label5", "Edit5"},
};

// Searches the layout table by object name. An unknown name gives a null rectangle, so a misspelt
// name fails the geometry comparison instead of passing unnoticed.
QRect StoredGeometry(const QString &name)
{
    for (const ControlRow &row : Layout)
        if (name == QLatin1String(row.Name))
            return row.Geometry;
    return {};
}

// The control classes share no text accessor in QWidget, so the casts are tried in turn. The grid
// matches none of them and yields a null string, which QString compares as equal to the "" in its
// row.
QString TextOf(QWidget *control)
{
    if (auto *label = qobject_cast<QLabel *>(control))
        return label->text();
    if (auto *button = qobject_cast<QAbstractButton *>(control))
        return button->text();
    if (auto *edit = qobject_cast<QLineEdit *>(control))
        return edit->text();
    if (auto *combo = qobject_cast<QComboBox *>(control))
        return combo->currentText();
    return {};
}

// The named control that holds the keyboard focus (the focus may sit in a control's inner part).
QString FocusedControl()
{
    // Climbs from the focused widget towards the window until a known name turns up. With no focus
    // in the application the loop body does not run and the result is a null string, which equals
    // none of the expected names.
    for (QWidget *widget = QApplication::focusWidget(); widget; widget = widget->parentWidget()) {
        // The match is by name, not by class: an inner widget whose own name began with "Edit" or
        // "Button" would end the climb too early.
        if (widget->objectName().startsWith(QLatin1String("Button"))
            || widget->objectName().startsWith(QLatin1String("Edit"))
            || widget->objectName() == QLatin1String("StringGrid1")
            || widget->objectName() == QLatin1String("ComboBox1"))
            return widget->objectName();
    }
    return {};
}

}  // namespace

TEST_F(FormTest, WindowHasItsCaptionClientSizeAndPlace)
{
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Видеотека"));
    EXPECT_EQ(form->size(), QSize(729, 544));
    EXPECT_EQ(form->objectName(), QStringLiteral("Form1"));
    // The global pointer has to lead to the very window the fixture holds, not to a second
    // instance.
    EXPECT_EQ(Form1, form.get());
    if (TahomaInUse()) {
        EXPECT_EQ(form->font().pixelSize(), 11);
    }
}

TEST_F(FormTest, EveryControlStandsInItsPlaceWithItsKindAndStartText)
{
    // QObject keeps children in the order they were added, and children that are not widgets are
    // dropped, so the i-th entry here belongs to row i of the layout. Raising or lowering a
    // control would change that order.
    QList<QWidget *> controls;
    for (QObject *child : form->children())
        if (auto *widget = qobject_cast<QWidget *>(child))
            controls.append(widget);
    // This has to stop the test: the loop below indexes the list by layout row, and a shorter list
    // would be read past its end.
    ASSERT_EQ(controls.size(), int(std::size(Layout)));

    for (std::size_t i = 0; i < std::size(Layout); ++i) {
        const ControlRow &row = Layout[i];
        SCOPED_TRACE(row.Name);
        QWidget *control = controls[int(i)];
        EXPECT_EQ(control->objectName(), QLatin1String(row.Name)) << "creation order";
        // inherits() looks up the class name through the meta-object chain, so a subclass of the
        // named class passes as well.
        EXPECT_TRUE(control->inherits(row.Kind));
        if (row.TabOrder < 0) {
            // A label is as wide as its caption: the stored width, or a little more in a face
            // that sets it wider.
            EXPECT_EQ(control->pos(), row.Geometry.topLeft());
            EXPECT_EQ(control->height(), row.Geometry.height());
            EXPECT_GE(control->width(), row.Geometry.width());
            // The 8 pixels are slack for a wider face: Label1, stored as 129 wide, may measure
            // from 129 to 137. Focusable controls get no such slack and must match their rectangle
            // exactly.
            EXPECT_LE(control->width(), row.Geometry.width() + 8);
        } else {
            EXPECT_EQ(control->geometry(), row.Geometry);
        }
        EXPECT_EQ(TextOf(control), QString::fromUtf8(row.Text));
        EXPECT_TRUE(control->isVisible());
        EXPECT_TRUE(control->isEnabled());
        EXPECT_EQ(control->focusPolicy() == Qt::NoFocus, row.TabOrder < 0);
        // The designed sizes are Tahoma's; a face standing in for it may be set smaller
        // (CaptionFitTest).
        const int pixels = control->font().pixelSize();
        if (TahomaInUse()) {
            EXPECT_EQ(pixels, row.TabOrder < 0 ? 16 : 11);
        } else {
            EXPECT_LE(pixels, row.TabOrder < 0 ? 16 : 11);
        }
    }
}

TEST_F(FormTest, FontsAreTahomaWhereTheSystemHasIt)
{
    if (!QFile::exists(TahomaFontFile()))
        GTEST_SKIP() << "no Tahoma face installed";
    // QFontInfo reports the face that was really matched; the QFont alone would repeat the
    // requested family even where a substitute is drawn.
    EXPECT_EQ(QFontInfo(form->font()).family(), QStringLiteral("Tahoma"));
    EXPECT_EQ(QFontInfo(form->Label1->font()).family(), QStringLiteral("Tahoma"));
}

// The window laid out in Tahoma where it is installed (param false), and in the face that stands in
// for it (param true) whatever the machine has.
class CaptionFitTest : public FormTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override
    {
        // Set before the base SetUp, so that the choice of face is already in force when the
        // fixture prepares the window.
        SetTahomaSetAside(GetParam());
        FormTest::SetUp();
    }
    void TearDown() override
    {
        FormTest::TearDown();
        // The setting is not held in the fixture and would outlive it, so it is put back after the
        // window's teardown; otherwise later tests would run with Tahoma set aside.
        SetTahomaSetAside(false);
    }

    QList<PushButton *> Buttons() const
    {
        // Direct children only, so that a button nested inside another control cannot enter the
        // list; the caption test relies on there being exactly eight.
        return form->findChildren<PushButton *>(Qt::FindDirectChildrenOnly);
    }

    static int Advance(const QFont &font, const QString &text)
    {
        return QFontMetrics(font).horizontalAdvance(text);
    }
};

TEST_P(CaptionFitTest, EveryCaptionFitsItsControl)
{
    for (const auto &[labelName, editName] : LabelledEdits) {
        SCOPED_TRACE(labelName);
        auto *label = form->findChild<QLabel *>(QLatin1String(labelName));
        auto *edit = form->findChild<QLineEdit *>(QLatin1String(editName));
        ASSERT_TRUE(label && edit);
        EXPECT_LE(Advance(label->font(), label->text()), label->width());
        // Label5 at its stored width ends at 40 + 151 - 1 = 190, clear of its edit field at 197. A
        // label that grows with a wider face could reach the field, which the check of its own
        // width would not reveal.
        EXPECT_LT(label->geometry().right(), edit->x()) << "the edit field covers the label";
        if (!TahomaInUse()) {
            EXPECT_EQ(label->geometry(), StoredGeometry(label->objectName()));
        }
    }
    const QList<PushButton *> buttons = Buttons();
    ASSERT_EQ(buttons.size(), 8);
    for (const PushButton *button : buttons) {
        SCOPED_TRACE(button->objectName().toStdString());
        EXPECT_LE(Advance(button->font(), button->text()), button->CaptionRoom());
    }
}

// The stand-in is shrunk no further than a caption needs: one pixel larger, some caption would not
// fit. Tahoma keeps its designed sizes.
TEST_P(CaptionFitTest, FontsAreAsLargeAsTheCaptionsAllow)
{
    const QFont labelFont = form->Label1->font();
    const QFont windowFont = form->font();
    if (TahomaInUse()) {
        EXPECT_EQ(labelFont.pixelSize(), 16);
        EXPECT_EQ(windowFont.pixelSize(), 11);
        return;
    }
    EXPECT_NE(QFontInfo(labelFont).family(), QStringLiteral("Tahoma"));
    EXPECT_NE(QFontInfo(windowFont).family(), QStringLiteral("Tahoma"));

    // Takes the font by value, so the size is raised on a copy and the font under test stays as it
    // was.
    const auto oneLarger = [](QFont font) {
        font.setPixelSize(font.pixelSize() + 1);
        return font;
    };
    ASSERT_LE(labelFont.pixelSize(), 16);
    // At the designed 16 pixels there is nothing to prove, as the font may grow no further. Below
    // that, say at 14, the captions are measured at 15, and at least one has to overflow its label
    // to justify the smaller size.
    if (labelFont.pixelSize() < 16) {
        bool overflows = false;
        for (const auto &[labelName, editName] : LabelledEdits) {
            const auto *label = form->findChild<QLabel *>(QLatin1String(labelName));
            // One overflow among the five labels is enough, because they are judged at one common
            // size, taken from Label1; the longest caption relative to its room decides it.
            overflows |= Advance(oneLarger(labelFont), label->text()) > label->width();
        }
        EXPECT_TRUE(overflows) << "labels at " << labelFont.pixelSize() << " px";
    }
    ASSERT_LE(windowFont.pixelSize(), 11);
    if (windowFont.pixelSize() < 11) {
        bool overflows = false;
        for (const PushButton *button : Buttons())
            overflows |= Advance(oneLarger(windowFont), button->text()) > button->CaptionRoom();
        EXPECT_TRUE(overflows) << "buttons at " << windowFont.pixelSize() << " px";
    }
}

INSTANTIATE_TEST_SUITE_P(Faces, CaptionFitTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool> &info) {
                             return info.param ? "StandIn" : "TahomaWhereInstalled";
                         });

TEST_F(FormTest, StartsWithEmptyFieldsUnselectedComboAndTheLoadedTable)
{
    // Edit6 is left out because it starts with a prompt text, which the placement test compares.
    for (QLineEdit *edit : {form->Edit1, form->Edit2, form->Edit3, form->Edit4, form->Edit5})
        EXPECT_TRUE(edit->text().isEmpty());

    QComboBox *combo = form->ComboBox1;
    EXPECT_TRUE(combo->isEditable());
    // An index of -1 means no item is chosen. The empty current text is checked separately, since
    // an editable combo box can hold text that belongs to no item.
    EXPECT_EQ(combo->currentIndex(), -1);
    EXPECT_TRUE(combo->currentText().isEmpty());
    EXPECT_EQ(combo->maxVisibleItems(), 8);
    const QStringList items = {QStringLiteral("Время ведьм"), QStringLiteral("Любовь-Морьковь 3"),
                               QStringLiteral("Амэрикен бой"),
                               QStringLiteral("Греческая смаковница")};
    ASSERT_EQ(combo->count(), items.size());
    for (int i = 0; i < items.size(); ++i)
        EXPECT_EQ(combo->itemText(i), items[i]);
    ASSERT_NE(combo->completer(), nullptr);
    EXPECT_EQ(combo->completer()->completionMode(), QCompleter::InlineCompletion);

    StringGrid *grid = form->StringGrid1;
    EXPECT_EQ(grid->ColCount(), 5);
    EXPECT_EQ(grid->RowCount(), 5);
    EXPECT_EQ(grid->FixedCols(), 0);
    EXPECT_EQ(grid->FixedRows(), 1);
    // These widths add up to 705 pixels, within the grid's 713. They differ from the widths the
    // grid takes after a click on a cell, so the two states cannot be confused.
    const int widths[] = {156, 104, 113, 104, 228};
    for (int col = 0; col < 5; ++col) {
        EXPECT_EQ(grid->ColWidths(col), widths[col]);
        for (int row = 0; row < 5; ++row)
            EXPECT_TRUE(grid->Cells(col, row).isEmpty());
    }
    for (int row = 0; row < 5; ++row)
        EXPECT_EQ(grid->RowHeights(row), 24);
    EXPECT_EQ(grid->Col(), 0);
    // Row 0 is the fixed heading row, so the selection starts in the first row below it.
    EXPECT_EQ(grid->Row(), 1);

    // The count and the two file slots are globals, so this also shows that earlier tests in the
    // same process left nothing behind in them.
    EXPECT_EQ(FilmCount, 0);
    EXPECT_EQ(NoteFile.State, SlotState::Closed);
    EXPECT_EQ(FilmFile.State, SlotState::Closed);
}

TEST_F(FormTest, FocusStartsOnWriteButtonAndTabWalksTheLayoutOrder)
{
    EXPECT_EQ(FocusedControl(), QStringLiteral("Button1"));

    // Sixteen stops, starting after Button1 and ending on it again, so the walk also proves that
    // the chain closes. StringGrid1 in the middle shows that Tab leaves the grid instead of moving
    // between its cells.
    const QStringList walk = {"Edit1", "Button2", "Button3", "StringGrid1", "Button4", "Edit2",
                              "Edit3", "Edit4",   "Edit5",   "ComboBox1",   "Button5", "Button6",
                              "Edit6", "Button7", "Button8", "Button1"};
    for (const QString &expected : walk) {
        // The key goes to whatever holds the focus at that moment, so one wrong stop shifts the
        // comparisons that follow it; the first failure is the one to look at.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(FocusedControl(), expected);
    }
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    EXPECT_EQ(FocusedControl(), QStringLiteral("Button8"));
}

TEST_F(FormTest, EditTakingFocusByKeyboardSelectsItsWholeText)
{
    form->Edit1->setText(QStringLiteral("Время ведьм"));
    // The focus has to arrive through a real Tab key: QLineEdit selects its text when the focus
    // reason is Tab, whereas a plain setFocus() call gives another reason and selects nothing.
    QTest::keyClick(form->Button1, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), form->Edit1);
    EXPECT_EQ(form->Edit1->selectedText(), QStringLiteral("Время ведьм"));
}

// The desktop's edit field has no length limit of its own: a pasted text longer than Qt's default
// limit of 32767 characters arrives whole, in the edit fields and in the combo box alike.
TEST_F(FormTest, AnEditTakesALongPastedTextWhole)
{
    // 70005 characters, more than twice the default limit. The distinct ending shows that the tail
    // arrived, not merely that the length is right.
    const QString longText = QString(70000, QChar(u'ф')) + QStringLiteral("конец");
    QApplication::clipboard()->setText(longText);
    for (QLineEdit *edit : {form->Edit1, form->Edit2, form->Edit3, form->Edit4, form->Edit5,
                            form->Edit6, form->ComboBox1->lineEdit()}) {
        SCOPED_TRACE(edit->objectName().toStdString());
        // Edit6 starts with 15 characters, which would remain beside the pasted text and make the
        // length 70020.
        edit->clear();
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(edit->text().size(), longText.size());
        EXPECT_TRUE(edit->text().endsWith(QStringLiteral("конец")));
    }
}

TEST_F(FormTest, TitleChoiceDropsDownRowsThirteenPixelsHigh)
{
    QComboBox *combo = form->ComboBox1;
    combo->showPopup();
    ASSERT_TRUE(combo->view()->isVisible());
    // The other rows are measured from this one, so an offset of the list inside the popup does
    // not matter. Row 3, for instance, must begin 39 pixels lower, which leaves no room for gaps
    // between rows.
    const QRect first = combo->view()->visualRect(combo->model()->index(0, 0));
    for (int i = 0; i < combo->count(); ++i) {
        const QRect row = combo->view()->visualRect(combo->model()->index(i, 0));
        EXPECT_EQ(row.height(), 13) << "row " << i;
        EXPECT_EQ(row.top(), first.top() + 13 * i) << "row " << i;
    }
    combo->hidePopup();
}

TEST_F(FormTest, EnterAndSpacePressTheFocusedButtonAndEscPressesNone)
{
    // Focus starts on "Записать в файл": with no file created, writing fails with 103.
    QTest::keyClick(form->Button1, Qt::Key_Return);
    EXPECT_EQ(BoxTexts(), std::vector<QString>{QStringLiteral("I/O error 103.")});

    form->Button4->setFocus();
    // Key_Enter is the keypad key and Key_Return the main one; between them the two presses cover
    // both. This one creates the file that the write below needs.
    QTest::keyClick(form->Button4, Qt::Key_Enter);
    EXPECT_TRUE(QFile::exists(Path(QStringLiteral("exemple.text"))));

    form->Button1->setFocus();
    QTest::keyClick(form->Button1, Qt::Key_Space);
    EXPECT_EQ(NoteFile.State, SlotState::Closed) << "Space ran the write, which closes the file";

    QTest::keyClick(form->Button1, Qt::Key_Escape);
    // The box from the failed write is still in the list, so a count of one means that creating
    // the file, writing to it and pressing Esc showed no further box.
    EXPECT_EQ(boxes.size(), 1u);
    // A default button can be pressed by Enter while another control has the focus, so neither
    // property may be set on any button.
    for (auto *button : form->findChildren<QPushButton *>()) {
        EXPECT_FALSE(button->isDefault());
        EXPECT_FALSE(button->autoDefault());
    }
}

TEST_F(FormTest, DeleteRecordButtonChangesNothing)
{
    auto *button3 = form->findChild<PushButton *>(QStringLiteral("Button3"));
    ASSERT_NE(button3, nullptr);
    Click(button3);
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(form->StringGrid1->RowCount(), 5);
    EXPECT_TRUE(form->StringGrid1->Cells(0, 0).isEmpty());
    EXPECT_TRUE(QDir(FolderPath()).isEmpty());
}

TEST_F(FormTest, ClickOnATableCellResetsItToTwoHeadedRows)
{
    StringGrid *grid = form->StringGrid1;
    grid->SetCells(1, 1, QStringLiteral("kept"));
    // Row 3 drops out of the table when the click cuts it to two rows, while row 1 stays; the two
    // texts tell a smaller row count from erased cells.
    grid->SetCells(1, 3, QStringLiteral("hidden"));
    const QRect cell = grid->CellRect(2, 3);
    // The click needs a cell that is on screen; the centre of an empty rectangle would hit some
    // other place.
    ASSERT_FALSE(cell.isEmpty());
    // Sent to the viewport because the cell's rectangle is in viewport coordinates and a scroll
    // area receives its mouse events there.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());

    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(grid->ColCount(), 5);
    EXPECT_EQ(grid->RowCount(), 2);
    const QStringList headers = {QStringLiteral("Название фильма"), QStringLiteral("жанр"),
                                 QStringLiteral("Страна"), QStringLiteral("Год выпуска"),
                                 QStringLiteral("Продолжительность")};
    const int widths[] = {100, 80, 80, 100, 150};
    for (int col = 0; col < 5; ++col) {
        EXPECT_EQ(grid->Cells(col, 0), headers[col]);
        EXPECT_EQ(grid->ColWidths(col), widths[col]);
    }
    EXPECT_EQ(grid->Cells(1, 1), QStringLiteral("kept"));
    // Cells() still answers for row 3 although just rows 0 and 1 remain: shrinking the table hides
    // texts and does not discard them.
    EXPECT_EQ(grid->Cells(1, 3), QStringLiteral("hidden"));
    EXPECT_EQ(grid->Col(), 2);
    // The click was in row 3, which no longer exists, so the selection ends in the last remaining
    // row, while column 2 is kept.
    EXPECT_EQ(grid->Row(), 1);
    EXPECT_EQ(FocusedControl(), QStringLiteral("StringGrid1"));
}

TEST_F(FormTest, ResizingMovesNoControl)
{
    const QRect closeButton = form->Button6->geometry();
    // Covers growing, shrinking until the close button at y = 496 lies outside the window, and
    // returning to the designed size.
    for (const QSize size : {QSize(1000, 800), QSize(300, 200), QSize(729, 544)}) {
        form->resize(size);
        // Lets queued resize and layout events run before the positions are compared; a control
        // that moved late would otherwise be missed.
        QApplication::processEvents();
        EXPECT_EQ(form->Button6->geometry(), closeButton);
        EXPECT_EQ(form->StringGrid1->geometry(), QRect(8, 24, 713, 145));
    }
}

TEST_F(FormTest, CloseButtonClosesTheWindowWithoutWritingAFile)
{
    Click(form->Button6);
    EXPECT_FALSE(form->isVisible());
    EXPECT_TRUE(boxes.empty());
    EXPECT_TRUE(QDir(FolderPath()).isEmpty());
}

TEST_F(FormTest, CreateThenCloseLeavesAnEmptyNoteFile)
{
    Click(form->Button4);
    Click(form->Button6);
    EXPECT_FALSE(form->isVisible());
    EXPECT_TRUE(QFile::exists(Path(QStringLiteral("exemple.text"))));
    // The click on Button4 creates the file and closing adds nothing to it, in contrast to the
    // test before, where closing alone leaves the folder empty.
    EXPECT_TRUE(ReadBytes(QStringLiteral("exemple.text")).isEmpty());
}

TEST_F(FormTest, LocaleChangeRereadsTheDecimalSeparator)
{
    const QByteArray saved = qgetenv("LC_ALL");
    qputenv("LC_ALL", "de_DE.UTF-8");
    QEvent change(QEvent::LocaleChange);
    // sendEvent delivers the event before it returns, so the separator can be checked on the next
    // line without running the event loop.
    QApplication::sendEvent(form.get(), &change);
    EXPECT_EQ(DecimalSeparator(), QLatin1Char(','));

    qputenv("LC_ALL", saved);
    // Restoring the variable is not enough: the separator is reread on the event, so without this
    // second one the comma would stay in force for later tests.
    QApplication::sendEvent(form.get(), &change);
    EXPECT_EQ(DecimalSeparator(), QLatin1Char('.'));
}

TEST_F(FormTest, WindowShowsTheProgramsOwnIcon)
{
    const QIcon icon = form->windowIcon();
    ASSERT_FALSE(icon.isNull());
    EXPECT_TRUE(icon.availableSizes().contains(QSize(32, 32)));
}

// At 32 pixels the 32 × 32 image itself; above, the scalable picture drawn at that size rather
// than the image blown up.
TEST_F(FormTest, WindowIconIsTheImageAt32AndTheScalablePictureAtLargerSizes)
{
    const QIcon icon = form->windowIcon();
    const QImage image(QStringLiteral(":/videoteka.png"));
    ASSERT_EQ(image.size(), QSize(32, 32));
    // Both sides are brought to one pixel format first, because a pixmap may hand back a different
    // format from the one the file was loaded in.
    EXPECT_EQ(icon.pixmap(QSize(32, 32)).toImage().convertToFormat(QImage::Format_ARGB32),
              image.convertToFormat(QImage::Format_ARGB32));

    for (const int size : {48, 64, 128, 256}) {
        SCOPED_TRACE(size);
        EXPECT_TRUE(icon.availableSizes().contains(QSize(size, size)));
        QImageReader scalable(QStringLiteral(":/videoteka.svg"));
        // Has to be set before read(), so that the vector picture is rendered at the target size
        // and not scaled as pixels afterwards.
        scalable.setScaledSize(QSize(size, size));
        const QImage drawn = scalable.read().convertToFormat(QImage::Format_ARGB32);
        // A failed read gives a null image, whose size differs, so the test stops here with the
        // reader's error instead of comparing against nothing.
        ASSERT_EQ(drawn.size(), QSize(size, size)) << scalable.errorString().toStdString();
        const QImage shown =
            icon.pixmap(QSize(size, size)).toImage().convertToFormat(QImage::Format_ARGB32);
        EXPECT_EQ(shown, drawn);
        // Guards the comparison above: the enlarged 32-pixel image has to look different from the
        // drawn picture, or a match would not show which source was used.
        EXPECT_NE(shown, image.scaled(size, size).convertToFormat(QImage::Format_ARGB32));
    }
}
