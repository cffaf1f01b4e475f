#include "film.h"
#include "filmrecord.h"
#include "qtprinters.h"

#include "exceptions.h"

#include "russiancodepage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <string>
#include <string_view>

using namespace std::string_literals;
using namespace std::string_view_literals;

namespace {

// The records below are written in Windows-1251, whatever the machine's own locale.
[[maybe_unused]] testing::Environment *const RussianCodePageEnvironment =
    testing::AddGlobalTestEnvironment(new RussianAnsiCodePage);

unsigned char *RawBytes(TFilm &film) { return reinterpret_cast<unsigned char *>(&film); }

// Writes a length byte and the bytes after it, from the field's offset on.
void PutCounted(TFilm &film, std::size_t offset, std::uint8_t count, std::string_view bytes)
{
    RawBytes(film)[offset] = count;
    std::memcpy(RawBytes(film) + offset + 1, bytes.data(), bytes.size());
}

TFilm RawFilm(std::string_view title, std::string_view genre, std::string_view country,
              std::uint8_t year, double duration)
{
    TFilm film;
    std::memset(&film, 0xAA, sizeof film);  // junk in the tails and the gap
    PutCounted(film, offsetof(TFilm, Title), static_cast<std::uint8_t>(title.size()), title);
    PutCounted(film, offsetof(TFilm, Genre), static_cast<std::uint8_t>(genre.size()), genre);
    PutCounted(film, offsetof(TFilm, Country), static_cast<std::uint8_t>(country.size()), country);
    film.Year = year;
    film.Duration = duration;
    return film;
}

std::array<QString, FilmColumnCount> CellTexts(const TFilm &film)
{
    std::array<QString, FilmColumnCount> texts;
    for (int column = 0; column < FilmColumnCount; ++column)
        texts[static_cast<std::size_t>(column)] = CellText(film, column);
    return texts;
}

using FilmCellTextTest = testing::Test;

TEST_F(FilmCellTextTest, RecordsGiveTheirRowTexts)
{
    const struct {
        TFilm Film;
        std::array<QString, FilmColumnCount> Texts;
    } cases[] = {
        {RawFilm("\xC2\xF0\xE5\xEC\xFF \xE2\xE5\xE4\xFC\xEC", "\xF3\xE6\xE0\xF1\xFB",
                 "\xD1\xD1\xD1\xD0", 90, 77.5),
         {QStringLiteral("Время ведьм"), QStringLiteral("ужасы"), QStringLiteral("СССР"),
          QStringLiteral("90"), QStringLiteral("77.5")}},
        {RawFilm("\xCC\xEE\xF1\xEA\xE2\xE0 \xF1\xEB\xE5\xE7\xE0\xEC \xED\xE5 \xE2\xE5\xF0",
                 "\xE4\xF0\xE0\xEC\xE0", "\xD4\xF0\xE0\xED\xF6\xE8\xFF Country", 255, 150),
         {QStringLiteral("Москва слезам не вер"), QStringLiteral("драма"),
          QStringLiteral("Франция Country"), QStringLiteral("255"), QStringLiteral("150")}},
        {RawFilm("", "", "", 0, 0.0), {"", "", "", "0", "0"}},
        {RawFilm("A", "B", "C", 7, -0.0), {"A", "B", "C", "7", "0"}},
        {RawFilm("Tab\tNew\nline", "x", "y", 1, 1e-5), {"Tab\tNew\nline", "x", "y", "1", "1E-5"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Texts[0].toStdString());
        EXPECT_EQ(CellTexts(c.Film), c.Texts);
    }
}

TEST_F(FilmCellTextTest, SignallingNanFailsOnlyTheDurationColumn)
{
    TFilm film = RawFilm("Title", "Genre", "Country", 99, 0);
    film.Duration = std::bit_cast<double>(std::uint64_t{0x7FF0000000000001});
    EXPECT_EQ(CellText(film, 0), QStringLiteral("Title"));
    EXPECT_EQ(CellText(film, 3), QStringLiteral("99"));
    try {
        CellText(film, 4);
        FAIL() << "no exception";
    } catch (const EInvalidOp &error) {
        EXPECT_EQ(error.Message(), QStringLiteral("Invalid floating point operation"));
    }
}

// Counts larger than the field run on through the record, never past its end.
class CountedTextTest : public testing::Test {
protected:
    static_assert(sizeof(TFilm) == 72);

    void SetUp() override
    {
        constexpr std::string_view Letters = "abcdefghijklmnopqrstuvwxyz";
        for (std::size_t i = 0; i < sizeof(TFilm); ++i)
            Bytes()[i] = static_cast<unsigned char>(Letters[i % Letters.size()]);
        guarded_.After.fill('#');
    }

    TFilm &Film() { return guarded_.Film; }
    unsigned char *Bytes() { return RawBytes(guarded_.Film); }

    // The cell text of the counted field at `offset`: the title's, the genre's or the country's.
    QString FieldText(std::size_t offset)
    {
        constexpr std::array<std::size_t, 3> Offsets = {
            offsetof(TFilm, Title), offsetof(TFilm, Genre), offsetof(TFilm, Country)};
        const auto column = std::find(Offsets.begin(), Offsets.end(), offset) - Offsets.begin();
        return CellText(Film(), static_cast<int>(column));
    }

    // The record's own bytes from `first` to `last`, as the text they stand for.
    QString RecordText(std::size_t first, std::size_t last)
    {
        return QString::fromLatin1(reinterpret_cast<const char *>(Bytes() + first),
                                   static_cast<qsizetype>(last) - static_cast<qsizetype>(first)
                                       + 1);
    }

private:
    struct {
        TFilm Film;
        std::array<unsigned char, 256> After;  // what lies beyond the record
    } guarded_;
};

TEST_F(CountedTextTest, CountsWithinTheField)
{
    Bytes()[0] = 0;
    EXPECT_EQ(FieldText(0), QString());
    Bytes()[0] = 3;
    EXPECT_EQ(FieldText(0), RecordText(1, 3));
    Bytes()[0] = 20;
    EXPECT_EQ(FieldText(0), RecordText(1, 20));
    Bytes()[42] = 15;
    EXPECT_EQ(FieldText(42), RecordText(43, 57));
}

TEST_F(CountedTextTest, ZeroBytesStayInTheText)
{
    PutCounted(Film(), 21, 5, "\0A\0\xC6\0"sv);
    EXPECT_EQ(FieldText(21), QString(QChar(0)) + u'A' + QChar(0) + u'Ж' + QChar(0));
}

TEST_F(CountedTextTest, CountsPastTheFieldReadTheFollowingFields)
{
    Bytes()[0] = 30;
    Bytes()[21] = 20;
    EXPECT_EQ(FieldText(0), RecordText(1, 20) + QChar(20) + RecordText(22, 30));

    Bytes()[42] = 17;
    Film().Year = 0xC0;
    Bytes()[59] = 0xFF;
    EXPECT_EQ(FieldText(42), RecordText(43, 57) + QStringLiteral("Ая"));
}

TEST_F(CountedTextTest, CountsPastTheRecordStopAtItsLastByte)
{
    const struct {
        std::size_t Offset;
        std::uint8_t Count;
        std::size_t Last;
    } cases[] = {
        {0, 71, 71},  {0, 72, 71},  {0, 200, 71}, {0, 255, 71},  {21, 50, 71},
        {21, 51, 71}, {42, 29, 71}, {42, 30, 71}, {42, 255, 71},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.Offset) + " " + std::to_string(c.Count));
        Bytes()[c.Offset] = c.Count;
        EXPECT_EQ(FieldText(c.Offset), RecordText(c.Offset + 1, c.Last));
        Bytes()[c.Offset] = 0;
    }
}

TEST_F(CountedTextTest, YearIsTheBytesValue)
{
    for (const int year : {0, 7, 10, 99, 100, 255}) {
        Film().Year = static_cast<std::uint8_t>(year);
        EXPECT_EQ(CellText(Film(), 3), QString::number(year));
    }
}

}  // namespace
