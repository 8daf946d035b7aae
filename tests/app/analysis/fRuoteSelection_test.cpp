// The wheel and period picker: what OK hands back, the period presets, the wheel switches, its
// checks, and the three ways to cancel.
#include "fSistemiTestSupport.h"
#include "ArchiveText.h"
#include "controls/ControlsAccessibility.h"

#include <QAccessible>

#include <QDir>

using namespace systemstest;
using windowtest::part;

namespace {

// The picker over a copy of the whole archive.
class Picker : public SystemsWindowTest {
protected:
    // The empty script with true gives a copy of the shipped database, whose first and last dates
    // the tests compare with the archive text.
    Picker() : SystemsWindowTest({}, true) {}
    void SetUp() override
    {
        SystemsWindowTest::SetUp();
        // Black text on white (16777215 is 0xFFFFFF), set before the picker is built so the
        // colours are in place for the gallery picture.
        SysParam.txtForeColor = 0;
        SysParam.txtBgColor = 16777215;
        picker = std::make_unique<fRuoteSelection>();
    }
    void TearDown() override
    {
        // Destroyed before the base tears down, because the picker was built on the database the
        // base set up.
        picker.reset();
        SystemsWindowTest::TearDown();
    }
    // Looks the control up in the current picker. A pointer kept from here dangles once `picker`
    // is replaced, as the cancel test does on each turn.
    template <class T>
    T* in(const char* name)
    {
        return part<T>(picker.get(), name);
    }
    // Shows the picker modal and runs `step` on it.
    void run(std::function<void(fRuoteSelection*)> step)
    {
        // The step is registered first because exec() returns only once the dialog is closed; the
        // step itself therefore has to close it.
        onPicker(std::move(step));
        picker->exec();
    }
    static QString dateText(const QDate& d) { return d.toString(QStringLiteral("dd/MM/yyyy")); }

    std::unique_ptr<fRuoteSelection> picker;
};

} // namespace

TEST_F(Picker, OkAtOnceHandsBackEveryWheelAndTheWholeArchive)
{
    EXPECT_EQ(picker->windowTitle(), QStringLiteral("Seleziona le ruote"));
    // Both bounds start from the first row and are widened row by row, so the result does not
    // depend on the order of the archive text.
    QDate first = testsupport::archiveRows().front().date, last = first;
    for (const auto& r : testsupport::archiveRows()) {
        first = std::min(first, r.date);
        last = std::max(last, r.date);
    }
    QImage shot;
    // The picture is taken inside the step, the only moment the dialog is on screen; it is saved
    // after exec() has returned.
    run([&](fRuoteSelection* p) {
        shot = p->grab().toImage();
        emit part<isButton>(p, "cmdOK")->Click();
    });
    const QString dir = QStringLiteral(RUVELLO_BIN_DIR "/../gallery");
    ASSERT_TRUE(QDir().mkpath(dir));
    ASSERT_TRUE(shot.save(dir + QStringLiteral("/fRuoteSelection.png")));
    EXPECT_FALSE(picker->isVisible());
    EXPECT_FALSE(picker->B_CANCEL);
    EXPECT_EQ(picker->SRUOTE_SEL, QStringLiteral("BA,CA,FI,GE,MI,NA,PA,RM,TO,VE,RN"));
    EXPECT_EQ(picker->SDTDA_SEL, dateText(first));
    EXPECT_EQ(picker->SDTA_SEL, dateText(last));
}

TEST_F(Picker, PresetsAndWheelSwitches)
{
    auto* period = in<QComboBox>("cmbElapsedTime");
    auto* from = in<QLineEdit>("dtpDa");
    auto* to = in<QLineEdit>("dtpA");
    auto* all = in<QCheckBox>("chkTutte");
    auto* wheels = in<QListWidget>("lstRuote");
    EXPECT_EQ(period->currentText(), QStringLiteral("Tutte le estrazioni"));
    // The untouched fields hold the whole archive's range, which later checks use as the expected
    // dates.
    const QString firstDate = from->text();
    const QString lastDate = to->text();

    // The preset counts back 30 days from the To date, not a calendar month: from 31/12/2024 it
    // gives 01/12/2024, where a month back would be 30/11/2024.
    period->setCurrentIndex(period->findText(QStringLiteral("1 mese")));
    picker->cmbElapsedTime_Click();
    EXPECT_EQ(from->text(), dateText(QDate::fromString(lastDate, QStringLiteral("dd/MM/yyyy")).addDays(-30)));
    EXPECT_EQ(to->text(), lastDate);
    period->setCurrentIndex(0);
    picker->cmbElapsedTime_Click();
    EXPECT_EQ(from->text(), firstDate);
    EXPECT_EQ(to->text(), lastDate);

    EXPECT_TRUE(all->isChecked());
    EXPECT_EQ(mFunctions::ListCountSelected(wheels), 11);
    // Dropping one wheel must clear "Tutte" and leave the other ten selected; otherwise putting
    // this one back could not check it again.
    wheels->item(3)->setSelected(false);
    EXPECT_FALSE(all->isChecked());
    wheels->item(3)->setSelected(true);
    EXPECT_TRUE(all->isChecked());
    all->click();
    EXPECT_EQ(mFunctions::ListCountSelected(wheels), 0);

    // A bad To date under a preset: logged with its box, dates unchanged.
    to->setText(QStringLiteral("31/02/2024"));
    period->setCurrentIndex(period->findText(QStringLiteral("1 settimana")));
    boxes.shown.clear();
    picker->cmbElapsedTime_Click();
    ASSERT_EQ(boxes.count(), 1u);
    EXPECT_TRUE(boxes.text(0).contains(QStringLiteral("fRuoteSelection.cmbElapsedTime_Click()")));
    EXPECT_EQ(from->text(), firstDate);
}

// "Tutte le estrazioni" while another program holds the archive whole: one box says why and both
// dates stay; once the archive is free, the same choice gives the archive's range.
TEST_F(Picker, TheWholeArchiveRefusedSaysWhyAndKeepsTheDates)
{
    windowtest::expectWholeArchiveHeldKeepsTheDates(boxes, fixture->path(), picker.get(), 0,
                                                    [&] { picker->cmbElapsedTime_Click(); });
}

TEST_F(Picker, ChecksKeepItOpenAndOtherDateFormsPassAsTyped)
{
    struct Case {
        const char* from;
        const char* to;
        bool wheels;
        const char* message;
    };
    // The rows follow the order of the checks: date form, then date order, then wheels. Equal
    // dates are refused too, so the start must be strictly earlier. The date rows keep the wheels
    // selected, which leaves the wheel warning to the last row alone.
    const Case cases[] = {
        {"01/01/2024", "abc", true, "warning|Le date devono avere un formato coerente (DD/MM/YYYY)"},
        {"", "01/01/2024", true, "warning|Le date devono avere un formato coerente (DD/MM/YYYY)"},
        {"05/03/2024", "05/03/2024", true, "warning|La data di inizio deve essere minore rispetto la data di fine!"},
        {"06/03/2024", "05/03/2024", true, "warning|La data di inizio deve essere minore rispetto la data di fine!"},
        {"01/01/2024", "05/03/2024", false, "warning|Selezionare almeno una ruota!"},
    };
    for (const Case& c : cases) {
        in<QLineEdit>("dtpDa")->setText(QString::fromLatin1(c.from));
        in<QLineEdit>("dtpA")->setText(QString::fromLatin1(c.to));
        // A click toggles the box, so it is clicked only when its state differs from the one the
        // case wants.
        if (in<QCheckBox>("chkTutte")->isChecked() != c.wheels)
            in<QCheckBox>("chkTutte")->click();
        boxes.shown.clear();
        EXPECT_FALSE(picker->vrfSelection()) << c.message;
        EXPECT_EQ(boxes.lines(), QStringList{QString::fromUtf8(c.message)});
    }
    // The last case left no wheel selected; this click selects all eleven, and dropping item 1
    // then removes CA from the result.
    in<QCheckBox>("chkTutte")->click();
    in<QListWidget>("lstRuote")->item(1)->setSelected(false);
    // One date without leading zeros and one in ISO form. Read as 1 February or as 2 January, the
    // first is still before 5 March, so the order check passes.
    in<QLineEdit>("dtpDa")->setText(QStringLiteral("1/2/2024"));
    in<QLineEdit>("dtpA")->setText(QStringLiteral("2024-03-05"));
    run([](fRuoteSelection* p) { emit part<isButton>(p, "cmdOK")->Click(); });
    EXPECT_FALSE(picker->B_CANCEL);
    // The dates come back exactly as typed, not rewritten as dd/MM/yyyy, so whoever reads them
    // must accept these forms.
    EXPECT_EQ(picker->SDTDA_SEL, QStringLiteral("1/2/2024"));
    EXPECT_EQ(picker->SDTA_SEL, QStringLiteral("2024-03-05"));
    EXPECT_EQ(picker->SRUOTE_SEL, QStringLiteral("BA,FI,GE,MI,NA,PA,RM,TO,VE,RN"));
}

TEST_F(Picker, AnnullaEscAndTheCloseBoxCancel)
{
    for (const CancelWay& way : cancelWays()) {
        // A fresh picker for each way, so that a flag or result left by the previous one cannot
        // make this turn pass.
        picker = std::make_unique<fRuoteSelection>();
        // A failed OK first: the picker stays open and keeps its contents.
        in<QLineEdit>("dtpA")->setText(QStringLiteral("x"));
        run([&](fRuoteSelection* p) {
            emit part<isButton>(p, "cmdOK")->Click();
            EXPECT_TRUE(p->isVisible()) << way.how;
            way.cancel(p);
        });
        EXPECT_FALSE(picker->isVisible()) << way.how;
        // The empty results also show that the refused OK stored nothing before the cancel.
        EXPECT_TRUE(picker->B_CANCEL) << way.how;
        EXPECT_EQ(picker->SRUOTE_SEL, QString()) << way.how;
        EXPECT_EQ(picker->SDTDA_SEL, QString()) << way.how;
        EXPECT_EQ(picker->SDTA_SEL, QString()) << way.how;
    }
}

// Each control a screen reader reaches by Tab is read by the label beside it.
TEST_F(Picker, ItsPeriodDatesAndWheelsAreNamedByTheirLabels)
{
    // Installed before the first query, because Qt keeps the interface it first creates for an
    // object and would go on returning it.
    installControlsAccessibility();
    const struct {
        const char* control;
        const char* name;
    } names[] = {{"cmbElapsedTime", "Periodo"}, {"dtpDa", "Dal"}, {"dtpA", "al"}, {"lstRuote", "Ruote"}};
    for (const auto& n : names)
        EXPECT_EQ(QAccessible::queryAccessibleInterface(in<QWidget>(n.control))->text(QAccessible::Name),
                  QString::fromUtf8(n.name))
            << n.control;
}
