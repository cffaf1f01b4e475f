/*
 * Turns a command line that is already split into checked values, one method to an operand or
 * option. The methods look their texts up in the shared SplitArguments, parse numbers with Digits
 * or Seconds, and on bad input call Refuse and go on with a usable fallback. Since one message is
 * kept, the order in which a command calls them decides which problem its user sees. A fallback
 * can look just like an option that was not given, so Problem() has to be looked at before the
 * values are acted on.
 */
#include "optionreader.h"

#include "codepage.h"
#include "decodingsource.h"

#include <charconv>

namespace {

// A whole number written in digits only: no sign, no space.
std::optional<long long> Digits(const QString &text)
{
    // from_chars takes no "+" and no leading space but does take "-", hence the separate test.
    // "12x" stops before the end and a number too large for long long sets an error; both give
    // nullopt.
    const QByteArray bytes = text.toUtf8();
    long long value = 0;
    const auto [end, error] =
        std::from_chars(bytes.constData(), bytes.constData() + bytes.size(), value);
    if (bytes.isEmpty() || bytes.front() == '-' || error != std::errc()
        || end != bytes.constData() + bytes.size())
        return std::nullopt;
    return value;
}

// Seconds written as digits with an optional fraction: "10", "0.5".
std::optional<double> Seconds(const QString &text)
{
    // The fixed format leaves the exponent of "1e3" unread, so that text is refused. The bound is
    // written as !(value <= 1e6) so that "nan", which compares false with everything, fails it
    // along with "inf".
    const QByteArray bytes = text.toUtf8();
    double value = 0;
    const auto [end, error] = std::from_chars(bytes.constData(), bytes.constData() + bytes.size(),
                                              value, std::chars_format::fixed);
    if (bytes.isEmpty() || bytes.front() == '-' || error != std::errc()
        || end != bytes.constData() + bytes.size() || !(value <= 1e6))
        return std::nullopt;
    return value;
}

}  // namespace

// The arguments are held by reference, so `split` must outlive the reader.
OptionReader::OptionReader(const QString &command, const SplitArguments &split)
    : command_(command), split_(split)
{
}

void OptionReader::Refuse(const QString &why)
{
    if (problem_.isEmpty())
        problem_ = QStringLiteral("%1: %2").arg(command_, why);
}

QString OptionReader::File(FileUse use)
{
    if (split_.Operands.size() < 2) {
        Refuse(QStringLiteral("no FILE"));
        return {};
    }
    // Operand 0 is the command's name, so FILE is operand 1 and what follows starts at 2.
    const QString &file = split_.Operands[1];
    if (use == FileUse::Writes && file == QLatin1String("-"))
        Refuse(QStringLiteral("FILE \"-\" would be the standard input, which cannot be written; "
                              "name a file"));
    return file;
}

QStringList OptionReader::Operands(qsizetype most)
{
    // With `most` 1 and the operands after FILE "3" and "4", the message names "4" and the list
    // returned is just "3".
    const QStringList rest = split_.Operands.mid(2);
    if (rest.size() > most)
        Refuse(QStringLiteral("unexpected \"%1\"").arg(rest[most]));
    return rest.mid(0, most);
}

QStringList OptionReader::RecordNumbers(qsizetype most)
{
    QStringList numbers = Operands(most);
    // The numbers are still texts here. After a missing FILE this refusal changes nothing, as the
    // first one stands.
    if (numbers.isEmpty())
        Refuse(QStringLiteral("no record number"));
    return numbers;
}

void OptionReader::Format(FieldFormat &format, char &delimiter)
{
    // --delimiter is left out of the count because it may accompany --csv; the second half of the
    // test refuses it beside the other three.
    int formats = 0;
    for (const Option way : {Option::Csv, Option::Tsv, Option::Json, Option::Xlsx})
        formats += Given(way) ? 1 : 0;
    // --csv may come with its delimiter.
    if (formats > 1
        || (Given(Option::Delimiter)
            && (Given(Option::Tsv) || Given(Option::Json) || Given(Option::Xlsx))))
        Refuse(QStringLiteral("--csv, --tsv, --json, --delimiter and --xlsx each choose how the "
                              "fields are written; give one"));
    // --delimiter alone means CSV. --xlsx has no value of its own here and falls through to Tsv,
    // so a caller has to ask Given(Option::Xlsx) itself. `delimiter` keeps the caller's value
    // unless the option is given.
    format = Given(Option::Csv) || Given(Option::Delimiter) ? FieldFormat::Csv
             : Given(Option::Json)                          ? FieldFormat::Json
                                                            : FieldFormat::Tsv;
    if (const std::optional<QString> &given = Value(Option::Delimiter))
        delimiter = Delimiter(*given);
    if (format == FieldFormat::Json && (Given(Option::Header) || Given(Option::Columns)))
        Refuse(QStringLiteral("JSON Lines name their fields: --header and --columns do not "
                              "apply"));
}

char OptionReader::Delimiter(const QString &given)
{
    const QString c = given == QLatin1String("\\t") || given == QLatin1String("tab")
                          ? QStringLiteral("\t")
                          : given;
    // The size is tested first, so an empty text never reaches c[0]. A character outside the BMP
    // is two QChars and fails the same test.
    if (c.size() != 1 || c[0].unicode() > 0x7F || c[0] == u'"' || c[0] == u'\n' || c[0] == u'\r') {
        Refuse(QStringLiteral("--delimiter: \"%1\" is not one ASCII character other than a quote "
                              "or a line break")
                   .arg(given));
        return ',';
    }
    return static_cast<char>(c[0].unicode());
}

QString OptionReader::Encoding()
{
    const std::optional<QString> &encoding = Value(Option::Encoding);
    if (!encoding)
        return {};
    if (!DecodingSource::IsKnownEncoding(*encoding)) {
        Refuse(QStringLiteral("--encoding: \"%1\" is no encoding known here (windows-1251, "
                              "KOI8-R, UTF-16LE, ...)")
                   .arg(*encoding));
        return {};
    }
    return *encoding;
}

std::optional<int> OptionReader::YearBase()
{
    const std::optional<QString> &base = Value(Option::YearBase);
    if (!base)
        return std::nullopt;
    const std::optional<long long> number = Digits(*base);
    // Digits has already refused a minus sign, so the upper bound is the one left to check.
    if (!number || *number > 9999) {
        Refuse(QStringLiteral("--year-base: \"%1\" is not a year from 0 to 9999").arg(*base));
        return std::nullopt;
    }
    return static_cast<int>(*number);
}

std::chrono::milliseconds OptionReader::Wait(std::chrono::milliseconds otherwise)
{
    const std::optional<QString> &wait = Value(Option::Wait);
    if (!wait)
        return otherwise;
    const std::optional<double> seconds = Seconds(*wait);
    if (!seconds) {
        Refuse(QStringLiteral("--wait: \"%1\" is not a number of seconds from 0 to 1000000")
                   .arg(*wait));
        return otherwise;
    }
    // Fractions of a millisecond are cut off: "0.5" gives 500, "0.0015" gives 1. The limit in
    // Seconds keeps the product at 1000000000 or less.
    return std::chrono::milliseconds(static_cast<long long>(*seconds * 1000));
}

int OptionReader::CodePage()
{
    const std::optional<QString> &page = Value(Option::CodePage);
    if (!page)
        return 0;
    const std::optional<long long> number = Digits(*page);
    // The bound comes before the cast to int: without it 4294968547 could wrap to 1251 and pass
    // for a known page.
    if (!number || *number > 99999 || !IsKnownCodePage(static_cast<int>(*number))) {
        Refuse(QStringLiteral("--code-page: \"%1\" is not one of 1250 to 1258, 874, 932, 936, "
                              "949, 950")
                   .arg(*page));
        return 0;
    }
    return static_cast<int>(*number);
}

std::array<std::optional<QString>, 5> OptionReader::Fields() const
{
    std::array<std::optional<QString>, 5> texts;
    for (std::size_t i = 0; i < FieldOptions.size(); ++i)
        texts[i] = Value(FieldOptions[i]);
    return texts;
}
