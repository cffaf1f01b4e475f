/*
 * Holds sample films, each pairing a record with the cell texts expected for it. Every function
 * builds its film on the first call and returns the same constant object from then on, so tests
 * can keep the reference. The expected texts are written out by hand rather than made from the
 * record, and use "." as the decimal separator.
 */
#include "samplefilms.h"

#include "filmrecord.h"

const SampleFilm &Witches()
{
    static const SampleFilm film{MakeFilm(QStringLiteral("Время ведьм"), QStringLiteral("ужасы"),
                                          QStringLiteral("Россия"), 90, 95.5),
                                 {QStringLiteral("Время ведьм"), QStringLiteral("ужасы"),
                                  QStringLiteral("Россия"), QStringLiteral("90"),
                                  QStringLiteral("95.5")}};
    return film;
}

const SampleFilm &Carrot()
{
    // A year above 99 keeps its three digits, and a whole duration shows no fraction: 90, not
    // 90.0.
    static const SampleFilm film{
        MakeFilm(QStringLiteral("Любовь-Морьковь 3"), QStringLiteral("комедия"),
                 QStringLiteral("Россия"), 110, 90),
        {QStringLiteral("Любовь-Морьковь 3"), QStringLiteral("комедия"), QStringLiteral("Россия"),
         QStringLiteral("110"), QStringLiteral("90")}};
    return film;
}

const SampleFilm &Boy()
{
    // A small duration is expected in exponent form, with a capital E and no zero padding: 1.5E-7.
    static const SampleFilm film{MakeFilm(QStringLiteral("Амэрикен бой"), QStringLiteral("боевик"),
                                          QStringLiteral("Украина"), 92, 1.5e-7),
                                 {QStringLiteral("Амэрикен бой"), QStringLiteral("боевик"),
                                  QStringLiteral("Украина"), QStringLiteral("92"),
                                  QStringLiteral("1.5E-7")}};
    return film;
}

const SampleFilm &Broken()
{
    // The duration's exponent bits are all ones and its fraction is not zero, which makes a NaN;
    // the clear top fraction bit makes it a signalling one. Only four texts are listed, with none
    // for the duration.
    static const SampleFilm film{MakeFilm(QStringLiteral("Сломанный"), QStringLiteral("драма"),
                                          QStringLiteral("СССР"), 77,
                                          DurationFromBits(0x7FF4000000000000)),
                                 {QStringLiteral("Сломанный"), QStringLiteral("драма"),
                                  QStringLiteral("СССР"), QStringLiteral("77")}};
    return film;
}
