#pragma once
#include <QFont>
#include <QString>

// Fonts the windows ask for by name. Families missing on this system (Verdana, Arial,
// MS Sans Serif, Calibri) are mapped, in this one place, to an installed family.
namespace ui {

// The installed family that stands in for the missing ones.
QString substituteFamily();
// Registers the substitutions with Qt (idempotent; every font helper calls it).
void installFontSubstitutions();
// A font of `family` at `pointSize`, with the substitutions in place.
QFont programFont(const QString& family, double pointSize, bool bold = false);
// The same font drawn without anti-aliasing, as the drawn controls paint their texts, so that
// every text pixel has exactly the text colour.
QFont rasterFont(const QFont& font);

} // namespace ui
