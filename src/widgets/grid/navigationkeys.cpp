#include "navigationkeys.h"

#include <Qt>

#include <algorithm>
#include <iterator>

namespace grid::internal {

namespace {

// How one coordinate moves: kept, by steps of one or of a page (a view's worth of full rows or
// columns) in the direction of Sign, or to a place of the grid or the view.
enum class Way { Keep, Step, Page, First, Last, ViewTop, ViewBottom };

struct Motion {
    Way How = Way::Keep;
    int Sign = 0;
};

struct NavigationKey {
    int Key;
    bool Ctrl;
    Motion Col;   // of the current cell
    Motion Row;   // of the current cell
    Motion Left;  // the view's first column
    Motion Top;   // the view's first row
};

constexpr Motion Keep{};
constexpr Motion Back{Way::Step, -1};
constexpr Motion On{Way::Step, 1};
constexpr Motion PageBack{Way::Page, -1};
constexpr Motion PageOn{Way::Page, 1};
constexpr Motion First{Way::First};
constexpr Motion Last{Way::Last};

// Ctrl with Up or Down only scrolls; Ctrl+Page Up and Page Down go to the view's top and bottom
// full rows; Ctrl with Left or Right moves a page of columns, view and all.
constexpr NavigationKey Keys[] = {
    {Qt::Key_Up, false, Keep, Back, Keep, Keep},
    {Qt::Key_Up, true, Keep, Keep, Keep, Back},
    {Qt::Key_Down, false, Keep, On, Keep, Keep},
    {Qt::Key_Down, true, Keep, Keep, Keep, On},
    {Qt::Key_Left, false, Back, Keep, Keep, Keep},
    {Qt::Key_Left, true, PageBack, Keep, PageBack, Keep},
    {Qt::Key_Right, false, On, Keep, Keep, Keep},
    {Qt::Key_Right, true, PageOn, Keep, PageOn, Keep},
    {Qt::Key_PageUp, false, Keep, PageBack, Keep, PageBack},
    {Qt::Key_PageUp, true, Keep, {Way::ViewTop}, Keep, Keep},
    {Qt::Key_PageDown, false, Keep, PageOn, Keep, PageOn},
    {Qt::Key_PageDown, true, Keep, {Way::ViewBottom}, Keep, Keep},
    {Qt::Key_Home, false, First, Keep, Keep, Keep},
    {Qt::Key_Home, true, First, First, Keep, Keep},
    {Qt::Key_End, false, Last, Keep, Keep, Keep},
    {Qt::Key_End, true, Last, Last, Keep, Keep},
};

// The places one axis offers a motion.
struct Axis {
    int Page;
    int First;
    int Last;
    int ViewTop;
    int ViewBottom;
};

int Moved(int from, Motion motion, const Axis &axis)
{
    switch (motion.How) {
    case Way::Keep:
        return from;
    case Way::Step:
        return from + motion.Sign;
    case Way::Page:
        return from + motion.Sign * axis.Page;
    case Way::First:
        return axis.First;
    case Way::Last:
        return axis.Last;
    case Way::ViewTop:
        return axis.ViewTop;
    case Way::ViewBottom:
        return axis.ViewBottom;
    }
    return from;
}

}  // namespace

std::optional<NavigationMove> NavigationKeyMove(int key, bool ctrl, const NavigationView &view)
{
    const auto found = std::find_if(std::begin(Keys), std::end(Keys), [&](const NavigationKey &k) {
        return k.Key == key && k.Ctrl == ctrl;
    });
    if (found == std::end(Keys))
        return std::nullopt;
    const Axis cols{view.LastFullCol - view.LeftCol + 1, view.FixedCols, view.ColCount - 1,
                    view.LeftCol, view.LastFullCol};
    const Axis rows{view.LastFullRow - view.TopRow + 1, view.FixedRows, view.RowCount - 1,
                    view.TopRow, view.LastFullRow};
    return NavigationMove{QPoint(Moved(view.Current.x(), found->Col, cols),
                                 Moved(view.Current.y(), found->Row, rows)),
                          Moved(view.TopRow, found->Top, rows),
                          Moved(view.LeftCol, found->Left, cols)};
}

}  // namespace grid::internal
