#include "codepage.h"

#include <QLatin1String>
#include <QStringView>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <iconv.h>
#include <locale.h>
#include <mutex>
#include <string>
#include <system_error>
#include <type_traits>
#include <vector>

namespace {

// What a byte (or byte sequence) the code page leaves undefined decodes to.
constexpr char16_t Substitute = 0xFFFD;

// What a character without an exact or one-character best fit encodes to.
constexpr char DefaultCharacter = '?';

// iconv_open reports failure with this value.
const iconv_t NoConverter = reinterpret_cast<iconv_t>(-1);  // NOLINT(performance-no-int-to-ptr)

struct ConverterClose {
    void operator()(iconv_t converter) const { iconv_close(converter); }
};
using Converter = std::unique_ptr<std::remove_pointer_t<iconv_t>, ConverterClose>;

struct LocaleFree {
    void operator()(locale_t locale) const { freelocale(locale); }
};
using Locale = std::unique_ptr<std::remove_pointer_t<locale_t>, LocaleFree>;

bool IsMultiBytePage(int number)
{
    return number == 932 || number == 936 || number == 949 || number == 950;
}

QByteArray IconvName(int codePage) { return "CP" + QByteArray::number(codePage); }

Converter OpenConverter(const QByteArray &to, const QByteArray &from)
{
    const iconv_t converter = iconv_open(to.constData(), from.constData());
    // The errno tells a shortage of descriptors (EMFILE, ENFILE) from a missing converter.
    if (converter == NoConverter)
        throw std::system_error(errno, std::generic_category(),
                                "no converter from " + from.toStdString() + " to "
                                    + to.toStdString());
    return Converter(converter);
}

void ResetConverter(const Converter &converter)
{
    iconv(converter.get(), nullptr, nullptr, nullptr, nullptr);
}

// Switches the calling thread to a locale for the life of the object. Transliteration follows
// the thread's locale, so best fits are looked up under a fixed one.
class ThreadLocaleScope {
public:
    explicit ThreadLocaleScope(locale_t locale) : previous_(locale ? uselocale(locale) : nullptr) {}
    ~ThreadLocaleScope()
    {
        if (previous_)
            uselocale(previous_);
    }
    ThreadLocaleScope(const ThreadLocaleScope &) = delete;
    ThreadLocaleScope &operator=(const ThreadLocaleScope &) = delete;

private:
    locale_t previous_;
};

// The text as code points; an unpaired surrogate stands for no character and becomes "?".
std::u32string CodePointsOf(const QString &text)
{
    std::u32string points;
    points.reserve(static_cast<std::size_t>(text.size()));
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar unit = text.at(i);
        if (unit.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            points.push_back(QChar::surrogateToUcs4(unit, text.at(i + 1)));
            ++i;
        } else if (unit.isSurrogate()) {
            points.push_back(U'?');
        } else {
            points.push_back(unit.unicode());
        }
    }
    return points;
}

}  // namespace

struct CodePage::Converters {
    explicit Converters(int number);

    QString DecodeSequences(const char *bytes, std::size_t count);
    // Appends the conversion of whole code points; stops at the first one without an exact
    // counterpart and returns the number of input bytes left.
    std::size_t AppendExact(QByteArray &out, const char *&in, std::size_t inLeft);
    QByteArray BestFit(char32_t point);
    // ByteTable turned round, for a single-byte page.
    void MakeExactBytes();

    bool SingleByte;
    Converter Decoder;
    Converter Encoder;
    Converter BestFitEncoder;
    Locale FixedLocale;
    std::array<char16_t, 256> ByteTable{};
    std::mutex Mutex;  // the iconv states are shared by every caller of one page
    // Made only when asked for: the window decodes and never needs it.
    std::once_flag ExactBytesMade;
    std::vector<std::int16_t> ExactBytes;
};

CodePage::Converters::Converters(int number)
    : SingleByte(!IsMultiBytePage(number)), Decoder(OpenConverter("UTF-16LE", IconvName(number))),
      Encoder(OpenConverter(IconvName(number), "UTF-32LE")),
      BestFitEncoder(OpenConverter(IconvName(number) + "//TRANSLIT", "UTF-32LE")),
      FixedLocale(newlocale(LC_CTYPE_MASK, "C.UTF-8", nullptr))
{
    if (!SingleByte)
        return;
    // Some single-byte decoders hold a character back to combine it with a following mark, so
    // each byte is flushed out on its own.
    for (std::size_t byte = 0; byte < ByteTable.size(); ++byte) {
        char in = static_cast<char>(byte);
        char16_t out[4];
        char *inPtr = &in;
        auto *outPtr = reinterpret_cast<char *>(out);
        std::size_t inLeft = 1;
        std::size_t outLeft = sizeof out;
        ResetConverter(Decoder);
        const bool converted =
            iconv(Decoder.get(), &inPtr, &inLeft, &outPtr, &outLeft) != std::size_t(-1)
            && iconv(Decoder.get(), nullptr, nullptr, &outPtr, &outLeft) != std::size_t(-1);
        const bool oneUnit = sizeof out - outLeft == sizeof(char16_t);
        ByteTable[byte] = converted && oneUnit ? out[0] : Substitute;
    }
    ResetConverter(Decoder);
}

QString CodePage::Converters::DecodeSequences(const char *bytes, std::size_t count)
{
    ResetConverter(Decoder);
    QString text(static_cast<qsizetype>(count) + 1, Qt::Uninitialized);
    qsizetype produced = 0;
    char *in = const_cast<char *>(bytes);  // iconv's signature only; the input is not written
    std::size_t inLeft = count;
    for (;;) {
        const bool flushing = inLeft == 0;
        auto *outStart = reinterpret_cast<char *>(text.data() + produced);
        char *out = outStart;
        std::size_t outLeft = static_cast<std::size_t>(text.size() - produced) * sizeof(char16_t);
        const std::size_t result = flushing ? iconv(Decoder.get(), nullptr, nullptr, &out, &outLeft)
                                            : iconv(Decoder.get(), &in, &inLeft, &out, &outLeft);
        const int error = errno;
        produced += (out - outStart) / static_cast<qsizetype>(sizeof(char16_t));
        if (result != std::size_t(-1)) {
            if (flushing)
                break;
            continue;
        }
        if (error == E2BIG || produced == text.size())
            text.resize(text.size() * 2);
        if (error == E2BIG)
            continue;
        // An undefined sequence costs its first byte; a truncated one at the end, the rest.
        text[produced++] = QChar(Substitute);
        const std::size_t skipped = error == EINVAL ? inLeft : 1;
        in += skipped;
        inLeft -= skipped;
        ResetConverter(Decoder);
    }
    text.truncate(produced);
    return text;
}

std::size_t CodePage::Converters::AppendExact(QByteArray &out, const char *&in, std::size_t inLeft)
{
    for (;;) {
        const qsizetype start = out.size();
        out.resize(start + static_cast<qsizetype>(inLeft) + 16);
        char *inPtr = const_cast<char *>(in);
        char *outPtr = out.data() + start;
        std::size_t outLeft = static_cast<std::size_t>(out.size() - start);
        const std::size_t result = iconv(Encoder.get(), &inPtr, &inLeft, &outPtr, &outLeft);
        const int error = errno;
        out.truncate(outPtr - out.constData());
        in = inPtr;
        if (result != std::size_t(-1) || error != E2BIG)
            return inLeft;
    }
}

QByteArray CodePage::Converters::BestFit(char32_t point)
{
    ResetConverter(BestFitEncoder);
    char *in = reinterpret_cast<char *>(&point);
    std::size_t inLeft = sizeof point;
    char out[16];
    char *outPtr = out;
    std::size_t outLeft = sizeof out;
    const bool converted =
        iconv(BestFitEncoder.get(), &in, &inLeft, &outPtr, &outLeft) != std::size_t(-1)
        && iconv(BestFitEncoder.get(), nullptr, nullptr, &outPtr, &outLeft) != std::size_t(-1);
    const QByteArray fit(out, outPtr - out);
    // Only a single character counts as a fit: "oe" for "œ" would change the text's length.
    bool oneCharacter = fit.size() == 1;
    if (!SingleByte && fit.size() == 2) {
        const QString decoded = DecodeSequences(fit.constData(), 2);
        oneCharacter = decoded.size() == 1 && decoded.front() != QChar(Substitute);
    }
    return converted && oneCharacter ? fit : QByteArray(1, DefaultCharacter);
}

void CodePage::Converters::MakeExactBytes()
{
    ExactBytes.assign(ExactEncoding::Characters, ExactEncoding::NotInPage);
    // From the top down, so that the lower of two bytes with one character is the one kept.
    for (std::size_t byte = ByteTable.size(); byte-- > 0;) {
        const char16_t character = ByteTable[byte];
        if (character != Substitute)
            ExactBytes[character] = static_cast<std::int16_t>(byte);
    }
}

CodePage::CodePage(int number) : number_(number), converters_(std::make_unique<Converters>(number))
{
}

CodePage::~CodePage() = default;

bool CodePage::IsMultiByte() const { return IsMultiBytePage(number_); }

QString CodePage::Decode(const char *bytes, std::size_t count) const
{
    if (count == 0)
        return {};
    if (!converters_->SingleByte) {
        const std::lock_guard lock(converters_->Mutex);
        return converters_->DecodeSequences(bytes, count);
    }
    QString text(static_cast<qsizetype>(count), Qt::Uninitialized);
    Decode(bytes, count, text.data(), text.size());
    return text;
}

qsizetype CodePage::Decode(const char *bytes, std::size_t count, QChar *out, qsizetype room) const
{
    if (!converters_->SingleByte) {
        const QString text = Decode(bytes, count);
        if (text.size() > room)
            return -1;
        std::copy(text.begin(), text.end(), out);
        return text.size();
    }
    if (count > static_cast<std::size_t>(room))
        return -1;
    for (std::size_t i = 0; i < count; ++i)
        out[i] = QChar(converters_->ByteTable[static_cast<unsigned char>(bytes[i])]);
    return static_cast<qsizetype>(count);
}

QByteArray CodePage::Encode(const QString &text) const
{
    const std::u32string points = CodePointsOf(text);
    const std::lock_guard lock(converters_->Mutex);
    const ThreadLocaleScope fixedLocale(converters_->FixedLocale.get());
    ResetConverter(converters_->Encoder);

    QByteArray bytes;
    const char *in = reinterpret_cast<const char *>(points.data());
    std::size_t inLeft = points.size() * sizeof(char32_t);
    while (inLeft > 0) {
        inLeft = converters_->AppendExact(bytes, in, inLeft);
        if (inLeft == 0)
            break;
        char32_t point;
        std::memcpy(&point, in, sizeof point);
        bytes += converters_->BestFit(point);
        in += sizeof point;
        inLeft -= sizeof point;
        ResetConverter(converters_->Encoder);
    }
    return bytes;
}

std::optional<ExactEncoding> CodePage::Exact() const
{
    if (!converters_->SingleByte)
        return std::nullopt;
    std::call_once(converters_->ExactBytesMade, [this] { converters_->MakeExactBytes(); });
    return ExactEncoding(converters_->ExactBytes.data());
}

namespace {

// A locale name is language[_TERRITORY][.codeset][@modifier]: its parts, each empty when the name
// lacks it.
struct LocaleParts {
    QStringView Language;
    QStringView Territory;
    QStringView Modifier;
};

LocaleParts SplitLocaleName(QStringView name)
{
    const auto partEnd = [&](qsizetype from) {
        while (from < name.size() && name[from].isLetterOrNumber() && name[from].unicode() < 0x80)
            ++from;
        return from;
    };
    LocaleParts parts;
    const qsizetype languageEnd = partEnd(0);
    parts.Language = name.first(languageEnd);
    if (languageEnd < name.size() && (name[languageEnd] == u'_' || name[languageEnd] == u'-'))
        parts.Territory = name.sliced(languageEnd + 1, partEnd(languageEnd + 1) - languageEnd - 1);
    const qsizetype at = name.indexOf(u'@');
    if (at >= 0)
        parts.Modifier = name.sliced(at + 1, partEnd(at + 1) - at - 1);
    return parts;
}

bool SameName(QStringView part, const char *name)
{
    return part.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

// Where Windows sets a script apart from its language's, the locale of that script has the code
// page of its letters: Serbian in Latin letters (sr-Latn) has Central European 1250 where
// Serbian has Cyrillic 1251, Uzbek, Azerbaijani and Bosnian in Cyrillic letters have 1251 where
// their Latin letters have 1254 and 1250, and Punjabi of Pakistan, written in Arabic letters
// (pa-Arab-PK), has 1256. The C library names the script in the modifier (sr_RS@latin,
// uz_UZ@cyrillic), or by the territory where it goes with it (pa_PK). Scripts Windows gives no
// locale of their own (be_BY@latin, tt_RU@iqtelif) and modifiers that name no script
// (ca_ES@valencia, de_DE@euro) keep the language's page.
struct ScriptPage {
    const char *Language;
    const char *Territory;  // any when null
    const char *Modifier;   // any when null
    int CodePage;
};
// clang-format off
constexpr ScriptPage ScriptPages[] = {
    {"sr", nullptr, "latin", 1250},
    {"uz", nullptr, "cyrillic", 1251},
    {"az", nullptr, "cyrillic", 1251},
    {"bs", nullptr, "cyrillic", 1251},
    {"pa", "PK", nullptr, 1256},
};
// clang-format on

int ScriptCodePage(const LocaleParts &parts)
{
    for (const ScriptPage &entry : ScriptPages) {
        if (SameName(parts.Language, entry.Language)
            && (!entry.Territory || SameName(parts.Territory, entry.Territory))
            && (!entry.Modifier || SameName(parts.Modifier, entry.Modifier)))
            return entry.CodePage;
    }
    return 0;
}

}  // namespace

// Each language has the legacy Windows code page of its script, unless the locale names a script
// Windows sets apart (above); Chinese picks traditional (950) or simplified (936) characters by
// territory. A name giving no known language ("", "C", "POSIX") stands for a Russian-language
// system: 1251.
int CodePageForLocale(const QString &localeName)
{
    struct LanguagePage {
        const char *Language;
        int CodePage;
    };
    // clang-format off
    static constexpr LanguagePage LanguagePages[] = {
        // Cyrillic
        {"ru", 1251}, {"uk", 1251}, {"be", 1251}, {"bg", 1251}, {"sr", 1251}, {"mk", 1251},
        {"kk", 1251}, {"ky", 1251}, {"tt", 1251}, {"mn", 1251}, {"tg", 1251}, {"ba", 1251},
        // Central European
        {"pl", 1250}, {"cs", 1250}, {"sk", 1250}, {"hu", 1250}, {"sl", 1250}, {"hr", 1250},
        {"bs", 1250}, {"ro", 1250}, {"sq", 1250},
        // Western European
        {"en", 1252}, {"de", 1252}, {"fr", 1252}, {"es", 1252}, {"it", 1252}, {"pt", 1252},
        {"nl", 1252}, {"da", 1252}, {"sv", 1252}, {"nb", 1252}, {"nn", 1252}, {"no", 1252},
        {"fi", 1252}, {"is", 1252}, {"ga", 1252}, {"ca", 1252}, {"eu", 1252}, {"gl", 1252},
        {"af", 1252}, {"id", 1252}, {"ms", 1252}, {"sw", 1252}, {"fo", 1252}, {"lb", 1252},
        {"rm", 1252}, {"fy", 1252}, {"gd", 1252}, {"cy", 1252}, {"br", 1252}, {"oc", 1252},
        {"co", 1252}, {"fil", 1252}, {"zu", 1252}, {"xh", 1252},
        // Other scripts
        {"el", 1253},
        {"tr", 1254}, {"az", 1254}, {"uz", 1254},
        {"he", 1255}, {"iw", 1255},
        {"ar", 1256}, {"fa", 1256}, {"ur", 1256}, {"sd", 1256},
        {"et", 1257}, {"lv", 1257}, {"lt", 1257},
        {"vi", 1258},
        {"th", 874},
        {"ja", 932},
        {"ko", 949},
    };
    // clang-format on

    const LocaleParts parts = SplitLocaleName(localeName);
    if (const int page = ScriptCodePage(parts))
        return page;
    if (SameName(parts.Language, "zh")) {
        for (const char *traditional : {"TW", "HK", "MO"})
            if (SameName(parts.Territory, traditional))
                return 950;
        return 936;
    }
    for (const LanguagePage &entry : LanguagePages)
        if (SameName(parts.Language, entry.Language))
            return entry.CodePage;
    return 1251;
}

namespace {

int ChosenPage = 0;  // 0: the locale's

}  // namespace

bool IsKnownCodePage(int number)
{
    return number == 874 || (number >= 1250 && number <= 1258) || IsMultiBytePage(number);
}

void ChooseAnsiCodePage(int number) { ChosenPage = number; }

const CodePage &AnsiCodePage()
{
    static const CodePage page([] {
        if (ChosenPage != 0)
            return ChosenPage;
        // The first of these that is set names the locale whose language decides, as for the
        // C library's character classes.
        for (const char *variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
            const QString value = qEnvironmentVariable(variable);
            if (!value.isEmpty())
                return CodePageForLocale(value);
        }
        return CodePageForLocale(QString());
    }());
    return page;
}
