#pragma once

#include <QString>

// A text as the accessibility bus can carry it whole. D-Bus strings hold no U+0000 (a reader would
// get the text cut there) and no unpaired surrogate: each of these becomes U+FFFD.
QString BusText(QString text);
