// The string grid: its count, width and text rules, when it fires its click, how it takes the
// focus, and what it draws.
#include "fonts.h"
#include "grid/stringgrid.h"
#include "qtprinters.h"

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QKeySequence>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <ostream>
#include <vector>

namespace {

// The widths add up to 705, and the grid draws a one-pixel line after each column, so the table
// takes 710 of the viewport's 711 pixels. No horizontal scroll bar is needed, but almost nothing
// lies right of the last column: tests that press there narrow column 4 first.
const std::vector<int> LoadedWidths = {156, 104, 113, 104, 228};

// Needs a cell that is in view: `CellRect` is empty for a cell that is scrolled away or beyond the
// counts, and its centre then says nothing about the cell.
QPoint Centre(const StringGrid &grid, int col, int row) { return grid.CellRect(col, row).center(); }

// Sent to the viewport and not to the grid, because the viewport is the widget that lies over the
// cells, and the points that `CellRect` gives count from its corner.
void Press(StringGrid &grid, QPoint at, Qt::MouseButton button = Qt::LeftButton,
           Qt::KeyboardModifiers modifiers = {})
{
    QTest::mousePress(grid.viewport(), button, modifiers, at);
}

void Release(StringGrid &grid, QPoint at, Qt::MouseButton button = Qt::LeftButton,
             Qt::KeyboardModifiers modifiers = {})
{
    QTest::mouseRelease(grid.viewport(), button, modifiers, at);
}

void Click(StringGrid &grid, QPoint at, Qt::MouseButton button = Qt::LeftButton,
           Qt::KeyboardModifiers modifiers = {})
{
    Press(grid, at, button, modifiers);
    Release(grid, at, button, modifiers);
}

// As the desktop delivers it: press, release, double-click in place of the second press, release.
void DoubleClick(StringGrid &grid, QPoint at)
{
    Click(grid, at);
    // The first click has already fired once by now. The release after this one must not fire
    // again: the "DoubleClick" case expects a single firing for the whole sequence.
    QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {}, at);
    Release(grid, at);
}

// Unlike the mouse helpers this goes to the grid itself, which holds the keyboard focus for its
// viewport.
void Key(StringGrid &grid, Qt::Key key, Qt::KeyboardModifiers modifiers = {})
{
    QTest::keyClick(&grid, key, modifiers);
}

// `angle` in eighths of a degree: positive turns away from the user.
void Wheel(StringGrid &grid, int angle)
{
    // Cell (2, 2) has to be in view, but it is not the target: a wheel step moves the current cell
    // wherever the pointer is.
    const QPointF at = Centre(grid, 2, 2);
    // The pixel delta stays empty, so the grid has the angle alone to go by. An angle of 120 is
    // one step of an ordinary wheel, so -240 stands for two steps towards the user in one event.
    QWheelEvent event(at, grid.viewport()->mapToGlobal(at), QPoint(), QPoint(0, angle),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(grid.viewport(), &event);
}

std::vector<int> Widths(const StringGrid &grid)
{
    std::vector<int> widths;
    widths.reserve(std::size_t(grid.ColCount()));
    for (int col = 0; col < grid.ColCount(); ++col)
        widths.push_back(grid.ColWidths(col));
    return widths;
}

std::vector<int> Heights(const StringGrid &grid)
{
    std::vector<int> heights;
    heights.reserve(std::size_t(grid.RowCount()));
    for (int row = 0; row < grid.RowCount(); ++row)
        heights.push_back(grid.RowHeights(row));
    return heights;
}

// Lets the scroll bars follow a change: the grid updates their ranges from the event loop, and
// the scroll area then shows or hides them from the loop too.
void Settle()
{
    // Several rounds, because handling one round's events can post further ones: first the new
    // ranges, then the bars' showing or hiding, then the layout that follows from it.
    for (int round = 0; round < 4; ++round)
        QCoreApplication::processEvents();
}

// The smallest rectangle holding the pixels of `area` that differ from `background`.
QRect InkBounds(const QImage &image, const QRect &area, QColor background)
{
    // Starts as a null rectangle, and uniting that with a pixel gives just the pixel. With no ink
    // it stays null, so callers can test the result with isEmpty().
    QRect ink;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            // Compared as rgb() values, since QColor's own == also tells apart equal colours that
            // are held in different forms.
            if (image.pixelColor(x, y).rgb() != background.rgb())
                ink |= QRect(x, y, 1, 1);
        }
    }
    return ink;
}

// The film table as the window loads it, in a shown and active window with a next widget in
// the focus chain; the grid has the focus.
class GridTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Set on the window before it is shown, so that the grid and the edit field take the font
        // over from their parent.
        window.setFont(TahomaFont(11));
        // With its one-pixel frame this leaves a viewport of 711 by 143. Five rows of 24 pixels
        // and a line each take 125, so the rows fit too, with 18 pixels free below them for the
        // click under the last row.
        grid->setGeometry(8, 24, 713, 145);
        next->setGeometry(8, 200, 121, 21);
        QWidget::setTabOrder(grid, next);
        // A new grid has one header column, which the film table does not. Without this, column 0
        // would be a header and the current cell could not stand in it.
        grid->SetFixedCols(0);
        grid->SetColCount(5);
        grid->SetRowCount(5);
        for (int col = 0; col < 5; ++col)
            grid->SetColWidths(col, LoadedWidths[std::size_t(col)]);
        window.resize(729, 300);
        window.show();
        window.activateWindow();
        // A widget has the keyboard focus only in the active window, so setFocus() before this
        // point would leave hasFocus() false.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        grid->setFocus();
        ASSERT_TRUE(grid->hasFocus());
        Settle();
    }

    // Makes a cell current without counting the click that this fires.
    void StartAt(QPoint cell)
    {
        // `cell` holds the column in x and the row in y. Each of the two calls fires a click if it
        // moves the current cell, hence the clearing afterwards, which also drops whatever the
        // test had counted before.
        grid->SetCol(cell.x());
        grid->SetRow(cell.y());
        clicks.clear();
    }

    // Grabs the viewport without the frame, so that rectangles from `CellRect` can be used on the
    // picture as they are.
    QImage Picture() const { return grid->viewport()->grab().toImage(); }
    QColor Colour(QPalette::ColorRole role) const { return grid->palette().color(role); }

    // The order of these members matters. The widgets are made with `window` as parent, and the
    // spy needs the grid; on destruction the spy goes first and the window last, which deletes the
    // grid and the edit field as its children.
    QWidget window;
    StringGrid *grid = new StringGrid(&window);
    QLineEdit *next = new QLineEdit(&window);
    QSignalSpy clicks{grid, &StringGrid::clicked};
};

TEST_F(GridTest, LoadsAsTheWindowDescribesIt)
{
    EXPECT_EQ(grid->ColCount(), 5);
    EXPECT_EQ(grid->RowCount(), 5);
    EXPECT_EQ(grid->FixedRows(), 1);
    EXPECT_EQ(grid->FixedCols(), 0);
    EXPECT_EQ(Widths(*grid), LoadedWidths);
    EXPECT_EQ(Heights(*grid), std::vector<int>(5, StringGrid::DefaultRowHeight));
    // The header row cannot hold the current cell, so a fresh table starts at row 1, the first
    // ordinary one.
    EXPECT_EQ(QPoint(grid->Col(), grid->Row()), QPoint(0, 1));
    EXPECT_EQ(grid->Selection(), QRect(0, 1, 1, 1));
    EXPECT_EQ(grid->TopRow(), 1);
    EXPECT_EQ(grid->LeftCol(), 0);
    EXPECT_EQ(grid->CellRect(0, 0), QRect(0, 0, 156, 24));
    // A track starts after the sizes of those before it and one line pixel for each: 156 + 1 = 157
    // across, 2 * (24 + 1) = 50 down. The rectangle itself leaves the line out.
    EXPECT_EQ(grid->CellRect(1, 2), QRect(157, 50, 104, 24));
    EXPECT_EQ(grid->frameWidth(), 1);
    EXPECT_FALSE(grid->verticalScrollBar()->isVisible());
    EXPECT_FALSE(grid->horizontalScrollBar()->isVisible());
}

// ---- Counts ----

TEST(GridCounts, StayAtLeastOneAndKeepAnOrdinaryRowAndColumn)
{
    StringGrid grid;  // the platform's defaults: one header row and one header column
    ASSERT_EQ(grid.FixedCols(), 1);
    ASSERT_EQ(grid.FixedRows(), 1);
    QSignalSpy clicks(&grid, &StringGrid::clicked);

    // The count is raised to 1, and the header column gives way: a single column has to be an
    // ordinary one.
    grid.SetColCount(0);
    EXPECT_EQ(grid.ColCount(), 1);
    EXPECT_EQ(grid.FixedCols(), 0);
    grid.SetRowCount(-7);
    EXPECT_EQ(grid.RowCount(), 1);
    EXPECT_EQ(grid.FixedRows(), 0);
    EXPECT_EQ(QPoint(grid.Col(), grid.Row()), QPoint(0, 0));

    grid.SetRowCount(6);
    grid.SetFixedRows(3);
    grid.SetRowCount(3);  // no ordinary row would remain under three header rows
    EXPECT_EQ(grid.RowCount(), 3);
    EXPECT_EQ(grid.FixedRows(), 2);
    // The current row is held to the ordinary rows. With three rows and two of them headers, row 2
    // is the sole one left.
    EXPECT_EQ(grid.Row(), 2);
    // The counts have moved the current cell several times by now, and none of that counts as a
    // click.
    EXPECT_EQ(clicks.count(), 0);
}

TEST_F(GridTest, EqualCountChangesNothing)
{
    StartAt({1, 2});
    // Shift keeps (1, 2) as the anchor and moves the current cell to (3, 4), which gives a
    // selection of more than one cell that a reset would visibly shrink.
    Click(*grid, Centre(*grid, 3, 4), Qt::LeftButton, Qt::ShiftModifier);
    ASSERT_EQ(grid->Selection(), QRect(QPoint(1, 2), QPoint(3, 4)));
    clicks.clear();

    // A call with the present count must return without touching the selection. A call that really
    // changes the count, even upwards, shrinks it to the current cell.
    grid->SetRowCount(5);
    grid->SetColCount(5);
    EXPECT_EQ(grid->Selection(), QRect(QPoint(1, 2), QPoint(3, 4)));
    EXPECT_EQ(QPoint(grid->Col(), grid->Row()), QPoint(3, 4));
    EXPECT_EQ(clicks.count(), 0);
}

TEST_F(GridTest, RemainingTracksKeepTheirSizesAddedOnesTakeTheDefault)
{
    grid->SetColCount(3);
    EXPECT_EQ(Widths(*grid), (std::vector<int>{156, 104, 113}));
    grid->SetColCount(6);  // the dropped widths do not come back
    EXPECT_EQ(Widths(*grid), (std::vector<int>{156, 104, 113, 64, 64, 64}));

    grid->SetRowHeights(2, 30);
    grid->SetRowHeights(4, 40);
    // Drops row 4 with its height of 40. When the count grows again that row has the default 24,
    // while row 2, which stayed, still has its 30.
    grid->SetRowCount(3);
    EXPECT_EQ(Heights(*grid), (std::vector<int>{24, 24, 30}));
    grid->SetRowCount(6);
    EXPECT_EQ(Heights(*grid), (std::vector<int>{24, 24, 30, 24, 24, 24}));
    // The sum is written by track, each with its line: the header and row 1 take 25 each and the
    // taller row 2 takes 31, so row 3 starts at 81.
    EXPECT_EQ(grid->CellRect(0, 3), QRect(0, 25 + 25 + 31, 156, 24));
}

TEST_F(GridTest, CountChangeMovesTheCurrentCellIntoRangeAndShrinksTheSelection)
{
    StartAt({1, 2});
    Click(*grid, Centre(*grid, 3, 4), Qt::LeftButton, Qt::ShiftModifier);
    clicks.clear();

    grid->SetRowCount(8);  // growing shrinks the selection too
    EXPECT_EQ(grid->Selection(), QRect(3, 4, 1, 1));

    // The current cell was at (3, 4). Row 4 is gone, so it moves to the last row, 2, and keeps its
    // column. The next change does the same across: column 3 becomes 1.
    grid->SetRowCount(3);
    EXPECT_EQ(QPoint(grid->Col(), grid->Row()), QPoint(3, 2));
    EXPECT_EQ(grid->Selection(), QRect(3, 2, 1, 1));
    grid->SetColCount(2);
    EXPECT_EQ(QPoint(grid->Col(), grid->Row()), QPoint(1, 2));
    EXPECT_EQ(grid->Selection(), QRect(1, 2, 1, 1));
    EXPECT_EQ(clicks.count(), 0);
}

TEST_F(GridTest, CountChangeScrollsTheMovedCurrentCellIntoView)
{
    grid->SetRowCount(50);
    StartAt({2, 40});
    // About four ordinary rows fit under the header, so making row 40 current has scrolled the
    // table far down. The shrinking below starts from a top row that no longer exists afterwards.
    ASSERT_GT(grid->TopRow(), 10);

    grid->SetRowCount(12);
    EXPECT_EQ(grid->Row(), 11);
    const QRect cell = grid->CellRect(2, 11);
    EXPECT_TRUE(grid->viewport()->rect().contains(cell)) << cell.y();
    EXPECT_LE(grid->TopRow(), 11);

    // A header and one ordinary row remain, so there is nothing to scroll and the top row must
    // return to 1.
    grid->SetRowCount(2);
    EXPECT_EQ(grid->TopRow(), 1);
    EXPECT_EQ(clicks.count(), 0);
}

// ---- Widths ----

TEST_F(GridTest, WidthOfAColumnBeyondTheCountFailsAndChangesNothing)
{
    // 5 is the first index past the end, 6 lies further out and -1 is before the start. All three
    // must fail alike, without adding a column or changing a width.
    for (const int col : {5, 6, -1}) {
        SCOPED_TRACE(col);
        try {
            grid->SetColWidths(col, 50);
            ADD_FAILURE() << "no exception";
        } catch (const EInvalidGridOperation &error) {
            EXPECT_EQ(error.Message(), QStringLiteral("Grid index out of range"));
        }
        EXPECT_EQ(Widths(*grid), LoadedWidths);
        EXPECT_EQ(grid->ColCount(), 5);
    }

    grid->SetColWidths(4, 150);
    EXPECT_EQ(grid->ColWidths(4), 150);
    // The same index 5 that failed above is valid once the count covers it: the limit is the
    // present count and not a fixed one.
    grid->SetColCount(6);
    grid->SetColWidths(5, 50);
    EXPECT_EQ(grid->ColWidths(5), 50);
    // Five widths and the five lines after them: 627 + 5 = 632.
    EXPECT_EQ(grid->CellRect(5, 1).left(), 156 + 104 + 113 + 104 + 150 + 5);
}

// ---- Texts ----

TEST_F(GridTest, TextsAreStoredWhateverTheCounts)
{
    // Joined from pieces to put a NUL in the middle and one at the end. The size of 4 checked
    // below shows that the text is not cut at either of them.
    const QString withNul = QStringLiteral("a") + QChar(u'\0') + QStringLiteral("b") + QChar(u'\0');
    // The writes run in the order of the list, and some cells come twice: the later text has to
    // replace the earlier one, also when it is longer or empty.
    struct Write {
        int Col, Row;
        QString Text;
    };
    const Write writes[] = {
        {0, 1, QStringLiteral("Время ведьм")},
        {1, 1, QStringLiteral("ужасы")},
        {2, 1, QStringLiteral("Россия")},
        {1, 1, QStringLiteral("фильм ужасов, очень длинный жанр")},  // longer, in the middle
        {4, 1, QStringLiteral("95")},
        {2, 1, QString()},  // emptied
        {3, 0, withNul},
        {70000, 2, QStringLiteral("far column")},
        {1, 3000000, QStringLiteral("far row")},
        {2, 2999999, QString(70000, u'x')},
        {0, 0, QStringLiteral("header")},
        {3, 3000000, QStringLiteral("gone")},
        {3, 3000000, QString()},
        // Rows written out of order, some far beyond the others at first.
        {0, 4000, QStringLiteral("4000")},
        {0, 9000, QStringLiteral("9000")},
        {0, 8100, QStringLiteral("8100")},
        {0, 8000, QStringLiteral("8000")},
        {0, 8200, QStringLiteral("8200")},
    };
    for (const Write &write : writes)
        grid->SetCells(write.Col, write.Row, write.Text);

    EXPECT_EQ(grid->Cells(0, 1), QStringLiteral("Время ведьм"));
    EXPECT_EQ(grid->Cells(1, 1), QStringLiteral("фильм ужасов, очень длинный жанр"));
    EXPECT_EQ(grid->Cells(2, 1), QString());
    // Never written, although its neighbours in the row are: such a cell reads as empty. So does
    // row 8199 below, which lies between rows that were written out of order.
    EXPECT_EQ(grid->Cells(3, 1), QString());
    EXPECT_EQ(grid->Cells(4, 1), QStringLiteral("95"));
    EXPECT_EQ(grid->Cells(3, 0), withNul);
    EXPECT_EQ(grid->Cells(3, 0).size(), 4);
    EXPECT_EQ(grid->Cells(70000, 2), QStringLiteral("far column"));
    EXPECT_EQ(grid->Cells(1, 3000000), QStringLiteral("far row"));
    EXPECT_EQ(grid->Cells(2, 2999999), QString(70000, u'x'));
    EXPECT_EQ(grid->Cells(0, 0), QStringLiteral("header"));
    EXPECT_EQ(grid->Cells(0, 2999998), QString());
    EXPECT_EQ(grid->Cells(3, 3000000), QString());
    for (const int row : {4000, 8000, 8100, 8200, 9000})
        EXPECT_EQ(grid->Cells(0, row), QString::number(row));
    EXPECT_EQ(grid->Cells(0, 8199), QString());
    // Reading outside the table gives an empty text, whereas setting a width there throws.
    EXPECT_EQ(grid->Cells(-1, 1), QString());
    // Texts were stored in column 70000 and row 3000000, yet writing does not make the table grow:
    // the counts change through their own setters.
    EXPECT_EQ(grid->ColCount(), 5);
    EXPECT_EQ(grid->RowCount(), 5);
    EXPECT_EQ(clicks.count(), 0);
}

TEST_F(GridTest, HiddenTextsComeBackWhenTheCountGrows)
{
    grid->resize(713, 260);  // tall enough for eight rows
    Settle();
    grid->SetCells(1, 3, QStringLiteral("Страна"));
    grid->SetRowCount(2);
    // Written while the table has two rows, so this text is stored without being shown. Row 3's
    // text went the other way: it was visible and then cut off by the smaller count.
    grid->SetCells(1, 7, QStringLiteral("ЖЖЖ"));

    EXPECT_TRUE(grid->CellRect(1, 7).isEmpty());
    EXPECT_TRUE(grid->CellRect(1, 3).isEmpty());
    // Begins two pixels past the last cell's bottom edge, to skip the line drawn under the row,
    // and runs to the viewport's end: 48 + 2 = 50 down to 257.
    const QRect belowRows(0, grid->CellRect(0, 1).bottom() + 2, grid->viewport()->width(),
                          grid->viewport()->height() - grid->CellRect(0, 1).bottom() - 2);
    EXPECT_TRUE(InkBounds(Picture(), belowRows, Colour(QPalette::Base)).isEmpty());

    grid->SetRowCount(8);
    EXPECT_EQ(grid->Cells(1, 7), QStringLiteral("ЖЖЖ"));
    EXPECT_EQ(grid->Cells(1, 3), QStringLiteral("Страна"));
    const QImage picture = Picture();
    for (const int row : {3, 7}) {
        SCOPED_TRACE(row);
        const QRect cell = grid->CellRect(1, row);
        ASSERT_FALSE(cell.isEmpty());
        EXPECT_FALSE(InkBounds(picture, cell, Colour(QPalette::Base)).isEmpty());
    }
}

TEST_F(GridTest, ManyRowsListAndTheLastOneComesIntoView)
{
    constexpr int Films = 100000;
    for (int film = 1; film <= Films; ++film) {
        // Grows the table by one row for each film, as a listing does, so a cost per call that
        // rose with the number of rows would make this test very slow.
        grid->SetRowCount(film + 1);
        for (int col = 0; col < 5; ++col)
            grid->SetCells(col, film, QString::number(film * 10 + col));
    }
    Settle();
    EXPECT_EQ(grid->Cells(4, Films), QString::number(Films * 10 + 4));

    Key(*grid, Qt::Key_End, Qt::ControlModifier);
    Settle();
    EXPECT_EQ(QPoint(grid->Col(), grid->Row()), QPoint(4, Films));
    const QRect last = grid->CellRect(4, Films);
    EXPECT_TRUE(grid->viewport()->rect().contains(last));
    EXPECT_FALSE(InkBounds(Picture(), last, Colour(QPalette::Base)).isEmpty());

    // Shrinks the table from 100001 rows to two. The current cell and the top row must come back
    // with it, but the texts stay stored, as the last check shows.
    grid->SetRowCount(2);  // the reset
    EXPECT_EQ(grid->Row(), 1);
    EXPECT_EQ(grid->TopRow(), 1);
    EXPECT_EQ(grid->Cells(4, Films), QString::number(Films * 10 + 4));
}

// ---- Click firing ----

struct InputCase {
    // Becomes the end of the test's name, so it has to be unique in the list and made of letters,
    // digits and underscores.
    const char *Name;
    QPoint Start;
    // Gets the grid and the next widget in the focus chain; the second serves the case that takes
    // the focus away.
    std::function<void(StringGrid &, QWidget &next)> Input;
    QPoint Expected;
    // Counts firings and not moved cells: a drag over several cells fires once, a click on the
    // cell that is already current fires too, and a wheel event of two steps fires twice.
    int Clicks;
};

// GoogleTest finds this by the argument's type and prints the name in its messages, where it would
// otherwise dump the bytes of the struct.
void PrintTo(const InputCase &input, std::ostream *out) { *out << input.Name; }

class ClickFiring : public GridTest, public testing::WithParamInterface<InputCase> {};

TEST_P(ClickFiring, MovesTheCurrentCellAndFiresAsOften)
{
    const InputCase &input = GetParam();
    // The count starts from zero here, so what is checked below comes from the input alone.
    StartAt(input.Start);
    input.Input(*grid, *next);
    EXPECT_EQ(QPoint(grid->Col(), grid->Row()), input.Expected);
    // Checked beside the position, because neither implies the other: changing the row count moves
    // the current cell without firing, and a click on the current cell fires without moving it.
    EXPECT_EQ(clicks.count(), input.Clicks);
}

using G = StringGrid;
using W = QWidget;

// clang-format off
const InputCase InputCases[] = {
    // Mouse
    {"LeftClickOnOrdinaryCell", {0, 1}, [](G &g, W &) { Click(g, Centre(g, 2, 3)); }, {2, 3}, 1},
    {"LeftClickOnCurrentCell", {2, 3}, [](G &g, W &) { Click(g, Centre(g, 2, 3)); }, {2, 3}, 1},
    {"PressOnCellReleaseOnHeader", {0, 1},
     [](G &g, W &) {
         // The press picks the cell, and the release fires wherever it lands: letting go over the
         // header neither moves the current cell nor loses the click.
         Press(g, Centre(g, 1, 2));
         Release(g, Centre(g, 3, 0));
     },
     {1, 2}, 1},
    {"DragAcrossCells", {0, 1},
     [](G &g, W &) {
         // The current cell follows the pointer through two moves, but the single firing waits for
         // the release.
         Press(g, Centre(g, 1, 1));
         QTest::mouseMove(g.viewport(), Centre(g, 2, 2));
         QTest::mouseMove(g.viewport(), Centre(g, 3, 3));
         Release(g, Centre(g, 3, 3));
     },
     {3, 3}, 1},
    {"ShiftClick", {0, 1},
     [](G &g, W &) { Click(g, Centre(g, 2, 3), Qt::LeftButton, Qt::ShiftModifier); }, {2, 3}, 1},
    {"DoubleClick", {0, 1}, [](G &g, W &) { DoubleClick(g, Centre(g, 3, 2)); }, {3, 2}, 1},
    {"ClickOnHeader", {2, 2}, [](G &g, W &) { Click(g, Centre(g, 3, 0)); }, {2, 2}, 0},
    {"DoubleClickOnHeader", {2, 2}, [](G &g, W &) { DoubleClick(g, Centre(g, 3, 0)); }, {2, 2}, 0},
    {"ClickBelowLastRow", {2, 2},
     [](G &g, W &) { Click(g, QPoint(Centre(g, 1, 4).x(), g.CellRect(1, 4).bottom() + 8)); }, {2, 2}, 0},
    {"ClickRightOfLastColumn", {2, 2},
     [](G &g, W &) {
         // Makes room to the right of the table: the last column now ends at pixel 580, so the
         // press lands at 600, well inside the viewport of 711.
         g.SetColWidths(4, 100);
         Click(g, QPoint(g.CellRect(4, 2).right() + 20, Centre(g, 4, 2).y()));
     },
     {2, 2}, 0},
    {"RightClick", {2, 2}, [](G &g, W &) { Click(g, Centre(g, 1, 3), Qt::RightButton); }, {2, 2}, 0},
    {"MiddleClick", {2, 2}, [](G &g, W &) { Click(g, Centre(g, 1, 3), Qt::MiddleButton); }, {2, 2}, 0},
    // Keyboard
    {"Down", {2, 2}, [](G &g, W &) { Key(g, Qt::Key_Down); }, {2, 3}, 1},
    {"Up", {2, 2}, [](G &g, W &) { Key(g, Qt::Key_Up); }, {2, 1}, 1},
    {"Left", {2, 2}, [](G &g, W &) { Key(g, Qt::Key_Left); }, {1, 2}, 1},
    {"Right", {0, 1}, [](G &g, W &) { Key(g, Qt::Key_Right); }, {1, 1}, 1},
    {"ShiftDown", {2, 2}, [](G &g, W &) { Key(g, Qt::Key_Down, Qt::ShiftModifier); }, {2, 3}, 1},
    {"UpInFirstRow", {2, 1}, [](G &g, W &) { Key(g, Qt::Key_Up); }, {2, 1}, 0},
    {"DownInLastRow", {2, 4}, [](G &g, W &) { Key(g, Qt::Key_Down); }, {2, 4}, 0},
    {"LeftInFirstColumn", {0, 2}, [](G &g, W &) { Key(g, Qt::Key_Left); }, {0, 2}, 0},
    {"RightInLastColumn", {4, 2}, [](G &g, W &) { Key(g, Qt::Key_Right); }, {4, 2}, 0},
    {"PageDown", {2, 1}, [](G &g, W &) { Key(g, Qt::Key_PageDown); }, {2, 4}, 1},
    {"PageUp", {2, 4}, [](G &g, W &) { Key(g, Qt::Key_PageUp); }, {2, 1}, 1},
    {"Home", {2, 2}, [](G &g, W &) { Key(g, Qt::Key_Home); }, {0, 2}, 1},
    {"End", {2, 2}, [](G &g, W &) { Key(g, Qt::Key_End); }, {4, 2}, 1},
    {"CtrlHome", {2, 3}, [](G &g, W &) { Key(g, Qt::Key_Home, Qt::ControlModifier); }, {0, 1}, 1},
    {"CtrlHomeOnFirstCell", {0, 1}, [](G &g, W &) { Key(g, Qt::Key_Home, Qt::ControlModifier); }, {0, 1}, 0},
    {"CtrlEnd", {2, 2}, [](G &g, W &) { Key(g, Qt::Key_End, Qt::ControlModifier); }, {4, 4}, 1},
    {"CtrlPageUp", {2, 3}, [](G &g, W &) { Key(g, Qt::Key_PageUp, Qt::ControlModifier); }, {2, 1}, 1},
    {"CtrlPageDown", {2, 2}, [](G &g, W &) { Key(g, Qt::Key_PageDown, Qt::ControlModifier); }, {2, 4}, 1},
    {"CtrlLeft", {3, 2}, [](G &g, W &) { Key(g, Qt::Key_Left, Qt::ControlModifier); }, {0, 2}, 1},
    {"CtrlRight", {1, 2}, [](G &g, W &) { Key(g, Qt::Key_Right, Qt::ControlModifier); }, {4, 2}, 1},
    {"CtrlUp", {2, 2}, [](G &g, W &) { Key(g, Qt::Key_Up, Qt::ControlModifier); }, {2, 2}, 0},
    {"CtrlDown", {2, 2}, [](G &g, W &) { Key(g, Qt::Key_Down, Qt::ControlModifier); }, {2, 2}, 0},
    {"Tab", {2, 2}, [](G &g, W &) { Key(g, Qt::Key_Tab); }, {2, 2}, 0},
    {"Letter", {2, 2}, [](G &g, W &) { Key(g, Qt::Key_A); }, {2, 2}, 0},
    // Wheel
    {"WheelTowardsUser", {2, 2}, [](G &g, W &) { Wheel(g, -120); }, {2, 3}, 1},
    {"WheelAwayFromUser", {2, 2}, [](G &g, W &) { Wheel(g, 120); }, {2, 1}, 1},
    {"WheelTwoStepsAtOnce", {2, 1}, [](G &g, W &) { Wheel(g, -240); }, {2, 3}, 2},
    {"WheelHalfStepsMakeOne", {2, 2},
     [](G &g, W &) {
         // Half a step moves nothing by itself. The grid has to keep the remainder, so that -60
         // and -60 make up one step of -120.
         Wheel(g, -60);
         Wheel(g, -60);
     },
     {2, 3}, 1},
    {"WheelAwayInFirstRow", {2, 1}, [](G &g, W &) { Wheel(g, 120); }, {2, 1}, 0},
    {"WheelTowardsInLastRow", {2, 4}, [](G &g, W &) { Wheel(g, -120); }, {2, 4}, 0},
    {"WheelWithoutFocus", {2, 2},
     [](G &g, W &next) {
         // The two turns are opposite, so the position would be right even if the grid obeyed
         // both. It is the count of zero that shows it ignored them.
         next.setFocus();
         Wheel(g, -120);
         Wheel(g, 120);
     },
     {2, 2}, 0},
    // Program changes
    {"ProgramMovesRow", {2, 2}, [](G &g, W &) { g.SetRow(3); }, {2, 3}, 1},
    {"ProgramKeepsColumn", {2, 2}, [](G &g, W &) { g.SetCol(2); }, {2, 2}, 0},
    {"RowCountMovesCurrentCell", {2, 4}, [](G &g, W &) { g.SetRowCount(2); }, {2, 1}, 0},
    {"ColCountMovesCurrentCell", {4, 2}, [](G &g, W &) { g.SetColCount(3); }, {2, 2}, 0},
    {"TextsAndWidths", {2, 2},
     [](G &g, W &) {
         g.SetCells(2, 2, QStringLiteral("жанр"));
         g.SetColWidths(2, 80);
     },
     {2, 2}, 0},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Inputs, ClickFiring, testing::ValuesIn(InputCases),
                         [](const testing::TestParamInfo<InputCase> &info) {
                             return info.param.Name;
                         });

TEST_F(GridTest, PressAndDragSelectARange)
{
    StartAt({1, 1});
    // The button stays down through the checks up to the release, so the zero count is taken in
    // the middle of the drag.
    Press(*grid, Centre(*grid, 1, 1));
    QTest::mouseMove(grid->viewport(), Centre(*grid, 3, 3));
    EXPECT_EQ(clicks.count(), 0);  // not before the release
    Release(*grid, Centre(*grid, 3, 3));
    EXPECT_EQ(grid->Selection(), QRect(QPoint(1, 1), QPoint(3, 3)));

    // The anchor is still (1, 1), where the drag began. With the current cell now at (0, 4), the
    // selection covers columns 0 to 1 and rows 1 to 4.
    Click(*grid, Centre(*grid, 0, 4), Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_EQ(grid->Selection(), QRect(QPoint(0, 1), QPoint(1, 4)));
    // Moves the current cell from column 0 to 1, which is the anchor's column, so the selection
    // narrows to that one column although the key points away from it.
    Key(*grid, Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(grid->Selection(), QRect(QPoint(1, 1), QPoint(1, 4)));
    Click(*grid, Centre(*grid, 2, 2));
    EXPECT_EQ(grid->Selection(), QRect(2, 2, 1, 1));
    // One firing each for the drag's release, the Shift+click, the Shift+arrow and the plain
    // click.
    EXPECT_EQ(clicks.count(), 4);
}

// ---- Copying ----

struct CopyCase {
    const char *Name;
    // The selection is made from here to `Current`, in any direction. The expected text still runs
    // from the top left cell, with tabs between cells and line feeds between rows, none after the
    // last.
    QPoint Anchor;
    QPoint Current;
    QString Expected;
};

void PrintTo(const CopyCase &copy, std::ostream *out) { *out << copy.Name; }

class CopyTest : public GridTest {
protected:
    // Every cell but (1, 4) holds its place, "c2r3" and the like.
    void FillCells()
    {
        for (int row = 0; row < grid->RowCount(); ++row) {
            for (int col = 0; col < grid->ColCount(); ++col) {
                // Cell (1, 4) stays empty for the cases that copy an empty cell, alone or between
                // others.
                if (QPoint(col, row) != QPoint(1, 4))
                    grid->SetCells(col, row, QStringLiteral("c%1r%2").arg(col).arg(row));
            }
        }
    }

    QStringList Texts() const
    {
        QStringList texts;
        // Reads two rows and columns past the counts as well, so that a text written just outside
        // the visible table would be noticed.
        for (int row = 0; row < grid->RowCount() + 2; ++row) {
            for (int col = 0; col < grid->ColCount() + 2; ++col)
                texts << grid->Cells(col, row);
        }
        return texts;
    }

    // Copies with each of the platform's copy keys (Ctrl+C, Ctrl+Insert, ...) and checks that
    // copying leaves the grid as it was.
    void ExpectEachCopyKeyGives(const QString &expected)
    {
        // State from before the first key, compared after each of them. The caller must have
        // cleared `clicks`, since the helper expects a count of zero.
        const QRect selection = grid->Selection();
        const QPoint current(grid->Col(), grid->Row());
        const QStringList texts = Texts();
        const QList<QKeySequence> keys = QKeySequence::keyBindings(QKeySequence::Copy);
        // With no keys the loop below would check nothing and the test would pass. A failure here
        // leaves this helper only, not the test that called it.
        ASSERT_FALSE(keys.isEmpty());
        for (const QKeySequence &key : keys) {
            SCOPED_TRACE(key.toString().toStdString());
            // Put back before each key, so that a key that copies nothing is not hidden by the
            // text the previous one left. It also shows that copying an empty cell does replace
            // what was there.
            QGuiApplication::clipboard()->setText(QStringLiteral("before"));
            QTest::keySequence(grid, key);
            EXPECT_EQ(QGuiApplication::clipboard()->text(), expected);
            EXPECT_EQ(grid->Selection(), selection);
            EXPECT_EQ(QPoint(grid->Col(), grid->Row()), current);
            EXPECT_EQ(grid->ColCount(), 5);
            EXPECT_EQ(grid->RowCount(), 5);
            EXPECT_EQ(Texts(), texts);
            EXPECT_EQ(clicks.count(), 0);
        }
    }
};

class Copying : public CopyTest, public testing::WithParamInterface<CopyCase> {};

TEST_P(Copying, CopyKeysPutTheSelectedRectangleOnTheClipboard)
{
    const CopyCase &copy = GetParam();
    FillCells();
    StartAt(copy.Anchor);
    // For a case of a single cell this clicks the cell that is already current, and the selection
    // stays one cell.
    Click(*grid, Centre(*grid, copy.Current.x(), copy.Current.y()), Qt::LeftButton,
          Qt::ShiftModifier);
    // Anchor and current cell may be in any order, while the selection has its corners sorted:
    // from (2, 3) to (1, 2) it runs from (1, 2) to (2, 3).
    ASSERT_EQ(grid->Selection(), QRect(QPoint(std::min(copy.Anchor.x(), copy.Current.x()),
                                              std::min(copy.Anchor.y(), copy.Current.y())),
                                       QPoint(std::max(copy.Anchor.x(), copy.Current.x()),
                                              std::max(copy.Anchor.y(), copy.Current.y()))));
    clicks.clear();
    ExpectEachCopyKeyGives(copy.Expected);
}

// clang-format off
const CopyCase CopyCases[] = {
    {"OneCellGivesItsTextAlone", {1, 2}, {1, 2}, QStringLiteral("c1r2")},
    {"ARowTabsBetweenCells", {0, 1}, {2, 1}, QStringLiteral("c0r1\tc1r1\tc2r1")},
    {"AColumnLineByLine", {3, 1}, {3, 3}, QStringLiteral("c3r1\nc3r2\nc3r3")},
    {"ARectangleSelectedUpwards", {2, 3}, {1, 2},
     QStringLiteral("c1r2\tc2r2\nc1r3\tc2r3")},
    {"EmptyCellsKeepTheirPlaces", {0, 3}, {2, 4},
     QStringLiteral("c0r3\tc1r3\tc2r3\nc0r4\t\tc2r4")},
    {"AnEmptyCellAlone", {1, 4}, {1, 4}, QString()},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Selections, Copying, testing::ValuesIn(CopyCases),
                         [](const testing::TestParamInfo<CopyCase> &info) {
                             return info.param.Name;
                         });

TEST_F(CopyTest, TabsAndLineBreaksInATextCopyAsTheSpacesTheGridShows)
{
    // Each of the three breaks becomes one space. Left as they are, they would read as further
    // cells and rows wherever the text is pasted; this way the one tab in the result is the one
    // between the two cells.
    grid->SetCells(0, 1, QStringLiteral("a\tb\nc\rd"));
    grid->SetCells(1, 1, QStringLiteral("e"));
    StartAt({0, 1});
    Key(*grid, Qt::Key_Right, Qt::ShiftModifier);
    clicks.clear();
    ExpectEachCopyKeyGives(QStringLiteral("a b c d\te"));
}

TEST_F(CopyTest, OtherKeysWithCtrlCopyNothing)
{
    FillCells();
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    // The current cell holds a text, so if one of these keys did copy, the clipboard would change.
    // They differ from Ctrl+C by the letter, by the modifier and by having none.
    Key(*grid, Qt::Key_X, Qt::ControlModifier);
    Key(*grid, Qt::Key_C, Qt::AltModifier);
    Key(*grid, Qt::Key_C);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
}

TEST_F(GridTest, TabLeavesTheGrid)
{
    Key(*grid, Qt::Key_Tab);
    EXPECT_TRUE(next->hasFocus());
}

// ---- Focus ----

TEST_F(GridTest, AnyPressAnywhereOnTheGridTakesTheFocus)
{
    grid->SetRowCount(30);       // for a vertical scroll bar
    grid->SetColWidths(4, 100);  // for an empty area right of the last column
    Settle();
    QScrollBar *bar = grid->verticalScrollBar();
    ASSERT_TRUE(bar->isVisible());

    struct Case {
        const char *Name;
        std::function<void()> Press;
    };
    // The presses go to three different widgets: the viewport, the grid itself for its frame,
    // which lies outside the viewport, and the scroll bar. Each has to bring the focus to the grid
    // by its own way.
    const Case cases[] = {
        {"left on a cell", [&] { Click(*grid, Centre(*grid, 1, 2)); }},
        {"right on a cell", [&] { Click(*grid, Centre(*grid, 1, 2), Qt::RightButton); }},
        {"middle on a cell", [&] { Click(*grid, Centre(*grid, 1, 2), Qt::MiddleButton); }},
        {"left on the header", [&] { Click(*grid, Centre(*grid, 2, 0)); }},
        {"right on the header", [&] { Click(*grid, Centre(*grid, 2, 0), Qt::RightButton); }},
        {"double-click on the header", [&] { DoubleClick(*grid, Centre(*grid, 2, 0)); }},
        {"right of the last column",
         [&] { Click(*grid, QPoint(grid->viewport()->width() - 2, Centre(*grid, 0, 1).y())); }},
        {"middle right of the last column",
         [&] { Click(*grid, QPoint(grid->viewport()->width() - 2, 2), Qt::MiddleButton); }},
        {"on the frame", [&] { QTest::mouseClick(grid, Qt::LeftButton, {}, QPoint(0, 1)); }},
        {"on the scroll bar",
         [&] { QTest::mouseClick(bar, Qt::LeftButton, {}, bar->rect().center()); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        // Taken away again before each press, since the previous case has just given the focus to
        // the grid.
        next->setFocus();
        ASSERT_FALSE(grid->hasFocus());
        c.Press();
        EXPECT_TRUE(grid->hasFocus());
    }
}

// ---- Scrolling ----

TEST_F(GridTest, ScrollBarsScrollByRowsAndColumnsUnderFixedHeaders)
{
    grid->SetRowCount(40);
    grid->SetColCount(12);
    Settle();
    QScrollBar *vertical = grid->verticalScrollBar();
    QScrollBar *horizontal = grid->horizontalScrollBar();
    ASSERT_TRUE(vertical->isVisible());
    ASSERT_TRUE(horizontal->isVisible());
    // The bars' values are row and column numbers, not pixels. The lowest is the first track that
    // can scroll: 1 below the header row, and 0 across, where there is no header column.
    EXPECT_EQ(vertical->minimum(), 1);
    EXPECT_EQ(horizontal->minimum(), 0);

    vertical->setValue(10);
    EXPECT_EQ(grid->TopRow(), 10);
    // The top row sits right under the header, which takes 24 pixels and its line. Row 9 has gone
    // beneath the header and has no rectangle any more.
    EXPECT_EQ(grid->CellRect(0, 10).top(), 25);
    EXPECT_EQ(grid->CellRect(0, 0).top(), 0);  // the header row stays
    EXPECT_TRUE(grid->CellRect(0, 9).isEmpty());
    horizontal->setValue(3);
    EXPECT_EQ(grid->LeftCol(), 3);
    EXPECT_EQ(grid->CellRect(3, 0).left(), 0);
    EXPECT_EQ(QPoint(grid->Col(), grid->Row()), QPoint(0, 1));  // scrolling moves no cell
    EXPECT_EQ(clicks.count(), 0);

    Key(*grid, Qt::Key_End, Qt::ControlModifier);
    Settle();
    EXPECT_EQ(QPoint(grid->Col(), grid->Row()), QPoint(11, 39));
    EXPECT_EQ(vertical->value(), grid->TopRow());
    // The last row and column are in view now, which is as far as the table scrolls: the maximum
    // is the top row at that point and not the last row's number.
    EXPECT_EQ(vertical->value(), vertical->maximum());
    EXPECT_EQ(horizontal->value(), grid->LeftCol());
    EXPECT_TRUE(grid->viewport()->rect().contains(grid->CellRect(11, 39)));

    // With Ctrl the arrow scrolls by one row and leaves the current cell where it is, even at the
    // end of the table.
    Key(*grid, Qt::Key_Up, Qt::ControlModifier);
    Settle();
    EXPECT_EQ(vertical->value(), vertical->maximum() - 1);
    EXPECT_EQ(grid->Row(), 39);
}

// ---- Drawing ----

TEST_F(GridTest, HeaderIsButtonFacedAndCellsAreBase)
{
    const QImage picture = Picture();
    EXPECT_EQ(picture.pixelColor(Centre(*grid, 2, 0)).rgb(), Colour(QPalette::Button).rgb());
    EXPECT_EQ(picture.pixelColor(Centre(*grid, 2, 3)).rgb(), Colour(QPalette::Base).rgb());
    // The rectangle ends before the line, so one pixel past its right and bottom edges is where
    // the lines must show in a colour other than the cells' own.
    const QRect cell = grid->CellRect(2, 3);
    EXPECT_NE(picture.pixelColor(cell.right() + 1, cell.center().y()).rgb(),
              Colour(QPalette::Base).rgb());
    EXPECT_NE(picture.pixelColor(cell.center().x(), cell.bottom() + 1).rgb(),
              Colour(QPalette::Base).rgb());
}

TEST_F(GridTest, TextStartsTwoPixelsIntoItsCellAndStaysInside)
{
    grid->SetCells(1, 2, QStringLiteral("ЖЖЖ"));
    // Far wider than the 113 pixels of its column, so its ink has to reach the cell's last pixel
    // and stop there, leaving the empty neighbour untouched.
    grid->SetCells(2, 3, QString(200, u'Ж'));
    const QImage picture = Picture();
    const QColor base = Colour(QPalette::Base);

    const QRect cell = grid->CellRect(1, 2);
    const QRect ink = InkBounds(picture, cell, base);
    ASSERT_FALSE(ink.isEmpty());
    EXPECT_GE(ink.left(), cell.left() + 2);
    EXPECT_GE(ink.top(), cell.top() + 2);

    // A text too long for its cell is cut at the cell's edge.
    const QRect longCell = grid->CellRect(2, 3);
    EXPECT_EQ(InkBounds(picture, longCell, base).right(), longCell.right());
    EXPECT_TRUE(InkBounds(picture, grid->CellRect(3, 3), base).isEmpty());
}

// A text of millions of characters shows as its start does, on the cell's one line: the glyphs
// beyond the cell are not laid out, nor broken onto a second line.
TEST_F(GridTest, HugeTextDrawsAsItsStartOnOneLine)
{
    // Contains spaces, where a line could break, and a character that takes two code units. The
    // second text of the loop has no spaces at all, so neither kind of text may wrap.
    const QString pattern = QStringLiteral("Время ведьм \U0001F3AC ");
    QString huge;
    // The loop adds whole patterns and may pass ten million by nearly one of them; the extra room
    // spares a reallocation at the end.
    huge.reserve(10'000'000 + pattern.size());
    while (huge.size() < 10'000'000)
        huge += pattern;
    for (const QString &text : {huge, QString(10'000'000, u'Ж')}) {
        SCOPED_TRACE(text.size());
        // 400 characters overfill the cell of 104 pixels many times over, so the short text is cut
        // at the same edge as the long one and the two pictures can be compared pixel by pixel.
        grid->SetCells(1, 2, text.first(400));
        const QRect cell = grid->CellRect(1, 2);
        const QImage start = Picture().copy(cell);
        grid->SetCells(1, 2, text);
        EXPECT_EQ(Picture().copy(cell), start);
    }
}

// Runs of `colour` along a line of pixels, from `from` in steps of `step`, `count` pixels.
std::vector<int> RunsOf(const QImage &image, QPoint from, QPoint step, int count, QColor colour)
{
    // Holds the length of each run in order: two matching pixels, a gap and one more give {2, 1}.
    // The number of entries is the number of lines crossed and each value is a line's width.
    std::vector<int> runs;
    bool inRun = false;
    for (QPoint at = from; count-- > 0; at += step) {
        const bool match = image.pixelColor(at).rgb() == colour.rgb();
        if (match && inRun)
            ++runs.back();
        else if (match)
            runs.push_back(1);
        // Remembers whether the last pixel matched, so that the next match either lengthens the
        // run or starts a new one.
        inRun = match;
    }
    return runs;
}

// The pixels along a line, from `from` in steps of `step`, up to the first one of `stop`.
std::vector<QRgb> PixelsUpTo(const QImage &image, QPoint from, QPoint step, QColor stop)
{
    std::vector<QRgb> pixels;
    // The pixel of the stop colour is left out. If that colour never comes, the walk ends at the
    // image's edge, and a start outside the image gives an empty list.
    for (QPoint at = from; image.valid(at) && image.pixelColor(at).rgb() != stop.rgb(); at += step)
        pixels.push_back(image.pixelColor(at).rgb());
    return pixels;
}

// The window drawn at a scale (device pixels per pixel), as a desktop at that scale shows it.
QImage DrawnAtScale(QWidget &window, qreal scale)
{
    // Size in device pixels, rounded to whole ones: 729 by 300 at a scale of 1.25 gives 911 by
    // 375.
    QImage image((QSizeF(window.size()) * scale).toSize(), QImage::Format_RGB32);
    // Must come before the drawing. It makes the painter scale the window up to fill the image;
    // without it the window would be drawn at its plain size in one corner.
    image.setDevicePixelRatio(scale);
    window.render(&image);
    return image;
}

TEST_F(GridTest, LinesAreEquallyWideOnWholeDevicePixelsAtEveryScale)
{
    // One header row and three ordinary ones, which leaves free space below the last line, so that
    // line stays apart from the frame.
    grid->SetRowCount(4);
    const QColor line = Colour(QPalette::Mid);
    const QColor base = Colour(QPalette::Base);
    // Through the middle of an ordinary cell, across and down the whole grid, frame included.
    const QPoint middle = grid->viewport()->mapTo(&window, Centre(*grid, 2, 2));
    const QRect outline = grid->geometry();
    for (const qreal scale : {1.0, 1.25, 1.5, 1.75, 2.0}) {
        SCOPED_TRACE(testing::Message() << "scale " << scale);
        const QImage image = DrawnAtScale(window, scale);
        // The expected width of a line in device pixels: 1 at the scales 1.0 and 1.25, and 2 at
        // 1.5, 1.75 and 2.0.
        const int width = std::max(1, qRound(scale));
        // Turns a window coordinate into the device pixel it falls on, rounding down: 25 at a
        // scale of 1.25 is 31.25 and gives 31.
        const auto device = [scale](int at) { return int(std::floor(at * scale)); };
        // The two scans run through row 2 and column 2, so they pass by the current cell at (0,
        // 1), whose highlight would add other colours.
        const QPoint across(device(outline.left()), device(middle.y()));
        const QPoint down(device(middle.x()), device(outline.top()));

        // After each of the five columns and below each of the three ordinary rows, inside the
        // frame.
        const QRect inside = grid->viewport()->geometry().translated(outline.topLeft());
        // The scans start one device pixel inside the viewport and end one short of its far edge.
        // At fractional scales the frame can round onto those pixels and would be counted as
        // another line.
        const QPoint cellsAcross(device(inside.left()) + 1, across.y());
        const QPoint cellsDown(down.x(), device(inside.top()) + 1);
        const int cellsWide = device(inside.right() + 1) - 1 - cellsAcross.x();
        const int cellsHigh = device(inside.bottom() + 1) - 1 - cellsDown.y();
        EXPECT_EQ(RunsOf(image, cellsAcross, {1, 0}, cellsWide, line), std::vector<int>(5, width));
        EXPECT_EQ(RunsOf(image, cellsDown, {0, 1}, cellsHigh, line), std::vector<int>(3, width));
        // The line under the header row has a colour of its own, so it is missing from the three
        // above and is counted here as a single run.
        EXPECT_EQ(RunsOf(image, cellsDown, {0, 1}, cellsHigh, Colour(QPalette::Shadow)),
                  std::vector<int>(1, width));

        // Nothing but the frame's own colour between the grid's edge and the first cell.
        const std::vector<QRgb> left = PixelsUpTo(image, across, {1, 0}, base);
        ASSERT_FALSE(left.empty());
        EXPECT_EQ(std::count(left.begin(), left.end(), left.front()), qsizetype(left.size()));
        // Going down, the first thing met inside the frame is the header, whose raised edge is
        // light, so this scan stops at that colour where the one across stopped at a cell's
        // background.
        const std::vector<QRgb> top = PixelsUpTo(image, down, {0, 1}, Colour(QPalette::Light));
        ASSERT_FALSE(top.empty());
        // All the pixels equal the first one, so no gap or stray line has opened between the frame
        // and the header at this scale.
        EXPECT_EQ(std::count(top.begin(), top.end(), top.front()), qsizetype(top.size()));
    }
}

}  // namespace
