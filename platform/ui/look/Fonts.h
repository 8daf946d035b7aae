#pragma once
#include <QFont>
#include <QString>
#include <functional>

// Fonts the windows ask for by name. Families missing on this system (Verdana, Arial,
// MS Sans Serif, Calibri) are mapped, in this one place, to an installed family.
namespace ui {

// The installed family that stands in for `family`: one drawn with the same widths where the
// system has one (Arial, Calibri), else the nearest in width; DejaVu Sans for any other family.
QString substituteFamily(const QString& family);
// Registers the substitutions with Qt (idempotent; every font helper calls it).
void installFontSubstitutions();
// A font of `family` at `pointSize`, with the substitutions in place.
QFont programFont(const QString& family, double pointSize, bool bold = false);
// The same font drawn without anti-aliasing, as the drawn controls paint their texts, so that
// every text pixel has exactly the text colour.
QFont rasterFont(const QFont& font);
// `font`, made smaller by quarter points, as little as needed, until `fits` holds for it; never
// below 6 points. For a text the design fitted to a family whose stand-in draws it wider.
QFont fittedFont(QFont font, const std::function<bool(const QFont&)>& fits);

} // namespace ui
