#include "qttranslations.h"

#include <QCoreApplication>
#include <QLocale>
#include <QPointer>
#include <QTranslator>

#include <memory>

bool InstallQtTranslations(const QString &folder)
{
    // Owned by the application, so that it goes before the application does.
    static QPointer<QTranslator> installed;
    delete installed;  // a translator takes itself out of the application
    auto translator = std::make_unique<QTranslator>(QCoreApplication::instance());
    if (!translator->load(QLocale(QLocale::Russian, QLocale::Russia), QStringLiteral("qt"),
                          QStringLiteral("_"), folder)
        || !QCoreApplication::installTranslator(translator.get()))
        return false;
    installed = translator.release();
    return true;
}
