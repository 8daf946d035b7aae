#pragma once
// The archive search window on the whole shipped archive, and an independent reading of the
// archive text to check its results against.
#include "ArchiveText.h"
#include "WindowTestSupport.h"
#include "archive/fMaster.h"
#include "controls/Caption.h"
#include "controls/ctlList.h"
#include "controls/isButton.h"

#include <QCheckBox>
#include <QDate>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <functional>
#include <map>
#include <set>
#include <vector>

namespace archivetest {

using Row = testsupport::ArchiveRow;
using testsupport::archiveRows;

// Dates, newest first, on which at least k of `numbers` came out together on one wheel of
// `wheels` (every wheel when empty), between `from` and `to`; with no numbers every draw date.
inline std::vector<QDate> oracle(const std::set<int>& numbers, int k, const std::set<QString>& wheels, QDate from,
                                 QDate to)
{
    std::set<QDate> found;
    for (const Row& r : archiveRows()) {
        if (r.date < from || r.date > to)
            continue;
        if (numbers.empty()) {
            found.insert(r.date);
            continue;
        }
        if (!wheels.empty() && !wheels.count(r.wheel))
            continue;
        int hits = 0;
        for (int n : r.numbers)
            hits += numbers.count(n) ? 1 : 0;
        if (hits >= k)
            found.insert(r.date);
    }
    return std::vector<QDate>(found.rbegin(), found.rend());
}

// A window of this folder on a copy of the whole archive.
template <class W>
class ArchiveFormTest : public windowtest::ArchiveCopyTest<W> {
protected:
    // Exactly the wheels of `aliases` selected in the window's wheel list.
    void selectWheels(const std::set<QString>& aliases)
    {
        auto* list = this->template at<QListWidget>("lstRuote");
        for (int i = 0; i < list->count(); ++i)
            list->item(i)->setSelected(aliases.count(list->item(i)->data(Qt::UserRole).toString()) > 0);
    }
};

// The archive search window tests.
class ArchiveWindowTest : public ArchiveFormTest<fMaster> {
protected:
    fMaster* open() { return openForm(QStringLiteral("fMaster"), QStringLiteral("Storico")); }
    // Runs a search by the button and waits for its end.
    void search()
    {
        emit at<isButton>("cmdCercaNumeri")->Click();
        ASSERT_TRUE(windowtest::waitFor([this] { return !window->searchRunning(); }));
    }
    // An advanced search, from reset filters, for `numbers` as typed, combination size `k`, on
    // `wheels` (every wheel when empty), from `from` to `to`.
    void searchFor(const QString& numbers, int k, const std::set<QString>& wheels, const QString& from,
                   const QString& to)
    {
        emit at<isButton>("cmdReimposta")->Click();
        windowtest::click(at<QCheckBox>("chkFilter"));
        QTest::keyClicks(at<QLineEdit>("txtNumeri"), numbers);
        windowtest::click(at<QRadioButton>(QStringLiteral("opt_Combination%1").arg(k - 1).toLatin1().constData()));
        if (!wheels.empty())
            selectWheels(wheels);
        at<QLineEdit>("dtpDa")->setText(from);
        at<QLineEdit>("dtpA")->setText(to);
        search();
    }
    std::vector<QDate> listedDates()
    {
        ctlList* list = at<ctlList>("listDate");
        std::vector<QDate> out;
        for (int r = 1; r <= list->Rows(); ++r)
            out.push_back(list->cell(r, 4).value().toDate());
        return out;
    }

    // A check of the window refusing its filter: how the filter is set, the one box, the focus after it.
    struct Refusal {
        const char* why;
        std::function<void()> arrange;
        const char* message;
        const char* focus;
    };
    // Each case after a filter reset with the focus on `focusFirst`: `act` shows only the case's
    // box and leaves the focus on its control; `unchanged` then checks that nothing was done.
    void expectRefusals(const std::vector<Refusal>& cases, const char* focusFirst, const std::function<void()>& act,
                        const std::function<bool()>& unchanged)
    {
        for (const Refusal& c : cases) {
            emit at<isButton>("cmdReimposta")->Click();
            at<QWidget>(focusFirst)->setFocus();
            c.arrange();
            boxes.shown.clear();
            act();
            EXPECT_EQ(boxes.lines(), QStringList{QString::fromUtf8(c.message)}) << c.why;
            ASSERT_TRUE(window->focusWidget()) << c.why;
            EXPECT_EQ(window->focusWidget()->objectName(), QString::fromLatin1(c.focus)) << c.why;
            EXPECT_TRUE(unchanged()) << c.why;
        }
    }
};

} // namespace archivetest
