#pragma once

namespace octavel::cli {

// Makes every text of the run, Octavel's and the system's, speak the language of messages that
// the environment names, as gettext chooses it, where a catalogue of that language is installed;
// English otherwise.
void speakTheUsersLanguage();

} // namespace octavel::cli
