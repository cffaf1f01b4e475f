#pragma once

#include "film.h"

#include <QByteArray>
#include <QString>

// Fills a counted field: the length byte, then the bytes, cut to the field's capacity.
void PutCounted(std::uint8_t *field, std::size_t capacity, const QByteArray &bytes);

// Builds film records the way a record file holds them, for tests.
TFilm MakeFilm(const QString &title, const QString &genre, const QString &country,
               std::uint8_t year, double duration);

// The bytes of records laid end to end, as a record file holds them.
QByteArray RecordBytes(std::initializer_list<TFilm> films);

// One cell text of a record, as the listing makes it.
QString CellText(const TFilm &film, int column);

// A duration whose bits are those given (for NaNs and infinities).
double DurationFromBits(std::uint64_t bits);
