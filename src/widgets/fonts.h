#pragma once

#include <QFont>
#include <QString>

// Where Debian's fonts-wine keeps its metric twin of Tahoma.
QString TahomaFontFile();

// Makes the desktop's Tahoma face available where the system keeps a metric twin of it outside
// the font folders (Debian's fonts-wine). Safe to call more than once.
void LoadDesktopFonts();

// Tahoma at a pixel height, or the nearest installed sans face.
QFont TahomaFont(int pixelHeight);
