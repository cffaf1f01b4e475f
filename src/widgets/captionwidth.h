#pragma once

#include <QString>

// The least width of a window whose title bar shows all of `caption`, at the title bar font Qt
// knows of the desktop: the caption, and beside it the window's icon and its minimize, maximize
// and close buttons. 0 for an empty caption.
int WindowWidthShowingCaption(const QString &caption);
