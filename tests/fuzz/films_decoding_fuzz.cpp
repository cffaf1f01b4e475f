// Any bytes as an import's source in each encoding it may come in, named or told by a byte-order
// mark, read through the decoding source whole and in small pieces. The pieces give what the
// whole gives; the text is what Qt's own decoder makes of the bytes, or the source is refused
// with the program's failure where the decoder finds an error; and UTF-8 put into UTF-16 behind
// either mark, or named without one, comes back byte for byte.
#include "bytesource.h"
#include "decodingsource.h"
#include "filmserror.h"
#include "piecedsource.h"

#include <QByteArray>
#include <QString>
#include <QStringDecoder>
#include <QStringEncoder>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

namespace {

// "" leaves the encoding to a byte-order mark, UTF-8 without one.
constexpr std::array<const char *, 16> Encodings = {
    "",       "UTF-8",  "UTF-16LE",   "UTF-16BE",     "UTF-16",    "windows-1251",
    "KOI8-R", "IBM866", "ISO-8859-5", "windows-1252", "Shift_JIS", "GB18030",
    "Big5",   "EUC-KR", "UTF-32LE",   "windows-1258"};

// Room for a read of the whole source: more than any input here.
constexpr std::size_t WholeRoom = 65536;

struct Decoded {
    bool Refused = false;
    std::string Text;  // what was given before any refusal
};

Decoded ReadAll(ByteSource &source, const QString &encoding, std::size_t room)
{
    DecodingSource decoding(source, encoding, QStringLiteral("source"));
    Decoded decoded;
    std::string buffer(room, '\0');
    try {
        while (const std::size_t got = decoding.Read(buffer.data(), room)) {
            if (got > room)
                std::abort();
            decoded.Text.append(buffer.data(), got);
        }
    } catch (const FilmsError &) {
        decoded.Refused = true;
    }
    return decoded;
}

bool StartsWith(std::string_view bytes, std::string_view mark) { return bytes.starts_with(mark); }

struct Expected {
    bool Error = false;
    std::string Text;
    bool CutShort = false;  // a stateless decoder finds an error, or more text, at the end
    bool Unpaired = false;  // the text has half a surrogate pair
};

bool HasUnpairedSurrogate(const QString &text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
        else if (text[i].isSurrogate())
            return true;
    }
    return false;
}

// Qt's decoder over the whole source, and the marks as the source's documentation says: UTF-8's
// skipped, UTF-16's read as the encoding they name when none is named.
std::optional<Expected> Reference(std::string_view bytes, const QByteArray &name)
{
    QByteArray used = name;
    std::string_view text = bytes;
    if (name.isEmpty()) {
        if (StartsWith(bytes, "\xEF\xBB\xBF"))
            return Expected{false, std::string(bytes.substr(3))};
        if (StartsWith(bytes, "\xFF\xFE") || StartsWith(bytes, "\xFE\xFF")) {
            used = bytes[0] == '\xFF' ? "UTF-16LE" : "UTF-16BE";
            text.remove_prefix(2);
        } else {
            return Expected{false, std::string(bytes)};
        }
    } else if (StartsWith(bytes, "\xEF\xBB\xBF")) {
        return std::nullopt;  // taken for UTF-8's mark whatever the name; not looked at here
    } else if (name.compare("UTF-8", Qt::CaseInsensitive) == 0) {
        return Expected{false, std::string(bytes)};
    }
    const QByteArrayView view(text.data(), static_cast<qsizetype>(text.size()));
    QStringDecoder decoder(used.constData());
    const QString decoded = decoder(view);
    QStringDecoder whole(used.constData(), QStringConverter::Flag::Stateless);
    const QString wholeText = whole(view);
    const QByteArray utf8 = decoded.toUtf8();
    // Qt's UTF-16 and UTF-32 decoders drop a last unit cut short even when stateless.
    const qsizetype unit = used.startsWith("UTF-32") ? 4 : used.startsWith("UTF-16") ? 2 : 1;
    const bool partialUnit = view.size() % unit != 0;
    return Expected{decoder.hasError(), std::string(utf8.constData(), std::size_t(utf8.size())),
                    whole.hasError() != decoder.hasError() || wholeText != decoded || partialUnit,
                    HasUnpairedSurrogate(decoded)};
}

[[noreturn]] void Fail(const char *what, const char *encoding, std::size_t piece)
{
    std::fprintf(stderr, "encoding \"%s\", pieces of %zu bytes: %s\n", encoding, piece, what);
    std::abort();
}

void CheckEncoding(std::string_view bytes, const char *encoding, std::size_t piece)
{
    const QString name = QString::fromLatin1(encoding);
    TextSource whole(bytes);
    const Decoded all = ReadAll(whole, name, WholeRoom);
    PiecedSource pieces(bytes, piece);
    const Decoded pieced = ReadAll(pieces, name, piece);
    if (all.Refused != pieced.Refused)
        Fail("refused read whole and not in pieces, or the other way", encoding, piece);
    if (!all.Refused && all.Text != pieced.Text)
        Fail("the pieces give another text than the whole", encoding, piece);
    const std::optional<Expected> expected = Reference(bytes, QByteArray(encoding));
    if (!expected)
        return;
    if (expected->Error || expected->CutShort || expected->Unpaired) {
        if (!all.Refused)
            Fail("Qt's decoder finds an error where the source is not refused", encoding, piece);
        return;
    }
    if (all.Refused)
        Fail("refused where Qt's decoder finds no error", encoding, piece);
    if (all.Text != expected->Text)
        Fail("the text is not Qt's decoding of the bytes", encoding, piece);
}

// UTF-8 put into UTF-16, as Excel's "Unicode text" saves it, comes back as it was.
void CheckUtf16(std::string_view bytes, std::size_t piece)
{
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless
                                                    | QStringConverter::Flag::ConvertInitialBom);
    const QString text = utf8(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
    // A first U+FEFF would be a second mark, which the decoder drops as well.
    if (utf8.hasError() || text.startsWith(QChar(0xFEFF)))
        return;
    struct Form {
        QStringConverter::Encoding Encoding;
        const char *Mark;
        const char *Name;
    };
    static constexpr Form Forms[] = {{QStringConverter::Utf16LE, "\xFF\xFE", ""},
                                     {QStringConverter::Utf16BE, "\xFE\xFF", ""},
                                     {QStringConverter::Utf16LE, "", "UTF-16LE"},
                                     {QStringConverter::Utf16BE, "", "UTF-16BE"}};
    for (const Form &form : Forms) {
        QStringEncoder encoder(form.Encoding);
        const std::string source = form.Mark + QByteArray(encoder(text)).toStdString();
        PiecedSource pieces(source, piece);
        const Decoded back = ReadAll(pieces, QString::fromLatin1(form.Name), piece);
        if (back.Refused || back.Text != bytes)
            Fail(*form.Mark != '\0' ? "UTF-16 behind its mark does not come back as UTF-8"
                                    : "UTF-16 named does not come back as UTF-8",
                 form.Name, piece);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::uint8_t choice = data[0];
    const std::string_view bytes(reinterpret_cast<const char *>(data + 1), size - 1);
    const std::size_t piece = 1 + (choice >> 4);
    CheckEncoding(bytes, Encodings[choice & 15], piece);
    if ((choice & 15) == 0)
        CheckUtf16(bytes, piece);
    return 0;
}
