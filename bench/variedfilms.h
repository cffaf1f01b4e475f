#pragma once

#include <QString>

// A record file of `records` varied films, written once into `folder` and named by its count:
// Cyrillic titles, genres and countries of 1 to 20 (15) characters of the code page, every year,
// and every kind of duration the window writes (whole and fractional minutes, exponents large and
// small, negative ones, zeros, infinities, quiet NaNs, subnormals).
QString VariedFilmFile(const QString &folder, int records);
