#include "Fonts.h"

#include <QStringList>
#include <mutex>

namespace ui {

namespace {
struct Substitute {
    const char* family;
    const char* standIn;
};

// The designs' texts were fitted to these families' widths. Liberation Sans and Carlito draw
// every character as wide as Arial and Calibri; MS Sans Serif is closest to Arial's widths;
// Verdana's wide letters are closest to DejaVu Sans.
constexpr Substitute kSubstitutes[] = {
    {"Arial", "Liberation Sans"},
    {"Arial Unicode MS", "Liberation Sans"},
    {"@Arial Unicode MS", "Liberation Sans"},
    {"MS Sans Serif", "Liberation Sans"},
    {"Calibri", "Carlito"},
    {"Verdana", "DejaVu Sans"},
};

// What the system always has, for a family above whose stand-in is not installed.
const QString kLastResort = QStringLiteral("DejaVu Sans");
} // namespace

QString substituteFamily(const QString& family)
{
    for (const Substitute& s : kSubstitutes)
        if (family.compare(QLatin1String(s.family), Qt::CaseInsensitive) == 0)
            return QString::fromLatin1(s.standIn);
    return kLastResort;
}

void installFontSubstitutions()
{
    static std::once_flag once;
    std::call_once(once, [] {
        for (const Substitute& s : kSubstitutes)
            QFont::insertSubstitutions(QString::fromLatin1(s.family), {QString::fromLatin1(s.standIn), kLastResort});
    });
}

QFont programFont(const QString& family, double pointSize, bool bold)
{
    installFontSubstitutions();
    QFont f(family);
    f.setPointSizeF(pointSize);
    f.setBold(bold);
    return f;
}

QFont rasterFont(const QFont& font)
{
    installFontSubstitutions();
    QFont f(font);
    f.setStyleStrategy(QFont::NoAntialias);
    f.setHintingPreference(QFont::PreferFullHinting);
    return f;
}

QFont fittedFont(QFont font, const std::function<bool(const QFont&)>& fits)
{
    while (font.pointSizeF() > 6 && !fits(font))
        font.setPointSizeF(font.pointSizeF() - 0.25);
    return font;
}

} // namespace ui
