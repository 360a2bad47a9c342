/*
 * Loads Qt's own catalogue for the system locale and installs it only if loading succeeds.
 */
#include "qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace octavel::ui {

void installQtTranslations(QCoreApplication& application)
{
    // The application is the parent because installTranslator() takes no ownership and the
    // translator must outlive this call.
    auto* translator = new QTranslator(&application);
    if (translator->load(QLocale::system(), QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QCoreApplication::installTranslator(translator);
    } else {
        delete translator;
    }
}

} // namespace octavel::ui
