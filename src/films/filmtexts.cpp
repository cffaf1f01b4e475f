/*
 * Turns a film's five texts into a TFilm record. FilmFromTexts converts them to UTF-8, lets
 * TakeYearBase work out the year when a base is given, and hands the result to EncodeFilm, which
 * tries RecordEncoder and then repairs or explains a refusal. An empty optional from EncodeFilm
 * means success, while an empty one from FilmFromTexts means failure, with the message in `why`.
 */
#include "filmtexts.h"

#include "codepage.h"
#include "decimalseparator.h"
#include "decodingsource.h"
#include "recordencoder.h"
#include "yearbase.h"

#include <string>

std::optional<FieldProblem> EncodeFilm(const RecordEncoder &encoder,
                                       const std::array<std::string_view, 5> &texts, TFilm &film)
{
    std::optional<FieldProblem> problem = encoder.Encode(texts, film);
    if (!problem)
        return problem;
    if (problem->CharacterNotHeld) {
        const auto field = static_cast<std::size_t>(problem->Field);
        const std::optional<QString> fitted = encoder.Fitted(
            QString::fromUtf8(texts[field].data(), static_cast<qsizetype>(texts[field].size())));
        if (fitted) {
            const QByteArray utf8 = fitted->toUtf8();
            std::array<std::string_view, 5> again = texts;
            again[field] =
                std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size()));
            // Recurses because another field may need fitting too: with misfits in title and
            // country, the title is fitted here and the country one level down. If that still
            // fails, the inner problem is dropped and the first one reported.
            if (auto still = EncodeFilm(encoder, again, film); !still)
                return still;
        }
    }
    if (problem && problem->NotUtf8) {
        const std::string hint =
            LikelyEncodingHint(texts[static_cast<std::size_t>(problem->Field)]);
        if (!hint.empty())
            problem->Why += "; " + hint;
    }
    return problem;
}

std::optional<TFilm> FilmFromTexts(const std::array<QString, 5> &texts, std::optional<int> yearBase,
                                   QString &why)
{
    const RecordEncoder encoder(AnsiCodePage(), DecimalSeparator());
    std::array<QByteArray, FilmColumnCount> utf8;
    std::array<std::string_view, FilmColumnCount> views;
    for (std::size_t i = 0; i < FilmColumnCount; ++i) {
        utf8[i] = texts[i].toUtf8();
        // The views point into utf8, and with a year base views[3] points into `year`, so both
        // must outlive the EncodeFilm call.
        views[i] = std::string_view(utf8[i].constData(), static_cast<std::size_t>(utf8[i].size()));
    }
    std::string year;
    if (yearBase) {
        if (auto problem = TakeYearBase(views[3], *yearBase, year)) {
            why = QStringLiteral("--year: ") + QString::fromStdString(*problem);
            return std::nullopt;
        }
        views[3] = year;
    }
    TFilm film{};
    if (const auto problem = EncodeFilm(encoder, views, film)) {
        why = QStringLiteral("--%1: %2")
                  .arg(QLatin1String(FieldName(problem->Field)),
                       QString::fromStdString(problem->Why));
        return std::nullopt;
    }
    return film;
}
