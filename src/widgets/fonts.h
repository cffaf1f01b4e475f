#pragma once

#include <QFont>
#include <QList>
#include <QString>

// Where Debian's fonts-wine keeps its metric twin of Tahoma.
QString TahomaFontFile();

// Makes the desktop's Tahoma face available where the system keeps a metric twin of it outside
// the font folders (Debian's fonts-wine). Safe to call more than once.
void LoadDesktopFonts();

// Whether texts are set in Tahoma: the face is installed and not set aside. Elsewhere the desktop's
// general face stands in for it.
bool TahomaInUse();

// Sets Tahoma aside even where it is installed, so that the window can be checked in the face that
// stands in for it. Fonts made afterwards follow.
void SetTahomaSetAside(bool setAside);

// A caption and the width its control gives it, in pixels.
struct CaptionRoom {
    QString Text;
    int Width = 0;
};

// Tahoma at a pixel height. The face standing in for it mostly sets texts wider: it takes the
// largest pixel height up to `pixelHeight` at which every caption fits its room.
QFont TahomaFont(int pixelHeight, const QList<CaptionRoom> &captions = {});
