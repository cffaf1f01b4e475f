/*
 * Turns film records into tab-separated text and back, and counts malformed records, using plain
 * POSIX reads and writes. ListFloor, ImportFloor and CheckFloor share one shape: read a block
 * behind the bytes left over, handle the whole records or lines in it, then move the unfinished
 * tail to the front. Listing and importing need the tables MakeFloorTables builds, so it has to
 * run first; checking needs none. ListFloor writes a line with PutText and PutDuration, and
 * ImportFloor undoes this with PutField and std::from_chars. A failed open or read ends the loop
 * just as the end of the file does.
 */
#include "filmsfloors.h"

#include "codepage.h"
#include "film.h"

#include <QString>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstring>
#include <limits>
#include <memory>
#include <string_view>

namespace {

constexpr std::size_t Block = 65536;
constexpr std::size_t OutputSize = std::size_t{1} << 20;
constexpr std::size_t Record = sizeof(TFilm);

// Loops because write may take fewer bytes than asked for; an error or a zero count drops the
// rest.
void WriteOut(int fd, const char *bytes, std::size_t count)
{
    while (count > 0) {
        const ssize_t wrote = ::write(fd, bytes, count);
        if (wrote <= 0)
            return;
        bytes += wrote;
        count -= static_cast<std::size_t>(wrote);
    }
}

// The window's general number text: 15 significant digits (rounded from 18), fixed from 1E-4 to
// 1E15 and with an exponent beyond, NAN, INF and -INF.
char *PutDuration(double value, char *at)
{
    // The sign and the special values are read from the bits: an exponent of all ones is a NaN
    // when the fraction is nonzero, otherwise an infinity.
    const auto bits = std::bit_cast<std::uint64_t>(value);
    const bool negative = (bits >> 63) != 0;
    if ((bits & 0x7FF0000000000000) == 0x7FF0000000000000) {
        const std::string_view text = (bits & 0x000FFFFFFFFFFFFF) != 0 ? "NAN"
                                      : negative                       ? "-INF"
                                                                       : "INF";
        return std::copy(text.begin(), text.end(), at);
    }
    // Also true of negative zero, which is therefore written without a sign. It also keeps zero
    // away from the trailing-zero loop below, which would never end on it.
    if (value == 0) {
        *at = '0';
        return at + 1;
    }
    char scientific[32];
    const char *end = std::to_chars(scientific, scientific + sizeof scientific,
                                    negative ? -value : value, std::chars_format::scientific, 17)
                          .ptr;
    // Precision 17 gives a fixed layout: digit at 0, point at 1, seventeen digits at 2 to 18, 'e'
    // at 19, exponent sign at 20 and exponent digits from 21. Skipping index 1 gathers 18 digits.
    std::uint64_t digits = 0;
    for (int i = 0; i < 19; ++i) {
        if (i != 1)
            digits = digits * 10 + static_cast<std::uint64_t>(scientific[i] - '0');
    }
    int exponent = 0;
    // Starts behind the sign because std::from_chars does not accept a plus.
    std::from_chars(scientific + 21, end, exponent);
    if (scientific[20] == '-')
        exponent = -exponent;
    // From here the value reads as 0.DIGITS times ten to the exponent, so 123.45 has digits 12345
    // and exponent 3.
    ++exponent;
    // Drops three digits, rounding half up: 0.1 arrives as 100000000000000006 and becomes
    // 100000000000000, then 1 once the zeros are stripped.
    const bool up = digits % 1000 >= 500;
    digits = digits / 1000 + (up ? 1 : 0);
    // Rounding up fifteen nines gives a sixteenth digit; the point moves instead.
    if (digits == 1'000'000'000'000'000) {
        digits = 100'000'000'000'000;
        ++exponent;
    }
    int count = 15;
    while (digits % 10 == 0) {
        digits /= 10;
        --count;
    }
    char text[15];
    for (int i = count - 1; i >= 0; --i) {
        text[i] = static_cast<char>('0' + digits % 10);
        digits /= 10;
    }
    if (negative)
        *at++ = '-';
    // For 0.0001 the digits are 1 and the exponent -3, giving "0." then three zeros then 1.
    if (exponent >= -3 && exponent <= 0) {
        *at++ = '0';
        *at++ = '.';
        at = std::fill_n(at, -exponent, '0');
        return std::copy(text, text + count, at);
    }
    // Digits 15 with exponent 4 are padded to 1500; digits 12345 with exponent 3 are split into
    // 123.45.
    if (exponent >= 1 && exponent <= 15) {
        at = std::copy(text, text + std::min(count, exponent), at);
        at = std::fill_n(at, std::max(0, exponent - count), '0');
        if (count > exponent) {
            *at++ = '.';
            at = std::copy(text + exponent, text + count, at);
        }
        return at;
    }
    *at++ = text[0];
    if (count > 1) {
        *at++ = '.';
        at = std::copy(text + 1, text + count, at);
    }
    *at++ = 'E';
    // Back to one digit before the point: 1E15 has exponent 16 here and is written with 15,
    // without a plus sign.
    return std::to_chars(at, at + 8, exponent - 1).ptr;
}

// The first byte of a field is its length, clamped to the capacity so that a damaged count cannot
// read into the next field.
char *PutText(const unsigned char *field, std::size_t capacity, char *at, const FloorTables &tables)
{
    const std::size_t count = std::min<std::size_t>(field[0], capacity);
    for (std::size_t i = 1; i <= count; ++i) {
        const std::array<char, 4> &utf8 = tables.Utf8[field[i]];
        // Copies a fixed three bytes and advances by the real length, so the next character
        // overwrites the surplus. The buffer needs up to two spare bytes at the end.
        std::memcpy(at, utf8.data(), 3);
        at += utf8[3];
    }
    return at;
}

// One text field into its counted field; false when it does not fit.
bool PutField(std::string_view text, unsigned char *field, std::size_t capacity,
              const FloorTables &tables)
{
    // Expects well-formed UTF-8 of at most three bytes per character, as the sequence bytes are
    // not checked. D0 92, for example, gives 0x10 << 6 | 0x12 = 0x412.
    std::size_t count = 0;
    for (std::size_t i = 0; i < text.size();) {
        const auto first = static_cast<unsigned char>(text[i]);
        char32_t point = first;
        if (first < 0x80) {
            i += 1;
        } else if (first < 0xE0) {
            point = (first & 0x1Fu) << 6 | (static_cast<unsigned char>(text[i + 1]) & 0x3Fu);
            i += 2;
        } else {
            point = (first & 0x0Fu) << 12 | (static_cast<unsigned char>(text[i + 1]) & 0x3Fu) << 6
                    | (static_cast<unsigned char>(text[i + 2]) & 0x3Fu);
            i += 3;
        }
        const std::int16_t byte = tables.Bytes[point & 0xFFFF];
        if (byte < 0 || count == capacity)
            return false;
        field[1 + count++] = static_cast<unsigned char>(byte);
    }
    // Set only on success: after a refusal the count keeps its old value, which is zero in the
    // record ImportFloor has cleared.
    field[0] = static_cast<unsigned char>(count);
    return true;
}

}  // namespace

FloorTables MakeFloorTables(const CodePage &page)
{
    FloorTables tables;
    tables.Bytes.assign(0x10000, -1);
    // Runs downwards so that, if two bytes decode to the same character, the lower byte is stored
    // last and wins.
    for (int byte = 255; byte >= 0; --byte) {
        const char c = static_cast<char>(byte);
        const QString character = page.Decode(&c, 1);
        const QByteArray utf8 = character.toUtf8();
        std::array<char, 4> &entry = tables.Utf8[static_cast<std::size_t>(byte)];
        std::memcpy(entry.data(), utf8.constData(), std::min<std::size_t>(3, utf8.size()));
        entry[3] = static_cast<char>(utf8.size());
        // A byte that decodes to the replacement character gets no way back, so U+FFFD in a text
        // is refused rather than mapped to such a byte.
        if (character.size() == 1 && character.front() != QChar(0xFFFD))
            tables.Bytes[character.front().unicode()] = static_cast<std::int16_t>(byte);
    }
    return tables;
}

void ListFloor(const char *path, int out, const FloorTables &tables)
{
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    // After each pass less than one record is left over, so a full block always fits behind it.
    const auto block = std::make_unique_for_overwrite<unsigned char[]>(Block + Record);
    // The 256 spare bytes hold the line that crosses the limit: 55 characters of three bytes, four
    // tabs, a year of three digits, the duration and the newline stay below 200.
    const auto output = std::make_unique_for_overwrite<char[]>(OutputSize + 256);
    char *at = output.get();
    std::size_t held = 0;
    for (;;) {
        const ssize_t got = ::read(fd, block.get() + held, Block);
        if (got <= 0)
            break;
        held += static_cast<std::size_t>(got);
        std::size_t next = 0;
        for (; next + Record <= held; next += Record) {
            const unsigned char *record = block.get() + next;
            at = PutText(record + offsetof(TFilm, Title), 20, at, tables);
            *at++ = '\t';
            at = PutText(record + offsetof(TFilm, Genre), 20, at, tables);
            *at++ = '\t';
            at = PutText(record + offsetof(TFilm, Country), 15, at, tables);
            *at++ = '\t';
            at = std::to_chars(at, at + 3, unsigned{record[offsetof(TFilm, Year)]}).ptr;
            *at++ = '\t';
            double duration = 0;
            std::memcpy(&duration, record + offsetof(TFilm, Duration), sizeof duration);
            at = PutDuration(duration, at);
            *at++ = '\n';
            if (static_cast<std::size_t>(at - output.get()) >= OutputSize) {
                WriteOut(out, output.get(), static_cast<std::size_t>(at - output.get()));
                at = output.get();
            }
        }
        // With 72-byte records a first full block holds 910 of them, 65520 bytes, and the 16 bytes
        // left start the next pass. A partial record at the end of the file is not listed.
        std::memmove(block.get(), block.get() + next, held - next);
        held -= next;
    }
    WriteOut(out, output.get(), static_cast<std::size_t>(at - output.get()));
    ::close(fd);
}

void ImportFloor(const char *source, const char *target, const FloorTables &tables)
{
    const int in = ::open(source, O_RDONLY | O_CLOEXEC);
    const int out = ::open(target, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    // Holds an unfinished line beside a full read, which requires that line to be no longer than
    // Block.
    const auto block = std::make_unique_for_overwrite<char[]>(2 * Block);
    const auto output = std::make_unique_for_overwrite<unsigned char[]>(OutputSize);
    std::size_t used = 0;
    std::size_t held = 0;
    for (;;) {
        const ssize_t got = ::read(in, block.get() + held, Block);
        if (got <= 0)
            break;
        held += static_cast<std::size_t>(got);
        const char *line = block.get();
        const char *const end = block.get() + held;
        // A line becomes a record only once its newline has been read. Each line must have its
        // four tabs, since the search below does not test for a missing one.
        while (const auto *lineEnd =
                   static_cast<const char *>(std::memchr(line, '\n', end - line))) {
            std::string_view fields[5];
            const char *field = line;
            for (int i = 0; i < 4; ++i) {
                const auto *tab =
                    static_cast<const char *>(std::memchr(field, '\t', lineEnd - field));
                fields[i] = std::string_view(field, tab - field);
                field = tab + 1;
            }
            fields[4] = std::string_view(field, lineEnd - field);
            unsigned char *record = output.get() + used;
            // The buffer starts uninitialised and is reused, so clearing gives zeros in padding
            // and behind short texts; the imported files are compared byte for byte.
            std::memset(record, 0, Record);
            PutField(fields[0], record + offsetof(TFilm, Title), 20, tables);
            PutField(fields[1], record + offsetof(TFilm, Genre), 20, tables);
            PutField(fields[2], record + offsetof(TFilm, Country), 15, tables);
            unsigned year = 0;
            std::from_chars(fields[3].data(), fields[3].data() + fields[3].size(), year);
            record[offsetof(TFilm, Year)] = static_cast<unsigned char>(year);
            double duration = 0;
            if (fields[4] == "NAN")
                duration = std::numeric_limits<double>::quiet_NaN();
            else if (fields[4] == "INF" || fields[4] == "-INF")
                duration = fields[4][0] == '-' ? -std::numeric_limits<double>::infinity()
                                               : std::numeric_limits<double>::infinity();
            else if (std::from_chars(fields[4].data(), fields[4].data() + fields[4].size(),
                                     duration)
                         .ec
                     == std::errc::result_out_of_range) {
                // Past the largest by the window's rounding, or below the smallest.
                const bool tiny = fields[4].find("E-") != std::string_view::npos;
                // The largest double is listed as 1.79769313486232E308, rounded above itself, so
                // reading it back overflows and must return the maximum. A value too small becomes
                // zero with its sign kept.
                const double magnitude = tiny ? 0.0 : std::numeric_limits<double>::max();
                duration = fields[4][0] == '-' ? -magnitude : magnitude;
            }
            std::memcpy(record + offsetof(TFilm, Duration), &duration, sizeof duration);
            used += Record;
            // Flushes when another record would not fit: after 14563 records of 72 bytes, 40 bytes
            // remain.
            if (used + Record > OutputSize) {
                WriteOut(out, reinterpret_cast<const char *>(output.get()), used);
                used = 0;
            }
            line = lineEnd + 1;
        }
        held = static_cast<std::size_t>(end - line);
        std::memmove(block.get(), line, held);
    }
    WriteOut(out, reinterpret_cast<const char *>(output.get()), used);
    ::fdatasync(out);
    ::close(out);
    ::close(in);
}

// One record can add up to four breaks: three overlong counts and a bad duration.
std::int64_t CheckFloor(const char *path)
{
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    const auto block = std::make_unique_for_overwrite<unsigned char[]>(Block + Record);
    std::size_t held = 0;
    std::int64_t breaks = 0;
    for (;;) {
        const ssize_t got = ::read(fd, block.get() + held, Block);
        if (got <= 0)
            break;
        held += static_cast<std::size_t>(got);
        std::size_t next = 0;
        for (; next + Record <= held; next += Record) {
            const unsigned char *record = block.get() + next;
            breaks += (record[offsetof(TFilm, Title)] > 20) + (record[offsetof(TFilm, Genre)] > 20)
                      + (record[offsetof(TFilm, Country)] > 15);
            std::uint64_t bits = 0;
            std::memcpy(&bits, record + offsetof(TFilm, Duration), sizeof bits);
            // Matches signalling NaNs only: exponent all ones, top fraction bit clear, some other
            // fraction bit set. Infinities and quiet NaNs pass.
            breaks += (bits & 0x7FF8000000000000) == 0x7FF0000000000000
                      && (bits & 0x000FFFFFFFFFFFFF) != 0;
        }
        std::memmove(block.get(), block.get() + next, held - next);
        held -= next;
    }
    // Bytes left over mean the file ends inside a record, which counts as one more break.
    breaks += held != 0;
    ::close(fd);
    return breaks;
}
