// The real error box is wide enough for a desktop's title bar to show its whole caption, whatever
// the title bar font, and stays on the screen however long the caption.
#include "formfixture.h"

#include "qtprinters.h"

#include <QApplication>
#include <QFont>
#include <QFontMetrics>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <string>

namespace {

constexpr const char *TitleBarClass = "QMdiSubWindowTitleBar";
const QString Text = QStringLiteral("I/O error 103.");

// What the box showed.
struct ShownBox {
    int Width = -1;
    int Height = -1;
    QString Caption;
    QString Text;
    int ButtonWidth = -1;
    int ScreenWidth = -1;
};

// Sets the font that Qt takes for the desktop's title bars, for as long as it lives.
class TitleBarFont {
public:
    explicit TitleBarFont(const QFont &font) : previous_(QApplication::font(TitleBarClass))
    {
        QApplication::setFont(font, TitleBarClass);
    }
    ~TitleBarFont() { QApplication::setFont(previous_, TitleBarClass); }
    TitleBarFont(const TitleBarFont &) = delete;
    TitleBarFont &operator=(const TitleBarFont &) = delete;

private:
    QFont previous_;
};

// The least a title bar needs beside a caption it centres: on either side three buttons, none
// narrower than the bar is high, and the bar no lower than a line of its font.
int LeastWidthFor(const QString &caption)
{
    const QFontMetrics metrics(QApplication::font(TitleBarClass));
    const int bar = std::max(QApplication::style()->pixelMetric(QStyle::PM_TitleBarHeight),
                             metrics.lineSpacing());
    return metrics.horizontalAdvance(caption) + 2 * 3 * bar;
}

}  // namespace

class ErrorBoxCaption : public FormTest {
protected:
    void SetUp() override
    {
        FormTest::SetUp();
        SetErrorBoxPresenter(nullptr);  // the real box; the fixture puts its own back
    }

    // Shows the real box with `caption` and notes it, then presses OK.
    static ShownBox Show(const QString &caption)
    {
        ShownBox shown;
        QTimer::singleShot(0, [&shown] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            shown.Width = box->width();
            shown.Height = box->height();
            shown.Caption = box->windowTitle();
            shown.Text = box->text();
            shown.ButtonWidth = box->button(QMessageBox::Ok)->width();
            shown.ScreenWidth = box->screen()->availableGeometry().width();
            box->button(QMessageBox::Ok)->click();
        });
        ShowErrorBox(caption, Text);
        return shown;
    }
};

struct CaptionCase {
    const char *Name;
    QFont Font;  // of the title bar
    QString Caption;
};

void PrintTo(const CaptionCase &c, std::ostream *out) { *out << c.Name; }

class ErrorBoxCaptionFits : public ErrorBoxCaption,
                            public testing::WithParamInterface<CaptionCase> {};

TEST_P(ErrorBoxCaptionFits, TheBoxIsWideEnoughForTheTitleBarToShowTheWholeCaption)
{
    const TitleBarFont font(GetParam().Font);
    const QString caption = GetParam().Caption;
    const ShownBox natural = Show(QString());  // no caption to make room for
    const ShownBox shown = Show(caption);

    EXPECT_EQ(shown.Caption, caption);
    EXPECT_GE(shown.Width, LeastWidthFor(caption)) << "natural width " << natural.Width;
    // Only the width changes: the text, its one line and the button stay as they were.
    EXPECT_EQ(shown.Text, Text);
    EXPECT_EQ(shown.Height, natural.Height);
    EXPECT_EQ(shown.ButtonWidth, natural.ButtonWidth);
}

const CaptionCase CaptionCases[] = {
    {"ApplicationTitle", QFont(QStringLiteral("DejaVu Sans"), 9), QStringLiteral("videoteka")},
    {"BoldSmallFont", QFont(QStringLiteral("DejaVu Sans"), 8, QFont::Bold),
     QStringLiteral("videoteka")},
    {"LargeFont", QFont(QStringLiteral("DejaVu Sans"), 20), QStringLiteral("videoteka")},
    {"LargeBoldSerif", QFont(QStringLiteral("DejaVu Serif"), 28, QFont::Bold),
     QStringLiteral("videoteka")},
    {"CyrillicTitle", QFont(QStringLiteral("DejaVu Sans"), 11), QStringLiteral("Видеотека")},
    {"WideLetters", QFont(QStringLiteral("DejaVu Sans"), 9), QStringLiteral("WWWWMMMMWWWW")},
    {"OneNarrowLetter", QFont(QStringLiteral("DejaVu Sans"), 9), QStringLiteral("i")},
    {"LongTitle", QFont(QStringLiteral("DejaVu Sans"), 9),
     QStringLiteral("videoteka-for-the-whole-family")},
};

INSTANTIATE_TEST_SUITE_P(Fonts, ErrorBoxCaptionFits, testing::ValuesIn(CaptionCases),
                         [](const testing::TestParamInfo<CaptionCase> &info) {
                             return std::string(info.param.Name);
                         });

TEST_F(ErrorBoxCaption, ACaptionWiderThanTheScreenMakesTheBoxNoWiderThanTheScreen)
{
    const ShownBox shown = Show(QString(400, QLatin1Char('W')));
    EXPECT_GT(shown.ScreenWidth, 0);
    EXPECT_LE(shown.Width, shown.ScreenWidth);
    EXPECT_GE(shown.Width, shown.ScreenWidth * 9 / 10) << "as wide as it may be";
}
