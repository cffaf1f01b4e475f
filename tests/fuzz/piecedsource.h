#pragma once

#include "bytesource.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string_view>

// A text in memory given at most `piece` bytes a read, as a pipe gives it, so that a reader meets
// its text cut at every place: between the halves of a character, a quote and its double, "\r"
// and "\n".
class PiecedSource : public ByteSource {
public:
    PiecedSource(std::string_view text, std::size_t piece)
        : rest_(text), piece_(std::max<std::size_t>(piece, 1))
    {
    }

    std::size_t Read(char *buffer, std::size_t room) override
    {
        const std::size_t count = std::min({room, piece_, rest_.size()});
        if (count != 0)
            std::memcpy(buffer, rest_.data(), count);
        rest_.remove_prefix(count);
        return count;
    }

private:
    std::string_view rest_;
    std::size_t piece_;
};
