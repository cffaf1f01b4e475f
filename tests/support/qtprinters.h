#pragma once

#include <QString>

#include <iosfwd>

// How Google Test prints Qt values in its failure messages: a QString as its UTF-8 text in quotes.
void PrintTo(const QString &text, std::ostream *out);
