#pragma once

#include <exception>

// Thrown out of an event whose work is refused on purpose, with nothing to tell the user: a screen
// reader's request whose answer would be too large to make or to carry. The application's guard
// lets it go without a box; the accessibility bus answers the request with an error.
class RefusedRequest : public std::exception {
public:
    const char *what() const noexcept override { return "request refused"; }
};
