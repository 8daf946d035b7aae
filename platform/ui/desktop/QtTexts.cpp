/*
 * Loads Qt's Italian base translation into the application and remembers the translator, so later
 * calls succeed without loading it again.
 */
#include "QtTexts.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QPointer>
#include <QTranslator>
#include <memory>

namespace ui {

bool installItalianQtTexts()
{
    static QPointer<QTranslator> installed;
    if (installed)
        return true;
    auto texts = std::make_unique<QTranslator>(QCoreApplication::instance());
    if (!texts->load(QStringLiteral("qtbase_it"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))
        || !QCoreApplication::installTranslator(texts.get()))
        return false;
    // From here its parent, the application object, alone owns the translator.
    installed = texts.release();
    return true;
}

} // namespace ui
