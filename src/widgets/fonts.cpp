#include "widgets/fonts.h"

#include <QFile>
#include <QFontDatabase>

QString TahomaFontFile() { return QStringLiteral("/usr/share/wine/fonts/tahoma.ttf"); }

void LoadDesktopFonts()
{
    static const bool loaded = [] {
        const QString tahoma = TahomaFontFile();
        return QFile::exists(tahoma) && QFontDatabase::addApplicationFont(tahoma) >= 0;
    }();
    Q_UNUSED(loaded);
}

QFont TahomaFont(int pixelHeight)
{
    QFont font(QStringLiteral("Tahoma"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixelHeight);
    return font;
}
