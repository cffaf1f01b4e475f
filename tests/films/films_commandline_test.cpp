// The command line as the bytes the user gave, and names as messages show them.
#include "commandline.h"

#include "filenamebytes.h"
#include "qtprinters.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <array>
#include <initializer_list>

namespace {

// Units go in one at a time, neither paired nor checked, so a case can hold a lone surrogate.
QString Units(std::initializer_list<char16_t> units)
{
    QString name;
    for (const char16_t unit : units)
        name += QChar(unit);
    return name;
}

// A byte that is not part of valid UTF-8 stands in a name as the lone low surrogate 0xDC00 plus
// the byte: 0xCF becomes U+DCCF.
QString Escaped(std::uint8_t byte) { return QString(QChar(char16_t(0xDC00 + byte))); }

TEST(ArgumentsFromBytesTest, KeepsEveryArgumentsBytes)
{
    // 0xCF opens a two-byte sequence that 0xF0 cannot continue, so neither byte decodes and each
    // is expected as its own escape. These arrays own the characters argv points into and must
    // outlive it.
    std::array<QByteArray, 6> bytes = {
        QByteArray("videoteka-films"),
        QByteArray("add"),
        QByteArray("new\xcf\xf0.dat"),
        QByteArray("--title"),
        QByteArray("\xd0\x9a\xd0\xb8\xd0\xbd\xd0\xbe"),
        QByteArray(""),
    };
    // The slot past the six arguments stays null, as at the end of main's argv.
    std::array<char *, 7> argv = {};
    for (std::size_t index = 0; index < bytes.size(); ++index)
        argv[index] = bytes[index].data();

    const QStringList arguments = ArgumentsFromBytes(int(bytes.size()), argv.data());
    const QStringList expected = {
        QStringLiteral("videoteka-films"),
        QStringLiteral("add"),
        "new" + Escaped(0xCF) + Escaped(0xF0) + ".dat",
        QStringLiteral("--title"),
        QStringLiteral("Кино"),
        QString(),
    };
    // QString compares a null and an empty string as equal, so the empty last argument may come
    // back as either.
    EXPECT_EQ(arguments, expected);
    // What the commands open by these names is the file given.
    ASSERT_EQ(arguments.size(), qsizetype(bytes.size()));
    // The way back: U+DCCF must give the byte 0xCF again, and Кино its eight UTF-8 bytes.
    for (qsizetype index = 0; index < arguments.size(); ++index)
        EXPECT_EQ(host::FileNameBytes(arguments[index]), bytes[std::size_t(index)]) << index;

    EXPECT_TRUE(ArgumentsFromBytes(0, argv.data()).isEmpty());
}

TEST(ShownNameTest, ShowsEscapedBytesAsHexAndAllElseAsItIs)
{
    // D800 DC80 is the one character U+10080, so its second half must not be taken for the byte
    // 0x80. DC7F and DD00 lie just outside the escapes' range, DC80 to DCFF. A backslash in the
    // name is not doubled, so the text a\xcf looks the same as an a followed by the escaped byte
    // 0xCF.
    const struct {
        const char *Label;
        QString Name;
        QString Shown;
    } cases[] = {
        {"escaped bytes", "new" + Escaped(0xCF) + Escaped(0xF0) + ".dat",
         QStringLiteral("new\\xcf\\xf0.dat")},
        {"lowest and highest escape", Escaped(0x80) + Escaped(0xFF), QStringLiteral("\\x80\\xff")},
        {"valid text", QStringLiteral("Кино/films.dat"), QStringLiteral("Кино/films.dat")},
        {"a backslash of its own", QStringLiteral("a\\xcf"), QStringLiteral("a\\xcf")},
        {"surrogate pair ending in an escape's unit", Units({0xD800, 0xDC80}),
         Units({0xD800, 0xDC80})},
        {"lone surrogate that is no escape", Units({0xDC7F, 0xDD00}), Units({0xDC7F, 0xDD00})},
        {"empty", QString(), QString()},
    };
    for (const auto &name : cases)
        EXPECT_EQ(ShownName(name.Name), name.Shown) << name.Label;
}

TEST(ShownNameTest, ShowsADecodedArgumentAsItsBytesWouldBeWritten)
{
    // E0 80 AF is an overlong slash, which UTF-8 forbids, and FF never occurs in UTF-8, so each of
    // the four bytes must show by itself and no second slash may appear.
    QByteArray bytes("dir/\xe0\x80\xaf\xff.dat");
    char *argv[] = {bytes.data()};
    EXPECT_EQ(ShownName(ArgumentsFromBytes(1, argv).at(0)),
              QStringLiteral("dir/\\xe0\\x80\\xaf\\xff.dat"));
}

// What would act on the terminal or not show is written out; line breaks stay only when asked.
TEST(ShownTextTest, EscapesControlAndInvisibleCharacters)
{
    // U+0085 is spelled U+0085 because \x85 is how the escaped byte 0x85 reads. The line separator
    // is written out even with KeepLineBreaks true, unlike \n.
    const struct {
        const char *Label;
        QString Text;
        bool KeepLineBreaks;
        QString Shown;
    } cases[] = {
        {"escape sequence", QStringLiteral("a\x1b[2Jb"), false, QStringLiteral("a\\x1b[2Jb")},
        {"carriage return and tab", QStringLiteral("a\rb\tc"), false, QStringLiteral("a\\rb\\tc")},
        {"line break escaped", QStringLiteral("a\nb"), false, QStringLiteral("a\\nb")},
        {"line break kept", QStringLiteral("a\nb"), true, QStringLiteral("a\nb")},
        {"delete and bell", QStringLiteral("\x7f\x07"), false, QStringLiteral("\\x7f\\x07")},
        {"byte-order mark", Units({0xFEFF, u'a'}), false, QStringLiteral("U+FEFFa")},
        {"C1 control", Units({0x85}), false, QStringLiteral("U+0085")},
        {"zero-width space and bidi override", Units({0x200B, 0x202E}), false,
         QStringLiteral("U+200BU+202E")},
        {"line separator", Units({0x2028}), true, QStringLiteral("U+2028")},
        {"escaped byte", "a" + Escaped(0xCF), false, QStringLiteral("a\\xcf")},
        {"text as it is", QStringLiteral("Кино «Ы» №1"), false, QStringLiteral("Кино «Ы» №1")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ShownText(c.Text, c.KeepLineBreaks), c.Shown) << c.Label;
}

}  // namespace
