/*
 * Checks the choice of a Windows code page from a locale name, and the conversion of text to and
 * from its bytes. The first tests go from locale names to page numbers, then to the process-wide
 * page, which environment variables decide. The rest open pages by number and compare Decode,
 * Encode and the one-byte lookup of Exact with known bytes or with each other. Tests that change
 * the environment do it in a child process or put it back afterwards, since later tests share the
 * process.
 */
#include "codepage.h"
#include "qtprinters.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QChar>
#include <QString>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

namespace {

// The length runs to the first zero byte, so input with a zero inside goes to page.Decode with an
// explicit length instead.
QByteArray Bytes(const char *bytes) { return QByteArray(bytes); }

QString Decode(const CodePage &page, const QByteArray &bytes)
{
    return page.Decode(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

TEST(CodePageForLocaleTest, LanguageDecides)
{
    // A name that gives no known two-letter language falls back to 1251: the empty name, "C",
    // "POSIX", and also "eng_US", whose three-letter code is not taken for "en" and its 1252.
    const struct {
        const char *Locale;
        int CodePage;
    } cases[] = {
        {"ru_RU.UTF-8", 1251}, {"uk_UA", 1251},       {"be_BY.UTF-8", 1251}, {"bg_BG", 1251},
        {"sr_RS", 1251},       {"mk_MK", 1251},       {"ru", 1251},          {"en_US.UTF-8", 1252},
        {"de_DE@euro", 1252},  {"fr_FR", 1252},       {"pt_BR.UTF-8", 1252}, {"nb_NO", 1252},
        {"en", 1252},          {"pl_PL.UTF-8", 1250}, {"cs_CZ", 1250},       {"hu_HU", 1250},
        {"ro_RO", 1250},       {"el_GR.UTF-8", 1253}, {"tr_TR", 1254},       {"az_AZ", 1254},
        {"he_IL", 1255},       {"ar_EG", 1256},       {"fa_IR", 1256},       {"et_EE", 1257},
        {"lv_LV", 1257},       {"lt_LT", 1257},       {"vi_VN", 1258},       {"th_TH", 874},
        {"ja_JP.UTF-8", 932},  {"zh_CN.UTF-8", 936},  {"zh_SG", 936},        {"zh_TW.Big5", 950},
        {"zh_HK.UTF-8", 950},  {"zh_MO", 950},        {"ko_KR.EUC-KR", 949}, {"", 1251},
        {"C", 1251},           {"POSIX", 1251},       {"C.UTF-8", 1251},     {"eng_US", 1251},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Locale);
        EXPECT_EQ(CodePageForLocale(QString::fromLatin1(c.Locale)), c.CodePage);
    }
}

// A script Windows sets apart from its language's gives that script's code page: named by the
// C library's modifier, or by the territory it goes with. Other modifiers and scripts Windows
// has no locale for keep the language's.
TEST(CodePageForLocaleTest, ScriptWindowsSetsApartDecides)
{
    // Pairs show what the modifier changes: sr_RS is 1251 but sr_RS@latin is 1250, while be_BY
    // stays 1251 with the same modifier. "SR_rs.utf8@LATIN" shows that letter case does not
    // matter.
    const struct {
        const char *Locale;
        int CodePage;
    } cases[] = {
        {"uz_UZ.UTF-8@cyrillic", 1251},
        {"uz_UZ@cyrillic", 1251},
        {"uz_UZ.UTF-8", 1254},
        {"sr_RS.UTF-8@latin", 1250},
        {"sr_RS@latin", 1250},
        {"sr_ME@latin", 1250},
        {"sr@latin", 1250},
        {"SR_rs.utf8@LATIN", 1250},
        {"sr_RS.UTF-8", 1251},
        {"sr_ME.UTF-8", 1251},
        {"bs_BA@cyrillic", 1251},
        {"bs_BA.UTF-8", 1250},
        {"az_AZ@cyrillic", 1251},
        {"az_AZ.UTF-8", 1254},
        {"pa_PK.UTF-8", 1256},
        {"sd_IN.UTF-8", 1256},
        {"be_BY.UTF-8@latin", 1251},
        {"tt_RU@iqtelif", 1251},
        {"ca_ES.UTF-8@valencia", 1252},
        {"de_DE@euro", 1252},
        {"ru_RU@latin", 1251},
        {"zh_TW@cyrillic", 950},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Locale);
        EXPECT_EQ(CodePageForLocale(QString::fromLatin1(c.Locale)), c.CodePage);
    }
}

// Text written under a script locale keeps its letters.
TEST(CodePageForLocaleTest, ScriptLocalesKeepTheirLetters)
{
    for (const auto &[locale, text] :
         {std::pair{"uz_UZ.UTF-8@cyrillic", QStringLiteral("Ўзбекистон Ёлка")},
          std::pair{"sr_RS.UTF-8@latin", QStringLiteral("Čačak Šđž")}}) {
        SCOPED_TRACE(locale);
        const CodePage page(CodePageForLocale(QString::fromLatin1(locale)));
        // A wrong page would show here: Encode puts a best fit or "?" for a letter the page lacks,
        // and decoding cannot bring the letter back.
        const QByteArray bytes = page.Encode(text);
        EXPECT_EQ(Decode(page, bytes), text);
    }
}

// The ANSI code page is fixed on first use, so each setting is tried in a fresh process.
TEST(AnsiCodePageTest, FollowsTheFirstLocaleVariableSetAndKeepsIt)
{
    // The threadsafe style runs the test binary anew for each death test instead of only forking,
    // so a page already fixed in this process is not inherited.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const struct {
        const char *LcAll;
        const char *LcCtype;
        const char *Lang;
        const char *Expected;
    } cases[] = {
        {"ja_JP.UTF-8", "de_DE.UTF-8", "pl_PL.UTF-8", "932 932"},
        {"", "de_DE.UTF-8", "pl_PL.UTF-8", "1252 1252"},
        {nullptr, nullptr, "pl_PL.UTF-8", "1250 1250"},
        {nullptr, nullptr, "uz_UZ.UTF-8@cyrillic", "1251 1251"},
        {nullptr, "sr_RS.UTF-8@latin", "uz_UZ.UTF-8", "1250 1250"},
        {nullptr, nullptr, nullptr, "1251 1251"},
    };
    // A null value removes the variable, while "" leaves it set but empty. The second case needs
    // the difference: its empty LC_ALL is passed over, and LC_CTYPE gives 1252.
    const auto put = [](const char *name, const char *value) {
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Expected);
        // The child prints the page number before and after LC_ALL turns Korean. "932 932"
        // therefore means the first choice held; a page looked up again would print 949 as the
        // second number. The brackets are escaped because the expected text is a regular
        // expression.
        EXPECT_EXIT(
            {
                put("LC_ALL", c.LcAll);
                put("LC_CTYPE", c.LcCtype);
                put("LANG", c.Lang);
                const int first = AnsiCodePage().Number();
                setenv("LC_ALL", "ko_KR.UTF-8", 1);
                std::fprintf(stderr, "[%d %d]\n", first, AnsiCodePage().Number());
                std::exit(0);
            },
            testing::ExitedWithCode(0), std::string("\\[") + c.Expected + "\\]");
    }
}

class Cp1251Test : public testing::Test {
protected:
    CodePage page{1251};
};

TEST_F(Cp1251Test, CyrillicRoundTrips)
{
    // The spaces at both ends belong to the check: neither direction may trim the text.
    const QString text = QStringLiteral(" Время ведьм ");
    const QByteArray bytes = Bytes(" \xC2\xF0\xE5\xEC\xFF \xE2\xE5\xE4\xFC\xEC ");
    EXPECT_EQ(page.Encode(text), bytes);
    EXPECT_EQ(Decode(page, bytes), text);
}

TEST_F(Cp1251Test, EveryDefinedByteRoundTrips)
{
    for (int byte = 0; byte < 256; ++byte) {
        // 0x98 is the one byte 1251 leaves undefined; it decodes to U+FFFD, which would fail the
        // check below.
        if (byte == 0x98)
            continue;
        SCOPED_TRACE(byte);
        const char in = static_cast<char>(byte);
        const QString text = page.Decode(&in, 1);
        ASSERT_EQ(text.size(), 1);
        EXPECT_NE(text.front(), QChar(0xFFFD));
        EXPECT_EQ(page.Encode(text), QByteArray(1, in));
    }
}

TEST_F(Cp1251Test, UndefinedByteDecodesToReplacementCharacter)
{
    // The literal is split because a hexadecimal escape takes every hex digit after it: unsplit,
    // the B would join \x98.
    EXPECT_EQ(Decode(page, Bytes("A\x98"
                                 "B")),
              QStringLiteral("A\uFFFD"
                             "B"));
}

TEST_F(Cp1251Test, ZeroByteIsACharacter)
{
    // The length 3 is passed explicitly, as the literal's own zero would otherwise end the text
    // after the A.
    const QString text = page.Decode("A\0B", 3);
    ASSERT_EQ(text.size(), 3);
    EXPECT_EQ(text[0], QLatin1Char('A'));
    EXPECT_EQ(text[1].unicode(), 0);
    EXPECT_EQ(text[2], QLatin1Char('B'));
    EXPECT_EQ(page.Encode(text), QByteArray("A\0B", 3));
}

TEST_F(Cp1251Test, CharactersWithoutCounterpart)
{
    const struct {
        QString Text;
        QByteArray Bytes;
    } cases[] = {
        {QStringLiteral("中"), "?"},            // no counterpart at all
        {QStringLiteral("a中b"), "a?b"},        // conversion goes on after it
        {QStringLiteral("Café ł"), "Cafe l"},   // one-character best fits
        {QStringLiteral("œ"), "?"},             // "oe" is two characters: no fit
        {QStringLiteral("\U0001F600!"), "?!"},  // one character, two UTF-16 units
        {QString(QChar(0xD800)) + u'A', "?A"},  // unpaired high surrogate
        {QString(QChar(0xDC00)) + u'A', "?A"},  // unpaired low surrogate
        {QStringLiteral("€№"), "\x88\xB9"},     // exact, outside Latin-1
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Text.toStdString());
        EXPECT_EQ(page.Encode(c.Text), c.Bytes);
    }
}

// The exact encode is the decoding turned round: each defined byte is its character's, and no
// other character has a byte, whatever best fit Encode would find for it.
TEST(ExactEncodingTest, EveryDefinedByteAndNoOtherCharacterIsInThePage)
{
    const struct {
        int Page;
        std::vector<int> Undefined;
    } cases[] = {
        {1251, {0x98}},
        {1253,
         {0x81, 0x88, 0x8A, 0x8C, 0x8D, 0x8E, 0x8F, 0x90, 0x98, 0x9A, 0x9C, 0x9D, 0x9E, 0x9F, 0xAA,
          0xD2, 0xFF}},
        {874, {0x81, 0x82, 0x83, 0x84, 0x86, 0x87, 0x88, 0x89, 0x8A, 0x8B, 0x8C,
               0x8D, 0x8E, 0x8F, 0x90, 0x98, 0x99, 0x9A, 0x9B, 0x9C, 0x9D, 0x9E,
               0x9F, 0xDB, 0xDC, 0xDD, 0xDE, 0xFC, 0xFD, 0xFE, 0xFF}},
        // Its decoder holds a letter back for a combining mark; a mark alone is a character.
        {1258, {0x81, 0x8A, 0x8D, 0x8E, 0x8F, 0x90, 0x9A, 0x9D, 0x9E}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Page);
        const CodePage page(c.Page);
        const std::optional<ExactEncoding> exact = page.Exact();
        // An assertion, not an expectation: the loops below dereference the optional.
        ASSERT_TRUE(exact);
        for (int byte = 0; byte < 256; ++byte) {
            SCOPED_TRACE(byte);
            const char in = static_cast<char>(byte);
            const QString decoded = page.Decode(&in, 1);
            ASSERT_EQ(decoded.size(), 1);
            if (std::find(c.Undefined.begin(), c.Undefined.end(), byte) != c.Undefined.end())
                EXPECT_EQ(decoded.front(), QChar(0xFFFD));
            else
                EXPECT_EQ(exact->ByteOf(decoded.front().unicode()), byte);
        }
        // The second pass goes from characters to bytes and counts the characters found. The count
        // must equal the defined bytes, 255 for 1251 and 256 - 17 = 239 for 1253, so an extra
        // character that was given a byte by best fit would show.
        int held = 0;
        for (char32_t point = 0; point < 0x10000; ++point) {
            const int byte = exact->ByteOf(point);
            if (byte == ExactEncoding::NotInPage)
                continue;
            SCOPED_TRACE(static_cast<unsigned>(point));
            ++held;
            const char out = static_cast<char>(byte);
            // Each byte found must decode to the same character, and Encode must agree with the
            // lookup wherever an exact byte exists.
            EXPECT_EQ(page.Decode(&out, 1), QString(QChar(point)));
            EXPECT_EQ(page.Encode(QString(QChar(point))), QByteArray(1, out));
        }
        EXPECT_EQ(held, 256 - static_cast<int>(c.Undefined.size()));
    }
}

TEST_F(Cp1251Test, CharactersOutsideArePutInNoByte)
{
    const std::optional<ExactEncoding> exact = page.Exact();
    ASSERT_TRUE(exact);
    // The points lie on both sides of each limit: 0xFFFF and 0x10000 around the table's end,
    // 0x10FFFF and 0x110000 around Unicode's. The lookup must answer NotInPage even for a value
    // that is no character.
    const struct {
        char32_t Point;
        const char *What;
    } cases[] = {
        {U'\u00E9', "a best fit (e) to Encode"},
        {U'\u0142', "a best fit (l) to Encode"},
        {U'\u4E2D', "no fit at all"},
        {U'\u0153', "two letters (oe) as a fit"},
        {0xFFFD, "what the undefined byte decodes to"},
        {0xFFFF, "the last in the table"},
        {0xD800, "a surrogate"},
        {0xDC00, "a surrogate"},
        {0x10000, "the first past the table"},
        {U'\U0001F600', "two UTF-16 units"},
        {0x10FFFF, "the last in Unicode"},
        {0x110000, "past Unicode"},
        {0xFFFFFFFF, "past Unicode"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.What);
        EXPECT_EQ(exact->ByteOf(c.Point), ExactEncoding::NotInPage)
            << static_cast<unsigned>(c.Point);
    }
    // The same character that ByteOf refuses above still gets its best fit from Encode.
    EXPECT_EQ(page.Encode(QStringLiteral("\u00E9")), Bytes("e"));
}

TEST(ExactEncodingTest, MultiBytePagesHaveNone)
{
    // In these pages a character can take two bytes, as 日 is 93 FA in 932, which a lookup giving
    // one byte per character cannot express.
    for (const int number : {932, 936, 949, 950}) {
        SCOPED_TRACE(number);
        EXPECT_FALSE(CodePage(number).Exact());
    }
}

TEST(MultiByteCodePageTest, DecodesCharacterSequences)
{
    const CodePage japanese(932);
    const CodePage chinese(936);
    EXPECT_EQ(Decode(japanese, Bytes("\x93\xFA\x96\x7B")), QStringLiteral("日本"));
    EXPECT_EQ(Decode(chinese, Bytes("\xC4\xE3\xBA\xC3")), QStringLiteral("你好"));
    // 0x93 opens a two-byte character whose second byte never comes: it becomes one U+FFFD, and
    // the A before it is kept.
    EXPECT_EQ(Decode(japanese, Bytes("A\x93")), QStringLiteral("A\uFFFD"));  // truncated
    EXPECT_EQ(Decode(japanese, Bytes("A\xA0"
                                     "B")),
              QStringLiteral("A\uFFFD"
                             "B"));  // undefined
    // After the complete pair 93 FA, the zero byte is a character of its own and does not end the
    // text.
    EXPECT_EQ(japanese.Decode("\x93\xFA\0A", 4), QStringLiteral("日") + QChar(0) + u'A');
}

TEST(MultiByteCodePageTest, EncodesCharacterSequences)
{
    const CodePage japanese(932);
    EXPECT_EQ(japanese.Encode(QStringLiteral("日本 A")), Bytes("\x93\xFA\x96\x7B A"));
    // Cyrillic letters are in the Japanese page too, at two bytes each, so Ж is no "?" here.
    EXPECT_EQ(japanese.Encode(QStringLiteral("Ж中")), Bytes("\x84\x47\x92\x86"));
    EXPECT_EQ(japanese.Encode(QStringLiteral("\U0001F600")), Bytes("?"));
}

// The bytes written must not depend on the user's locale, which the application installs.
class UserLocaleTest : public testing::Test {
protected:
    // The value is copied into a string because a later setenv may invalidate the pointer getenv
    // gave.
    void SetUp() override
    {
        if (const char *value = std::getenv("LC_ALL"))
            savedLcAll_ = value;
    }
    void TearDown() override
    {
        // An empty optional means LC_ALL was not set at all, which differs from set but empty, so
        // it is removed again.
        if (savedLcAll_)
            setenv("LC_ALL", savedLcAll_->c_str(), 1);
        else
            unsetenv("LC_ALL");
        // "C" is the locale every C program starts in.
        std::setlocale(LC_ALL, "C");
    }

private:
    std::optional<std::string> savedLcAll_;
};

TEST_F(UserLocaleTest, EncodingIsTheSameUnderEveryLocale)
{
    const QString text = QStringLiteral("Café 中 Жё");
    // é becomes its best fit e, 中 has none and becomes "?", and Ж and ё are the bytes C6 and B8.
    const QByteArray expected = Bytes("Cafe ? \xC6\xB8");
    // Opened before the locale changes, this page shows that a later change does not reach an open
    // converter; the page made inside the loop shows that opening under each locale gives the same
    // bytes.
    const CodePage openedEarlier(1251);
    for (const char *locale : {"C.UTF-8", "C", "POSIX", "de_DE.UTF-8", "ru_RU.CP1251", "C.UTF-8"}) {
        SCOPED_TRACE(locale);
        setenv("LC_ALL", locale, 1);
        // The empty name makes the C library read the environment, where LC_ALL comes first. For a
        // locale the machine lacks, the call fails and leaves the previous one in place, so that
        // round repeats the check under it.
        std::setlocale(LC_ALL, "");
        EXPECT_EQ(openedEarlier.Encode(text), expected);
        EXPECT_EQ(CodePage(1251).Encode(text), expected);
    }
}

// A caller tells a missing converter from a shortage of descriptors by the error code.
TEST(CodePageOpenTest, MissingConverterThrowsItsErrorCode)
{
    try {
        // The constructor has to throw; the failure on the next line is reached only if it does
        // not.
        const CodePage missing(99999);
        ADD_FAILURE() << "a converter for code page 99999";
    } catch (const std::system_error &error) {
        // Comparing with std::errc goes through the error's category, so a system code of EINVAL
        // matches as well as a generic one.
        EXPECT_EQ(error.code(), std::errc::invalid_argument);
        EXPECT_NE(std::string(error.what()).find("no converter from CP99999 to UTF-16LE"),
                  std::string::npos)
            << error.what();
    }
}

}  // namespace
