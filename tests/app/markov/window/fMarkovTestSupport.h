#pragma once
// The Markov chain window on a database, and an independent reading of the archive text (plain
// loops, no SQL) to check its series, matrix and successors against.
#include "ArchiveText.h"
#include "WindowTestSupport.h"
#include "controls/Caption.h"
#include "controls/isButton.h"
#include "markov/window/fMarkov.h"
#include "ui/widgets/GridView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <vector>

namespace markovtest {

using testsupport::ArchiveRow;
using testsupport::archiveRows;

const QStringList kWheels = {QStringLiteral("BA"), QStringLiteral("CA"), QStringLiteral("FI"), QStringLiteral("GE"),
                             QStringLiteral("MI"), QStringLiteral("NA"), QStringLiteral("PA"), QStringLiteral("RM"),
                             QStringLiteral("TO"), QStringLiteral("VE"), QStringLiteral("RN")};

// The series the window must read: the numbers of the last `n` draw dates on or before `end`,
// on the given wheels, dates ascending and wheels in wheel-number order.
inline QStringList oracleSeries(int n, const QDate& end, const std::set<QString>& wheels)
{
    std::set<QDate> dates;
    for (const ArchiveRow& r : archiveRows())
        if (r.date <= end)
            dates.insert(r.date);
    std::vector<QDate> all(dates.begin(), dates.end());
    const QDate from = all.size() >= size_t(n) ? all[all.size() - size_t(n)] : QDate();
    std::vector<const ArchiveRow*> rows;
    for (const ArchiveRow& r : archiveRows())
        if (from.isValid() && r.date >= from && r.date <= end && wheels.count(r.wheel))
            rows.push_back(&r);
    std::stable_sort(rows.begin(), rows.end(), [](const ArchiveRow* a, const ArchiveRow* b) {
        return a->date != b->date ? a->date < b->date : kWheels.indexOf(a->wheel) < kWheels.indexOf(b->wheel);
    });
    QStringList series;
    for (const ArchiveRow* r : rows)
        for (int x : r->numbers)
            series << QString::number(x);
    return series;
}

// A transition table made with plain loops: states by first appearance, counts, row totals.
struct Transitions {
    QStringList states;
    std::map<QString, int> index;
    std::vector<std::vector<int>> counts;
    std::vector<int> totals;
    std::map<QString, int> occurrences;

    explicit Transitions(const QStringList& series)
    {
        for (const QString& s : series) {
            ++occurrences[s];
            if (!index.count(s)) {
                index[s] = int(states.size());
                states << s;
            }
        }
        counts.assign(size_t(states.size()), std::vector<int>(size_t(states.size()), 0));
        totals.assign(size_t(states.size()), 0);
        for (int i = 0; i + 1 < series.size(); ++i) {
            const int a = index[series[i]], b = index[series[i + 1]];
            ++counts[size_t(a)][size_t(b)];
            ++totals[size_t(a)];
        }
    }
    double percent(int r, int c) const
    {
        return totals[size_t(r)] ? 100.0 * counts[size_t(r)][size_t(c)] / totals[size_t(r)] : 0.0;
    }
};

// The window, opened through the factory on the program's connection.
class MarkovWindowTest : public windowtest::WindowTest {
protected:
    void TearDown() override
    {
        cMarkov::setRandomSource({});
        if (window)
            window->close();
        windowtest::flushDeletes();
        WindowTest::TearDown();
        archive.reset();
    }
    void useArchive()
    {
        archive = testsupport::FixtureDb::copyOfArchive();
        gConnection = archive->open();
        log.apply();
        ASSERT_TRUE(mPrecarica::PreloadRuoteAlias());
        sql.emplace(*gConnection);
    }
    // Every statement run on the archive copy (it lives as long as the connection).
    QStringList& statements() { return sql->statements; }
    fMarkov* open()
    {
        window = qobject_cast<fMarkov*>(FormFactory::openForm(QStringLiteral("fMarkov"), QStringLiteral("markovchain")));
        return window;
    }
    template <class T>
    T* at(const char* name)
    {
        return windowtest::part<T>(window.data(), name);
    }
    void selectWheels(const std::set<QString>& aliases)
    {
        auto* list = at<QListWidget>("lstRuote");
        for (int i = 0; i < list->count(); ++i)
            list->item(i)->setSelected(aliases.count(kWheels.value(i)) > 0);
    }
    void setDraws(int n)
    {
        auto* t = at<QLineEdit>("txtNumTrainingSet");
        t->setText(QString::number(n));
        window->setDtStartDtEnd();
    }
    void elabora()
    {
        emit at<isButton>("cmdElaboraDati")->Click();
        ASSERT_TRUE(windowtest::waitFor([this] { return !window->running(); }));
    }
    ui::GridModel* matrix() { return at<ui::GridView>("grdRes")->grid(); }
    ui::GridModel* successors() { return at<ui::GridView>("grdForecast")->grid(); }
    QDate lastDate() const { return archiveRows().back().date; }

    std::unique_ptr<testsupport::FixtureDb> archive;
    std::optional<testsupport::SqlCapture> sql;
    QPointer<fMarkov> window;
};

} // namespace markovtest
