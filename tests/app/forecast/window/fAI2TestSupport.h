#pragma once
// The "Intelligenza Artificiale" window on a copy of the whole shipped archive, and the samples
// its statistics rest on, read from the archive text with plain loops.
#include "ArchiveText.h"
#include "HookScopes.h"
#include "SeedScope.h"
#include "WindowTestSupport.h"
#include "controls/isButton.h"
#include "forecast/cVIZU_B.h"
#include "forecast/window/fAI2.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <cmath>
#include <map>
#include <optional>
#include <set>
#include <vector>

namespace aitest {

using testsupport::ArchiveRow;
using testsupport::archiveRows;

inline QString dateText(const QDate& d) { return d.toString(QStringLiteral("dd/MM/yyyy")); }

// Every draw date of the archive, oldest first.
inline const std::vector<QDate>& drawDates()
{
    static const std::vector<QDate> dates = [] {
        std::set<QDate> s;
        for (const ArchiveRow& r : archiveRows())
            s.insert(r.date);
        return std::vector<QDate>(s.begin(), s.end());
    }();
    return dates;
}

// The n-th most recent draw date on or before `end` (1 = the latest).
inline QDate nthBack(int n, const QDate& end)
{
    const std::vector<QDate>& d = drawDates();
    int seen = 0;
    for (auto it = d.rbegin(); it != d.rend(); ++it)
        if (*it <= end && ++seen == n)
            return *it;
    return {};
}

inline std::optional<std::array<int, 5>> wheelDraw(const QString& alias, const QDate& date)
{
    static const std::map<std::pair<QDate, QString>, std::array<int, 5>> byKey = [] {
        std::map<std::pair<QDate, QString>, std::array<int, 5>> m;
        for (const ArchiveRow& r : archiveRows())
            m[{r.date, r.wheel}] = r.numbers;
        return m;
    }();
    const auto it = byKey.find({date, alias});
    if (it == byKey.end())
        return std::nullopt;
    return it->second;
}

// The two paired samples of k examples ending at `end`: type 0 pairs draws 1-2, 3-4, ...; type 1
// every draw with the next. Position p of an input draw is paired with position p of its target.
struct Samples {
    std::vector<double> in, tg;
};
inline Samples samples(const QString& alias, const QDate& end, int k, int type)
{
    const int back = type == 0 ? 2 * k : k + 1;
    std::vector<QDate> dates;
    for (int i = back; i >= 1; --i)
        dates.push_back(nthBack(i, end));
    Samples s;
    const size_t step = type == 0 ? 2 : 1;
    for (size_t i = 0; i + 1 < dates.size(); i += step) {
        const auto a = wheelDraw(alias, dates[i]);
        const auto b = wheelDraw(alias, dates[i + 1]);
        for (int p = 0; p < 5; ++p) {
            s.in.push_back(a ? (*a)[size_t(p)] : 0);
            s.tg.push_back(b ? (*b)[size_t(p)] : 0);
        }
    }
    return s;
}

inline double mean(const std::vector<double>& v)
{
    double s = 0;
    for (double x : v)
        s += x;
    return s / double(v.size());
}

inline double sampleVariance(const std::vector<double>& v)
{
    const double m = mean(v);
    double s = 0;
    for (double x : v)
        s += (x - m) * (x - m);
    return s / double(v.size() - 1);
}

inline double pearson(const std::vector<double>& x, const std::vector<double>& y)
{
    const double mx = mean(x), my = mean(y);
    double sxy = 0, sxx = 0, syy = 0;
    for (size_t i = 0; i < x.size(); ++i) {
        sxy += (x[i] - mx) * (y[i] - my);
        sxx += (x[i] - mx) * (x[i] - mx);
        syy += (y[i] - my) * (y[i] - my);
    }
    return sxy / std::sqrt(sxx * syy);
}

// "#0.00" as the report writes it.
inline QString twoDecimals(double v)
{
    double r = std::nearbyint(v * 100) / 100;
    if (r == 0)
        r = 0;
    return QString::number(r, 'f', 2).replace(u'.', u',');
}

// The report's lines (CR LF ends).
inline QStringList reportLines(const QString& report) { return report.split(QStringLiteral("\r\n")); }

class AIWindowTest : public windowtest::WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        archive = testsupport::FixtureDb::copyOfArchive();
        gConnection = archive->open();
        log.apply();
        ASSERT_TRUE(mPrecarica::PreloadRuoteAlias());
    }
    void TearDown() override
    {
        if (window)
            window->close();
        windowtest::waitFor([this] { return !window || !window->isRunning(); });
        windowtest::flushDeletes();
        WindowTest::TearDown();
        archive.reset();
    }
    fAI2* open()
    {
        window = qobject_cast<fAI2*>(
            FormFactory::openForm(QStringLiteral("fAI2"), QStringLiteral("Intelligenza Artificiale")));
        return window;
    }
    template <class T>
    T* at(const char* name)
    {
        return windowtest::part<T>(window.data(), name);
    }
    cVIZU_B* net() { return at<cVIZU_B>("NNTLSTM"); }
    void selectWheels(const std::set<QString>& aliases)
    {
        auto* list = at<QListWidget>("lstRuote");
        for (int i = 0; i < list->count(); ++i)
            list->item(i)->setSelected(aliases.count(list->item(i)->data(Qt::UserRole).toString()) > 0);
    }
    QStringList selectedWheels()
    {
        QStringList out;
        auto* list = at<QListWidget>("lstRuote");
        for (int i = 0; i < list->count(); ++i)
            if (list->item(i)->isSelected())
                out << list->item(i)->data(Qt::UserRole).toString();
        return out;
    }
    // Few epochs, so that a run on the archive stays short.
    void limitEpochs(int epochs)
    {
        if (!at<QCheckBox>("chkMaxEpoch")->isChecked())
            windowtest::click(at<QCheckBox>("chkMaxEpoch"));
        at<QLineEdit>("txtMaxEpoch")->setText(QString::number(epochs));
    }
    QDate lastDraw() const { return drawDates().back(); }

    std::unique_ptr<testsupport::FixtureDb> archive;
    QPointer<fAI2> window;
    testsupport::SeedScope seed{20261214};
};

} // namespace aitest
