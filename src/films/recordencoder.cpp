#include "recordencoder.h"

#include "utf8points.h"

#include <QByteArray>
#include <QList>

#include <algorithm>
#include <cstring>
#include <utility>

RecordEncoder::RecordEncoder(const CodePage &page, QChar separator)
    : page_(page), separator_(separator.unicode()), exact_(page.Exact())
{
}

std::optional<FieldProblem> RecordEncoder::EncodeText(FilmField field, std::string_view text,
                                                      std::uint8_t *counted,
                                                      std::size_t capacity) const
{
    if (!exact_)
        return EncodeTextMultiByte(field, text, counted, capacity);
    std::size_t count = 0;
    std::size_t at = 0;
    std::uint8_t *const characters = counted + 1;
    const auto *const bytes = reinterpret_cast<const unsigned char *>(text.data());
    const std::size_t size = text.size();
    const ExactEncoding exact = *exact_;
    // The whole text is looked at, past the field's room too, so that a character the page lacks
    // is named before the length; bytes past the room go here.
    std::uint8_t past = 0;
    while (at < size) {
        // ASCII and two-byte characters (Cyrillic, Greek, Latin with accents) decoded here, the
        // rest by NextPoint.
        const unsigned first = bytes[at];
        char32_t point = first;
        if (first < 0x80) {
            at += 1;
        } else if (first - 0xC2U < 0x1EU && at + 1 < size && (bytes[at + 1] & 0xC0U) == 0x80U) {
            point = (first & 0x1FU) << 6 | (bytes[at + 1] & 0x3FU);
            at += 2;
        } else {
            // Through copies, so that `at` and `point` stay in registers in the common case.
            std::size_t next = at;
            char32_t decoded = 0;
            if (!NextPoint(text, next, decoded))
                return NotUtf8Problem(field);
            at = next;
            point = decoded;
        }
        const int byte = exact.ByteOf(point);
        if (byte == ExactEncoding::NotInPage)
            return NotHeldProblem(field, point, page_.Number());
        (count < capacity ? characters[count] : past) = static_cast<std::uint8_t>(byte);
        ++count;
    }
    if (count > capacity)
        return TooLongProblem(field, text, count, capacity, page_.Number());
    counted[0] = static_cast<std::uint8_t>(count);
    return std::nullopt;
}

// Character by character, each to the bytes that decode back to it.
std::optional<FieldProblem> RecordEncoder::EncodeTextMultiByte(FilmField field,
                                                               std::string_view text,
                                                               std::uint8_t *counted,
                                                               std::size_t capacity) const
{
    std::size_t at = 0;
    QByteArray encoded;
    while (at < text.size()) {
        char32_t point = 0;
        if (!NextPoint(text, at, point))
            return NotUtf8Problem(field);
        // Not fromUcs4, which takes a U+FEFF for a byte-order mark and drops it.
        const QString character = QStringView(QChar::fromUcs4(point)).toString();
        const QByteArray bytes = page_.Encode(character);
        if (page_.Decode(bytes.constData(), static_cast<std::size_t>(bytes.size())) != character)
            return NotHeldProblem(field, point, page_.Number());
        encoded += bytes;
    }
    const auto count = static_cast<std::size_t>(encoded.size());
    if (count > capacity)
        return TooLongProblem(field, text, count, capacity, page_.Number());
    counted[0] = static_cast<std::uint8_t>(count);
    std::memcpy(counted + 1, encoded.constData(), count);
    return std::nullopt;
}

bool RecordEncoder::Holds(QStringView text) const
{
    if (exact_)
        return std::all_of(text.begin(), text.end(), [&](QChar c) {
            return !c.isSurrogate() && exact_->ByteOf(c.unicode()) != ExactEncoding::NotInPage;
        });
    const QString whole = text.toString();
    const QByteArray bytes = page_.Encode(whole);
    return page_.Decode(bytes.constData(), static_cast<std::size_t>(bytes.size())) == whole;
}

std::optional<QString> RecordEncoder::Fitted(const QString &text) const
{
    const QString composed = text.normalized(QString::NormalizationForm_C);
    if (Holds(composed))
        return composed;
    QString fitted;
    for (const char32_t point : composed.toUcs4()) {
        // Not fromUcs4, which takes a U+FEFF for a byte-order mark and drops it.
        const QString one = QStringView(QChar::fromUcs4(point)).toString();
        if (Holds(one)) {
            fitted += one;
            continue;
        }
        // The base letter takes every mark the page has it composed with; the rest stay marks.
        const QString parts = one.normalized(QString::NormalizationForm_D);
        QString base = parts.left(parts.front().isHighSurrogate() ? 2 : 1);
        QString marks = parts.sliced(base.size());
        for (qsizetype i = 0; i < marks.size();) {
            const QString joined = (base + marks[i]).normalized(QString::NormalizationForm_C);
            if (joined.size() == 1 && Holds(joined)) {
                base = joined;
                marks.remove(i, 1);
                i = 0;
            } else {
                ++i;
            }
        }
        fitted += base + marks;
    }
    if (!Holds(fitted))
        return std::nullopt;
    return fitted;
}

std::optional<FieldProblem>
RecordEncoder::Encode(const std::array<std::string_view, FilmColumnCount> &texts, TFilm &film) const
{
    std::memset(&film, 0, sizeof film);
    if (auto problem = EncodeText(FilmField::Title, texts[0], film.Title, TitleCapacity))
        return problem;
    if (auto problem = EncodeText(FilmField::Genre, texts[1], film.Genre, GenreCapacity))
        return problem;
    if (auto problem = EncodeText(FilmField::Country, texts[2], film.Country, CountryCapacity))
        return problem;
    if (auto why = ParseYear(texts[3], film.Year))
        return FieldProblem{FilmField::Year, std::move(*why)};
    double duration = 0;
    if (auto why = ParseDuration(texts[4], separator_, duration))
        return FieldProblem{FilmField::Duration, std::move(*why)};
    std::memcpy(&film.Duration, &duration, sizeof duration);
    return std::nullopt;
}
