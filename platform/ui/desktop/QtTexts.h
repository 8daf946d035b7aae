#pragma once

// Qt's own texts in Italian: the program speaks Italian whatever the machine's locale.
namespace ui {

// Installs Qt's Italian translation (standard buttons of the boxes, the file dialog) once for
// the application. False when it is not installed on this machine (Debian package
// qt6-translations-l10n); Qt's texts then read as Qt ships them.
bool installItalianQtTexts();

} // namespace ui
