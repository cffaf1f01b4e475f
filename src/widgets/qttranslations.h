#pragma once

#include <QLibraryInfo>
#include <QString>

// Puts Qt's own Russian catalogue ("qt_ru.qm", with qtbase's texts) in place, whatever the locale:
// the window is Russian throughout, so the texts Qt draws (the context menus of edit fields and
// scroll bars, the standard buttons) are too, as Qt's translators wrote them. Replaces what an
// earlier call put in place. Without the catalogue in `folder` Qt's texts stay English and this
// returns false.
bool InstallQtTranslations(
    const QString &folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath));
