// The error box's text rule and the application title, both fixed by the application object.
#include "guardedapplication.h"
#include "qtprinters.h"

#include <gtest/gtest.h>

#include <QString>

namespace {

// The last character decides: a point is added when its code is above that of the point, 0x2E. The
// slash, 0x2F, is just above and gets one; the dash, 0x2D, is just below and does not. Letters and
// digits lie above, the space, "!" and ")" below. An empty message stays empty.
TEST(ErrorBoxTextTest, PointAppendedAfterCharactersAboveIt)
{
    const struct {
        QString Message;
        QString Text;
    } cases[] = {
        {QStringLiteral("File not found"), QStringLiteral("File not found.")},
        {QStringLiteral("I/O error 32"), QStringLiteral("I/O error 32.")},
        {QStringLiteral("Done."), QStringLiteral("Done.")},
        {QStringLiteral("Trailing space "), QStringLiteral("Trailing space ")},
        {QStringLiteral("Stop!"), QStringLiteral("Stop!")},
        {QStringLiteral("(note)"), QStringLiteral("(note)")},
        {QStringLiteral("dash-"), QStringLiteral("dash-")},
        {QStringLiteral("slash/"), QStringLiteral("slash/.")},
        {QStringLiteral("Файл не найден"), QStringLiteral("Файл не найден.")},
        {QString(), QString()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Message.toStdString());
        EXPECT_EQ(ErrorBoxText(c.Message), c.Text);
    }
}

// The folders are cut off first, so the point in user.name does not count. What stands before the
// name's first point keeps its first character and has the rest put in lower case: VIDEO.EXE gives
// Video, my.films.exe gives my.
TEST(ApplicationTitleFromPathTest, FileNameBeforeItsFirstPointInLowerCase)
{
    const struct {
        QString Path;
        QString Title;
    } cases[] = {
        {QStringLiteral("VIDEO.EXE"), QStringLiteral("Video")},
        {QStringLiteral("my.films.exe"), QStringLiteral("my")},
        {QStringLiteral("/usr/bin/videoteka"), QStringLiteral("videoteka")},
        {QStringLiteral("/opt/VideoTeka"), QStringLiteral("Videoteka")},
        {QStringLiteral("/home/user.name/films/Prog"), QStringLiteral("Prog")},
        {QStringLiteral("/opt/ВИДЕОТЕКА.bin"), QStringLiteral("Видеотека")},
        {QStringLiteral("/opt/.hidden"), QString()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Path.toStdString());
        EXPECT_EQ(ApplicationTitleFromPath(c.Path), c.Title);
    }
}

}  // namespace
