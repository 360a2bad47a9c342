/*
 * Holds the German catalogue and gives the core a function that looks its texts up there.
 */
#include "window_language.h"

#include "compiled_catalogue.h"
#include "conversion/base/translation.h"

#include <QFile>

namespace octavel::ui {

namespace {

const CompiledCatalogue& germanCatalogue()
{
    // Built once, on first use; a resource that cannot be opened leaves it with empty data.
    static const CompiledCatalogue catalogue = [] {
        QFile file(QStringLiteral(":/octavel/de.mo"));
        return CompiledCatalogue(file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray());
    }();
    return catalogue;
}

const char* inGerman(const char* english)
{
    return germanCatalogue().lookUp(english);
}

} // namespace

void speakTheWindowsLanguage()
{
    // Loads the catalogue now rather than at the first message.
    germanCatalogue();
    useTranslation(inGerman);
}

} // namespace octavel::ui
