// The forecast run of the "Intelligenza Artificiale" window, its report, the automatic mode and
// the statistics output.
#include "fAI2.h"
#include "controls/ctlPlot.h"
#include "controls/isButton.h"
#include "core/mFunctions.h"
#include "connector/cConnectionDB.h"
#include "core/mMain.h"
#include "core/mPrecarica.h"
#include "forecast/cTrainingSet2.h"
#include "forecast/cVIZU_B.h"
#include "forms/ClickReads.h"
#include "forms/FormLook.h"
#include "forms/mFuncApp.h"
#include "forms/mFunctionsWindows.h"
#include "forms/WindowKit.h"
#include "numeric/mFuncAppDraws.h"
#include "numeric/mFuncAppLearning.h"
#include "numeric/mFuncAppPlay.h"

#include "runtime/Dates.h"
#include "runtime/Numbers.h"
#include "runtime/RtError.h"
#include "runtime/Yield.h"
#include "ui/access/AccessibleNews.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <cmath>

namespace {

using FormLook::WaitCursor;

const QString kCrLf = QStringLiteral("\r\n");
const QString kStars = QStringLiteral("******************************");

// "#0.00": two decimals, halves to the even neighbour, decimal comma.
QString twoDecimals(double v)
{
    double r = rt::roundHalfEven(v * 100) / 100;
    if (r == 0)
        r = 0; // no "-0,00"
    return QString::number(r, 'f', 2).replace(u'.', u',');
}

QString joinNumbers(const DynArray<double>& values, const QString& sep)
{
    if (!values.isDimensioned())
        return {};
    QStringList parts;
    for (double v : values.values())
        parts << rt::numberText(v);
    return parts.join(sep);
}

// Points the window at the run while it goes, so that its event handlers can see a close.
class CurrentRun {
public:
    CurrentRun(rt::RunGuard::Run*& slot, rt::RunGuard::Run& run) : m_slot(slot) { m_slot = &run; }
    ~CurrentRun() { m_slot = nullptr; }
    CurrentRun(const CurrentRun&) = delete;
    CurrentRun& operator=(const CurrentRun&) = delete;

private:
    rt::RunGuard::Run*& m_slot;
};

} // namespace

// ---- output post-processing ----

DynArray<double> fAI2::ClampOutputs(const std::vector<double>& outputs)
{
    DynArray<double> out = DynArray<double>::bounds(0, qint32(outputs.size()) - 1);
    for (size_t i = 0; i < outputs.size(); ++i) {
        double v = outputs[i];
        if (std::isnan(v) || v < 1)
            v = 1;
        else if (v > 90)
            v = 90;
        out(qint64(i)) = v;
    }
    return out;
}

DynArray<double> fAI2::ForecastNumbers(const DynArray<double>& outputs, bool sortAsc)
{
    const cAIFunctions ai;
    const DynArray<double> copy = ai.ArrayAddArrayDbl(outputs, DynArray<double>::bounds(0, -1));
    const QString text = joinNumbers(copy, QStringLiteral("#"));
    DynArray<double> nums = ai.StrToDblArray(ai.ArrayDblStrToIntStr(text, QStringLiteral("#")), QStringLiteral("#"));
    if (!nums.isDimensioned())
        return DynArray<double>::bounds(0, -1);
    if (sortAsc)
        ai.QuickSort2(nums);
    ai.RemoveDuplicateArray(nums);
    return nums;
}

void fAI2::QuickSortBestSelAI(std::vector<BestSelAIItem>& items)
{
    mFunctions::TrapVoid(QStringLiteral("fAI2.QuickSortBestSelAI()"), [&] {
        for (int i = int(items.size()) - 2; i >= 0; --i)
            for (int a = 0; a <= i; ++a)
                if (items[size_t(a)].dConv > items[size_t(a + 1)].dConv)
                    std::swap(items[size_t(a)], items[size_t(a + 1)]);
    });
}

// ---- report pieces ----

void fAI2::msgDebug(const QString& text, bool clear)
{
    mFunctions::TrapVoid(QStringLiteral("fAI2.msgDebug()"), [&] {
        if (clear)
            m_report.clear();
        m_report += text + kCrLf;
        m_txtRes->setPlainText(m_report);
        m_txtRes->verticalScrollBar()->setValue(m_txtRes->verticalScrollBar()->maximum());
    });
}

void fAI2::showReport(const QString& report)
{
    m_report = report;
    m_txtRes->setPlainText(m_report);
}

fAI2::Shown fAI2::onScreen() const
{
    return {.report = m_report,
            .reportPlace = ui::textPlace(m_txtRes),
            .periodStart = m_dtpDa->text(),
            .periodEnd = m_dtpA->text(),
            .plot = m_ctlPlotVIZU->picture(),
            .wheels = selectedAliases(),
            .trainingType = eTrainingType,
            .earlyStop = m_chkEarlyStop->isChecked(),
            .removeDrawn = m_chkEscludiSortiti->isChecked(),
            .removeDrawnDraws = m_txtSortiti->text(),
            .learningRate = m_txtLearningRate->text()};
}

void fAI2::showAgain(const Shown& before)
{
    showReport(before.report);
    ui::setTextPlace(m_txtRes, before.reportPlace);
    m_dtpDa->setText(before.periodStart);
    m_dtpA->setText(before.periodEnd);
    m_ctlPlotVIZU->showPicture(before.plot);
    selectAliases(before.wheels); // "Tutte le ruote" follows
    eTrainingType = before.trainingType;
    m_optTrainingTp[size_t(eTrainingType)]->setChecked(true);
    m_chkEarlyStop->setChecked(before.earlyStop);
    m_chkEscludiSortiti->setChecked(before.removeDrawn);
    m_txtSortiti->setText(before.removeDrawnDraws);
    m_txtLearningRate->setText(before.learningRate);
}

DynArray<double> fAI2::StringToArrayDbl(const QString& text, const QString& sep)
{
    return mFunctions::Trap(QStringLiteral("fAI2.StringToArrayDbl()"), DynArray<double>::bounds(0, -1), [&] {
        QString s = sep;
        DynArray<double> out = m_ai.StrToDblArray(text, s);
        return out.isDimensioned() ? out : DynArray<double>::bounds(0, -1);
    });
}

QString fAI2::endDateText() const { return m_dtpA->text(); }

QString fAI2::BuildReportHeader(double learningRate) const
{
    const QString mode = m_optTrainingTp[1]->isChecked() ? m_optTrainingTp[1]->text() : m_optTrainingTp[0]->text();
    return QStringList{QStringLiteral("=> Analisi dati da archivio storico dal: ") + m_dtpDa->text() +
                           QStringLiteral(" al: ") + m_dtpA->text(),
                       QStringLiteral("=> METODO DI ADDESTRAMENTO (Training): ") + mode,
                       QStringLiteral("=> NEURONI INPUT: ") + QString::number(nInput),
                       QStringLiteral("=> NEURONI NASCOSTI: ") + QString::number(nHidden),
                       QStringLiteral("=> NEURONI OUTPUT: ") + QString::number(nOutput),
                       QStringLiteral("=> LEARNING RATE: ") + rt::numberText(learningRate)}
        .join(kCrLf);
}

void fAI2::Convergence(const QString& alias, double& varIn, double& varTg, double& conv)
{
    // Each step on its own: a failing one is skipped silently and leaves what was computed.
    // The reference date is the same for every wheel of a table: it is looked up once per run.
    QString refDate = m_convergenceDate;
    if (m_convergenceDateFor != m_dtpA->text() || refDate.isEmpty()) {
        try {
            refDate = m_lotto->GetDataEstrazioneDaConta(3, Variant(m_dtpA->text())).toText();
        } catch (const std::exception&) {
        }
        m_convergenceDateFor = m_dtpA->text();
        m_convergenceDate = refDate;
    }
    DynArray<double> tg, in;
    // Every wheel is looked at, chosen or not: one without draws at these dates (the national
    // wheel before it was drawn) says nothing here; the wheels chosen say it where they are used.
    try {
        double sdIn = 0, sdTg = 0, avgIn = 0, avgTg = 0, zIn = 0, zTg = 0, ciMin = 0, ciMax = 0, ctMin = 0, ctMax = 0;
        mFuncApp::SelfTestUntrapped(refDate, 3, eTrainingType, alias, GetInputPosFlags(), GetTargetPosFlags(), sdIn, sdTg,
                                    avgIn, avgTg, varIn, varTg, zIn, zTg, ciMin, ciMax, ctMin, ctMax, tg, in);
    } catch (const std::exception&) {
    }
    // Without numbers there is nothing to correlate: the means would each fail with a box.
    if (in.count() == 0 || tg.count() == 0)
        return;
    try {
        conv = m_ai.CorrelationPearson(in, tg);
        if (!std::isfinite(conv))
            conv = 0;
    } catch (const std::exception&) {
    }
}

QString fAI2::convergenceLine(int wheel, const QStringList& selected)
{
    const QString alias = mPrecarica::gRuoteAlias()[size_t(wheel)];
    double varIn = 0, varTg = 0, conv = 0;
    Convergence(alias, varIn, varTg, conv);
    const double c = rt::strictNumber(twoDecimals(conv)) * 100;
    QString line = alias + QStringLiteral(":") + u'\t' + QStringLiteral("IN/TG: ") + rt::numberText(c) +
                   QStringLiteral(" %") + u'\t' + twoDecimals(varIn) + u'\t' + twoDecimals(varTg) + u'\t' +
                   twoDecimals(varIn - varTg);
    if (bAutomatic)
        line += selected.contains(alias) ? QStringLiteral("\tF") : QStringLiteral("\t");
    return line;
}

DynArray<double> fAI2::RemoveRecentlyDrawn(const QString& endDate, const DynArray<double>& numbers, const QString& alias,
                                           qint32 n)
{
    DynArray<double> kept = DynArray<double>::bounds(0, -1);
    const QString start = m_lotto->GetDataEstrazioneDaConta(n, Variant(endDate)).toText();
    // A search that fails says nothing about the numbers: they all stay, and the user is told.
    auto failed = [&](const QString& why) {
        QString label = QStringLiteral("fAI2.RemoveRecentlyDrawn()");
        mFunctions::LogError(label, RtError(RtError::ProviderError, why), true);
        mFunctions::MsgWarning(QStringLiteral("Impossibile verificare i numeri sortiti sulla ruota ") + alias +
                               QStringLiteral(": i numeri restano in previsione."));
        DynArray<double> all = DynArray<double>::bounds(0, -1);
        if (numbers.isDimensioned())
            for (double v : numbers.values())
                all.append(v);
        return all;
    };
    if (!numbers.isDimensioned())
        return kept;
    if (start.isEmpty())
        return failed(QStringLiteral("no draw %1 back from %2").arg(n).arg(endDate));
    for (double v : numbers.values()) {
        bool allDraws = false;
        ado::RecordsetPtr rs = m_lotto->LoadLottoEstr(QString::number(rt::toInt32(v)), 1, alias, Variant(start),
                                                      Variant(endDate), allDraws, false, false);
        if (!rs)
            return failed(QStringLiteral("the search of %1 on %2 failed").arg(rt::numberText(v), alias));
        const bool drawn = !rs->EOF_();
        gConnection->rsClose(rs);
        if (!drawn)
            kept.append(v);
    }
    return kept;
}

// ---- the run ----

DynArray<double> fAI2::Previsione(rt::RunGuard::Run& run, const AIRunSettings& settings, const QString& alias,
                                  bool sortAsc, QString& endDate, bool& loaded, qint32& used)
{
    loaded = true;
    used = 0;
    DynArray<double> forecast = DynArray<double>::bounds(0, -1);
    WindowKit::trapRun(run, QStringLiteral("fAI2.Previsione()"), [&] {
        const QString posIn = GetInputPosFlags();
        const QString posTg = GetTargetPosFlags();
        auto examples = std::make_shared<cTrainingSet2>();
        examples->setActiveConnection(gConnection);
        examples->setTrainingType(eTrainingType);
        if (endDate.isEmpty())
            endDate = m_dtpA->text();
        if (!examples->LoadTrainingSetsByTSetsQt(settings.examples, alias, posIn, posTg, 0, endDate, sortAsc)) {
            loaded = false; // the builder has said why
            return;
        }
        if (!run.mayGoOn())
            return;
        ResetAILSTM(settings.network);
        // A stop asked while the examples were loading ends the run before the training.
        if (bStop)
            return;
        if (!NNTLSTM->AddLayer(nInput, nHidden, nOutput, 0, 2, 0, 0))
            throw RtError(RtError::InvalidCall, QStringLiteral("The network refused its layer sizes"));
        used = examples->CountTSetTarget();
        m_ctlPlotVIZU->SetPlotter(qint16(used), NNTLSTM->ValMin(), NNTLSTM->ValMax());
        const QStringList inputs = examples->GetDataInput();
        const QStringList targets = examples->GetDataTarget();
        const QString latest = examples->GetInputNums();
        for (int i = 0; i < inputs.size(); ++i)
            NNTLSTM->AddTrainingSet(inputs[i], targets.value(i), QString());
        NNTLSTM->TrainStart();
        if (!run.mayGoOn())
            return;
        const DynArray<double> row = StringToArrayDbl(latest, NNTLSTM->ElementSeparator());
        const std::vector<double> outputs = NNTLSTM->GetOutputs(row.values());
        forecast = ClampOutputs(outputs);
    });
    return forecast;
}

bool fAI2::PrevisioneTotale(rt::RunGuard::Run& run, bool derivePeriod)
{
    CurrentRun current(m_run, run);
    const std::optional<AIRunSettings> settings = readRunSettings();
    if (!settings) {
        DisablePanel(false);
        return false;
    }
    run.keep(m_lotto);
    m_convergenceDateFor.clear(); // the archive may have changed since the last run
    std::unique_ptr<WaitCursor> hourglass;
    bool done = false;
    WindowKit::trapRun(run, QStringLiteral("fAI2.PrevisioneTotale()"),
        [&] {
            DisablePanel(true);
            const QStringList wheels = selectedAliases();
            mFuncApp::StBarMessage(QStringLiteral("Addestramento delle reti neurali in corso, attendere..."));
            if (!run.yield())
                return;
            nInput = GetInputCount();
            nOutput = GetTargetCount();
            if (settings->hidden) {
                nHidden = *settings->hidden;
            } else {
                const double n = settings->examples;
                const double s = nInput + nOutput;
                nHidden = rt::toInt32(n / (10 * s) + 2 * s / 3);
            }
            // The report shows one state of the archive: the wheels read before a change and those
            // read after it never share it, nor the period of its header. A change noticed between
            // two wheels, or at the end, starts the report again from its header, with the period's
            // first draw derived anew. A run that ends without one state shows what it showed
            // before.
            bool reported = false;
            // The forecast of each wheel, as heard once the run ends.
            QStringList heard;
            const Shown before = onScreen();
            const bool oneState = WindowKit::readOneState(run, [&](const auto& spoiled) {
                heard.clear();
                if (bStop)
                    return false;
                if (derivePeriod && !setTraininingParam())
                    return false; // it has said why
                msgDebug(BuildReportHeader(settings->network.learningRate), true);
                mFuncApp::StBarMessage(QStringLiteral("ATTENDERE: Ricerca delle ruote convergenti..."),
                                       QStringLiteral("ricerca"));
                hourglass = std::make_unique<WaitCursor>();
                if (!run.yield())
                    return false;

                if (!bStop) {
                    msgDebug(kStars + QStringLiteral(" CONVERGENZE ") + kStars + kCrLf);
                    msgDebug(QStringLiteral("R.") + u'\t' + QStringLiteral("CONV%") + u'\t' + u'\t' +
                             QStringLiteral("VAR IN") + u'\t' + QStringLiteral("VAR TG") + u'\t' +
                             QStringLiteral("VAR DIFF.") + kCrLf);
                    // The table's lines (and the reference date they share) are worked out before
                    // any of them is written.
                    QStringList table;
                    m_convergenceDateFor.clear();
                    for (int wheel = 1; wheel <= 11 && !bStop; ++wheel) {
                        table << convergenceLine(wheel, wheels);
                        if (!run.yield())
                            return false;
                    }
                    if (spoiled())
                        return true;
                    for (const QString& line : table)
                        msgDebug(line);
                    if (bStop)
                        return false;
                }

                const QString endDate = endDateText();
                const qint32 drawnBack = settings->drawnBack;
                int counter = 0;
                for (const QString& alias : wheels) {
                    if (spoiled())
                        return true;
                    mFuncApp::StBarMessage(
                        QStringLiteral(
                            "Elaborazione dati da archivio storico in corso...Attendere o preme STOP per interrompere..."),
                        QStringLiteral("redsignal"));
                    if (!run.yield())
                        return false;
                    QString wheelEnd = endDate;
                    bool loaded = true;
                    qint32 used = 0;
                    const DynArray<double> outputs = Previsione(run, *settings, alias, bSortAsc, wheelEnd, loaded, used);
                    if (!run.mayGoOn() || bStop)
                        return false;
                    // Examples that could not be read are no wheel without examples.
                    if (spoiled())
                        return true;
                    if (!loaded) {
                        // Reported once: the builder's message and this line, no empty forecast.
                        msgDebug(kCrLf + QStringLiteral("=> RUOTA: ") + alias +
                                 QStringLiteral(" - esempi di addestramento non disponibili, ruota non elaborata") + kCrLf);
                        consumeNext();
                        continue;
                    }
                    DynArray<double> forecast = DynArray<double>::bounds(0, -1);
                    if (outputs.count() > 0) {
                        ++counter;
                        forecast = ForecastNumbers(outputs, bSortAsc);
                        if (drawnBack > 0)
                            forecast = RemoveRecentlyDrawn(endDate, forecast, alias, drawnBack);
                        consumeNext();
                        if (bStop)
                            return false;
                    }
                    const QString forecastText = joinNumbers(forecast, QStringLiteral("#"));

                    mFuncApp::StBarMessage(QStringLiteral("Estrazione dei numeri alternativi in corso..."),
                                           QStringLiteral("ricerca"));
                    QString alternatives = mFuncApp::GetNumeriAlternativi(alias, endDate, true);
                    if (!alternatives.isEmpty() && drawnBack > 0)
                        alternatives =
                            joinNumbers(RemoveRecentlyDrawn(endDate, m_ai.StrToDblArray(alternatives, QStringLiteral("#")),
                                                            alias, drawnBack),
                                        QStringLiteral("#"));

                    QString combined = forecastText;
                    if (!forecastText.trimmed().isEmpty() && !alternatives.trimmed().isEmpty()) {
                        DynArray<double> all =
                            m_ai.StrToDblArray(forecastText + QStringLiteral("#") + alternatives, QStringLiteral("#"));
                        if (bSortAsc)
                            m_ai.QuickSort2(all);
                        m_ai.RemoveDuplicateArray(all);
                        combined = joinNumbers(all, QStringLiteral("#"));
                    }

                    msgDebug(kCrLf + kStars + QStringLiteral(" PREVISIONE ") + QString::number(counter) + u' ' + kStars +
                             kCrLf);
                    msgDebug(QStringLiteral("=> RUOTA: ") + alias);
                    // Draws of the period without the wheel give no example: fewer may be used than asked.
                    msgDebug(QStringLiteral("=> ESEMPI DI ADDESTRAMENTO: ") + QString::number(used) +
                             (used < settings->examples ? QStringLiteral(" (richiesti ") + QString::number(settings->examples) +
                                                              u')'
                                                        : QString()));
                    msgDebug(QStringLiteral("=> CAPI-GIOCO VIZU: ") + QString(forecastText).replace(u'#', u','));
                    heard << alias + QStringLiteral(": ") + QString(forecastText).replace(u'#', u',');
                    msgDebug(QStringLiteral("=> ALTERNATIVI VIZU: ") + QString(alternatives).replace(u'#', u','));
                    msgDebug(QStringLiteral("=> LUNGHETTA: ") + QString(combined).replace(u'#', u',') + kCrLf);
                    msgDebug(QStringLiteral("SISTEMI :") + kCrLf);
                    if (!forecastText.isEmpty()) {
                        const std::optional<QDate> end = rt::readDate(endDate);
                        const QString from = end ? rt::dateText(end->addDays(-3650)) : QString();
                        msgDebug(mFuncApp::GetStatNums(forecastText, from, endDate, alias, QStringLiteral("#")));
                    }
                    // Play lines need two numbers at least: a single one would only fail.
                    if (m_ai.CountElementsInString(combined, QStringLiteral("#")) >= 2) {
                        msgDebug(mFuncApp::GetPlayFormatNums1(combined, QStringLiteral("#"), 1));
                        msgDebug(mFuncApp::GetPlayFormatNums2(combined, QStringLiteral("#"), 1));
                    }
                    consumeNext();
                    if (bStop)
                        return false;
                }
                reported = true;
                return true;
            }, [&] { showAgain(before); });
            // A stop has given the panel back already.
            if (!run.mayGoOn() || bStop)
                return;
            hourglass.reset();
            DisablePanel(false);
            done = oneState && reported;
            if (done)
                ui::announce(m_txtRes, heard.join(u'\n'));
        },
        [&] {
            hourglass.reset();
            // The panel comes back after a failure too.
            DisablePanel(false);
        });
    return done;
}

// ---- automatic mode ----

void fAI2::cmdAutomatic_Click()
{
    if (m_guard.isRunning())
        return;
    rt::RunGuard::Run run = m_guard.start();
    if (!run)
        return;
    CurrentRun current(m_run, run);
    run.keep(m_lotto);
    WindowKit::trapRun(run, QStringLiteral("fAI2.cmdAutomatic_Click()"), [&] {
        if (!readRunSettings())
            return;
        bStop = false;
        const std::optional<QDate> end = rt::readDate(m_dtpA->text());
        const QString endDate = end ? rt::dateText(*end) : m_dtpA->text();
        // The whole run shows one state of the archive: the ranking that marks the wheels "F" and
        // the forecast of those wheels are done again, both, when the archive changed from before
        // the ranking to the end of the forecast. A stopped or failed forecast is not started again.
        QStringList chosen;
        bool noPeriod = false;
        const Shown before = onScreen();
        const bool oneState = WindowKit::readOneState(run, [&](const auto& spoiled) {
            noPeriod = false;
            chosen.clear();
            DisablePanel(true);
            mFuncApp::StBarMessage(QStringLiteral("Attendere: ricerca degli esempi più convergenti..."),
                                   QStringLiteral("ricerca"));
            aBestSel.clear();
            m_convergenceDateFor.clear();
            // The period follows from the training type. It is worked out first, so that a period
            // that cannot be derived is said with the user's choices still on screen.
            eTrainingType = 1;
            if (!setTraininingParam()) {
                noPeriod = true; // it has said why, or the try will (a refused read)
                return false;
            }
            {
                bListBusy = true;
                const auto notBusy = qScopeGuard([this] { bListBusy = false; });
                mFunctions::ListSelectAll(m_lstRuote, false);
            }
            lstRuote_Click();
            m_optTrainingTp[1]->setChecked(true);
            m_chkEarlyStop->setChecked(true);
            if (!run.yield())
                return false;

            // The wheels are ranked together: their convergences (and the reference date they
            // share) are all worked out before the forecast.
            aBestSel.clear();
            m_convergenceDateFor.clear();
            for (int i = 0; i < m_lstRuote->count() && !bStop; ++i) {
                QListWidgetItem* item = m_lstRuote->item(i);
                m_lstRuote->setUpdatesEnabled(false);
                item->setSelected(true);
                m_lstRuote->setUpdatesEnabled(true);
                if (!run.yield())
                    return false;
                BestSelAIItem rec;
                rec.sRuota = item->data(Qt::UserRole).toString();
                double varIn = 0, varTg = 0;
                Convergence(rec.sRuota, varIn, varTg, rec.dConv);
                aBestSel.push_back(rec);
                m_lstRuote->setUpdatesEnabled(false);
                item->setSelected(false);
                m_lstRuote->setUpdatesEnabled(true);
                m_lstRuote->viewport()->update();
                if (!run.yield())
                    return false;
            }
            if (bStop)
                return false;
            if (spoiled())
                return true;
            std::vector<BestSelAIItem> ranked = aBestSel;
            QuickSortBestSelAI(ranked);
            for (int i = int(ranked.size()) - 1; i >= 0 && chosen.size() < 2; --i) {
                if (chosen.contains(ranked[size_t(i)].sRuota))
                    continue;
                ranked[size_t(i)].bSelected = true;
                chosen << ranked[size_t(i)].sRuota;
            }
            aBestSel = ranked;
            if (chosen.isEmpty())
                return true;
            bAutomatic = true;
            m_dtpA->setText(endDate);
            selectAliases(chosen);
            bStop = false;
            m_chkEscludiSortiti->setChecked(true);
            chkEscludiSortiti_Click();
            m_txtSortiti->setText(QStringLiteral("2"));
            mFuncApp::StBarMessage(QStringLiteral("Attendere: E' in corso l'addestramento della rete neurale..."),
                                   QStringLiteral("redsignal"));
            // A forecast that ended without its report for a change of the archive is done again
            // with the ranking; one that ended on its own (a stop, a failure it reported) is not.
            return PrevisioneTotale(run, false) || spoiled();
        }, [&] { showAgain(before); });
        if (!oneState || noPeriod) {
            if (run.mayGoOn()) {
                if (oneState)
                    showAgain(before); // a period that could not be derived, first time round
                mFuncApp::StBarMessage(QString());
                DisablePanel(false);
            }
            return;
        }
        if (bStop && chosen.isEmpty()) { // stopped during the ranking
            mFuncApp::StBarMessage(QString());
            return;
        }
        if (!chosen.isEmpty()) {
            mFuncApp::StBarMessage(QString());
            m_lstRuote->viewport()->update();
        } else {
            mFunctions::MsgWarning(QStringLiteral(
                "Non sono state trovate convergenze sufficienti a determinare un pronostico valido!"));
            mFunctions::MsgInfo(QStringLiteral("Ritentare alla prossima estrazione o procedere manualmente."));
            bAutomatic = false;
            DisablePanel(false);
        }
        mFuncApp::StBarMessage(QString());
    }, [&] {
        mFuncApp::StBarMessage(QString());
        DisablePanel(false);
    });
}

// ---- statistics ----

void fAI2::cmdStat_Click()
{
    if (m_guard.isRunning())
        return;
    // The statistics of every wheel come from one state of the archive: a read the database
    // refused, or draws that kept changing, say why once and leave the report as it was.
    const QString report = m_report;
    const ui::TextPlace place = ui::textPlace(m_txtRes);
    ClickReads::readOneState(this, [this] { writeStatistics(); }, [&] {
        showReport(report);
        ui::setTextPlace(m_txtRes, place);
    });
}

void fAI2::writeStatistics()
{
    mFunctions::TrapVoid(QStringLiteral("fAI2.cmdStat_Click()"), [&] {
        const QStringList wheels = selectedAliases();
        msgDebug(QString(), true);
        for (const QString& alias : wheels) {
            double sdIn = 0, sdTg = 0, avgIn = 0, avgTg = 0, varIn = 0, varTg = 0, zIn = 0, zTg = 0;
            double ciMin = 0, ciMax = 0, ctMin = 0, ctMax = 0;
            DynArray<double> tg, in;
            mFuncApp::SelfTest(m_dtpA->text(), settledWhole(examplesField()), eTrainingType,
                               alias, GetInputPosFlags(), GetTargetPosFlags(), sdIn, sdTg, avgIn, avgTg, varIn, varTg, zIn,
                               zTg, ciMin, ciMax, ctMin, ctMax, tg, in);
            msgDebug(alias);
            msgDebug(QStringLiteral("ST.DEV. IN => ") + rt::numberText(sdIn));
            msgDebug(QStringLiteral("ST.DEV. TG => ") + rt::numberText(sdTg));
            msgDebug(QStringLiteral("AVG IN => ") + rt::numberText(avgIn));
            msgDebug(QStringLiteral("AVG TG => ") + rt::numberText(avgTg));
            msgDebug(QStringLiteral("K.VAR. IN => ") + rt::numberText(varIn));
            msgDebug(QStringLiteral("K.VAR. TG => ") + rt::numberText(varTg));
            msgDebug(QStringLiteral("ZSCORE IN => ") + rt::numberText(zIn));
            msgDebug(QStringLiteral("ZSCORE TG=> ") + rt::numberText(zTg));
            msgDebug(QStringLiteral("Confidence IN MIN => ") + rt::numberText(ciMin));
            msgDebug(QStringLiteral("Confidence IN MAX => ") + rt::numberText(ciMax));
            msgDebug(QStringLiteral("Confidence TG MIN => ") + rt::numberText(ctMin));
            msgDebug(QStringLiteral("Confidence TG MAX => ") + rt::numberText(ctMax));
            msgDebug(QStringLiteral("----------------------") + kCrLf);
        }
    });
}
