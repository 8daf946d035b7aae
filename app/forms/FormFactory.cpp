#include "FormFactory.h"
#include "core/mFunctions.h"
#include "mFunctionsWindows.h"
#include "WindowKit.h"

#include <QHash>
#include <QWidget>

// The makers live with their windows, in the layers above this one; only their names are known here.
namespace ArchiveWindows {
QWidget* newSearchWindow();
QWidget* newExportWindow();
}
namespace CirratoWindows {
QWidget* newCirratoWindow();
}
namespace ForecastWindows {
QWidget* newAIWindow();
}
namespace MainWindows {
QWidget* newZozuzWindow();
}
namespace FrequencyWindows {
QWidget* newFrequencyWindow();
}
namespace AmbiTerniWindows {
QWidget* newPairStatsWindow();
}
namespace MarkovWindows {
QWidget* newMarkovWindow();
}
namespace AnalysisWindows {
QWidget* newDistancesWindow();
}
namespace SystemsWindows {
QWidget* newSystemsWindow();
}

namespace FormFactory {
namespace {
// The windows of the program by form name. Each window adds its line here when it is built.
const QHash<QString, Maker>& builtIn()
{
    static const QHash<QString, Maker> makers{
        {QStringLiteral("fMaster"), [] { return ArchiveWindows::newSearchWindow(); }},
        {QStringLiteral("frmCirrato"), [] { return CirratoWindows::newCirratoWindow(); }},
        {QStringLiteral("frmZozuz"), [] { return MainWindows::newZozuzWindow(); }},
        {QStringLiteral("fFrequenza"), [] { return FrequencyWindows::newFrequencyWindow(); }},
        {QStringLiteral("frmAmbiTerni"), [] { return AmbiTerniWindows::newPairStatsWindow(); }},
        {QStringLiteral("fMarkov"), [] { return MarkovWindows::newMarkovWindow(); }},
        {QStringLiteral("fAI2"), [] { return ForecastWindows::newAIWindow(); }},
        {QStringLiteral("fDistanze"), [] { return AnalysisWindows::newDistancesWindow(); }},
        {QStringLiteral("fSistemi"), [] { return SystemsWindows::newSystemsWindow(); }},
        {QStringLiteral("fEstrattore"), [] { return ArchiveWindows::newExportWindow(); }},
    };
    return makers;
}

QHash<QString, Maker>& replaced()
{
    static QHash<QString, Maker> makers;
    return makers;
}

Maker makerOf(const QString& formName)
{
    if (auto it = replaced().constFind(formName); it != replaced().constEnd())
        return *it;
    return builtIn().value(formName);
}
} // namespace

QWidget* create(const QString& formName)
{
    const Maker make = makerOf(formName);
    if (!make)
        return nullptr;
    QWidget* w = make();
    // The registry finds windows by form name; a class named otherwise carries it as its name.
    if (w && w->objectName().isEmpty() && mFunctions::formName(w) != formName)
        w->setObjectName(formName);
    return w;
}

bool exists(const QString& formName) { return bool(makerOf(formName)); }

void setMaker(const QString& formName, Maker maker)
{
    if (maker)
        replaced().insert(formName, std::move(maker));
    else
        replaced().remove(formName);
}

void resetMakers() { replaced().clear(); }

QWidget* openForm(const QString& formName, const QString& tag)
{
    if (mFunctions::frmPopup(formName, tag)) {
        for (QWidget* w : mFunctions::loadedForms())
            if (mFunctions::formName(w) == formName && mFunctions::formTag(w) == tag)
                return w;
    }
    // A window reads what it shows as it is made: one that could not read it does not open.
    QWidget* w = WindowKit::openWhole<QWidget>([&] { return create(formName); });
    if (!w)
        return nullptr;
    mFunctions::registerForm(w);
    mFunctions::setFormTag(w, tag);
    w->show();
    return w;
}

} // namespace FormFactory
