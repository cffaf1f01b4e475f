// Whether a window draws a title bar of its own, from what the platform answers: its name, and the
// frame margins of the windows shown. The tests of the box force the platform, so the choice a
// compositor's own bars make (KDE's) is taken here from margins such a compositor gives.
#include "titlebarchoice.h"

#include <QGuiApplication>

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

namespace {

// The top margin Qt's own Wayland bar gives a shown window, and the border it draws round it.
const QMargins QtBar(3, 30, 3, 3);
// A compositor that draws the bars leaves the window's surface none.
const QMargins CompositorBar(0, 0, 0, 0);

struct Case {
    const char *Name;
    const char *Platform;
    bool PlatformSet;
    QList<QMargins> Shown;
    bool Own;
};

void PrintTo(const Case &c, std::ostream *out) { *out << c.Name; }

std::vector<Case> Cases()
{
    return {
        {"WestonWithAWindowShown", "wayland", false, {QtBar}, true},
        {"WestonBeforeAnyWindowShows", "wayland", false, {}, true},
        {"KdeDrawingItsOwnBars", "wayland", false, {CompositorBar}, false},
        {"KdeWithTwoWindowsShown", "wayland-egl", false, {CompositorBar, CompositorBar}, false},
        {"AnyShownWindowWithQtsBarTells", "wayland", false, {CompositorBar, QtBar}, true},
        {"X11WithAFrame", "xcb", false, {QMargins(1, 24, 1, 1)}, false},
        {"X11WithoutAWindowManager", "xcb", false, {}, false},
        {"OffscreenPlatform", "offscreen", false, {}, false},
        {"WaylandSetForATestWhateverTheMargins", "wayland", true, {CompositorBar}, true},
        {"X11SetForATest", "xcb", true, {QtBar}, false},
    };
}

class TitleBarChoice : public testing::TestWithParam<Case> {};

}  // namespace

TEST_P(TitleBarChoice, FollowsThePlatformsAnswers)
{
    const Case &c = GetParam();
    EXPECT_EQ(NeedsOwnTitleBar(QString::fromLatin1(c.Platform), c.PlatformSet, c.Shown), c.Own);
}

INSTANTIATE_TEST_SUITE_P(Platforms, TitleBarChoice, testing::ValuesIn(Cases()),
                         [](const auto &info) { return std::string(info.param.Name); });

// The application's own answers reach the choice: offscreen takes none, and a platform set for a
// test takes one and gives the application's back when cleared.
TEST(TitleBarChoiceNow, TakesTheApplicationsPlatformUnlessOneIsSet)
{
    ASSERT_EQ(QGuiApplication::platformName(), QLatin1String("offscreen"));
    EXPECT_FALSE(NeedsOwnTitleBar());
    const QString before = SetTitleBarPlatform(QStringLiteral("wayland"));
    EXPECT_TRUE(NeedsOwnTitleBar());
    SetTitleBarPlatform(before);
    EXPECT_FALSE(NeedsOwnTitleBar());
}
