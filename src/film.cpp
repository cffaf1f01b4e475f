#include "film.h"

QString CountedText(const TFilm &, std::size_t) { return {}; }
QString GeneralNumberText(double) { return {}; }
QString FilmCellText(const TFilm &, int) { return {}; }
