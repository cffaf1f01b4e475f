/*
 * Turns a double into text that keeps its 64 bits, and reads the NaN forms of that text back. NaNs
 * are picked out by their bits first, because a NaN compares unequal to everything and its payload
 * shows only there; infinities and finite numbers follow. Both functions agree on the payload as
 * the hexadecimal fraction bits, with the sign in front of the text.
 */
#include "exactduration.h"

#include <bit>
#include <charconv>
#include <cstdint>
#include <limits>

namespace {

constexpr std::uint64_t SignBit = std::uint64_t{1} << 63;
constexpr std::uint64_t ExponentBits = std::uint64_t{0x7FF} << 52;
constexpr std::uint64_t FractionBits = (std::uint64_t{1} << 52) - 1;
// The quiet NaN the window's "NAN" reads back as.
constexpr std::uint64_t PlainNan = ExponentBits | (std::uint64_t{1} << 51);

}  // namespace

std::string ExactDurationText(double value)
{
    const auto bits = std::bit_cast<std::uint64_t>(value);
    if ((bits & ExponentBits) == ExponentBits && (bits & FractionBits) != 0) {
        if (bits == PlainNan)
            return "NAN";
        // 52 fraction bits take at most 13 hexadecimal digits.
        char payload[24];
        const auto end =
            std::to_chars(payload, payload + sizeof payload, bits & FractionBits, 16).ptr;
        return std::string((bits & SignBit) != 0 ? "-NAN(0x" : "NAN(0x") + std::string(payload, end)
               + ")";
    }
    if (value == std::numeric_limits<double>::infinity())
        return "INF";
    if (value == -std::numeric_limits<double>::infinity())
        return "-INF";
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, value).ptr;
    return std::string(text, end);
}

std::optional<double> ParseNanWithPayload(std::string_view text)
{
    std::uint64_t sign = 0;
    if (text.starts_with('-')) {
        sign = SignBit;
        text.remove_prefix(1);
    }
    constexpr std::string_view Opening = "NAN(0x";
    // At least one character must stand between the opening and the closing parenthesis, so
    // "NAN(0x)" is turned away here.
    if (text.size() <= Opening.size() + 1 || !text.starts_with(Opening) || !text.ends_with(')'))
        return std::nullopt;
    text = text.substr(Opening.size(), text.size() - Opening.size() - 1);
    std::uint64_t payload = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), payload, 16);
    // A payload of 0 would make the bits an infinity, and one over 52 bits would spill into the
    // exponent.
    if (error != std::errc() || end != text.data() + text.size() || payload == 0
        || payload > FractionBits)
        return std::nullopt;
    return std::bit_cast<double>(sign | ExponentBits | payload);
}
