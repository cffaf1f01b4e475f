#pragma once

#include "film.h"

#include <QStringList>

// Films with Cyrillic texts, and the cells the table shows for each. Made on first use, so that
// the code page the tests put in place decides their bytes.
struct SampleFilm {
    TFilm Record;
    QStringList Row;
};

const SampleFilm &Witches();
const SampleFilm &Carrot();
const SampleFilm &Boy();

// A film whose duration is a signalling NaN; its row holds the four cells before the duration.
const SampleFilm &Broken();
