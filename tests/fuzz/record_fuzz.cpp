// One record's bytes become the five texts of its table row.
#include "film.h"
#include "filmrecord.h"

#include "codepage.h"
#include "decimalseparator.h"
#include "exceptions.h"
#include "numbertext.h"

#include <QString>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

constexpr std::size_t TextOffsets[] = {offsetof(TFilm, Title), offsetof(TFilm, Genre),
                                       offsetof(TFilm, Country)};

// A counted text takes its count of bytes, cut at the record's end; in a single-byte code page
// each byte is one character, in a multi-byte one a character takes one byte or more.
void CheckCountedText(const TFilm &film, int column, const QString &text)
{
    const std::size_t offset = TextOffsets[column];
    const std::size_t count = reinterpret_cast<const std::uint8_t *>(&film)[offset];
    const auto bytes = static_cast<qsizetype>(std::min(count, sizeof(TFilm) - offset - 1));
    if (AnsiCodePage().IsMultiByte() ? text.size() > bytes : text.size() != bytes)
        std::abort();
}

// The number text read back must name the same value to 15 significant digits. Read as a long
// double: rounded to 15 digits, the largest doubles lie beyond the double range.
void CheckNumberText(double value, const QString &text)
{
    if (text.size() > 22)
        std::abort();
    QString plain = text;
    plain.replace(DecimalSeparator(), QLatin1Char('.'));
    const std::string bytes = plain.toStdString();
    char *end = nullptr;
    const long double parsed = std::strtold(bytes.c_str(), &end);
    if (bytes.empty() || end != bytes.c_str() + bytes.size())
        std::abort();
    if (std::isnan(value)) {
        if (text != QLatin1String("NAN"))
            std::abort();
    } else if (std::isinf(value) || value == 0) {
        if (parsed != value)
            std::abort();
    } else if (std::fabs(parsed - value) > std::fabs(value) * 1e-14L) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // A heap record of exactly its own size, so that AddressSanitizer sees any read past it;
    // a shorter input leaves zero bytes at the end.
    const auto film = std::make_unique<TFilm>();
    std::copy_n(data, std::min(size, sizeof(TFilm)), reinterpret_cast<std::uint8_t *>(film.get()));

    for (int column = 0; column < FilmColumnCount; ++column) {
        QString text;
        try {
            text = CellText(*film, column);
        } catch (const EInvalidOp &) {
            // The one failure a record can cause: a signalling NaN duration.
            if (column != 4 || !IsSignallingNan(film->Duration))
                std::abort();
            continue;
        }
        if (column < 3)
            CheckCountedText(*film, column, text);
        if (column == 3 && text != QString::number(film->Year))
            std::abort();
        if (column == 4)
            CheckNumberText(film->Duration, text);
    }
    return 0;
}
