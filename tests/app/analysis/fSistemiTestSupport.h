#pragma once
// The number systems window on a fixture database, the modal picker driven from a timer, and
// the main window's topmost state.
#include "WindowTestSupport.h"
#include "analysis/fRuoteSelection.h"
#include "analysis/fSistemi.h"
#include "controls/Caption.h"
#include "controls/ctlList.h"
#include "controls/ctlNumSel.h"
#include "controls/isButton.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTimer>
#include <functional>
#include <memory>
#include <vector>

namespace systemstest {

// Four user systems and one shipped one (positions into "10,20,30").
inline const char* const kSystems =
    "INSERT INTO tSistemi (idSis,titolo,descrizione,numeri,qtaNumeri,nGiocate,kColonne,garanzia,sisTipo) VALUES "
    "(1,'Alfa','prima','1,2,3,4',4,3,3,2,'U'),"
    "(2,'Beta','seconda','1,2,3,4,5',5,3,3,2,'U'),"
    "(3,'Gamma','terza','1,2,3,4',4,2,3,3,'U'),"
    "(4,'Ridotto','spedito','10,20,30',3,2,2,2,'S');"
    "INSERT INTO tSistemaDetail (idSis,combinazione) VALUES "
    "(1,'1,2,3'),(1,'2,3,4'),(1,'1,3,4'),"
    "(2,'1,2,3'),(2,'3,4,5'),(2,'1,4,5'),"
    "(3,'1,2,3'),(3,'2,3,4'),"
    "(4,'1,3'),(4,'2,3');";

// The systems window over a database made of the schema, the seed and `extraSql`.
class SystemsWindowTest : public windowtest::WindowTest {
protected:
    // `wholeArchive`: a copy of the shipped database instead (its systems are the shipped ones).
    explicit SystemsWindowTest(std::string extraSql = kSystems, bool wholeArchive = false)
        : m_extra(std::move(extraSql)), m_wholeArchive(wholeArchive)
    {
    }
    void SetUp() override
    {
        WindowTest::SetUp();
        fixture = m_wholeArchive ? testsupport::FixtureDb::copyOfArchive()
                                 : std::make_unique<testsupport::FixtureDb>(m_extra);
        gConnection = fixture->open();
        log.apply();
        ASSERT_TRUE(mPrecarica::PreloadRuoteAlias());
    }
    void TearDown() override
    {
        if (window)
            window->close();
        windowtest::flushDeletes();
        WindowTest::TearDown();
        fixture.reset();
    }
    fSistemi* open()
    {
        window = qobject_cast<fSistemi*>(FormFactory::openForm(QStringLiteral("fSistemi"), QStringLiteral("Sistemi")));
        return window;
    }
    template <class T>
    T* at(const char* name)
    {
        return windowtest::part<T>(window.data(), name);
    }
    // Row of the list whose system has this id; 0 when not listed.
    int rowOf(qint32 id)
    {
        ctlList* list = at<ctlList>("lstSistemi");
        for (int r = 1; r <= list->Rows(); ++r)
            if (list->RowItemData(r) == id)
                return r;
        return 0;
    }
    QList<qint32> listedIds()
    {
        ctlList* list = at<ctlList>("lstSistemi");
        QList<qint32> ids;
        for (int r = 1; r <= list->Rows(); ++r)
            ids << list->RowItemData(r);
        std::sort(ids.begin(), ids.end());
        return ids;
    }
    // Loads a listed system by a click on its title.
    void load(qint32 id)
    {
        const int row = rowOf(id);
        ASSERT_GT(row, 0) << "system " << id << " is not listed";
        windowtest::clickCell(at<ctlList>("lstSistemi")->grid(), row, 2);
        ASSERT_EQ(window->currentId(), id);
    }
    // Ticks a row as the user does, on its check column.
    void checkRow(int row)
    {
        windowtest::clickCell(at<ctlList>("lstSistemi")->grid(), row, 1);
    }
    void setCombi(const QString& text) { at<QPlainTextEdit>("txtCombiRes")->setPlainText(text); }
    QString board() { return at<ctlNumSel>("ctlNumbers")->NumbersToString(); }
    long long count(const QString& sql)
    {
        ado::RecordsetPtr rs = gConnection->rsGetSQL(sql);
        return rs && !rs->EOF_() ? qint64(rs->Fields(0).value().toDouble()) : -1;
    }

    std::unique_ptr<testsupport::FixtureDb> fixture;
    QPointer<fSistemi> window;

private:
    std::string m_extra;
    bool m_wholeArchive;
};

// Runs `step` on the picker once it is up (modal), from the event loop.
inline void onPicker(std::function<void(fRuoteSelection*)> step)
{
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, step] {
        auto* picker = qobject_cast<fRuoteSelection*>(QApplication::activeModalWidget());
        if (!picker || !picker->isVisible())
            return;
        timer->stop();
        timer->deleteLater();
        step(picker);
    });
    timer->start();
}

// The three ways to cancel the picker.
struct CancelWay {
    const char* how;
    std::function<void(fRuoteSelection*)> cancel;
};
inline std::vector<CancelWay> cancelWays()
{
    return {
        {"Annulla", [](fRuoteSelection* p) { emit windowtest::part<isButton>(p, "cmdCancel")->Click(); }},
        {"Esc", [](fRuoteSelection* p) { QTest::keyClick(windowtest::part<QLineEdit>(p, "dtpDa"), Qt::Key_Escape); }},
        {"close box", [](fRuoteSelection* p) { p->close(); }},
    };
}

inline bool topmost(QWidget* w) { return w->windowFlags().testFlag(Qt::WindowStaysOnTopHint); }

} // namespace systemstest
