#include "Fonts.h"

#include <QStringList>
#include <mutex>

namespace ui {

QString substituteFamily() { return QStringLiteral("DejaVu Sans"); }

void installFontSubstitutions()
{
    static std::once_flag once;
    // The first call registers the names and later ones return at once; a thread arriving
    // meanwhile waits until they are in.
    std::call_once(once, [] {
        const QStringList missing{QStringLiteral("Verdana"), QStringLiteral("Arial"), QStringLiteral("MS Sans Serif"),
                                  QStringLiteral("Calibri")};
        for (const QString& family : missing)
            QFont::insertSubstitution(family, substituteFamily());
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
    // Changes a copy, so the caller's font keeps its own smoothing and hinting.
    QFont f(font);
    f.setStyleStrategy(QFont::NoAntialias);
    f.setHintingPreference(QFont::PreferFullHinting);
    return f;
}

} // namespace ui
