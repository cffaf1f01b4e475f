#pragma once

#include "fileslots.h"
#include "film.h"

#include <QString>

#include <cstddef>

// What "Открыть файл" does to a record file, without a window: binds the name and opens the
// file, then reads record after record up to the last whole one and makes the five cell texts of
// each, handing every text to `cell`. Raises as the command does. Returns the records read.
template <typename CellSink>
std::size_t ListWithoutWindow(RecordSlot &slot, const QString &name, TFilm &film, CellSink &&cell)
{
    std::size_t listed = 0;
    AssignName(slot, name);
    OpenUpdate(slot, sizeof(TFilm));
    IoCheck();
    for (;;) {
        const bool atEnd = AtEnd(slot);
        IoCheck();
        if (atEnd)
            break;
        ReadRecord(slot, &film);
        IoCheck();
        ++listed;
        for (int column = 0; column < FilmColumnCount; ++column)
            cell(FilmCellText(film, column));
    }
    return listed;
}
