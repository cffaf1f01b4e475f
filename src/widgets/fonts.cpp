#include "fonts.h"

#include <QFile>
#include <QFontDatabase>
#include <QFontMetrics>

#include <algorithm>

namespace {

const QString TahomaFamily = QStringLiteral("Tahoma");

// Below this no caption is legible anyway; a face that needs less is left to cut captions.
constexpr int SmallestPixelHeight = 6;

bool TahomaAside = false;

bool EveryCaptionFits(const QFont &font, const QList<CaptionRoom> &captions)
{
    const QFontMetrics metrics(font);
    return std::all_of(captions.begin(), captions.end(), [&](const CaptionRoom &caption) {
        return metrics.horizontalAdvance(caption.Text) <= caption.Width;
    });
}

}  // namespace

QString TahomaFontFile() { return QStringLiteral("/usr/share/wine/fonts/tahoma.ttf"); }

void LoadDesktopFonts()
{
    static const bool loaded = [] {
        const QString tahoma = TahomaFontFile();
        return QFile::exists(tahoma) && QFontDatabase::addApplicationFont(tahoma) >= 0;
    }();
    Q_UNUSED(loaded);
}

bool TahomaInUse() { return !TahomaAside && QFontDatabase::hasFamily(TahomaFamily); }

void SetTahomaSetAside(bool setAside) { TahomaAside = setAside; }

QFont TahomaFont(int pixelHeight, const QList<CaptionRoom> &captions)
{
    const bool tahoma = TahomaInUse();
    QFont font(tahoma ? TahomaFamily
                      : QFontDatabase::systemFont(QFontDatabase::GeneralFont).family());
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixelHeight);
    // The layout was made for Tahoma: it keeps its size, and a label a pixel or two short of its
    // caption grows as a label sized to its caption does.
    if (tahoma)
        return font;
    while (font.pixelSize() > SmallestPixelHeight && !EveryCaptionFits(font, captions))
        font.setPixelSize(font.pixelSize() - 1);
    return font;
}
