/*
 * Keeps a grid of text cells in a scroll area whose scroll bars count rows and columns rather than
 * pixels. Keys, wheel, mouse and the setters change the current cell and selection anchor through
 * MoveCurrent(), and the view's first row and column mostly through SetTopLeft(). Both only mark
 * work as due: InvalidateView() asks for one repaint, and the scroll bars stay stale until
 * SyncScrollBars() runs from the event loop, a resize or the next paint. paintEvent() then hands
 * the visible tracks, selection and focus to PaintGrid(). Changes of counts keep fewer fixed
 * tracks than tracks, so an ordinary cell remains to be current.
 */
#include "stringgrid.h"

#include "cellstore.h"
#include "gridcopy.h"
#include "gridpainter.h"
#include "guardedapplication.h"
#include "navigationkeys.h"
#include "taskprogress.h"

#include <QKeyEvent>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <limits>
#include <utility>

using grid::internal::CellStore;
using grid::internal::GridPicture;
using grid::internal::TrackSizes;
using grid::internal::VisibleTrack;

namespace {

constexpr int InitialCount = 5;

// The track under a viewport coordinate; a grid line belongs to the track before it.
int TrackAt(const std::vector<VisibleTrack> &tracks, int pos)
{
    for (const VisibleTrack &track : tracks) {
        // Both ends count: with Start 10 and Size 20 the positions 10 to 30 match, 30 being the
        // line. A track of size 0 can still be hit on its line.
        if (pos >= track.Start && pos <= track.Start + track.Size)
            return track.Index;
    }
    // CellAt() turns this into no cell at all, NearestOrdinaryCell() into the last track.
    return -1;
}

// Qt sends the second press of a double-click as MouseButtonDblClick instead of a press, so both
// types count.
bool IsPress(const QEvent *event)
{
    return event->type() == QEvent::MouseButtonPress
           || event->type() == QEvent::MouseButtonDblClick;
}

}  // namespace

EInvalidGridOperation::EInvalidGridOperation()
    : Exception(QStringLiteral("Grid index out of range"))
{
}

EInvalidGridOperation::EInvalidGridOperation(QString message) : Exception(std::move(message)) {}

// The fixed counts are read while current_, topRow_ and leftCol_ are initialised, so they must be
// declared before those members. The announcer gets a callback and not a snapshot, and each call
// reads the grid as it then stands.
StringGrid::StringGrid(QWidget *parent)
    : QAbstractScrollArea(parent), cells_(std::make_unique<CellStore>()),
      cols_(InitialCount, DefaultColWidth), rows_(InitialCount, DefaultRowHeight),
      current_(fixedCols_, fixedRows_), anchor_(current_), topRow_(fixedRows_),
      leftCol_(fixedCols_), announcer_(this, [this] {
          return grid::internal::GridState{ColCount(), RowCount(), fixedCols_,
                                           fixedRows_, current_,   hasFocus()};
      })
{
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    setLineWidth(1);
    setFocusPolicy(Qt::StrongFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // A press on a scroll bar goes to the bar and not to the grid; the filter lets eventFilter()
    // take the focus for the grid all the same.
    horizontalScrollBar()->installEventFilter(this);
    verticalScrollBar()->installEventFilter(this);
    RequestScrollBarSync();
}

// Defined where CellStore is a complete type, which std::unique_ptr needs to delete it.
StringGrid::~StringGrid() = default;

void StringGrid::SetColCount(int count)
{
    count = std::max(count, 1);
    if (count == ColCount())
        return;
    // Needed for growth too: a cell's index is row * ColCount() + col, so with 5 columns cell (0,
    // 1) is 5 and with 6 it is 6.
    announcer_.BeforeRenumbering();
    const int oldCount = ColCount();
    // Copied first, because SetFixedCols() below may reset current_.
    const QPoint oldCurrent = current_;
    // The fixed count goes down while the old column count still stands. With 5 columns, 3 of them
    // fixed, a new count of 2 leaves 1 fixed and 1 ordinary column. As count is at least 1 here,
    // SetFixedCols() gets no negative value and does not throw.
    if (fixedCols_ >= count)
        SetFixedCols(count - 1);
    const bool shrunk = count < ColCount();
    cols_.SetCount(count);
    AfterCountChange(shrunk);
    announcer_.ColCountChanged(oldCount, oldCurrent);
}

void StringGrid::ChangeRowCount(int count)
{
    count = std::max(count, 1);
    const int oldCount = RowCount();
    if (count == oldCount)
        return;
    // Rows added at the end leave the index of each existing cell as it was, so growth needs no
    // such call.
    if (count < oldCount)
        announcer_.BeforeRenumbering();  // before the rows they name go
    const QPoint oldCurrent = current_;
    if (fixedRows_ >= count)
        SetFixedRows(count - 1);
    const bool shrunk = count < RowCount();
    rows_.SetCount(count);
    AfterCountChange(shrunk);
    announcer_.RowCountChanged(oldCount, oldCurrent);
}

int StringGrid::FixedCols() const { return fixedCols_; }

// Throws before changing anything unless 0 <= count < ColCount(). A real change drops the
// selection and the scroll position, and the first ordinary cell becomes current.
void StringGrid::SetFixedCols(int count)
{
    if (count == fixedCols_)
        return;
    if (count < 0)
        throw EInvalidGridOperation();
    if (count >= ColCount())
        throw EInvalidGridOperation(
            QStringLiteral("Fixed column count must be less than column count"));
    fixedCols_ = count;
    ResetToFirstCell();
}

int StringGrid::FixedRows() const { return fixedRows_; }

void StringGrid::SetFixedRows(int count)
{
    if (count == fixedRows_)
        return;
    if (count < 0)
        throw EInvalidGridOperation();
    if (count >= RowCount())
        throw EInvalidGridOperation(QStringLiteral("Fixed row count must be less than row count"));
    fixedRows_ = count;
    ResetToFirstCell();
}

// Reading a column outside the grid gives the default width, while setting one throws.
int StringGrid::ColWidths(int col) const
{
    return col >= 0 && col < ColCount() ? cols_.Size(col) : DefaultColWidth;
}

void StringGrid::SetColWidths(int col, int width)
{
    if (col < 0 || col >= ColCount())
        throw EInvalidGridOperation();
    // A negative width becomes 0, which hides the column's content but leaves its line.
    width = std::max(width, 0);
    if (width == cols_.Size(col))
        return;
    cols_.SetSize(col, width);
    InvalidateView();
    RequestScrollBarSync();
}

int StringGrid::RowHeights(int row) const
{
    return row >= 0 && row < RowCount() ? rows_.Size(row) : DefaultRowHeight;
}

void StringGrid::SetRowHeights(int row, int height)
{
    if (row < 0 || row >= RowCount())
        throw EInvalidGridOperation();
    height = std::max(height, 0);
    if (height == rows_.Size(row))
        return;
    rows_.SetSize(row, height);
    InvalidateView();
    RequestScrollBarSync();
}

QString StringGrid::Cells(int col, int row) const { return cells_->Text(col, row); }

void StringGrid::SetCells(int col, int row, QStringView text)
{
    // Compared before SetText() replaces the old text. The old text is read back only for header
    // cells; for ordinary ones the test stops early and the flag is false.
    const bool sameHeaderText =
        (row < fixedRows_ || col < fixedCols_) && cells_->Text(col, row) == text;
    cells_->SetText(col, row, text);
    announcer_.TextWritten(col, row, sameHeaderText);
    if (viewUpdatePending_ || IsBelowView(row))
        return;  // the whole view is repainted anyway, or the cell is not in it
    const QRect area = CellRect(col, row).intersected(viewport()->rect());
    if (!area.isEmpty())
        viewport()->update(area);
}

// Takes ownership of `format`, which must not be null. One without columns is refused before it
// reaches the store.
int StringGrid::AddRowFormat(std::unique_ptr<GridRowFormat> format)
{
    if (format->ColumnCount() <= 0)
        throw EInvalidGridOperation();
    return cells_->AddFormat(std::move(format));
}

void StringGrid::UpdateCellsInView(int row, int columns)
{
    for (int col = 0; col < columns; ++col) {
        const QRect area = CellRect(col, row).intersected(viewport()->rect());
        if (!area.isEmpty())
            viewport()->update(area);
    }
}

int StringGrid::Col() const { return current_.x(); }
int StringGrid::Row() const { return current_.y(); }

// The anchor and the current cell may be any two opposite corners, and both belong to the
// selection: anchor (3, 5) with current (1, 2) gives columns 1 to 3 and rows 2 to 5. When they
// coincide it is that one cell.
QRect StringGrid::Selection() const
{
    return QRect(QPoint(std::min(anchor_.x(), current_.x()), std::min(anchor_.y(), current_.y())),
                 QPoint(std::max(anchor_.x(), current_.x()), std::max(anchor_.y(), current_.y())));
}

// Throws for a fixed or missing column. A move takes the anchor along, so the selection shrinks to
// one cell, and emits clicked(); setting the present column leaves the selection alone and emits
// nothing.
void StringGrid::SetCol(int col)
{
    const QPoint target(col, current_.y());
    CheckOrdinary(target);
    if (target != current_)
        FocusCell(target, true);
}

void StringGrid::SetRow(int row)
{
    const QPoint target(current_.x(), row);
    CheckOrdinary(target);
    if (target != current_)
        FocusCell(target, true);
}

int StringGrid::TopRow() const { return topRow_; }
int StringGrid::LeftCol() const { return leftCol_; }

// The cell's area in viewport pixels without its lines, possibly reaching past the right or bottom
// edge. Empty for a cell outside the grid, scrolled away behind the fixed tracks, or beyond the
// view.
QRect StringGrid::CellRect(int col, int row) const
{
    if (col < 0 || row < 0 || col >= ColCount() || row >= RowCount())
        return {};
    if ((col >= fixedCols_ && col < leftCol_) || (row >= fixedRows_ && row < topRow_))
        return {};
    // Every track takes at least its 1-pixel line: a quick answer for the far ones.
    if (col - leftCol_ > viewport()->width() || row - topRow_ > viewport()->height())
        return {};
    // An ordinary column is shifted left by what is scrolled away: with a fixed width of 65, a
    // start of 260 and leftCol_ starting at 195, x is 130. The sums stay in 64 bits until the
    // check below shows that they fit the view.
    const qint64 x = col < fixedCols_ ? cols_.Start(col)
                                      : FixedWidth() + cols_.Start(col) - cols_.Start(leftCol_);
    const qint64 y = row < fixedRows_ ? rows_.Start(row)
                                      : FixedHeight() + rows_.Start(row) - rows_.Start(topRow_);
    if (x >= viewport()->width() || y >= viewport()->height())
        return {};
    return QRect(int(x), int(y), cols_.Size(col), rows_.Size(row));
}

int StringGrid::CellIndex(int col, int row) const
{
    if (col < 0 || row < 0 || col >= ColCount() || row >= RowCount())
        return -1;
    // Multiplied in 64 bits, since rows times columns can exceed an int; such a cell gets -1, like
    // one outside the grid. With 5 columns, cell (2, 3) has index 17.
    const qint64 index = qint64(row) * ColCount() + col;
    return index <= std::numeric_limits<int>::max() ? int(index) : -1;
}

bool StringGrid::IsOrdinary(QPoint cell) const
{
    return cell.x() >= fixedCols_ && cell.x() < ColCount() && cell.y() >= fixedRows_
           && cell.y() < RowCount();
}

void StringGrid::CheckOrdinary(QPoint cell) const
{
    if (!IsOrdinary(cell))
        throw EInvalidGridOperation();
}

void StringGrid::ResetToFirstCell()
{
    current_ = anchor_ = QPoint(fixedCols_, fixedRows_);
    // Set directly, not through SetTopLeft(), which would ask for no repaint when the position
    // happens to stay the same although the fixed tracks changed.
    topRow_ = fixedRows_;
    leftCol_ = fixedCols_;
    InvalidateView();
    RequestScrollBarSync();
    announcer_.NewTable();
}

// Expects the tracks to have their new count already. The selection shrinks to the current cell
// even when the grid grows.
void StringGrid::AfterCountChange(bool shrunk)
{
    const QPoint inRange(std::min(current_.x(), ColCount() - 1),
                         std::min(current_.y(), RowCount() - 1));
    const bool moved = inRange != current_;
    current_ = anchor_ = inRange;
    // Growing never pushes the view past its end, so only a shrink needs the clamp (which walks
    // back over one screenful of tracks).
    if (shrunk)
        SetTopLeft(std::min(topRow_, MaxTopRow()), std::min(leftCol_, MaxLeftCol()));
    // A current cell that kept its place may stay scrolled out of view.
    if (moved)
        ScrollToCurrent();
    InvalidateView();
    RequestScrollBarSync();
}

// Expects an ordinary cell; the callers check or clamp it. With moveAnchor false the anchor stays
// and the selection stretches to the new cell. It emits no clicked(), so that a drag can pass over
// many cells and report once, on release.
void StringGrid::MoveCurrent(QPoint cell, bool moveAnchor)
{
    const bool moved = cell != current_;
    current_ = cell;
    if (moveAnchor)
        anchor_ = cell;
    ScrollToCurrent();
    // Repainted even when the cell is the same, because moving the anchor alone changes the
    // selection.
    InvalidateView();
    if (moved)
        announcer_.CurrentChanged();
}

void StringGrid::FocusCell(QPoint cell, bool moveAnchor)
{
    MoveCurrent(cell, moveAnchor);
    emit clicked();
}

// Scrolls as little as needed, each axis by itself: a cell before the view becomes its first, one
// after it the last that fits. With equal rows 10 to 19 in full view, moving to row 25 makes row
// 16 the top.
void StringGrid::ScrollToCurrent()
{
    int top = topRow_;
    if (current_.y() < topRow_)
        top = current_.y();
    else if (current_.y() > LastFullRow())
        top = rows_.FirstFitting(current_.y(), fixedRows_, ScrollHeight());
    int left = leftCol_;
    if (current_.x() < leftCol_)
        left = current_.x();
    else if (current_.x() > LastFullCol())
        left = cols_.FirstFitting(current_.x(), fixedCols_, ScrollWidth());
    SetTopLeft(top, left);
}

// Does not check the range; callers pass values already limited to the grid.
void StringGrid::SetTopLeft(int topRow, int leftCol)
{
    if (topRow == topRow_ && leftCol == leftCol_)
        return;
    topRow_ = topRow;
    leftCol_ = leftCol;
    InvalidateView();
    RequestScrollBarSync();
}

int StringGrid::FixedWidth() const { return int(cols_.Start(fixedCols_)); }
int StringGrid::FixedHeight() const { return int(rows_.Start(fixedRows_)); }
// Zero, not negative, when the fixed columns are wider than the viewport.
int StringGrid::ScrollWidth() const { return std::max(0, viewport()->width() - FixedWidth()); }
int StringGrid::ScrollHeight() const { return std::max(0, viewport()->height() - FixedHeight()); }

// The furthest the view scrolls down: the top row from which the last row just fits, so no blank
// space opens below the grid.
int StringGrid::MaxTopRow() const
{
    return rows_.FirstFitting(RowCount() - 1, fixedRows_, ScrollHeight());
}

int StringGrid::MaxLeftCol() const
{
    return cols_.FirstFitting(ColCount() - 1, fixedCols_, ScrollWidth());
}

int StringGrid::LastFullRow() const { return rows_.LastFitting(topRow_, ScrollHeight()); }
int StringGrid::LastFullCol() const { return cols_.LastFitting(leftCol_, ScrollWidth()); }

// Gives (-1, -1) when either coordinate misses, which IsOrdinary() rejects. Fixed cells are
// returned with their own indices.
QPoint StringGrid::CellAt(QPoint pos) const
{
    const int col = TrackAt(cols_.Visible(fixedCols_, leftCol_, viewport()->width()), pos.x());
    const int row = TrackAt(rows_.Visible(fixedRows_, topRow_, viewport()->height()), pos.y());
    if (col < 0 || row < 0)
        return {-1, -1};
    return {col, row};
}

QPoint StringGrid::NearestOrdinaryCell(QPoint pos) const
{
    // Past an edge of the view, the track beyond it, so that dragging there scrolls.
    const auto nearest = [](const TrackSizes &tracks, int fixedCount, int first, int lastFull,
                            int fixedExtent, int extent, int at) {
        // With rows 10 to 19 in full view, a drag over the fixed rows or above gives row 9 and one
        // below the view gives row 20. MoveCurrent() then scrolls there, one track per mouse move,
        // and the limits keep the result off the fixed tracks and inside the grid.
        if (at < fixedExtent)
            return std::max(first - 1, fixedCount);
        if (at >= extent)
            return std::min(lastFull + 1, tracks.Count() - 1);
        const int track = TrackAt(tracks.Visible(fixedCount, first, extent), at);
        return track < 0 ? tracks.Count() - 1 : track;
    };
    return {nearest(cols_, fixedCols_, leftCol_, LastFullCol(), FixedWidth(), viewport()->width(),
                    pos.x()),
            nearest(rows_, fixedRows_, topRow_, LastFullRow(), FixedHeight(), viewport()->height(),
                    pos.y())};
}

bool StringGrid::event(QEvent *event)
{
    // A press on the frame or in the corner between the scroll bars.
    if (IsPress(event))
        setFocus(Qt::MouseFocusReason);
    // The base class draws the frame first, then the extra lines go over it. Qt lets a widget be
    // painted only during its paint event, which is still being handled here; this painter works
    // on the grid itself, the one in paintEvent() on the viewport.
    const bool handled = QAbstractScrollArea::event(event);
    if (event->type() == QEvent::Paint) {
        QPainter painter(this);
        grid::internal::ThickenFrame(painter, [this](QPainter &frame) { drawFrame(&frame); });
    }
    return handled;
}

bool StringGrid::eventFilter(QObject *watched, QEvent *event)
{
    if (IsPress(event) && (watched == horizontalScrollBar() || watched == verticalScrollBar()))
        setFocus(Qt::MouseFocusReason);
    return QAbstractScrollArea::eventFilter(watched, event);
}

void StringGrid::paintEvent(QPaintEvent *event)
{
    // Must come before the tracks are collected, as it may pull topRow_ and leftCol_ back to the
    // end of the grid.
    if (scrollBarsStale_)
        SyncScrollBars();
    // Cleared after the sync, which may set it again. If it stayed set, InvalidateView() and
    // SetCells() would skip their updates from then on.
    viewUpdatePending_ = false;
    QPainter painter(viewport());
    painter.fillRect(event->rect(), palette().color(QPalette::Base));
    GridPicture picture;
    picture.Cols = cols_.Visible(fixedCols_, leftCol_, viewport()->width());
    picture.Rows = rows_.Visible(fixedRows_, topRow_, viewport()->height());
    picture.FixedCols = fixedCols_;
    picture.FixedRows = fixedRows_;
    picture.Selection = Selection();
    picture.Current = current_;
    picture.Focused = hasFocus();
    grid::internal::PaintGrid(painter, palette(), picture, *cells_, event->rect());
}

bool StringGrid::viewportEvent(QEvent *event)
{
    // The new height is stored before the base class passes the resize on to resizeEvent().
    if (event->type() == QEvent::Resize)
        viewportHeight_ = static_cast<QResizeEvent *>(event)->size().height();
    return QAbstractScrollArea::viewportEvent(event);
}

void StringGrid::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    SyncScrollBars();
}

void StringGrid::scrollContentsBy(int, int)
{
    // While SyncScrollBars() sets one bar, the other may still hold an old value; taking it over
    // here would undo the position being shown.
    if (syncingScrollBars_)
        return;
    // The bars' values are row and column indices. They are clamped because the bars may lag
    // behind a change of the grid.
    SetTopLeft(std::clamp(verticalScrollBar()->value(), fixedRows_, MaxTopRow()),
               std::clamp(horizontalScrollBar()->value(), fixedCols_, MaxLeftCol()));
}

void StringGrid::mousePressEvent(QMouseEvent *event)
{
    setFocus(Qt::MouseFocusReason);
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint cell = CellAt(event->position().toPoint());
    if (!IsOrdinary(cell))
        return;
    selecting_ = true;
    // Shift keeps the anchor and so extends the selection to the pressed cell. clicked() waits for
    // the release.
    MoveCurrent(cell, !(event->modifiers() & Qt::ShiftModifier));
}

// selecting_ stays false after the second press, so its release emits no further clicked() and a
// drag from it selects nothing.
void StringGrid::mouseDoubleClickEvent(QMouseEvent *)
{
    // The double-click's first press has already made its click.
    setFocus(Qt::MouseFocusReason);
}

void StringGrid::mouseMoveEvent(QMouseEvent *event)
{
    // The button state is checked as well, in case the release never reached the grid.
    if (!selecting_ || !(event->buttons() & Qt::LeftButton))
        return;
    const QPoint cell = NearestOrdinaryCell(event->position().toPoint());
    if (cell != current_)
        MoveCurrent(cell, false);
}

void StringGrid::mouseReleaseEvent(QMouseEvent *event)
{
    if (!selecting_ || event->button() != Qt::LeftButton)
        return;
    selecting_ = false;
    emit clicked();
}

void StringGrid::keyPressEvent(QKeyEvent *event)
{
    // The standard copy keys copy the selection, as spreadsheets do; they move nothing.
    if (event->matches(QKeySequence::Copy)) {
        RunGuarded([this] { CopySelection(); });
        return;
    }
    // Not the scroll area's own handling: keys move the current cell, not the scroll bars.
    if (!HandleNavigationKey(event))
        QWidget::keyPressEvent(event);  // NOLINT(bugprone-parent-virtual-call)
}

void StringGrid::CopySelection()
{
    const QRect cells = Selection();
    // The text is measured in one pass and made in a second, a row a step in each: the rows
    // copied are half the steps.
    const qint64 rows = cells.height();
    // Each row counts twice, so 10 rows make 20 steps, and the text says 5 of 10 when the
    // measuring pass ends.
    TaskProgress progress(window(),
                          {QStringLiteral("Копирование"), QStringLiteral("Отмена"),
                           [rows](qint64 done, qint64) {
                               const QLocale russian(QLocale::Russian, QLocale::Russia);
                               return QStringLiteral("Скопировано строк: %1 из %2")
                                   .arg(russian.toString(done / 2), russian.toString(rows));
                           }},
                          [rows] { return 2 * rows; });
    grid::internal::CopyRectangle(
        cells, [this](int col, int row) { return Cells(col, row); },
        [&progress] { return progress.Step(); });
}

// Returns true for a navigation key even when nothing can move, so that the key is not passed on
// at the edge of the grid.
bool StringGrid::HandleNavigationKey(const QKeyEvent *event)
{
    if (event->modifiers() & (Qt::AltModifier | Qt::MetaModifier))
        return false;
    // When not even one track fits in full, the first one counts as the last full one, which keeps
    // a page at least one track long.
    const grid::internal::NavigationView view{current_,
                                              topRow_,
                                              leftCol_,
                                              std::max(topRow_, LastFullRow()),
                                              std::max(leftCol_, LastFullCol()),
                                              fixedCols_,
                                              fixedRows_,
                                              ColCount(),
                                              RowCount()};
    const auto move = grid::internal::NavigationKeyMove(
        event->key(), (event->modifiers() & Qt::ControlModifier) != 0, view);
    if (!move)
        return false;
    // The view moves before the cell. For a key that keeps the view, move->TopRow is the old top
    // row, and setting it after FocusCell() would undo the scroll to the target.
    SetTopLeft(std::clamp(move->TopRow, fixedRows_, MaxTopRow()),
               std::clamp(move->LeftCol, fixedCols_, MaxLeftCol()));
    // Limits steps and pages to the ordinary cells: of 100 rows, a page of 10 down from row 95
    // ends at 99.
    const QPoint target(std::clamp(move->Target.x(), fixedCols_, ColCount() - 1),
                        std::clamp(move->Target.y(), fixedRows_, RowCount() - 1));
    if (target != current_)
        FocusCell(target, !(event->modifiers() & Qt::ShiftModifier));
    return true;
}

void StringGrid::wheelEvent(QWheelEvent *event)
{
    // Without the focus the wheel only scrolls the view; with it, the wheel moves the current
    // cell.
    if (!hasFocus()) {
        QAbstractScrollArea::wheelEvent(event);
        return;
    }
    event->accept();
    // High-resolution wheels deliver parts of a step; a step counts once it is whole.
    wheelDelta_ += event->angleDelta().y();
    // A step is 120 units: three parts of 50 make 150, which is one step up with 30 kept for
    // later.
    while (wheelDelta_ >= QWheelEvent::DefaultDeltasPerStep) {
        wheelDelta_ -= QWheelEvent::DefaultDeltasPerStep;
        WheelStep(false);
    }
    while (wheelDelta_ <= -QWheelEvent::DefaultDeltasPerStep) {
        wheelDelta_ += QWheelEvent::DefaultDeltasPerStep;
        WheelStep(true);
    }
}

// At the first or last ordinary row nothing happens, and no clicked() is emitted.
void StringGrid::WheelStep(bool down)
{
    const int row = current_.y() + (down ? 1 : -1);
    if (row >= fixedRows_ && row < RowCount())
        FocusCell(QPoint(current_.x(), row), true);
}

void StringGrid::focusInEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusInEvent(event);
    // The focus frame and the current cell's highlight depend on the focus.
    InvalidateView();
    announcer_.CurrentChanged();
}

void StringGrid::focusOutEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusOutEvent(event);
    // A part of a step left over must not count towards a turn of the wheel after the focus
    // returns.
    wheelDelta_ = 0;
    InvalidateView();
}

// Many changes between two paints ask for one update; the flag holds until paintEvent() clears it.
void StringGrid::InvalidateView()
{
    if (viewUpdatePending_)
        return;
    viewUpdatePending_ = true;
    viewport()->update();
}

void StringGrid::QueueScrollBarSync()
{
    scrollBarSyncQueued_ = true;
    // Runs once control is back in the event loop, so a run of changes sets the bars once. A paint
    // or resize may have synced them by then, hence the check. With the grid as context, Qt drops
    // the call if the grid is destroyed first.
    QMetaObject::invokeMethod(
        this,
        [this] {
            scrollBarSyncQueued_ = false;
            if (scrollBarsStale_)
                SyncScrollBars();
        },
        Qt::QueuedConnection);
}

void StringGrid::SyncScrollBars()
{
    scrollBarsStale_ = false;
    const int maxTop = MaxTopRow();
    const int maxLeft = MaxLeftCol();
    // A larger view may show the end of the grid from an earlier row or column.
    if (topRow_ > maxTop || leftCol_ > maxLeft) {
        // Assigned directly, since SetTopLeft() would request another sync.
        topRow_ = std::min(topRow_, maxTop);
        leftCol_ = std::min(leftCol_, maxLeft);
        InvalidateView();
    }
    // setRange() and setValue() can change a bar's value and so call scrollContentsBy(), which
    // must ignore these changes.
    syncingScrollBars_ = true;
    QScrollBar *vertical = verticalScrollBar();
    vertical->setRange(fixedRows_, maxTop);
    vertical->setSingleStep(1);
    // Rows 10 to 19 in full view make a page of 10; at least 1 when no row fits in full.
    vertical->setPageStep(std::max(1, LastFullRow() - topRow_ + 1));
    vertical->setValue(topRow_);
    QScrollBar *horizontal = horizontalScrollBar();
    horizontal->setRange(fixedCols_, maxLeft);
    horizontal->setSingleStep(1);
    horizontal->setPageStep(std::max(1, LastFullCol() - leftCol_ + 1));
    horizontal->setValue(leftCol_);
    syncingScrollBars_ = false;
}
