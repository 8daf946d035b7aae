/*
 * Works out how likely a played set of numbers is to hit, in theory and as observed, and lists the
 * combinations of those numbers. The setters for numbers and wheels derive the played quantities
 * from comma texts, and CalcolaNumEstrDaPerc feeds these with the combination size into the
 * theoretical percentage. CombinazioniSempliciString uses the same numbers and size to turn the
 * position table of CombinazioniS into text lines.
 */
#include "cStatistiche.h"
#include "connector/cConnectionDB.h"
#include "liblog/LibLogError.h"
#include "runtime/Numbers.h"
#include "runtime/RtError.h"
#include "runtime/Yield.h"

#include <cmath>

namespace {
// Items of a comma list, empty ones included; blank text leaves the count unchanged.
void countItems(const QString& text, short& count)
{
    // Items are one more than the commas: "1,5,9" has two commas and counts 3.
    if (!text.trimmed().isEmpty())
        count = rt::toInt16(double(text.count(u',') + 1));
}
} // namespace

cStatistiche::cStatistiche() : m_distanze(std::make_shared<cDistanze>()) {}

void cStatistiche::setActiveConnection(std::shared_ptr<cConnectionDB> connection)
{
    m_connection = connection;
    // The move comes after the copy above; the other way round m_connection would end up empty.
    m_distanze->setActiveConnection(std::move(connection));
}

void cStatistiche::setEstrNumeriString(const QString& v)
{
    m_numeriString = v;
    countItems(v, m_numeriGiocatiQta);
}

void cStatistiche::setEstrRuoteString(const QString& v)
{
    m_ruoteString = v;
    countItems(v, m_ruoteGiocateQta);
}

double cStatistiche::CalcolaCombSemplici(short nCifre, short nComb) const
{
    // Floating point, because the product outgrows 32 bits: for 90 and 5 it is 5273912160, which
    // divided by 120 gives 43949268.
    double num = 0, den = 1, m = nCifre;
    for (int i = 1; i <= nComb; ++i) {
        num = i == 1 ? m : num * m;
        m -= 1;
        den *= i;
    }
    return num / den;
}

double cStatistiche::CalcolaPercTeorica(short QtaNumeriGiocati, short kComb, short QtaRuoteGiocate) const
{
    return LibTrap(QStringLiteral("cStatistiche.CalcolaPercTeorica()"), 0.0, [&] {
        const int n = QtaNumeriGiocati;
        // S counts the five-number draws with fewer than kComb hits: first those with none, then i
        // hits among the n played and 5 - i among the rest. For one number and kComb 1, q is 85/90
        // and the result about 5.56 percent.
        double S = CalcolaCombSemplici(short(90 - n), 5);
        for (int i = 1; i <= kComb - 1; ++i)
            S += CalcolaCombSemplici(short(n), short(i)) * CalcolaCombSemplici(short(90 - n), short(5 - i));
        double q = S / CalcolaCombSemplici(90, 5);
        // q is the chance of missing on one wheel; missing on all of them is its power, the wheels
        // being drawn independently.
        if (QtaRuoteGiocate > 1)
            q = std::pow(q, QtaRuoteGiocate);
        return (1 - q) * 100;
    });
}

double cStatistiche::EstrCalcolaPercEffettiva() const
{
    return LibTrap(QStringLiteral("cStatistiche.EstrCalcolaPercEffettiva()"), 0.0, [&] {
        const int N = m_contaTutteNelleDate;
        return N > 0 ? double(m_contaSortiteNelleDate) / N * 100 : 0.0;
    });
}

double cStatistiche::CalcolaNumEstrDaPerc(bool bEffettiva) const
{
    const double p = bEffettiva ? EstrCalcolaPercEffettiva()
                                : CalcolaPercTeorica(m_numeriGiocatiQta, m_combinazione, m_ruoteGiocateQta);
    // The average number of draws per hit: 5.56 percent gives about 18. -1 stands for no
    // percentage to divide by.
    return p > 0 ? 100 / p : -1;
}

bool cStatistiche::CombinazioniS(short n, short k, std::vector<std::vector<int>>& table) const
{
    try {
        // The row count is a 32-bit bound: a larger one overflows (6) instead of asking for
        // more memory than any machine has.
        const int total = rt::toInt32(CalcolaCombSemplici(n, k));
        if (total < 1)
            throw RtError::standard(RtError::SubscriptOutOfRange);
        const auto rows = size_t(total);
        table.assign(rows, std::vector<int>(size_t(k)));
        for (int j = 0; j < k; ++j)
            table[0][size_t(j)] = j + 1;
        for (size_t r = 1; r < rows; ++r) {
            const std::vector<int>& prev = table[r - 1];
            std::vector<int>& row = table[r];
            int j = k; // 1-based column
            // Looks from the right for a column below its limit n - k + j. With n 5 and k 3, row
            // 1,4,5 has columns 3 and 2 at their limits, so column 1 advances and the next row is
            // 2,3,4.
            while (j > 0 && prev[size_t(j - 1)] >= n - k + j)
                --j;
            if (j == 0)
                throw RtError::standard(RtError::SubscriptOutOfRange);
            for (int c = 1; c < j; ++c)
                row[size_t(c - 1)] = prev[size_t(c - 1)];
            row[size_t(j - 1)] = prev[size_t(j - 1)] + 1;
            for (int c = j + 1; c <= k; ++c)
                row[size_t(c - 1)] = row[size_t(c - 2)] + 1;
        }
        return true;
    } catch (const std::exception& e) {
        LibLogError(QStringLiteral("cStatistiche.CombinazioniS()"), e);
        return false;
    }
}

std::optional<QStringList> cStatistiche::CombinazioniSempliciString() const
{
    const QStringList items = m_numeriString.split(u',');
    const short n = rt::toInt16(double(items.size()));
    std::vector<std::vector<int>> table;
    // CombinazioniS has already logged its failure, so none is logged here; nullopt tells the
    // caller apart a failure from a list.
    if (!CombinazioniS(n, m_combinazione, table))
        return std::nullopt;
    try {
        QStringList list;
        for (const std::vector<int>& row : table) {
            QStringList line;
            for (int p : row)
                line << items.at(p - 1);
            list << line.join(u',');
            rt::yieldToEventLoop();
        }
        return list;
    } catch (const std::exception& e) {
        LibLogError(QStringLiteral("cStatistiche.CombinazioniSempliciString()"), e);
        return std::nullopt;
    }
}
