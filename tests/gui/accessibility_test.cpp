// What a screen reader reads of the window: the controls' names, and the film table through its
// table interface, kept up to date by the table's events.
#include "formfixture.h"

#include "filmrecord.h"
#include "grid/stringgridevents.h"
#include "qtprinters.h"
#include "samplefilms.h"

#include "refusedrequest.h"
#include "taskprogress.h"

#include <QAccessible>
#include <QElapsedTimer>
#include <QPointer>
#include <QProgressBar>
#include <QProgressDialog>
#include <QTest>

#include <unistd.h>

#include <cstring>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace {

QAccessibleInterface *Accessible(QObject *object)
{
    return QAccessible::queryAccessibleInterface(object);
}

// What a screen reader would be told: the kind of each event, with its table change or child.
struct Heard {
    QAccessible::Event Type;
    int Change = -1;  // QAccessibleTableModelChangeEvent::ModelChangeType
    int FirstRow = -1;
    int LastRow = -1;
    int FirstColumn = -1;
    int LastColumn = -1;
    QString ChildName;  // the name of the child the event is about
    bool operator==(const Heard &) const = default;
};

void PrintTo(const Heard &heard, std::ostream *out)
{
    *out << "{event " << heard.Type << ", change " << heard.Change << ", rows " << heard.FirstRow
         << ".." << heard.LastRow << ", columns " << heard.FirstColumn << ".." << heard.LastColumn
         << ", child \"" << heard.ChildName.toStdString() << "\"}";
}

}  // namespace

class AccessibilityTest : public FormTest {
protected:
    void TearDown() override
    {
        SetGridEventListener({});
        FormTest::TearDown();
    }

    void ListFilms(std::initializer_list<TFilm> films)
    {
        WriteBytes(QStringLiteral("films.dat"), RecordBytes(films));
        form->Edit1->setText(QStringLiteral("films.dat"));
        Click(form->Button7);
        ASSERT_TRUE(boxes.empty());
    }

    // Listens in place of a screen reader from now on.
    void Listen()
    {
        SetGridEventListener([this](QAccessibleEvent *event) {
            Heard heard{event->type(), -1, -1, -1, -1, -1, {}};
            if (event->type() == QAccessible::TableModelChanged) {
                const auto *change = static_cast<QAccessibleTableModelChangeEvent *>(event);
                heard.Change = change->modelChangeType();
                heard.FirstRow = change->firstRow();
                heard.LastRow = change->lastRow();
                heard.FirstColumn = change->firstColumn();
                heard.LastColumn = change->lastColumn();
            } else if (event->child() >= 0) {
                heard.ChildName = event->accessibleInterface()->text(QAccessible::Name);
            }
            heard_.push_back(heard);
        });
    }

    // What a screen reader has been told once the event loop has run, as it does between commands
    // and during a long listing.
    std::vector<Heard> TakeHeard()
    {
        QCoreApplication::processEvents();
        return std::exchange(heard_, {});
    }

    // What it has been told so far, with the event loop not run.
    std::vector<Heard> TakeHeardAtOnce() { return std::exchange(heard_, {}); }

    static Heard TableChange(QAccessibleTableModelChangeEvent::ModelChangeType change, int firstRow,
                             int lastRow, int firstColumn, int lastColumn)
    {
        return {
            QAccessible::TableModelChanged, change, firstRow, lastRow, firstColumn, lastColumn, {}};
    }

    QAccessibleTableInterface *Table() const
    {
        return Accessible(form->StringGrid1)->tableInterface();
    }

private:
    std::vector<Heard> heard_;
};

TEST_F(AccessibilityTest, EveryControlIsNamedByItsCaptionOrItsLabel)
{
    const std::pair<const char *, const char *> names[] = {
        {"Label1", "Название фильма"},
        {"Label2", "Жанр"},
        {"Label3", "Страна"},
        {"Label4", "Год выпуска"},
        {"Label5", "Продолжительность"},
        {"Button1", "Записать в файл"},
        {"Edit1", "Название фильма"},
        {"Button2", "Вывести в таблицу"},
        {"Button3", "Удалить запись"},
        {"StringGrid1", "Таблица фильмов"},
        {"Button4", "Создать файл"},
        {"Edit2", "Жанр"},
        {"Edit3", "Страна"},
        {"Edit4", "Год выпуска"},
        {"Edit5", "Продолжительность"},
        {"ComboBox1", "Название из списка"},
        {"Button5", "Добавить запись"},
        {"Button6", "Закрыть"},
        {"Edit6", "Имя файла"},
        {"Button7", "Открыть файл"},
        {"Button8", "Удалить файл"},
    };
    int named = 0;
    for (const auto &[control, name] : names) {
        SCOPED_TRACE(control);
        auto *widget = form->findChild<QWidget *>(QLatin1String(control));
        ASSERT_NE(widget, nullptr);
        EXPECT_EQ(Accessible(widget)->text(QAccessible::Name), QString::fromUtf8(name));
        ++named;
    }
    EXPECT_EQ(named, form->findChildren<QWidget *>(Qt::FindDirectChildrenOnly).size());

    // Each label names its edit field: the label is the field's buddy, as a screen reader sees.
    const std::pair<QLabel *, QLineEdit *> pairs[] = {{form->Label1, form->Edit1},
                                                      {form->Label2, form->Edit2},
                                                      {form->Label3, form->Edit3},
                                                      {form->Label4, form->Edit4},
                                                      {form->Label5, form->Edit5}};
    for (const auto &[label, edit] : pairs) {
        EXPECT_EQ(label->buddy(), edit);
        const auto relations = Accessible(edit)->relations(QAccessible::Label);
        ASSERT_EQ(relations.size(), 1);
        EXPECT_EQ(relations.front().first->object(), label);
    }
}

TEST_F(AccessibilityTest, ListedTableReadsBackCellByCellUnderItsHeaders)
{
    ListFilms({Witches().Record, Carrot().Record, Boy().Record});
    StringGrid *grid = form->StringGrid1;
    ASSERT_EQ(grid->RowCount(), 4);

    QAccessibleInterface *table = Accessible(grid);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->role(), QAccessible::Table);
    QAccessibleTableInterface *cells = table->tableInterface();
    ASSERT_NE(cells, nullptr);
    ASSERT_EQ(cells->rowCount(), 3);
    ASSERT_EQ(cells->columnCount(), 5);
    EXPECT_EQ(table->childCount(), 4 * 5);

    for (int row = 0; row < cells->rowCount(); ++row) {
        for (int column = 0; column < cells->columnCount(); ++column) {
            SCOPED_TRACE(testing::Message() << "row " << row << ", column " << column);
            QAccessibleInterface *cell = cells->cellAt(row, column);
            ASSERT_NE(cell, nullptr);
            EXPECT_EQ(cell->role(), QAccessible::Cell);
            EXPECT_EQ(cell->text(QAccessible::Name), grid->Cells(column, row + 1));
            EXPECT_EQ(cell->parent(), table);
            EXPECT_EQ(table->child(table->indexOfChild(cell)), cell);
            QAccessibleTableCellInterface *place = cell->tableCellInterface();
            ASSERT_NE(place, nullptr);
            EXPECT_EQ(place->rowIndex(), row);
            EXPECT_EQ(place->columnIndex(), column);
            EXPECT_EQ(place->table(), table);
            const QList<QAccessibleInterface *> headers = place->columnHeaderCells();
            ASSERT_EQ(headers.size(), 1);
            EXPECT_EQ(headers.front()->role(), QAccessible::ColumnHeader);
            EXPECT_EQ(headers.front()->text(QAccessible::Name), grid->Cells(column, 0));
            EXPECT_EQ(cells->columnDescription(column), grid->Cells(column, 0));
            EXPECT_TRUE(place->rowHeaderCells().isEmpty());
        }
    }
    // The texts are the films' own, not merely equal to what the grid was asked.
    EXPECT_EQ(cells->cellAt(1, 0)->text(QAccessible::Name), Carrot().Row[0]);
    EXPECT_EQ(cells->columnDescription(4), QStringLiteral("Продолжительность"));
    EXPECT_EQ(cells->cellAt(3, 0), nullptr);
    EXPECT_EQ(cells->cellAt(0, 5), nullptr);
}

TEST_F(AccessibilityTest, RowsHiddenByTheCountsAreNotInTheTable)
{
    ListFilms({Witches().Record, Carrot().Record, Boy().Record});
    QAccessibleInterface *lastRow = Table()->cellAt(2, 0);
    ASSERT_NE(lastRow, nullptr);

    StringGrid *grid = form->StringGrid1;
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->CellRect(0, 1).center());
    ASSERT_EQ(grid->RowCount(), 2);
    EXPECT_EQ(Table()->rowCount(), 1);
    EXPECT_EQ(Accessible(grid)->childCount(), 2 * 5);
    EXPECT_EQ(Table()->cellAt(1, 0), nullptr) << "a row beyond the count";
    EXPECT_FALSE(lastRow->isValid());
    EXPECT_EQ(Table()->cellAt(0, 0)->text(QAccessible::Name), Witches().Row[0]);
}

TEST_F(AccessibilityTest, CurrentCellIsTheFocusedOneWhileTheTableHasTheFocus)
{
    ListFilms({Witches().Record, Carrot().Record});
    StringGrid *grid = form->StringGrid1;
    QAccessibleInterface *table = Accessible(grid);
    EXPECT_EQ(table->focusChild(), nullptr) << "the table has no focus yet";

    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_Right);  // runs the reset: two rows remain
    ASSERT_EQ(grid->Col(), 1);
    QAccessibleInterface *current = table->focusChild();
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(current, Table()->cellAt(0, 1));
    EXPECT_TRUE(current->state().focused);
    EXPECT_TRUE(current->state().selected);
    EXPECT_FALSE(Table()->cellAt(0, 0)->state().focused);
    EXPECT_EQ(Table()->selectedCellCount(), 1);
    EXPECT_EQ(Table()->selectedCells(), QList<QAccessibleInterface *>{current});
    EXPECT_EQ(table->childAt(current->rect().center().x(), current->rect().center().y()), current);
}

// A reader's pointer finds the cell that a click at that point would: on a grid line, the cell
// before it. Grids with and without headers, scrolled and not, with columns of unequal widths.
TEST(GridReader, FindsTheCellUnderAPointAsAClickWould)
{
    struct Case {
        const char *View;
        int FixedCols;
        int FixedRows;
        QPoint Current;  // made current, which scrolls it into view
        bool Sideways;   // whether that scrolls the view sideways
        bool Down;
    };
    const Case cases[] = {
        {"headers, not scrolled", 1, 1, {1, 1}, false, false},
        {"headers, scrolled sideways and down", 1, 1, {10, 20}, true, true},
        {"no header column, not scrolled", 0, 1, {0, 1}, false, false},
        {"no header column, scrolled sideways", 0, 1, {10, 1}, true, false},
        {"no header column, scrolled sideways and down", 0, 1, {10, 20}, true, true},
        {"no headers, scrolled down", 0, 0, {0, 20}, false, true},
    };
    for (const Case &view : cases) {
        SCOPED_TRACE(view.View);
        QWidget window;
        auto *grid = new StringGrid(&window);
        grid->setGeometry(0, 0, 330, 170);
        grid->SetColCount(12);
        grid->SetRowCount(30);
        grid->SetColWidths(2, 90);
        grid->SetColWidths(11, 40);
        grid->SetRowHeights(21, 31);
        grid->SetFixedCols(view.FixedCols);
        grid->SetFixedRows(view.FixedRows);
        for (int row = 0; row < grid->RowCount(); ++row)
            for (int col = 0; col < grid->ColCount(); ++col)
                grid->SetCells(col, row, QStringLiteral("%1:%2").arg(col).arg(row));
        window.resize(330, 170);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        grid->SetCol(view.Current.x());
        grid->SetRow(view.Current.y());
        ASSERT_EQ(grid->LeftCol() > view.FixedCols, view.Sideways);
        ASSERT_EQ(grid->TopRow() > view.FixedRows, view.Down);

        QAccessibleInterface *table = Accessible(grid);
        const QString none = QStringLiteral("no cell");
        const QRect inView = grid->viewport()->rect();
        for (int row = 0; row < grid->RowCount(); ++row) {
            for (int col = 0; col < grid->ColCount(); ++col) {
                const QRect cell = grid->CellRect(col, row);
                if (cell.isEmpty())
                    continue;
                // Inside, at the corner, and on the lines right of and below the cell.
                const QPoint points[] = {cell.center(), cell.topLeft(),
                                         QPoint(cell.right() + 1, cell.center().y()),
                                         QPoint(cell.center().x(), cell.bottom() + 1),
                                         cell.bottomRight() + QPoint(1, 1)};
                for (const QPoint &point : points) {
                    if (!inView.contains(point))
                        continue;
                    SCOPED_TRACE(testing::Message() << "cell " << col << ":" << row << " at "
                                                    << point.x() << ", " << point.y());
                    const QPoint global = grid->viewport()->mapToGlobal(point);
                    EXPECT_EQ(grid->CellAt(point), QPoint(col, row));
                    QAccessibleInterface *found = table->childAt(global.x(), global.y());
                    EXPECT_EQ(found ? found->text(QAccessible::Name) : none, grid->Cells(col, row));
                    EXPECT_EQ(found, table->child(row * grid->ColCount() + col));
                }
            }
        }
    }
}

TEST_F(AccessibilityTest, ChangesAreToldAsTheyHappen)
{
    StringGrid *grid = form->StringGrid1;
    grid->SetCells(0, 1, QStringLiteral("первая"));
    grid->SetCells(0, 2, QStringLiteral("вторая"));
    grid->setFocus();
    Listen();
    using Change = QAccessibleTableModelChangeEvent;
    const auto focus = [](const char *name) {
        return Heard{QAccessible::Focus, -1, -1, -1, -1, -1, QString::fromUtf8(name)};
    };
    const auto header = [](const char *name) {
        return Heard{QAccessible::NameChanged, -1, -1, -1, -1, -1, QString::fromUtf8(name)};
    };

    grid->SetCells(2, 3, QStringLiteral("Греция"));
    grid->SetCells(0, 0, QStringLiteral("Название"));
    grid->SetCells(1, 9, QStringLiteral("beyond the counts"));
    EXPECT_EQ(TakeHeard(), (std::vector<Heard>{TableChange(Change::DataChanged, 2, 2, 2, 2),
                                               header("Название")}));

    grid->SetRowCount(8);
    EXPECT_EQ(TakeHeard(), std::vector<Heard>{TableChange(Change::RowsInserted, 4, 6, -1, -1)});
    ASSERT_NE(Table()->cellAt(6, 0), nullptr);
    const QAccessible::Id lastRow = QAccessible::uniqueId(Table()->cellAt(6, 0));

    // Down moves to row 2, and its click runs the reset to two rows, which takes the current cell
    // back to row 1 and writes the headers.
    QTest::keyClick(grid, Qt::Key_Down);
    EXPECT_EQ(
        TakeHeard(),
        (std::vector<Heard>{focus("вторая"), TableChange(Change::RowsRemoved, 1, 6, -1, -1),
                            focus("первая"), header("Название фильма"), header("жанр"),
                            header("Страна"), header("Год выпуска"), header("Продолжительность")}));
    EXPECT_EQ(QAccessible::accessibleInterface(lastRow), nullptr) << "a removed row's cell is gone";

    form->Button1->setFocus();
    grid->SetRowCount(3);
    EXPECT_EQ(TakeHeard(), std::vector<Heard>{TableChange(Change::RowsInserted, 1, 1, -1, -1)})
        << "no focus is told while the table has none";
}

// A listing tells a reader of its rows in one event once the event loop runs, as Qt's item views
// tell rows inserted, and nothing of each row's cells: a reader listening must not make a long
// listing slow.
TEST_F(AccessibilityTest, AListingIsToldInBulkOnceTheEventLoopRuns)
{
    using Change = QAccessibleTableModelChangeEvent;
    const auto header = [](const char *name) {
        return Heard{QAccessible::NameChanged, -1, -1, -1, -1, -1, QString::fromUtf8(name)};
    };
    const std::vector<Heard> headers = {header("Название фильма"), header("жанр"), header("Страна"),
                                        header("Год выпуска"), header("Продолжительность")};
    Listen();

    // Of the four rows the window starts with, the first listing keeps one, writes a film over
    // it and adds two more.
    ListFilms({Witches().Record, Carrot().Record, Boy().Record});
    std::vector<Heard> atOnce = headers;
    atOnce.push_back(TableChange(Change::RowsRemoved, 1, 3, -1, -1));
    EXPECT_EQ(TakeHeardAtOnce(), atOnce) << "rows added and cells written wait for the event loop";
    EXPECT_EQ(TakeHeard(), (std::vector<Heard>{TableChange(Change::DataChanged, 0, 0, 0, 4),
                                               TableChange(Change::RowsInserted, 1, 2, -1, -1)}));
    EXPECT_EQ(Table()->rowCount(), 3);

    // The next listing goes on below: one event for all its rows, none for their cells, and none
    // for the headers it writes again as they were.
    ListFilms({Boy().Record, Carrot().Record, Witches().Record, Boy().Record});
    EXPECT_EQ(TakeHeard(), std::vector<Heard>{TableChange(Change::RowsInserted, 3, 6, -1, -1)});
    ASSERT_EQ(Table()->rowCount(), 7);
    EXPECT_EQ(Table()->cellAt(6, 0)->text(QAccessible::Name), Boy().Row[0]);
    EXPECT_EQ(Table()->cellAt(4, 4)->text(QAccessible::Name), Carrot().Row[4]);
}

namespace {

// Records of one number whose cells are the number, its double and its triple.
class NumberRow : public GridRowFormat {
public:
    std::size_t RecordSize() const override { return sizeof(int); }
    int ColumnCount() const override { return 3; }
    QString Text(const std::byte *record, int col) const override
    {
        int number = 0;
        std::memcpy(&number, record, sizeof number);
        return QString::number(number * (col + 1));
    }
};

}  // namespace

// Rows added and ordinary cells written wait for the event loop, and are then told as one event
// of each kind; any other change is told at once, after what was waiting, so that a reader hears
// every change in the order the table went through them.
TEST_F(AccessibilityTest, WaitingChangesAreToldBeforeAnyOtherChange)
{
    using Change = QAccessibleTableModelChangeEvent;
    const auto named = [](QAccessible::Event type, const QString &name) {
        return Heard{type, -1, -1, -1, -1, -1, name};
    };
    // A grid of its own, with a header row and a header column, focused, each cell naming its
    // place; the table's rows 2 to 8 were added and wait to be told.
    struct Grid {
        QWidget Window;
        StringGrid *Cells = new StringGrid(&Window);
        explicit Grid(const std::function<void()> &listen)
        {
            Window.resize(400, 300);
            Cells->resize(400, 300);
            Cells->SetRowCount(3);
            for (int row = 0; row < 12; ++row)
                for (int col = 0; col < 5; ++col)
                    Cells->SetCells(col, row, QStringLiteral("%1:%2").arg(col).arg(row));
            Window.show();
            Window.activateWindow();
            Cells->setFocus();
            EXPECT_TRUE(QTest::qWaitForWindowActive(&Window));
            EXPECT_TRUE(Cells->hasFocus());
            QCoreApplication::processEvents();
            listen();
            Cells->SetRowCount(6);
            Cells->SetRowCount(10);
        }
    };
    const Heard added = TableChange(Change::RowsInserted, 2, 8, -1, -1);

    struct Case {
        const char *Change;
        std::function<void(StringGrid &)> Make;
        std::vector<Heard> Told;   // at once, without the event loop
        std::vector<Heard> Later;  // once the event loop has run
    };
    const Case cases[] = {
        {"rows removed",
         [](StringGrid &grid) { grid.SetRowCount(7); },
         {added, TableChange(Change::RowsRemoved, 6, 8, -1, -1)},
         {}},
        {"a column added",
         [](StringGrid &grid) { grid.SetColCount(6); },
         {added, TableChange(Change::ColumnsInserted, -1, -1, 4, 4)},
         {}},
        {"a header's text",
         [](StringGrid &grid) { grid.SetCells(2, 0, QStringLiteral("заголовок")); },
         {added, named(QAccessible::NameChanged, QStringLiteral("заголовок"))},
         {}},
        {"a record's row header and ordinary cells",
         [](StringGrid &grid) {
             const int number = 7;
             grid.SetRowRecord(1, grid.AddRowFormat(std::make_unique<NumberRow>()), &number);
         },
         {added, named(QAccessible::NameChanged, QStringLiteral("7"))},
         {TableChange(Change::DataChanged, 0, 0, 0, 1)}},
        {"the current cell moved",
         [](StringGrid &grid) { grid.SetRow(8); },
         {added, named(QAccessible::Focus, QStringLiteral("1:8"))},
         {}},
        {"the header rows changed, which makes the table new",
         [](StringGrid &grid) { grid.SetFixedRows(2); },
         {TableChange(Change::ModelReset, -1, -1, -1, -1),
          named(QAccessible::Focus, QStringLiteral("1:2"))},
         {}},
    };
    for (const Case &change : cases) {
        SCOPED_TRACE(change.Change);
        Grid grid([this] { Listen(); });
        EXPECT_TRUE(TakeHeardAtOnce().empty()) << "the rows added wait";
        change.Make(*grid.Cells);
        EXPECT_EQ(TakeHeardAtOnce(), change.Told);
        EXPECT_EQ(TakeHeard(), change.Later);
        SetGridEventListener({});
    }

    // Cells written in rows that were there are told as the rectangle around them; those in rows
    // added are told by the rows' insertion, and those beyond the counts not at all. The event
    // loop running now and then during a long listing tells each time what came since.
    Grid grid([this] { Listen(); });
    StringGrid &cells = *grid.Cells;
    cells.SetCells(3, 2, QStringLiteral("б"));
    cells.SetCells(2, 1, QStringLiteral("а"));
    cells.SetCells(1, 7, QStringLiteral("в"));
    cells.SetCells(1, 11, QStringLiteral("вне таблицы"));
    EXPECT_EQ(TakeHeard(),
              (std::vector<Heard>{TableChange(Change::DataChanged, 0, 1, 1, 2), added}));
    QAccessibleTableInterface *table = Accessible(&cells)->tableInterface();
    EXPECT_EQ(table->rowCount(), 9);
    cells.SetRowCount(11);
    cells.SetCells(1, 10, QStringLiteral("г"));
    EXPECT_EQ(TakeHeard(), std::vector<Heard>{TableChange(Change::RowsInserted, 9, 9, -1, -1)});
    cells.SetRowCount(12);
    EXPECT_EQ(TakeHeard(), std::vector<Heard>{TableChange(Change::RowsInserted, 10, 10, -1, -1)});
    EXPECT_EQ(table->cellAt(10, 0)->text(QAccessible::Name), QStringLiteral("вне таблицы"));
}

TEST_F(AccessibilityTest, EventsAreMadeOnlyWhileAScreenReaderOrAListenerIsThere)
{
    ASSERT_FALSE(QAccessible::isActive()) << "the offscreen platform has no screen reader";
    EXPECT_FALSE(GridEventsWanted());
    // What the platform tells when a screen reader comes and goes.
    QAccessible::setActive(true);
    EXPECT_TRUE(GridEventsWanted());
    QAccessible::setActive(false);
    EXPECT_FALSE(GridEventsWanted());

    Listen();
    EXPECT_TRUE(GridEventsWanted());
    SetGridEventListener({});
    EXPECT_FALSE(GridEventsWanted());
}

TEST_F(AccessibilityTest, AReaderGetsWholeTextsWithWhatTheBusCannotCarryReplaced)
{
    // The code page gives a zero byte in a title as U+0000, which no D-Bus string holds.
    const QString title = QStringLiteral("ab") + QChar(0) + QStringLiteral("cd");
    ListFilms({MakeFilm(title, QStringLiteral("жанр"), QStringLiteral("Страна"), 90, 1.5)});
    StringGrid *grid = form->StringGrid1;
    ASSERT_EQ(grid->Cells(0, 1), title);  // the table keeps and shows the text as it is
    EXPECT_EQ(Table()->cellAt(0, 0)->text(QAccessible::Name), QStringLiteral("ab\uFFFDcd"));

    const QChar high(0xD83C);
    const QChar low(0xDFAC);
    const struct {
        QString Text;
        QString Heard;
    } cases[] = {
        {QString(high) + low, QString(high) + low},  // a whole pair stays
        {QString(high) + u'x', QStringLiteral("\uFFFDx")},
        {QString(low) + high, QStringLiteral("\uFFFD\uFFFD")},
        {QStringLiteral("x") + high, QStringLiteral("x\uFFFD")},
        {QString(2, QChar(0)), QStringLiteral("\uFFFD\uFFFD")},
        {QStringLiteral("\uFFFD\t\n"), QStringLiteral("\uFFFD\t\n")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.Text));
        grid->SetCells(1, 1, c.Text);
        grid->SetCells(2, 0, c.Text);
        EXPECT_EQ(Table()->cellAt(0, 1)->text(QAccessible::Name), c.Heard);
        EXPECT_EQ(Table()->columnDescription(2), c.Heard);
        EXPECT_EQ(Table()->cellAt(0, 2)->tableCellInterface()->columnHeaderCells().front()->text(
                      QAccessible::Name),
                  c.Heard);
        EXPECT_EQ(grid->Cells(1, 1), c.Text);
    }
}

// A long task's progress window is announced by its title and its text, and the changes of its
// count reach a screen reader a few times a second, not with every run of the event loop.
TEST_F(AccessibilityTest, ProgressWindowIsNamedByItsTitleAndTextAndChangesAFewTimesASecond)
{
    constexpr qint64 Steps = 1'000'000;
    TaskProgress progress(
        form.get(),
        {QStringLiteral("Открытие файла"), QStringLiteral("Отмена"),
         [](qint64 done, qint64 all) {
             return QStringLiteral("Прочитано записей: %1 из %2").arg(done).arg(all);
         }},
        [] { return Steps; });
    QPointer<QProgressDialog> window;
    QString firstName;
    QString firstDescription;
    QElapsedTimer shown;
    // Each change of the bar's value is an event to a screen reader, and so is each of the text,
    // of the window's description and of the label: the steps see each of them.
    int valueChanges = 0;
    int descriptionChanges = 0;
    int textChanges = 0;
    QString description;
    QString text;
    qint64 step = 0;
    // Steps of a millisecond each, for two seconds of the window.
    while (progress.Step() && ++step < Steps) {
        usleep(1000);
        if (!window) {
            window = ShownProgress();
            if (!window)
                continue;
            shown.start();
            firstName = window->accessibleName();
            description = firstDescription = window->accessibleDescription();
            text = window->labelText();
            QObject::connect(window->findChild<QProgressBar *>(), &QProgressBar::valueChanged,
                             [&valueChanges] { ++valueChanges; });
        }
        if (window->accessibleDescription() != description) {
            description = window->accessibleDescription();
            ++descriptionChanges;
        }
        if (window->labelText() != text) {
            text = window->labelText();
            ++textChanges;
        }
        if (shown.elapsed() >= 2000)
            break;
    }
    ASSERT_TRUE(window) << "no progress window";
    EXPECT_EQ(firstName, QStringLiteral("Открытие файла"));
    EXPECT_TRUE(firstDescription.startsWith(QStringLiteral("Прочитано записей: ")))
        << firstDescription.toStdString();
    EXPECT_EQ(window->accessibleDescription(), window->labelText());
    EXPECT_EQ(Accessible(window)->text(QAccessible::Name), QStringLiteral("Открытие файла"));
    EXPECT_EQ(Accessible(window)->text(QAccessible::Description), window->labelText());

    const qint64 seconds = (shown.elapsed() + 999) / 1000;
    EXPECT_GE(valueChanges, 2) << "the bar moved";
    EXPECT_LE(valueChanges, 3 * seconds) << "in " << shown.elapsed() << " ms";
    EXPECT_LE(textChanges, 3 * seconds) << "in " << shown.elapsed() << " ms";
    EXPECT_LE(descriptionChanges, 3 * seconds) << "in " << shown.elapsed() << " ms";
}

// Each request of a screen reader is bounded whatever memory is left: one for every cell of a long
// table is refused at its first cell, one that would hand out more cells than the bus carries is
// refused on the way, and the reader goes on reading cells in its next requests.
TEST_F(AccessibilityTest, RequestsPastTheBoundAreRefusedAndTheReaderGoesOn)
{
    StringGrid *grid = form->StringGrid1;
    // The table's command would reset it to two rows at the first move of the current cell.
    QObject::disconnect(grid, &StringGrid::clicked, nullptr, nullptr);
    constexpr int Rows = 1'000'000;
    grid->SetRowCount(Rows + 1);
    grid->SetCells(2, Rows, QStringLiteral("последняя"));
    QAccessibleInterface *table = Accessible(grid);
    QAccessibleTableInterface *cells = table->tableInterface();
    QAccessibleInterface *earlier = cells->cellAt(0, 0);
    ASSERT_NE(earlier, nullptr);
    QCoreApplication::processEvents();

    // As the bus asks for every child: the count, then each from the first.
    int handedOut = 0;
    EXPECT_THROW(
        {
            const int count = table->childCount();
            EXPECT_EQ(count, (Rows + 1) * 5);
            for (int index = 0; index < count; ++index, ++handedOut)
                table->child(index);
        },
        RefusedRequest);
    EXPECT_EQ(handedOut, 0);
    QCoreApplication::processEvents();
    ASSERT_NE(cells->cellAt(Rows - 1, 2), nullptr);
    EXPECT_EQ(cells->cellAt(Rows - 1, 2)->text(QAccessible::Name), QStringLiteral("последняя"));
    QCoreApplication::processEvents();

    // Every cell selected: the selected cells are more than one answer may hand out.
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_Home, Qt::ControlModifier);
    QTest::keyClick(grid, Qt::Key_End, Qt::ControlModifier | Qt::ShiftModifier);
    QCoreApplication::processEvents();
    ASSERT_EQ(cells->selectedCellCount(), Rows * 5);
    EXPECT_THROW(cells->selectedCells(), RefusedRequest);
    QCoreApplication::processEvents();

    // The reader goes on: cells made before stay, and any cell reads in a request of its own.
    EXPECT_EQ(cells->cellAt(0, 0), earlier);
    for (int row = 0; row < Rows; row += Rows / 10) {
        QAccessibleInterface *cell = cells->cellAt(row, 1);
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->tableCellInterface()->rowIndex(), row);
        QCoreApplication::processEvents();
    }
    // A short table's children are all handed out at once.
    grid->SetRowCount(3);
    QCoreApplication::processEvents();
    const int count = table->childCount();
    for (int index = 0; index < count; ++index)
        EXPECT_NE(table->child(index), nullptr);
}
