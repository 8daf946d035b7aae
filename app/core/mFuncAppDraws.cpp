/*
 * Builds a short text report on how the given numbers have come out in the draw archive.
 * GetStatNums sets up one cLotto with statistics on and has statLine search it, first on the given
 * wheels, if any, then on the ten listed ones. Each search must precede the reading of its
 * statistics, since statLine takes them from the same cLotto.
 */
#include "mFuncAppDraws.h"

#include "TextSplit.h"
#include "cAIFunctions.h"
#include "mFunctions.h"
#include "mMain.h"
#include "mPrecarica.h"
#include "runtime/Numbers.h"

#include "cLotto.h"

namespace mFuncApp {
namespace {

std::unique_ptr<cLotto> archive(bool statistics)
{
    auto lotto = std::make_unique<cLotto>();
    lotto->setActiveConnection(gConnection);
    lotto->setStatisticsIsActive(statistics);
    return lotto;
}

// One statistics line of the last search, or "" when it found nothing.
QString statLine(cLotto& lotto, const QString& nums, const QString& sDtDa, const QString& sDtA, const QString& wheels,
                 const QString& title)
{
    bool allDraws = false;
    ado::RecordsetPtr rs = lotto.LoadLottoEstr(nums, 2, wheels, Variant(sDtDa), Variant(sDtA), allDraws, false, false);
    const cStatistichePtr stats = lotto.Statistiche();
    if (!rs || rs->EOF_() || !stats || !stats->Distanze())
        return {};
    const cDistanzePtr dist = stats->Distanze();
    const qint32 current = dist->Distance(1);
    const qint32 average = rt::toInt32(double(dist->GetAVGDistance()));
    const qint32 expected = rt::toInt32(stats->CalcolaNumEstrDaPerc(true));
    // The subtraction is done in 64 bits so that it cannot overflow, and it may go below zero: 20
    // expected with a current distance of 35 gives -15.
    return title + QStringLiteral("\tD.MEDIA: ") + QString::number(average) + QStringLiteral("\tD.ATTUALE: ") + QString::number(current)
        + QStringLiteral("\tCOLPI PREV.: ") + QString::number(qint64(expected) - current);
}

} // namespace

QString GetStatNums(const QString& sNums, const QString& sDtDa, const QString& sDtA, const QString& sRuote, const QString& sSep)
{
    if (sNums.isEmpty())
        return {};
    return mFunctions::Trap(QStringLiteral("mFuncApp.GetStatNums()"), QString(), [&] {
        std::unique_ptr<cLotto> lotto = archive(true);
        QString nums = sNums;
        // An empty separator is skipped because replace() would then put a comma around each
        // character.
        if (!sSep.isEmpty())
            nums.replace(sSep, QStringLiteral(","));
        QString first;
        if (!sRuote.isEmpty()) {
            first = statLine(*lotto, nums, sDtDa, sDtA, sRuote, sRuote);
            if (!first.isEmpty())
                first += QStringLiteral("\r\n");
        }
        const QString second = statLine(*lotto, nums, sDtDa, sDtA, QStringLiteral("BA,CA,FI,GE,MI,NA,PA,RM,TO,VE"), QStringLiteral("TUTTE"));
        // The closing line break is added even when neither search found anything.
        return first + second + QStringLiteral("\r\n");
    });
}

} // namespace mFuncApp
