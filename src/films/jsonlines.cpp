/*
 * Turns a film's five texts into one JSON object on a line, and such a line back into five texts.
 * Both directions walk JsonFieldNames by index, so a text's place in the array decides its name,
 * and index 3, the year, is written without quotes. Reading gives either all five texts or none,
 * with the reason in `why`.
 */
#include "jsonlines.h"

#include "textoutput.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

#include <cmath>
#include <cstdio>

namespace {

void AppendJsonString(std::string &line, QStringView text)
{
    line.push_back('"');
    qsizetype plain = 0;
    // Copies the run of unescaped characters from `plain` up to `upTo`. Runs are cut only at ASCII
    // characters, so a surrogate pair is never split between two conversions.
    const auto flush = [&](qsizetype upTo) { AppendUtf8(line, text.sliced(plain, upTo - plain)); };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c >= 0x20 && c != u'"' && c != u'\\')
            continue;
        flush(i);
        plain = i + 1;
        switch (c) {
        case u'"':
            line += "\\\"";
            break;
        case u'\\':
            line += "\\\\";
            break;
        case u'\n':
            line += "\\n";
            break;
        case u'\r':
            line += "\\r";
            break;
        case u'\t':
            line += "\\t";
            break;
        default: {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
            line += escaped;
        }
        }
    }
    flush(text.size());
    line.push_back('"');
}

}  // namespace

void AppendJsonLine(std::string &line, const std::array<QStringView, 5> &texts, std::int64_t number)
{
    line.push_back('{');
    // With number 7 the line starts {"number":7,"title": and with 0 or less it starts at "title".
    if (number > 0)
        line += "\"number\":" + std::to_string(number) + ",";
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if (i != 0)
            line.push_back(',');
        line.push_back('"');
        line += JsonFieldNames[i];
        line += "\":";
        // Nothing is quoted or checked here, so the caller must pass a year that is a valid JSON
        // number.
        if (i == 3)
            AppendUtf8(line, texts[i]);  // the year's digits are a JSON number
        else
            AppendJsonString(line, texts[i]);
    }
    line += "}\n";
}

std::optional<std::array<std::string, 5>> ReadJsonLine(std::string_view line, std::string &why)
{
    QJsonParseError error{};
    // The parser reads the caller's bytes in place, without a copy.
    const QJsonDocument document = QJsonDocument::fromJson(
        QByteArray::fromRawData(line.data(), static_cast<qsizetype>(line.size())), &error);
    if (error.error != QJsonParseError::NoError) {
        // The parser's offset counts from 0, the message from 1.
        why = "not JSON: " + error.errorString().toStdString() + " at byte "
              + std::to_string(error.offset + 1);
        return std::nullopt;
    }
    if (!document.isObject()) {
        why = "not a JSON object";
        return std::nullopt;
    }
    const QJsonObject object = document.object();
    std::array<std::string, 5> texts;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const QString name = QString::fromLatin1(JsonFieldNames[i].data(),
                                                 static_cast<qsizetype>(JsonFieldNames[i].size()));
        const QJsonValue value = object.value(name);
        // A string is taken as it stands, for the year too; whether it holds a number is not
        // checked here.
        if (value.isString()) {
            texts[i] = value.toString().toStdString();
        } else if (value.isDouble() && (i == 3 || i == 4)) {
            // A number as a spreadsheet's export writes it; whole numbers without a point.
            const double number = value.toDouble();
            // 163.0 gives "163" and 79.5 gives "79.5". The 1e15 bound keeps the cast within long
            // long; larger numbers and fractions get 17 significant digits, enough to read back
            // the same double.
            texts[i] = number == std::floor(number) && std::fabs(number) < 1e15
                           ? std::to_string(static_cast<long long>(number))
                           : QString::number(number, 'g', 17).toStdString();
        } else {
            why = "\"" + std::string(JsonFieldNames[i])
                  + (value.isUndefined() ? "\" is missing" : "\" is not a text or a number");
            return std::nullopt;
        }
    }
    return texts;
}
