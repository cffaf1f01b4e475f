// File names as bytes: the escapes of bytes that are not UTF-8, and the host's file calls on
// names that hold them.
#include "filenamebytes.h"
#include "hosterrors.h"
#include "hostfile.h"

#include "qtprinters.h"
#include "scratchfolder.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <initializer_list>
#include <ostream>
#include <string>
#include <vector>

namespace {

using host::Access;
using host::Disposition;
using host::Share;

// A name from its UTF-16 units, so that lone surrogates can be written down.
QString Units(std::initializer_list<char16_t> units)
{
    // Units are appended one by one with no check of pairing, so a lone 0xD800 stays in the string
    // as it is.
    QString name;
    for (const char16_t unit : units)
        name += QChar(unit);
    return name;
}

// An escape is one unit of the low surrogate range, 0xDC00 plus the byte: 0xCF becomes U+DCCF. The
// bytes that need one run from 0x80 to 0xFF, so escapes run from U+DC80 to U+DCFF.
QString Escaped(std::uint8_t byte) { return QString(QChar(char16_t(0xDC00 + byte))); }

// One row is read in both directions: Bytes must decode to Name, and that name must encode to
// Bytes again.
struct ByteName {
    // Becomes part of the test name, so it must be unique and hold only letters, digits and
    // underscores.
    const char *Label;
    // Built from a C string literal, so a row ends at its first zero byte and cannot hold one.
    QByteArray Bytes;
    QString Name;  // what the bytes decode to
};

// The rows also become real files below, so none may contain a slash. In the literals a hex escape
// swallows each hex digit after it: "\xf0.dat" ends at the dot, but a letter from a to f there
// would need a split literal.
const ByteName ByteNames[] = {
    {"Ascii", "films.dat", QStringLiteral("films.dat")},
    {"Cyrillic", "\xd0\x9a\xd0\xb8\xd0\xbd\xd0\xbe.dat", QStringLiteral("Кино.dat")},
    {"FourByteCharacter", "\xf0\x9f\x8e\xac", Units({0xD83C, 0xDFAC})},
    {"HighestCodePoint", "\xf4\x8f\xbf\xbf", Units({0xDBFF, 0xDFFF})},
    {"WindowsCodePage", "new\xcf\xf0.dat", "new" + Escaped(0xCF) + Escaped(0xF0) + ".dat"},
    {"LoneContinuationByte", "a\x80z", u'a' + Escaped(0x80) + u'z'},
    {"TruncatedAtEnd", "a\xe2\x82", u'a' + Escaped(0xE2) + Escaped(0x82)},
    // The character after a cut sequence is whole again.
    {"TruncatedBeforeCharacter", "\xe2\x82\xd0\x9a", Escaped(0xE2) + Escaped(0x82) + u'К'},
    {"TruncatedBeforeAscii", "\xf0\x9f\x8e.", Escaped(0xF0) + Escaped(0x9F) + Escaped(0x8E) + u'.'},
    {"OverlongZero", "\xc0\x80", Escaped(0xC0) + Escaped(0x80)},
    // An overlong slash must never become a slash.
    {"OverlongSlash", "\xe0\x80\xaf", Escaped(0xE0) + Escaped(0x80) + Escaped(0xAF)},
    {"Surrogate", "\xed\xa0\x80", Escaped(0xED) + Escaped(0xA0) + Escaped(0x80)},
    {"AboveHighestCodePoint", "\xf4\x90\x80\x80",
     Escaped(0xF4) + Escaped(0x90) + Escaped(0x80) + Escaped(0x80)},
    {"BytesF5ToFf", "\xf5\xf8\xfe\xff",
     Escaped(0xF5) + Escaped(0xF8) + Escaped(0xFE) + Escaped(0xFF)},
    // A surrogate pair right before an escape: the escape's unit is no second half of it.
    {"EscapeAfterFourByteCharacter", "\xf0\x9f\x8e\xac\x80",
     Units({0xD83C, 0xDFAC}) + Escaped(0x80)},
};

// Cases by their labels in the test names.
void PrintTo(const ByteName &name, std::ostream *out) { *out << name.Label; }

// The fixture holds nothing; it ties the test to the table's row type.
class ByteNameTest : public testing::TestWithParam<ByteName> {};

TEST_P(ByteNameTest, DecodesAndEncodesBackToTheSameBytes)
{
    const ByteName &name = GetParam();
    const QString decoded = host::FileNameFromBytes(name.Bytes);
    EXPECT_EQ(decoded, name.Name);
    // The encoder is given the decoder's own result, so a byte lost on either way shows here: cf
    // f0 must pass through U+DCCF U+DCF0 and come back as two bytes.
    EXPECT_EQ(host::FileNameBytes(decoded), name.Bytes);
}

INSTANTIATE_TEST_SUITE_P(Names, ByteNameTest, testing::ValuesIn(ByteNames),
                         [](const auto &info) { return std::string(info.param.Label); });

TEST(FileNameBytesTest, ValidUtf8NamesAreQtsOwn)
{
    for (const ByteName &name : ByteNames) {
        // For bytes that are not UTF-8 Qt puts replacement characters where the host puts escapes,
        // so those rows cannot be compared.
        if (!name.Bytes.isValidUtf8())
            continue;
        EXPECT_EQ(host::FileNameFromBytes(name.Bytes), QString::fromUtf8(name.Bytes)) << name.Label;
        EXPECT_EQ(host::FileNameFromBytes(name.Bytes), QFile::decodeName(name.Bytes)) << name.Label;
        // The encoder starts from the name written in the table, so it is checked apart from the
        // decoder.
        EXPECT_EQ(host::FileNameBytes(name.Name), QFile::encodeName(name.Name)) << name.Label;
    }
}

TEST(FileNameBytesTest, RefusesNamesThatNameNoFileOrAnother)
{
    // An escape is refused when it is outside U+DC80 to U+DCFF or when its neighbours complete a
    // valid character. U+DC2F would smuggle in a slash. U+DCC3 U+DCA9 would give c3 a9, which
    // decodes to é, so two different strings would name one file.
    const struct {
        const char *Label;
        QString Name;
    } cases[] = {
        {"zero character", Units({u'a', 0, u'b'})},
        {"lone high surrogate", Units({u'a', 0xD800})},
        {"lone high surrogate before a letter", Units({0xDBFF, u'a'})},
        {"low surrogate below the escapes", Units({0xDC7F})},
        {"escape of an ASCII slash", Units({u'a', 0xDC2F, u'b'})},
        {"low surrogate above the escapes", Units({0xDD00})},
        {"escapes that spell é", Escaped(0xC3) + Escaped(0xA9)},
        {"escapes that spell a four-byte character",
         Escaped(0xF0) + Escaped(0x9F) + Escaped(0x8E) + Escaped(0xAC)},
    };
    // A refusal is an empty optional, which callers can tell from the bytes of an empty name.
    for (const auto &refused : cases)
        EXPECT_EQ(host::FileNameBytes(refused.Name), std::nullopt) << refused.Label;
}

TEST(FileNameBytesTest, TakesASurrogatePairWhoseSecondHalfLooksLikeAnEscape)
{
    // U+10080 is D800 DC80: a character, not a lone surrogate and an escaped 0x80.
    const QString name = Units({0xD800, 0xDC80});
    EXPECT_EQ(host::FileNameBytes(name), QByteArray("\xf0\x90\x82\x80"));
    // U+DC80 is in the range of the escapes, but the unit before it is a high surrogate. The
    // answer therefore depends on the neighbour and not on the unit at the index alone.
    EXPECT_EQ(host::EscapedByteAt(name, 1), std::nullopt);
    EXPECT_EQ(host::EscapedByteAt(Escaped(0xCF), 0), 0xCF);
}

// Names of real files in a fresh folder, made and looked at by their raw bytes.
class ByteNameFileTest : public testing::Test, protected ScratchFolder {
protected:
    // A fatal failure in SetUp keeps the test body from running without a folder.
    void SetUp() override { ASSERT_TRUE(IsValid()); }

    QByteArray RawPath(const QByteArray &name) const
    {
        // Only the folder goes through Qt. The name's bytes are appended untouched, so the
        // expected path does not depend on the functions under test.
        return QFile::encodeName(FolderPath()) + '/' + name;
    }

    // The folder's entries as the bytes the kernel holds.
    std::vector<QByteArray> RawEntries() const
    {
        std::vector<QByteArray> entries;
        DIR *folder = ::opendir(QFile::encodeName(FolderPath()).constData());
        if (folder == nullptr)
            return entries;
        // The entry may be overwritten by the next readdir, so the name is copied into a byte
        // array first.
        while (const dirent *entry = ::readdir(folder)) {
            const QByteArray name(entry->d_name);
            // The folder's own two entries are left out, so an empty list means that no file is
            // left.
            if (name != "." && name != "..")
                entries.push_back(name);
        }
        ::closedir(folder);
        return entries;
    }
};

TEST_F(ByteNameFileTest, FileMadeByANameWithEscapesHasExactlyItsBytes)
{
    const QString name = Path("new" + Escaped(0xCF) + Escaped(0xF0) + ".dat");
    host::File file;
    ASSERT_EQ(host::OpenFile(name, Access::Write, Share::Read, Disposition::CreateNew, file), 0);
    std::uint32_t written = 0;
    EXPECT_EQ(host::WriteFile(file, "12345", 5, written), 0);
    EXPECT_EQ(host::CloseFile(file), 0);

    // Comparing the whole list also shows that no second file under another spelling was made.
    EXPECT_EQ(RawEntries(), std::vector<QByteArray>{"new\xcf\xf0.dat"});
    struct stat status;
    // The file is looked up by its raw bytes, so the same mistake in encoding and decoding could
    // not hide here.
    ASSERT_EQ(::stat(RawPath("new\xcf\xf0.dat").constData(), &status), 0);
    EXPECT_EQ(status.st_size, 5);

    ASSERT_EQ(host::OpenFile(name, Access::Read, Share::Read, Disposition::OpenExisting, file), 0);
    // Larger than the five bytes written, so a file that is too long would show in the count read.
    char read[8] = {};
    std::uint32_t got = 0;
    EXPECT_EQ(host::ReadFile(file, read, sizeof read, got), 0);
    EXPECT_EQ(QByteArray(read, got), "12345");
    EXPECT_EQ(host::CloseFile(file), 0);

    EXPECT_EQ(host::DeleteFile(name), 0);
    EXPECT_TRUE(RawEntries().empty());
    EXPECT_EQ(::stat(RawPath("new\xcf\xf0.dat").constData(), &status), -1);
    // This must follow the stat directly, because another system call between them could change
    // errno.
    EXPECT_EQ(errno, ENOENT);
}

TEST_F(ByteNameFileTest, EveryRawNameOpensByItsDecodedName)
{
    for (const ByteName &name : ByteNames) {
        SCOPED_TRACE(name.Label);
        const QByteArray path = RawPath(name.Bytes);
        // O_EXCL makes the open fail if a file of this name is still there from an earlier row.
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        ASSERT_NE(fd, -1);
        // Each file contains its own name, so reading it back tells which file the decoded name
        // really opened.
        ASSERT_EQ(::write(fd, name.Bytes.constData(), name.Bytes.size()), name.Bytes.size());
        ::close(fd);

        // The whole path is decoded, folder included, as a caller would do with a path it got from
        // the system.
        const QString decoded = host::FileNameFromBytes(path);
        host::File file;
        ASSERT_EQ(
            host::OpenFile(decoded, Access::Read, Share::Read, Disposition::OpenExisting, file), 0);
        // The longest row has 12 bytes; one of more than 16 would be cut here and fail the
        // comparison.
        char read[16] = {};
        std::uint32_t got = 0;
        EXPECT_EQ(host::ReadFile(file, read, sizeof read, got), 0);
        EXPECT_EQ(QByteArray(read, got), name.Bytes);
        EXPECT_EQ(host::CloseFile(file), 0);
        EXPECT_EQ(host::DeleteFile(decoded), 0);
        // The folder must be empty again before the next row, and this shows that the delete
        // reached the raw name.
        EXPECT_TRUE(RawEntries().empty());
    }
}

TEST_F(ByteNameFileTest, ReplacementCharactersNameAnotherFile)
{
    // What the name became before escapes: U+FFFD for each byte. It must not reach the file.
    const int fd =
        ::open(RawPath("new\xcf\xf0.dat").constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_NE(fd, -1);
    ::close(fd);
    host::File file;
    // U+FFFD is a valid character and encodes as ef bf bd, so this asks for a different name, of
    // which no file exists. Finding one would mean that the two bytes had been matched loosely.
    EXPECT_EQ(host::OpenFile(Path(QStringLiteral("new\uFFFD\uFFFD.dat")), Access::Read, Share::Read,
                             Disposition::OpenExisting, file),
              host::FileNotFound);
}

}  // namespace
