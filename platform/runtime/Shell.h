#pragma once
#include <QString>
#include <QUrl>
#include <functional>

// Opening a document, folder or web address with the program the desktop associates with it.
// No command line is ever built: the target travels as a URL to the desktop's opener.
namespace rt {

// The URL a target names: a text with a scheme ("https://...", "file:///...", "mailto:...") as
// it stands, anything else as a local path (made absolute). Invalid for an empty text.
QUrl targetUrl(const QString& target);

using ShellOpenHandler = std::function<bool(const QUrl&)>;

// Opens the target; false when it is empty or nothing could open it (also before the widget
// layer plugged in the desktop's opener with ui::installDesktopServices).
bool openWithAssociatedProgram(const QString& target);
// The same for a URL made already (one with a fragment, say).
bool openUrl(const QUrl& url);

// Replaces the opener (tests); an empty function restores the default.
void setShellOpenHandler(ShellOpenHandler handler);
// The default opener (the desktop's).
void setDefaultShellOpenHandler(ShellOpenHandler handler);

} // namespace rt
