/*
 * Looks numbers up in past draws and turns what it finds into short texts. GetNumeriAlternativi
 * walks back draw by draw until IsInNumberSet accepts the sum of some pair, then returns the
 * counterparts of the numbers in such pairs. GetStatNums runs one or two searches on a single
 * cLotto and formats each through statLine. Both public text functions do their archive work
 * inside Trap, so a failure ends in an empty text.
 */
#include "mFuncAppDraws.h"

#include "TextSplit.h"
#include "cAIFunctions.h"
#include "core/mFunctions.h"
#include "core/mMain.h"
#include "core/mPrecarica.h"
#include "runtime/Dates.h"
#include "runtime/Numbers.h"

#include "components/cLotto.h"
#include "components/cSistemi.h"

namespace mFuncApp {
namespace {

std::unique_ptr<cLotto> archive(bool statistics)
{
    // Each caller gets its own object, released when its unique_ptr goes. The statistics switch is
    // set before any search, and statLine depends on it because it reads Statistiche() afterwards.
    auto lotto = std::make_unique<cLotto>();
    lotto->setActiveConnection(gConnection);
    lotto->setStatisticsIsActive(statistics);
    return lotto;
}

// Maps 1..45 onto 46..90 and back, so 10 gives 55 and 55 gives 10; a number in 1..90 stays in that
// range.
qint32 counterpart45(qint32 x) { return x <= 45 ? x + 45 : x - 45; }

// One statistics line of the last search, or "" when it found nothing.
QString statLine(cLotto& lotto, const QString& nums, const QString& sDtDa, const QString& sDtA, const QString& wheels,
                 const QString& title)
{
    bool allDraws = false;
    ado::RecordsetPtr rs = lotto.LoadLottoEstr(nums, 2, wheels, Variant(sDtDa), Variant(sDtA), allDraws, false, false);
    // The statistics belong to the search just made, so they are read and turned into text before
    // the same object searches again.
    const cStatistichePtr stats = lotto.Statistiche();
    if (!rs || rs->EOF_() || !stats || !stats->Distanze())
        return {};
    const cDistanzePtr dist = stats->Distanze();
    const qint32 current = dist->Distance(1);
    const qint32 average = rt::toInt32(double(dist->GetAVGDistance()));
    const qint32 expected = rt::toInt32(stats->CalcolaNumEstrDaPerc(true));
    // The expected count is a total, so the draws already waited are taken off: 30 expected with
    // 12 current shows 18. The subtraction is done in 64 bits so that it cannot overflow.
    return title + QStringLiteral("\tD.MEDIA: ") + QString::number(average) + QStringLiteral("\tD.ATTUALE: ") + QString::number(current)
        + QStringLiteral("\tCOLPI PREV.: ") + QString::number(qint64(expected) - current);
}

} // namespace

bool IsInNumberSet(qint32 lNum, qint32 lKind)
{
    cSistemi systems;
    const DynArray<QString> terms = splitText(systems.SysFibonacci2Str(rt::toInt16(lKind)), QStringLiteral(","));
    for (const QString& t : terms.values())
        if (rt::strictNumber(t) == lNum)
            return true;
    return false;
}

QString GetNumeriAlternativi(const QString& sRuotaAlias, const QString& sDtA, bool bSort)
{
    return mFunctions::Trap(QStringLiteral("mFuncApp.GetNumeriAlternativi()"), QString(), [&] {
        const auto start = rt::readDate(sDtA);
        if (!start)
            throw RtError::standard(RtError::TypeMismatch);
        const int wheel = mPrecarica::gRuoteIndex(sRuotaAlias).toInt();
        std::unique_ptr<cLotto> lotto = archive(false);
        Variant d(*start);
        for (qint32 n = 1;; ++n) {
            // The count is applied to the date found in the previous round, not to sDtA, because d
            // is overwritten while n grows.
            d = lotto->GetDataEstrazioneDaConta(n, d);
            if (d.isEmpty() || d.isNull())
                return QString(); // walked past the oldest draw
            const cEstrazionePtr draw = lotto->GetEstrazioneDaData(d);
            if (!draw)
                return QString();
            const DynArray<QString> items = splitText(draw->GetNumeri(wheel), QStringLiteral(","));
            std::vector<qint32> nums;
            for (const QString& s : items.values())
                nums.push_back(rt::toInt32(rt::strictNumber(s)));
            std::vector<double> found;
            for (size_t i = 0; i < nums.size(); ++i)
                for (size_t k = i + 1; k < nums.size(); ++k) {
                    // Two numbers of 1..90 sum to at most 180, so one subtraction is enough: 60 +
                    // 45 = 105 becomes 15.
                    qint32 s = nums[i] + nums[k];
                    if (s > 90)
                        s -= 90;
                    if (IsInNumberSet(s, 1)) {
                        found.push_back(counterpart45(nums[i]));
                        found.push_back(counterpart45(nums[k]));
                    }
                }
            // No pair of this draw matched, so the walk goes on to an earlier one. The first draw
            // with a match ends the function.
            if (found.empty())
                continue;
            cAIFunctions ai;
            DynArray<double> alt(std::move(found));
            if (bSort)
                ai.QuickSort1(alt);
            // A number that belongs to several matching pairs was added once for each, so repeats
            // are normal here.
            ai.RemoveDuplicateArray(alt);
            return ai.ArrayToString(alt, QStringLiteral("#"));
        }
    });
}

QString GetStatNums(const QString& sNums, const QString& sDtDa, const QString& sDtA, const QString& sRuote, const QString& sSep)
{
    if (sNums.isEmpty())
        return {};
    return mFunctions::Trap(QStringLiteral("mFuncApp.GetStatNums()"), QString(), [&] {
        std::unique_ptr<cLotto> lotto = archive(true);
        QString nums = sNums;
        // The search gets its numbers separated by commas, whatever separator the caller used.
        if (!sSep.isEmpty())
            nums.replace(sSep, QStringLiteral(","));
        QString first;
        if (!sRuote.isEmpty()) {
            first = statLine(*lotto, nums, sDtDa, sDtA, sRuote, sRuote);
            if (!first.isEmpty())
                first += QStringLiteral("\r\n");
        }
        const QString second = statLine(*lotto, nums, sDtDa, sDtA, QStringLiteral("BA,CA,FI,GE,MI,NA,PA,RM,TO,VE"), QStringLiteral("TUTTE"));
        // The closing line break is added even when neither search found anything, so a successful
        // call on numbers does not return an empty text.
        return first + second + QStringLiteral("\r\n");
    });
}

} // namespace mFuncApp
