#pragma once

namespace octavel::ui {

// The windows speak German in every locale, the core's messages included: the window program
// carries the German catalogue in itself and looks every text of the core up there. Once, before
// a window opens.
void speakTheWindowsLanguage();

} // namespace octavel::ui
