#pragma once

class QCoreApplication;

namespace octavel::ui {

// Lets Qt's own words (the standard file dialogs, the buttons of boxes) speak the language of
// the system's locale, as in every other Qt program on that desktop. Octavel's own captions
// and messages stay as they are. Without translations for that language Qt speaks English.
void installQtTranslations(QCoreApplication& application);

} // namespace octavel::ui
