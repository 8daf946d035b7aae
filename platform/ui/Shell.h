#pragma once
#include <QString>
#include <QUrl>
#include <functional>

// Opening a document, folder or web address with the program the desktop associates with it.
// No command line is ever built: the target travels as a URL to the desktop's opener.
namespace ui {

// The URL a target names: a text with a scheme ("https://...", "file:///...", "mailto:...") as
// it stands, anything else as a local path (made absolute). Invalid for an empty text.
QUrl targetUrl(const QString& target);

// Opens the target; false when it is empty or nothing could open it.
bool openWithAssociatedProgram(const QString& target);

// Replaces the opener (tests); an empty function restores the desktop's.
void setShellOpenHandler(std::function<bool(const QUrl&)> handler);

} // namespace ui
