#pragma once

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

// A single-byte code page's exact encode: a character to the one byte that decodes back to it, or
// NotInPage, never a best fit. Where two bytes decode to one character, the lower; U+FFFD, which
// the undefined bytes decode to, is in no page. A view of its page's table: cheap to copy, valid
// as long as the page, and looked up inline, since encoders ask it once per character.
class ExactEncoding {
public:
    static constexpr int NotInPage = -1;
    // The characters the table covers: no single byte decodes to one past U+FFFF.
    static constexpr char32_t Characters = 0x10000;

    // The byte (0 to 255), or NotInPage.
    [[nodiscard]] int ByteOf(char32_t point) const
    {
        return point < Characters ? bytes_[point] : NotInPage;
    }

private:
    friend class CodePage;
    explicit ExactEncoding(const std::int16_t *bytes) : bytes_(bytes) {}

    const std::int16_t *bytes_;  // Characters entries
};

// Conversions between UTF-16 text and one of the desktop's ANSI code pages (1250 to 1258, 874,
// 932, 936, 949, 950), through the C library's iconv. Results do not depend on the user's
// locale settings.
class CodePage {
public:
    explicit CodePage(int number);
    ~CodePage();
    CodePage(const CodePage &) = delete;
    CodePage &operator=(const CodePage &) = delete;

    int Number() const { return number_; }
    // Whether a character may take more than one byte (932, 936, 949, 950).
    bool IsMultiByte() const;

    // Never fails: a byte or sequence the code page leaves undefined becomes U+FFFD, and so does
    // a sequence cut short at the end. A zero byte is a character like any other.
    QString Decode(const char *bytes, std::size_t count) const;
    // Decode into `out`, which has room for `room` characters: returns the number of characters,
    // or -1 when they do not fit. A single-byte page gives one character per byte and takes no
    // memory.
    qsizetype Decode(const char *bytes, std::size_t count, QChar *out, qsizetype room) const;

    // Exact where the code page has the character, a single-character best fit where the library
    // has one, "?" otherwise (also for an unpaired surrogate). No byte-order mark.
    QByteArray Encode(const QString &text) const;

    // The exact encode of a single-byte page, its table made on first use and kept with the page
    // (from any thread); nullopt for a multi-byte page.
    [[nodiscard]] std::optional<ExactEncoding> Exact() const;

private:
    struct Converters;
    int number_;
    std::unique_ptr<Converters> converters_;
};

// The code page the desktop picks for a locale name such as "ru_RU.UTF-8": its language's, or,
// where the name gives a script that Windows sets apart ("sr_RS@latin", "uz_UZ@cyrillic"), that
// script's; 1251 when the name gives no language ("", "C", "POSIX").
int CodePageForLocale(const QString &localeName);

// Whether `number` is one of the code pages above.
bool IsKnownCodePage(int number);

// The system's ANSI code page, taken from the host locale (LC_ALL, else LC_CTYPE, else LANG) on
// first use and kept for the whole run.
const CodePage &AnsiCodePage();

// Makes AnsiCodePage the given known code page instead of the locale's; only before its first use.
void ChooseAnsiCodePage(int number);
