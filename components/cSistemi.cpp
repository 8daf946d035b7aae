/*
 * Builds, stores and reads back lottery number systems. The storage methods compose SQL text, run
 * it through the connector and hand back a recordset or a success flag; the text methods work on
 * comma lists and CR LF joined lines without the database. Saving and number conversion first cut
 * their text down with CombiTextFilter. Integral systems take three steps: count the combinations,
 * fill a table of positions, write those positions out as the caller's numbers. Inside LibTrap a
 * throw from a helper ends as a log record and the neutral value named there; GetRndNumber and
 * ArrNumbersSort have no such trap and throw to their caller.
 */
#include "cSistemi.h"
#include "OwnTransaction.h"
#include "RuoteNumeri.h"
#include "TableKeys.h"
#include "TessaroSql.h"
#include "connector/cConnectionDB.h"
#include "liblog/LibLogError.h"
#include "runtime/Numbers.h"
#include "runtime/Yield.h"

#include <QSet>
#include <algorithm>
#include <random>

using namespace tessaro;

namespace {
const QString kCrLf = QStringLiteral("\r\n");

// Items of a separated text; an empty text has none.
QStringList itemsOf(const QString& text, const QString& sep)
{
    // QString::split on an empty text gives a list of one empty string, which would count as one
    // number; hence the special case. Empty items inside a text do stay: "1,,2" has three.
    return text.isEmpty() ? QStringList() : text.split(sep);
}

// One generator for the process, seeded once.
std::mt19937& generator()
{
    // C++ makes the first initialisation thread-safe, but not the later draws: the engine changes
    // its state on each call, so two threads must not draw at once.
    static std::mt19937 g{std::random_device{}()};
    return g;
}

QString joinNumbers(const QList<qint64>& v)
{
    QStringList out;
    for (qint64 x : v)
        out << QString::number(x);
    return out.join(u',');
}
} // namespace

cSistemi::cSistemi() { InitBitMasks(); }

// Entry i holds only bit i, and position p of a combination uses entry p - 1. The shift is done
// unsigned because bit 31 does not fit a positive qint32; that entry ends up negative, which does
// no harm to the OR that uses it.
void cSistemi::InitBitMasks()
{
    for (int i = 0; i < 32; ++i)
        bitMask[i] = qint32(quint32(1) << i);
}

// Throws instead of returning a null connector. The storage methods call it inside their LibTrap,
// so a call made before setActiveConnection is logged and gives the neutral result.
cConnectionDB& cSistemi::connection() const
{
    if (!m_connection)
        throw RtError::standard(RtError::ObjectNotSet);
    return *m_connection;
}

// ---- Fixed number lists and random numbers ----

QString cSistemi::SysGemelli2Str() const { return QStringLiteral("11,22,33,44,55,66,77,88"); }

QString cSistemi::SysVertibili2Str() const { return QStringLiteral("12,21,13,31,14,41,15,51,16,61,17,71,18,81"); }

// The loop tests i but appends i + 10, so the last step is from 80 to 90: num 10 gives
// 10,20,...,90 and num 1 gives 1,11,...,81. A num above 80 gives just itself.
QString cSistemi::SysCadenze2Str(qint16 num)
{
    return LibTrap(QStringLiteral("cSistemi.SysCadenze2Str()"), QString(), [&] {
        QList<qint64> v{num};
        for (qint32 i = num; i <= 80; i = toShort(i + 10))
            v << toShort(i + 10);
        return joinNumbers(v);
    });
}

// Starts from num and its double, then appends the sum of the last two until ten numbers stand:
// num 1 gives 1,2,3,5,8,13,21,34,55,89. Nothing holds the results to 90; num 2 already ends in
// 110,178.
QString cSistemi::SysFibonacci2Str(qint16 num)
{
    return LibTrap(QStringLiteral("cSistemi.SysFibonacci2Str()"), QString(), [&] {
        QList<qint64> v{num, toShort(2 * qint32(num))};
        while (v.size() < 10) {
            const qint64 next = v[v.size() - 1] + v[v.size() - 2];
            if (next < INT32_MIN || next > INT32_MAX)
                throw RtError::standard(RtError::Overflow);
            v << next;
        }
        return joinNumbers(v);
    });
}

QString cSistemi::SysDecine2Str(qint16 num)
{
    return LibTrap(QStringLiteral("cSistemi.SysDecine2Str()"), QString(), [&] {
        // The ten numbers from num upwards would run from 90 to 99 here, so this group is written
        // out: 1 to 9 with 90. Any other num takes the loop, as 11 gives 11 to 20.
        if (num == 90)
            return QStringLiteral("1,2,3,4,5,6,7,8,9,90");
        QList<qint64> v;
        for (int i = 0; i < 10; ++i)
            v << toShort(qint32(num) + i);
        return joinNumbers(v);
    });
}

QString cSistemi::SysFigure2Str(qint16 num)
{
    return LibTrap(QStringLiteral("cSistemi.SysFigure2Str()"), QString(), [&] {
        QList<qint64> v;
        for (qint32 i = num; i <= 80; i = toShort(i + 9))
            v << i;
        return joinNumbers(v);
    });
}

// Draws one number at a time and, without repeats, draws again while the number was already used.
// The numbers stay in the order drawn, not sorted.
void cSistemi::GetRndNumber(QList<qint32>& serieOUT, qint32 kNum, qint32 minNum, qint32 maxNum, bool bRepeat)
{
    // Taken in 64 bits because the span of two qint32 limits can reach 4294967296, which would
    // overflow a 32-bit subtraction.
    const qint64 range = qint64(maxNum) - qint64(minNum) + 1;
    // Must come before the distribution is built: std::uniform_int_distribution has undefined
    // behaviour when its lower limit is above the upper one.
    if (kNum < 1 || range < 1)
        throw RtError::standard(RtError::SubscriptOutOfRange);
    // Without repeats the range must hold enough numbers, or the drawing would never end.
    if (!bRepeat && kNum > range)
        throw RtError(RtError::SubscriptOutOfRange,
                      QStringLiteral("Subscript out of range: %1 distinct numbers asked from %2").arg(kNum).arg(range));
    std::uniform_int_distribution<qint64> draw(minNum, maxNum);
    QList<qint32> out;
    out.reserve(kNum);
    QSet<qint32> used;
    for (qint32 i = 0; i < kNum; ++i) {
        qint32 r = qint32(draw(generator()));
        // Ends because the check above leaves at least one unused number, but gets slower as the
        // range fills: for 90 numbers out of 90 the last one needs about 90 draws on average.
        while (!bRepeat && used.contains(r))
            r = qint32(draw(generator()));
        if (!bRepeat)
            used.insert(r);
        out << r;
    }
    // The caller's list is replaced only here, so a throw above leaves it as it was.
    serieOUT = std::move(out);
}

// ---- Stored systems ----

ado::RecordsetPtr cSistemi::GetSistemiLista(qint32 idSis, const QString& sisTipo, const QString& titolo,
                                            const QString& descrizione, qint16 QtaNumeri, qint16 nGiocate, qint16 kColonne,
                                            qint16 garanzia)
{
    return LibTrap(QStringLiteral("cSistemi.GetSistemiLista()"), ado::RecordsetPtr(), [&]() -> ado::RecordsetPtr {
        // Each filter in use adds one condition, joined by AND. Title and description match
        // anywhere in the column, the other filters must be equal. Text values go through SAPEX
        // before they are put between quotes.
        QString where;
        if (!sisTipo.isEmpty())
            where = SqlAnd(where, QStringLiteral("(sistipo='") + SAPEX(sisTipo) + QStringLiteral("')"));
        if (!titolo.isEmpty())
            where = SqlAnd(where, QStringLiteral("(titolo LIKE '%") + SAPEX(titolo) + QStringLiteral("%')"));
        if (!descrizione.isEmpty())
            where = SqlAnd(where, QStringLiteral("(descrizione LIKE '%") + SAPEX(descrizione) + QStringLiteral("%')"));
        if (QtaNumeri != 0)
            where = SqlAnd(where, QStringLiteral("(qtaNumeri=%1)").arg(QtaNumeri));
        if (kColonne != 0)
            where = SqlAnd(where, QStringLiteral("(kColonne=%1)").arg(kColonne));
        if (garanzia != 0)
            where = SqlAnd(where, QStringLiteral("(garanzia=%1)").arg(garanzia));
        if (nGiocate != 0)
            where = SqlAnd(where, QStringLiteral("(nGiocate=%1)").arg(nGiocate));
        if (idSis != 0)
            where = SqlAnd(where, QStringLiteral("(idSis=%1)").arg(idSis));
        QString sql = QStringLiteral("SELECT * FROM tSistemi");
        // With no filter in use the WHERE is left out and every stored system is listed.
        if (!where.isEmpty())
            sql += QStringLiteral(" WHERE ") + where;
        ado::RecordsetPtr rs;
        if (!connection().rsOpen(rs, sql))
            return nullptr;
        return rs;
    });
}

ado::RecordsetPtr cSistemi::GetSistemaCombi(qint32 lIdSis, const QString& sNumeri)
{
    QString ignored;
    return GetSistemaCombi(lIdSis, sNumeri, ignored);
}

ado::RecordsetPtr cSistemi::GetSistemaCombi(qint32 lIdSis, const QString& sNumeri, QString& sResCombi)
{
    return LibTrap(QStringLiteral("cSistemi.GetSistemaCombi()"), ado::RecordsetPtr(), [&]() -> ado::RecordsetPtr {
        const QStringList numbers = itemsOf(sNumeri, QStringLiteral(","));
        // The WHERE tests a column of the joined table, so a system without detail rows yields no
        // row in spite of the LEFT JOIN.
        const QString sql = QStringLiteral("SELECT tSistemi.sisTipo, tSistemaDetail.combinazione, tSistemaDetail.id ")
            + QStringLiteral("FROM tSistemi LEFT JOIN tSistemaDetail ") + QStringLiteral("ON tSistemi.idSis = tSistemaDetail.idSis ")
            + QStringLiteral("WHERE tSistemaDetail.idSis=") + QString::number(lIdSis);
        ado::RecordsetPtr rs = connection().rsGetSQL(sql);
        if (!rs)
            return nullptr;
        // Read once, before the loop moves the cursor: all rows belong to the same system and so
        // carry the same kind.
        const bool positions = rs->value(QStringLiteral("sisTipo")).toText() == QLatin1String("S");
        const int colCombi = rs->columnIndex(QStringLiteral("combinazione"));
        QString text;
        while (!rs->EOF_()) {
            const QString combi = rs->value(colCombi).toText();
            if (!positions) {
                text += combi + kCrLf;
            } else {
                const QStringList items = itemsOf(combi, QStringLiteral(","));
                QStringList line;
                for (const QString& p : items) {
                    // Positions count from 1. With sNumeri "5,12,40" the stored line "1,3" becomes
                    // "5,40", while position 0 or 4 throws, so that a list too short for the
                    // system gives no result rather than a partial one.
                    const int pos = Variant(p).toInt();
                    if (pos < 1 || pos > numbers.size())
                        throw RtError::standard(RtError::SubscriptOutOfRange);
                    line << numbers[pos - 1];
                }
                if (!line.isEmpty())
                    text += line.join(u',') + kCrLf;
            }
            rs->MoveNext();
        }
        // Drops the CR LF after the last line, two characters, as the text format has no line end
        // there.
        if (!text.isEmpty())
            text.chop(2);
        // The loop left the cursor past the last row; callers expect the recordset on its first
        // one. sResCombi is assigned after this, so a failure up to here keeps its old content.
        rs->MoveFirst();
        sResCombi = text;
        return rs;
    });
}

// An empty text is refused without a log record, while a text that holds characters but no digit
// throws and is logged. An edit is a delete plus an insert under a new key, so any copy of the old
// idSis held elsewhere is out of date after a successful save.
bool cSistemi::SalvaSistema(qint32& idSis, const QString& sistemaCombi, const QString& titolo, const QString& descrizione,
                            const QString& numeri, qint16 QtaNumeri, qint16 kColonne, qint16 nGiocate, qint16 iGaranzia)
{
    if (sistemaCombi.isEmpty())
        return false;
    return LibTrap(QStringLiteral("cSistemi.SalvaSistema()"), false, [&] {
        const QString cleaned = CombiTextFilter(sistemaCombi);
        if (cleaned.isEmpty())
            throw RtError(RtError::InvalidCall, QStringLiteral("Invalid procedure call or argument: the combinations hold no number"));
        // One detail row is stored per CR LF separated line: "1,2", CR LF, "3,4" makes two. A line
        // end of any other kind does not split, and the lines would share one row.
        const QStringList lines = cleaned.split(kCrLf);
        cConnectionDB& cn = connection();
        // Deletes and inserts stand or fall together: a failed save leaves the stored system as it was.
        if (!cn.beginTransaction())
            return false;
        // Created only once the transaction has begun. The returns below that come before commit
        // rely on this object to end the transaction.
        OwnTransaction tx(cn);
        // The key is taken first: its first statement writes, so the write lock is held from here
        // to the commit, and the edited system still counts among the keys given, even where the
        // database keeps no counter yet. A system another program deleted (or moved to a new key)
        // meanwhile deletes nothing below and is stored as new.
        const qint32 newId = takeNewKey(cn, keycounter::kSystems);
        if (newId == 0)
            return false;
        // Key 0 marks a new system, with nothing to remove. Otherwise both tables are cleared of
        // the old key, so lines taken out during the edit do not linger as detail rows.
        if (idSis != 0) {
            if (!cn.Execute(QStringLiteral("delete FROM tSistemi WHERE idSis=") + QString::number(idSis))
                || !cn.Execute(QStringLiteral("delete FROM tSistemaDetail WHERE idSis=") + QString::number(idSis)))
                return false;
        }
        const QString id = QString::number(newId);
        // The kind is fixed to "U", which makes GetSistemaCombi copy the stored lines as they are
        // instead of reading them as positions.
        const QString insert = QStringLiteral("INSERT INTO tSistemi (idSis,titolo,descrizione,numeri,qtaNumeri,nGiocate,kColonne,garanzia,sisTipo)VALUES(")
            + id + QStringLiteral(",'") + SAPEX(titolo) + QStringLiteral("','") + SAPEX(descrizione) + QStringLiteral("','")
            + SAPEX(numeri) + QStringLiteral("',") + QString::number(QtaNumeri) + u',' + QString::number(nGiocate) + u','
            + QString::number(kColonne) + u',' + QString::number(iGaranzia) + QStringLiteral(",'") + QStringLiteral("U")
            + QStringLiteral("')");
        if (!cn.Execute(insert))
            return false;
        for (const QString& line : lines)
            if (!cn.Execute(QStringLiteral("INSERT INTO tSistemaDetail (idSis,combinazione)VALUES(") + id + QStringLiteral(",'")
                            + SAPEX(line) + QStringLiteral("')")))
                return false;
        if (!tx.commit())
            return false;
        // Set after the commit, so that the caller never holds a key whose rows were not stored.
        idSis = newId;
        return true;
    });
}

bool cSistemi::DelSistema(qint32 lIdSis)
{
    return LibTrap(QStringLiteral("cSistemi.DelSistema()"), false, [&] {
        // The statements of keepKeysGiven stand ahead of the deletes in the list, while the
        // system's row still exists. The detail rows go before the system they belong to.
        return executeTogether(connection(), keepKeysGiven(keycounter::kSystems)
                                                 << QStringLiteral("delete FROM tSistemaDetail WHERE idSis =") + QString::number(lIdSis)
                                                 << QStringLiteral("delete FROM tSistemi WHERE idSis =") + QString::number(lIdSis));
    });
}

bool cSistemi::DelSistemaDetail(qint32 lID)
{
    return LibTrap(QStringLiteral("cSistemi.DelSistemaDetail()"), false, [&] {
        return executeTogether(connection(), {QStringLiteral("delete FROM tSistemaDetail WHERE idSis =") + QString::number(lID)});
    });
}

// ---- Combination texts and integral systems ----

QString cSistemi::CombiTextFilter(const QString& sCombi)
{
    if (sCombi.trimmed().isEmpty())
        return {};
    auto isDigit = [](QChar c) { return c >= u'0' && c <= u'9'; };
    const auto first = std::find_if(sCombi.begin(), sCombi.end(), isDigit);
    if (first == sCombi.end())
        return {};
    const auto last = std::find_if(sCombi.rbegin(), sCombi.rend(), isDigit);
    // Works from both ends: in "ab12;" the first digit is at 2 and one character follows the last,
    // so the cut runs from 2 up to 4 and gives "12". What lies between the outer digits is not
    // altered, separators included.
    const qsizetype from = first - sCombi.begin();
    const qsizetype to = sCombi.size() - (last - sCombi.rbegin()); // one past the last digit
    return sCombi.mid(from, to - from);
}

// All values are converted into a separate vector before the list is written, so an element that
// throws leaves the list unsorted but whole. Lists below two elements return before any
// conversion.
void cSistemi::ArrNumbersSort(QList<Variant>& pvarArray)
{
    if (pvarArray.size() < 2)
        return; // nothing is compared
    // A stable sort on the whole-number values orders exactly as the neighbour-swapping sort.
    std::vector<std::pair<qint32, Variant>> keyed;
    keyed.reserve(size_t(pvarArray.size()));
    for (const Variant& v : pvarArray)
        keyed.emplace_back(v.toInt(), v);
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (qsizetype i = 0; i < pvarArray.size(); ++i)
        pvarArray[i] = std::move(keyed[size_t(i)].second);
}

QString cSistemi::GetCombiNumbers(const QString& sCombi)
{
    if (sCombi.trimmed().isEmpty())
        return {};
    return LibTrap(QStringLiteral("cSistemi.GetCombiNumbers()"), QString(), [&] {
        QString cleaned = CombiTextFilter(sCombi);
        if (cleaned.isEmpty())
            throw RtError(RtError::InvalidCall, QStringLiteral("Invalid procedure call or argument: the combinations hold no number"));
        // Turns the lines into one comma list, so that a number is found once however many
        // combinations use it.
        cleaned.replace(kCrLf, QStringLiteral(","));
        QList<Variant> items;
        for (const QString& s : cleaned.split(u','))
            items << Variant(s);
        ArrNumbersSort(items);
        QStringList kept;
        QString previous;
        // After the sort equal numbers are neighbours, so comparing with the last one kept is
        // enough: the lines "5,1" and "1,3" give "1,3,5".
        for (const Variant& v : items) {
            const QString t = v.toText();
            if (t != previous) {
                kept << t;
                previous = t;
            }
        }
        return kept.join(u',');
    });
}

// Pairs old and new numbers by rank, then rewrites line by line. The lines "3,7" and "7,9" with
// "10,20,30" map 3 to 10, 7 to 20 and 9 to 30, giving "10,20" and "20,30". The new items are taken
// in the order given, not sorted.
QStringList cSistemi::GetSisNumsConvert(const QString& sCombi, const QString& sNumsNew, QString& sCombiRes)
{
    return LibTrap(QStringLiteral("cSistemi.GetSisNumsConvert()"), QStringList(), [&] {
        const QString cleaned = CombiTextFilter(sCombi);
        if (cleaned.isEmpty() && !sCombi.trimmed().isEmpty())
            throw RtError(RtError::InvalidCall, QStringLiteral("Invalid procedure call or argument: the combinations hold no number"));
        // GetCombiNumbers traps its own failures and returns an empty text, which here means no
        // old numbers; with a non-empty sNumsNew the counts then differ and the result is empty.
        const QStringList oldNumbers = itemsOf(GetCombiNumbers(cleaned), QStringLiteral(","));
        const QStringList newNumbers = itemsOf(sNumsNew, QStringLiteral(","));
        if (oldNumbers.size() != newNumbers.size())
            return QStringList();
        // Keyed by whole-number value, not by text, so the lookup below does not depend on how a
        // number is written in the line.
        QHash<qint32, QString> map;
        for (qsizetype i = 0; i < oldNumbers.size(); ++i)
            map.insert(Variant(oldNumbers[i]).toInt(), newNumbers[i]);
        QStringList result;
        QString text;
        for (const QString& line : cleaned.split(kCrLf)) {
            const QStringList items = itemsOf(line, QStringLiteral(","));
            if (items.isEmpty())
                continue;
            QStringList converted;
            for (const QString& item : items) {
                const auto it = map.constFind(Variant(item).toInt());
                if (it == map.constEnd())
                    throw RtError::standard(RtError::SubscriptOutOfRange);
                converted << *it;
            }
            result << converted.join(u',');
            text += result.last() + kCrLf;
        }
        if (!text.isEmpty())
            text.chop(2);
        // Written only when every line was converted; a throw in the loop leaves the caller's text
        // alone.
        sCombiRes = text;
        return result;
    });
}

// Multiplies n, n - 1, ... for nComb factors and divides by nComb factorial: for 5 and 2 that is 5
// * 4 / 2 = 10. When nComb exceeds nCifre a factor of 0 enters the product and keeps it at zero.
double cSistemi::ContaCombinazioniIntegrali(qint16 nCifre, qint16 nComb)
{
    return LibTrap(QStringLiteral("cStatustiche.ContaCombinazioniIntegrali()"), 0.0, [&] {
        double numerator = 0;
        qint32 x = nCifre;
        qint32 factorial = 1;
        for (qint32 i = 1; i <= nComb; ++i) {
            numerator = i == 1 ? double(x) : double(x) * numerator;
            x = toShort(x - 1);
            // The product is taken in 64 bits so that the limit can be tested before narrowing: 12
            // factorial is 479001600 and fits, 13 factorial is 6227020800 and throws.
            const qint64 f = qint64(factorial) * i;
            if (f > INT32_MAX)
                throw RtError::standard(RtError::Overflow);
            factorial = qint32(f);
        }
        const double c = numerator / factorial;
        // A factor after the 0 can be negative, as in 2 * 1 * 0 * -1 for 2 and 4, and that product
        // is -0.0.
        return c == 0 ? 0.0 : c; // no negative zero
    });
}

// Fills `index` row after row, each derived from the one before. For n 4 and k 2 the rows are 1,2;
// 1,3; 1,4; 2,3; 2,4; 3,4. Row r starts at element r * k.
qint32 cSistemi::CombinazioniStrBit(qint16 n, qint16 k, std::vector<qint16>& index, std::vector<qint32>* masks)
{
    return LibTrap(QStringLiteral("cStatistiche.CombinazioniStrBit() "), qint32(0), [&] {
        // The count fixes the size of the table and the number of steps. A failure inside the
        // count arrives here as 0 and throws again, so it leaves two log records.
        const qint32 c = rt::toInt32(ContaCombinazioniIntegrali(n, k));
        if (c < 1 || k < 1)
            throw RtError::standard(RtError::SubscriptOutOfRange);
        index.assign(size_t(c) * size_t(k), 0);
        // A mask has 32 bits, one per position. For a larger n the masks are skipped and the
        // caller's vector is not touched, while `index` is still filled.
        const bool withMasks = masks && n <= 32;
        if (withMasks)
            masks->assign(size_t(c), 0);
        auto maskOf = [&](const qint16* row) {
            qint32 m = 0;
            for (int j = 0; j < k; ++j)
                m |= bitMask[row[j] - 1];
            return m;
        };
        for (int j = 0; j < k; ++j)
            index[j] = qint16(j + 1);
        if (withMasks)
            (*masks)[0] = maskOf(index.data());
        for (qint32 r = 1; r < c; ++r) {
            const qint16* prev = index.data() + size_t(r - 1) * k;
            qint16* row = index.data() + size_t(r) * k;
            int i = k - 1; // the last column that can still advance (0-based)
            // Column i can rise to n - k + i + 1 at most, leaving room for the columns to its
            // right. After 1,4 with n 4 the last column is at its limit 4, so the first one
            // advances.
            while (i >= 0 && prev[i] >= n - k + i + 1)
                --i;
            if (i < 0)
                throw RtError::standard(RtError::SubscriptOutOfRange);
            // Columns left of i stay, column i goes up by one and those to the right follow on
            // without gaps, the smallest row that comes next: 1,4 becomes 2,3.
            std::copy(prev, prev + i, row);
            row[i] = qint16(prev[i] + 1);
            for (int j = i + 1; j < k; ++j)
                row[j] = qint16(row[j - 1] + 1);
            if (withMasks)
                (*masks)[size_t(r)] = maskOf(row);
        }
        return c;
    });
}

QString cSistemi::CombinazioniIntegraliString(const QString& sNumeri, qint16 iNumeroElementi)
{
    qint32 ignored = 0;
    return CombinazioniIntegraliString(sNumeri, iNumeroElementi, ignored);
}

QString cSistemi::CombinazioniIntegraliString(const QString& sNumeri, qint16 iNumeroElementi, qint32& nCombi)
{
    return LibTrap(QStringLiteral("cStatistiche.CombinazioniIntegraliString()"), QString(), [&] {
        const QStringList items = itemsOf(sNumeri, QStringLiteral(","));
        const qint16 k = iNumeroElementi;
        std::vector<qint16> index;
        // A failure sets nCombi to 0; the loop then does not run and the text is empty.
        nCombi = CombinazioniStrBit(toShort(items.size()), k, index);
        QString result;
        for (qint32 r = 0; r < nCombi; ++r) {
            for (int j = 0; j < k; ++j) {
                if (j > 0)
                    result += u',';
                result += items[index[size_t(r) * k + j] - 1];
            }
            result += kCrLf;
            // Events handled here can run other code of the program in mid-loop. The items and the
            // table are locals, but nCombi is the caller's variable and also the loop limit, so it
            // must stay alive and unchanged until the return.
            rt::yieldToEventLoop();
        }
        if (!result.trimmed().isEmpty())
            result.chop(2);
        return result;
    });
}
