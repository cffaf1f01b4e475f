/*
 * Decodes one UTF-8 sequence strictly: the lead byte gives the length and the smallest code point
 * allowed, and each following byte adds six bits. The caller must pass `at` below the text's size.
 * On failure `point` may hold a partial value.
 */
#include "utf8points.h"

bool NextPoint(std::string_view text, std::size_t &at, char32_t &point)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char first = byte(at);
    if (first < 0x80) {
        point = first;
        ++at;
        return true;
    }
    int more = 0;
    char32_t least = 0;
    if ((first & 0xE0) == 0xC0) {
        more = 1, point = first & 0x1F, least = 0x80;
    } else if ((first & 0xF0) == 0xE0) {
        more = 2, point = first & 0x0F, least = 0x800;
    } else if ((first & 0xF8) == 0xF0) {
        more = 3, point = first & 0x07, least = 0x10000;
    } else {
        return false;
    }
    if (at + static_cast<std::size_t>(more) >= text.size())
        return false;
    for (int i = 1; i <= more; ++i) {
        const unsigned char next = byte(at + static_cast<std::size_t>(i));
        if ((next & 0xC0) != 0x80)
            return false;
        // E2 82 AC builds up as 0x2, 0x82, 0x20AC.
        point = (point << 6) | (next & 0x3F);
    }
    // C0 80 would give 0, below the 0x80 that two bytes start from.
    if (point < least || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF))
        return false;
    at += static_cast<std::size_t>(more) + 1;
    return true;
}
