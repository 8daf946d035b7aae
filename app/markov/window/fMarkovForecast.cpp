// The Markov window's forecasts: the transition-matrix blocks, the next-number report, the
// removal of numbers drawn in the last draws and the tickets.
#include "fMarkov.h"
#include "core/mDB.h"
#include "core/mFunctions.h"
#include "core/mMain.h"
#include "connector/cConnectionDB.h"
#include "forms/FormLook.h"
#include "forms/mFuncApp.h"
#include "numeric/cArrFunc.h"
#include "numeric/mFuncAppDraws.h"
#include "numeric/mFuncAppPlay.h"

#include "runtime/Dates.h"
#include "runtime/Numbers.h"
#include "runtime/RtError.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <algorithm>
#include <cmath>
#include <limits>

namespace {

const QString kCrLf = QStringLiteral("\r\n");
const QString kRule = QString(100, u'_');

// Works on its own copy, so the caller's list keeps the semicolons that the splitting and ticket
// calls are given as separator; commas appear only in text meant for reading.
QString shown(QString list) { return list.replace(u';', u','); }

// A not dimensioned array gives an empty list, just as a dimensioned one without elements does, so
// callers need only test isEmpty().
QStringList toList(const DynArray<QString>& a)
{
    QStringList out;
    if (a.isDimensioned())
        for (const QString& s : a.values())
            out << s;
    return out;
}

// A whole number read from a setting; one that holds none fails the report (type mismatch).
int settled(std::optional<int> value)
{
    // Throws instead of falling back on a default, so that an unreadable setting stops the
    // calculation and does not quietly change its result.
    if (!value)
        throw RtError::standard(RtError::TypeMismatch);
    return *value;
}

// One decimal, decimal comma ("#0.0").
QString oneDecimal(double v)
{
    // QString::number writes a point whatever the locale, so one replacement is enough: 12.34
    // gives "12,3" and 7 gives "7,0".
    return QString::number(v, 'f', 1).replace(u'.', u',');
}

} // namespace

// Puts each non-empty piece that SplitDuplicateString returns on a line of its own. Besides being
// printed, the result is split again on kCrLf by Previsione2(), so the line break must stay the
// same in both places.
QString fMarkov::SplitChainRuns(const QString& list)
{
    if (list.isEmpty())
        return QString();
    QStringList runs;
    for (const QString& piece : toList(mFuncApp::SplitDuplicateString(list, QStringLiteral(";"))))
        if (!piece.isEmpty())
            runs << piece;
    return runs.join(kCrLf);
}

int fMarkov::ticketSeed() const
{
    // Both methods read the seed alike: its leading number, an empty text giving 0.
    const QString seed = m_txtSeed->text();
    // Only a blank text means 0 here; other text in which checkedWhole finds no number makes
    // settled() throw.
    if (seed.trimmed().isEmpty())
        return 0;
    return settled(rt::checkedWhole(seed, std::numeric_limits<int>::min(), std::numeric_limits<int>::max(),
                                    rt::NumberForm::Leading));
}

QStringList fMarkov::tickets(const QString& list)
{
    // QString::toInt gives 0 for text that is not a number, so these two boxes do not fail here,
    // while ticketSeed() below can throw.
    const int columns = m_cmbColonne->currentText().toInt();
    const int count = m_cmbNumGiocate->currentText().toInt();
    return toList(mFuncApp::GenerateNumsSeq(list, columns, count, QStringLiteral(";"), ticketSeed(),
                                            m_txtJumpColCombi->text()));
}

QString fMarkov::ticketBlock(const QStringList& list)
{
    QString block;
    // When the end date cannot be read, the statistics are still requested, with an empty start
    // text.
    const std::optional<QDate> end = rt::readDate(m_dtpA->text());
    for (const QString& ticket : list) {
        block += shown(ticket) + kCrLf;
        // Lines carrying this marker are printed like the others but get no statistics.
        if (m_chkStat->isChecked() && !ticket.contains(QStringLiteral("DUPLICATO"))) {
            // The period is 3650 days, ten times 365, so it falls a few days short of ten calendar
            // years because leap days are not counted.
            const QString start = end ? rt::dateText(end->addDays(-3650)) : QString();
            block += mFuncApp::GetStatNums(ticket, start, m_dtpA->text(),
                                           mFuncApp::ListSelectedToCsv(m_lstRuote, false, true), QStringLiteral(";"))
                     + kCrLf;
        }
    }
    return block;
}

// Turns each entry of the forecast matrix into a cleaned list, then writes one round of output per
// entry for the chosen method. Returns false when the matrix is empty or a step throws, and true
// otherwise.
bool fMarkov::computeForecast()
{
    FormLook::WaitCursor hourglass;
    // The cached draws live for one forecast only: they are dropped here and again on the way out,
    // so a later forecast reads the archive afresh.
    m_drawn.reset();
    try {
        m_model->setStepForecast(m_cmbStep->currentText().toInt());
        const QStringList table = m_model->GetForecastMatrix();
        // Leaves before m_res is cleared, so the ticket text of the previous forecast is still
        // there after an empty matrix.
        if (table.isEmpty())
            return false;
        std::vector<QStringList> lists;
        for (const QString& step : table) {
            DynArray<QString> items(std::vector<QString>(), 0);
            for (const QString& s : step.split(u';'))
                items.append(s);
            if (m_chkRemDup->isChecked()) {
                DynArray<QString> distinct;
                cArrFunc().FilterDuplicates(items, distinct, 0);
                items = distinct;
            }
            QStringList cleaned = toList(items);
            // Removes the entries whose text is exactly "0"; without duplicate removal "5;0;12;5"
            // becomes 5, 12, 5. An entry with nothing else gives an empty list, which still counts
            // as a step.
            cleaned.removeAll(QStringLiteral("0"));
            lists.push_back(cleaned);
        }
        // Cleared only once the lists are all built, so a failure while preparing them leaves the
        // earlier tickets in place.
        m_res.clear();
        for (size_t k = 0; k < lists.size(); ++k) {
            if (m_optMetodo[0]->isChecked())
                writeTransitionBlock(int(k) + 1, lists[k]);
            if (m_optMetodo[1]->isChecked()) {
                // This method takes its chains from the model and not from lists[k]; the loop only
                // decides how many reports are made.
                const QString report = Previsione2(m_chkRemDup->isChecked());
                if (!report.isEmpty())
                    msgDebug(shown(report));
                msgDebug(kRule);
                msgDebug(QString());
            }
        }
    } catch (const std::exception&) {
        QString l = QStringLiteral("fMarkov.loadForecast()");
        showOutput();
        mFunctions::LogError(l);
        m_drawn.reset();
        return false;
    }
    m_drawn.reset();
    return true;
}

// Headings and numbers go straight to msgDebug, while the tickets are collected in m_res, so the
// two outputs grow side by side and the order of calls here fixes the order in both.
void fMarkov::writeTransitionBlock(int step, const QStringList& list)
{
    const QString joined = list.join(u';');
    msgDebug(QStringLiteral("**** ") + QString::number(step) + QString::fromUtf8("° colpo ****"));
    msgDebug(QStringLiteral("[MATRICE DI TRANSIZIONE - SEQUENZE NUMERICHE PREVISTE] => ") + QString::number(list.size())
             + QStringLiteral(" numeri totali"));
    msgDebug(shown(SplitChainRuns(joined)));
    msgDebug(QString());
    const QStringList made = tickets(joined);
    if (!made.isEmpty()) {
        msgDebug(QStringLiteral("[PREVISONE MATRICE DI TRANSIZIONE]"));
        m_res += ticketBlock(made);
        msgDebug(QString());
    }
    if (m_chkEscludiSortiti->isChecked()) {
        const QString kept = Previsione3(joined);
        // Splitting an empty text would still give one empty piece and report a count of 1, hence
        // the separate case for 0.
        const int count = kept.isEmpty() ? 0 : int(kept.split(u';').size());
        msgDebug(QStringLiteral("[ESCLUSI SORTITI NELLE ULTIME ") + m_txtSortiti->text() + QStringLiteral(" ESTR.] => ")
                 + QString::number(count) + QStringLiteral(" numeri totali"));
        msgDebug(shown(SplitChainRuns(kept)));
        msgDebug(QString());
        // Makes a second set of tickets from the reduced list, with the same seed and sizes as the
        // first.
        const QStringList keptTickets = tickets(kept);
        if (!keptTickets.isEmpty()) {
            m_res += ticketBlock(keptTickets);
            msgDebug(QString());
        }
    }
    msgDebug(kRule);
    msgDebug(QString());
}

// Repeats the chain search for several rounds, keeps the round whose best run has the highest
// mean, and builds the tickets from its runs, best first. The report has the tickets first and
// then the kept runs with their percentages.
QString fMarkov::Previsione2(bool bRemDup)
{
    return mFunctions::Trap(QStringLiteral("fMarkov.Previsione2()"), QString(), [&] {
        // The limits are half the int range, so doubling cannot overflow. A setting of 3 gives 6
        // rounds; zero or a negative value still gives one, because the loop tests its condition
        // at the end.
        const int rounds = 2 * settled(rt::checkedWhole(m_txtPrecisione->text(), -1073741824, 1073741823));
        struct Row {
            double mean;
            QString meanText;
            QString run;
        };
        // Starting from 0 with a strict comparison means that a round whose top mean is 0 is not
        // kept, and that of two equal rounds the earlier one stays.
        double best = 0;
        std::vector<Row> bestTable;
        int done = 0;
        do {
            std::vector<Row> table;
            const QString inputs = m_model->GetInputValues(false);
            for (const QString& start : inputs.split(u';', Qt::SkipEmptyParts)) {
                const QString chain = m_model->GetMarkovChain2(start, true);
                if (chain.isEmpty())
                    continue;
                for (const QString& run : SplitChainRuns(chain).split(kCrLf, Qt::SkipEmptyParts)) {
                    qint32 lErr = 0;
                    QString note;
                    const QString meanText = rt::numberText(m_model->GetProbSerieObjects(run, lErr, note));
                    // The mean is read back from its own text, so that sorting compares the value
                    // as rounded by that text.
                    table.push_back({rt::strictNumber(meanText), meanText, run});
                }
            }
            // Highest mean first; equal means keep the order they were found in.
            std::stable_sort(table.begin(), table.end(), [](const Row& a, const Row& b) { return a.mean > b.mean; });
            // Rounds are compared by their first row alone, which the sort has just made the
            // highest; the rest of the table plays no part.
            if (!table.empty() && table.front().mean > best) {
                best = table.front().mean;
                bestTable = std::move(table);
            }
            ++done;
        } while (done < rounds);

        QStringList lines;
        for (const Row& r : bestTable) {
            const QString line = oneDecimal(r.mean) + QStringLiteral("% )") + u'\t' + shown(r.run);
            // Repeats are judged by the printed line: the same run with means 12.31 and 12.34
            // prints "12,3% )" twice and is listed once.
            if (!lines.contains(line))
                lines << line;
        }
        // Enough numbers to fill the tickets without reuse: 10 tickets of 5 columns ask for 50.
        const int wanted = m_cmbNumGiocate->currentText().toInt() * m_cmbColonne->currentText().toInt();
        QString pool;
        cAIFunctions ai;
        for (const Row& r : bestTable) {
            // The pool is cleaned after each added run, so the count tested below covers only
            // numbers that remain usable. If the runs end first, the tickets are made from
            // whatever was gathered.
            pool = pool.isEmpty() ? r.run : pool + u';' + r.run;
            if (bRemDup)
                pool = ai.RemoveDuplicateItemsInString(pool, QStringLiteral(";"));
            // May return an empty text when nothing is left; the next run then starts the pool
            // again without a leading separator. The cached draws keep this from querying the
            // archive for each run.
            if (m_chkEscludiSortiti->isChecked())
                pool = Previsione3(pool);
            if (mFuncApp::CountItems(pool, QStringLiteral(";"), true) >= wanted)
                break;
        }
        QString report = QStringLiteral("[PREVISIONE NEXT NUMBER]") + kCrLf;
        if (pool.isEmpty())
            report += QStringLiteral("NESSUNA PREVISIONE DISPONIBILE (Modificare i filtri di ricerca)") + kCrLf;
        else
            report += ticketBlock(tickets(pool));
        report += kCrLf;
        report += QStringLiteral("[PROBABILITA' CATENE DI MARKOV (NEXT NUMBER)]") + kCrLf;
        if (lines.isEmpty())
            report += QStringLiteral("NESSUN NUMERO TROVATO (Modificare i filtri di ricerca)") + kCrLf;
        for (const QString& line : lines)
            report += line + kCrLf;
        return report;
    });
}

QString fMarkov::Previsione3(const QString& list)
{
    return mFunctions::Trap(QStringLiteral("fMarkov.Previsione3()"), QString(), [&] {
        const int n = settled(rt::checkedWhole(m_txtSortiti->text(), -32768, 32767));
        const QString positions = mFuncApp::ListSelectedToCsv(m_lstRuote, false, false);
        // An absent result stands both for "no number left" and for a failure that was logged, and
        // either one becomes an empty text here.
        const std::optional<QList<double>> kept =
            RimuoviNumeriSortitiInPrec(m_dtpA->text(), list, positions, n, QStringLiteral(";"));
        QStringList out;
        if (kept)
            for (double v : *kept)
                out << rt::numberText(v);
        return out.join(u';');
    });
}

// Builds the query from the inside out: matches per column, then a count per draw, then a join
// back to storico for the date, the wheel and the five numbers. With no wheel positions the wheel
// filter is left out.
QString fMarkov::removalSql(const QString& inList, const QString& startDate, const QString& endDate,
                            const QString& wheelPositions) const
{
    QString wheels;
    const QString quoted = wheelPositions.isEmpty() ? QString() : mDB::FormatRuoteToSql(wheelPositions, false, true);
    if (!quoted.isEmpty())
        for (const QString& q : quoted.split(u','))
            wheels = mDB::SqlOr(wheels, QStringLiteral("ruota=") + q);
    // AND binds tighter than OR in SQL; without the brackets the date limits would apply to one
    // wheel of the list only.
    if (!wheels.isEmpty())
        wheels = u'(' + wheels + u')';
    // Both ends of the period are included.
    QString where = mDB::SqlAnd(QStringLiteral("(sto.dtEstr >=") + mFunctions::sqlDateTime(Variant(startDate)) + u')',
                                QStringLiteral("(sto.dtEstr <=") + mFunctions::sqlDateTime(Variant(endDate)) + u')');
    where = mDB::SqlAnd(where, wheels);
    QString sql = QStringLiteral("SELECT s2.id, s2.numeriTrovati,sto.dtEstr,sto.ConcorsoNumero,sto.estr1,sto.estr2,sto.estr3,sto.estr4,sto.estr5 FROM storico AS sto inner join(")
                  + QStringLiteral("SELECT s1.id, s1.numeriTrovati From (")
                  + QStringLiteral("SELECT s.id, Count(*) AS numeriTrovati FROM (");
    // One SELECT per number column. Union All keeps repeated ids, so a draw matching in three
    // columns appears three times and Count(*) gives 3; a plain UNION would reduce it to 1.
    for (int i = 1; i <= 5; ++i)
        sql += QStringLiteral("SELECT id from storico where estr%1 IN(").arg(i) + inList
               + (i < 5 ? QStringLiteral(") Union All ") : QStringLiteral("))  AS s "));
    sql += QStringLiteral("GROUP BY s.id Having (Count(s.id) >=") + QStringLiteral("1") + QStringLiteral(")) s1) s2 ")
           + QStringLiteral("on sto.id = s2.id");
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where;
    sql += QStringLiteral(" ORDER BY sto.dtEstr");
    return sql;
}

std::optional<QList<double>> fMarkov::RimuoviNumeriSortitiInPrec(const QString& endDate, const QString& numbers,
                                                                  const QString& wheels, int n, const QString& sep)
{
    try {
        const DynArray<double> values = m_ai->StrToDblArray(numbers, sep, 0);
        QList<double> given;
        if (values.isDimensioned())
            for (double v : values.values())
                given << v;
        // The numbers drawn in the period are read once per forecast: every list of the forecast
        // asks about the same draws. The statement asks for every number of the game, so only
        // whole numbers written by the program ever reach it.
        const QString key = endDate + u'|' + wheels + u'|' + QString::number(n);
        if (!m_drawn || m_drawn->key != key) {
            DrawnCache cache;
            cache.key = key;
            // The end date and n together give the first date of the period, so n is part of the
            // cache key as well.
            const Variant start = m_lotto->GetDataEstrazioneDaConta(n, Variant(endDate));
            const QString startText = start.isDate() ? rt::dateText(start.toDate()) : start.toText();
            QStringList all;
            for (int i = 1; i <= 90; ++i)
                all << QString::number(i);
            ado::RecordsetPtr rs;
            if (!gConnection || !gConnection->rsOpen(rs, removalSql(all.join(u','), startText, endDate, wheels))) {
                // The failure is cached like a result, so further lists with the same key neither
                // query again nor repeat the warning.
                cache.failed = true;
            } else {
                int cols[5];
                for (int i = 0; i < 5; ++i)
                    cols[i] = rs->columnIndex(QStringLiteral("estr%1").arg(i + 1));
                while (!rs->EOF_()) {
                    for (int c : cols)
                        cache.drawn.insert(rs->value(c).toInt());
                    rs->MoveNext();
                }
                gConnection->rsClose(rs);
            }
            m_drawn = cache;
            // A failed read keeps every number: it never passes for "all drawn".
            if (cache.failed)
                mFunctions::MsgWarning(QStringLiteral(
                    "Impossibile leggere le ultime estrazioni: i numeri sortiti non sono stati rimossi dalla previsione."));
        }
        if (m_drawn->failed)
            return given;
        QList<double> kept;
        // A value with decimals is kept without a lookup; otherwise int(v) would treat 12.5 as 12
        // and drop it whenever 12 was drawn.
        for (double v : given)
            if (v != std::floor(v) || !m_drawn->drawn.contains(int(v)))
                kept << v;
        if (kept.isEmpty())
            return std::nullopt;
        return kept;
    } catch (const std::exception&) {
        QString l = QStringLiteral("fMarkov.RimuoviNumeriSortitiInPrec()");
        mFunctions::LogError(l);
        // Unlike a failed read, an exception gives no list at all. One thrown before the cache is
        // stored leaves m_drawn as it was, so the next call tries again.
        return std::nullopt;
    }
}
