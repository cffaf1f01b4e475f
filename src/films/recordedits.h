#pragma once

#include "recordfilewrite.h"

#include <QString>
#include <QStringList>

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>

// Corrections of films already in a record file, with the same guarantees as an append: one
// writer at a time, and the whole change or none of it (see RecordFileWrite). Each raises
// FilmsError with its message when it fails or is refused, having changed nothing.

// The texts of the fields to change, in the order of the table's columns (title, genre, country,
// year, duration); a field without a text keeps its bytes.
using FieldTexts = std::array<std::optional<QString>, 5>;

// Changes the named fields of record `number` (from 1, as `list --numbers` shows it), keeping every
// other byte of the record: the bytes after each text, the gap, the fields not named.
// A year is counted from `yearBase` when given.
void SetFilm(const QString &file, const QString &number, const FieldTexts &texts,
             std::chrono::milliseconds wait, std::optional<int> yearBase = std::nullopt);

// Takes the records named by `numbers` ("7", or a range "3-5") out of the file; the others keep
// their order, and so does a partial record at the end. Each record may be named once.
void RemoveFilms(const QString &file, const QStringList &numbers, std::chrono::milliseconds wait);
