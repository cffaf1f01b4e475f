#include "quotedtext.h"

#include "commandline.h"

#include <QByteArrayView>
#include <QChar>
#include <QString>
#include <QStringDecoder>
#include <QStringView>

#include <cstdio>

std::string QuotedText(std::string_view text)
{
    constexpr std::size_t Shown = 80;
    const auto shown = [](std::string_view part) {
        // A byte-order mark at the start is shown too, not dropped.
        QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
        return ShownText(decoder(QByteArrayView(part.data(), static_cast<qsizetype>(part.size()))))
            .toStdString();
    };
    if (text.size() <= Shown)
        return "\"" + shown(text) + "\"";
    std::size_t cut = Shown;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
        --cut;  // not inside a character
    return "\"" + shown(text.substr(0, cut)) + "...\"";
}

std::string CharacterName(char32_t point)
{
    char code[16];
    std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(point));
    // Not fromUcs4, which would take U+FEFF for a byte-order mark and drop it.
    const QString character = QStringView(QChar::fromUcs4(point)).toString();
    if (ShownText(character) != character)
        return std::string("the character ") + code;
    return "the character \"" + character.toStdString() + "\" (" + code + ")";
}
