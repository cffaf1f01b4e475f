#pragma once

#include "exceptions.h"

#include <QString>

#include <cstdint>
#include <utility>

// A failure of a command, with what it happened to in its message ("films.dat: record 3:
// Read beyond end of file."). Its message is complete, full stop included, and may have several
// lines. `Code` keeps the result code of a failed file operation; 0 for the command's own
// findings (bad input, a partial record).
class FilmsError : public Exception {
public:
    explicit FilmsError(QString message, std::int32_t code = 0)
        : Exception(std::move(message)), Code(code)
    {
    }

    std::int32_t Code;
};
