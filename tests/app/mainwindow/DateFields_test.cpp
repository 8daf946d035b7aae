// The windows that read a period from their date fields refuse a text that is no date when a run
// is asked for: the program's warning, the keyboard back on that field, and nothing loaded.
#include "WindowTestSupport.h"
#include "analysis/fDistanze.h"
#include "analysis/fFrequenza.h"
#include "analysis/frmAmbiTerni.h"
#include "archive/fEstrattore.h"
#include "controls/Caption.h"
#include "controls/isButton.h"
#include "ui/widgets/GridView.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <functional>

using namespace windowtest;

namespace {

// What a window has loaded: every cell of its grids and lists, every drawn label and every text
// pane, in one text.
QString loaded(const QWidget* window)
{
    QString all;
    for (const ui::GridView* g : window->findChildren<ui::GridView*>()) {
        const QAbstractItemModel* m = g->model();
        all += QStringLiteral("[%1x%2]").arg(m->rowCount()).arg(m->columnCount());
        for (int r = 0; r < m->rowCount(); ++r)
            for (int c = 0; c < m->columnCount(); ++c)
                all += m->index(r, c).data().toString() + u'|';
    }
    for (const Caption* c : window->findChildren<Caption*>())
        all += c->caption() + u'|';
    for (const QPlainTextEdit* t : window->findChildren<QPlainTextEdit*>())
        all += t->toPlainText() + u'|';
    return all;
}

bool busy(QWidget* w)
{
    if (auto* f = qobject_cast<fFrequenza*>(w))
        return f->loadRunning();
    if (auto* d = qobject_cast<fDistanze*>(w))
        return d->running();
    if (auto* p = qobject_cast<frmAmbiTerni*>(w))
        return p->running();
    if (auto* e = qobject_cast<fEstrattore*>(w))
        return e->searchRunning();
    return false;
}

void chooseWheel(QWidget* w) { part<QListWidget>(w, "lstRuote")->item(0)->setSelected(true); }

class DateFields : public ShippedSettingsTest {};

TEST_F(DateFields, ATextThatIsNoDateIsRefusedBeforeARun)
{
    struct Case {
        const char* form;
        const char* tag;
        const char* field;
        const char* text;
        const char* run; // the run button; none: Enter in the field
        std::function<void(QWidget*)> prepare;
    };
    const Case cases[] = {
        {"fFrequenza", "Frequenze", "dtpDa", "32/13/2025", "cmdCercaNumeri", {}},
        {"fFrequenza", "Frequenze", "dtpA", "ieri", "cmdCercaNumeri", {}},
        {"fFrequenza", "Frequenze", "dtpA", "", nullptr, {}},
        {"fDistanze", "Distanze", "dtpDa", "31/02/2024", "cmdRefreshDistance", {}},
        {"fDistanze", "Distanze", "dtpA", "2024", "cmdElaboraDati", {}},
        {"fDistanze", "Distanze", "dtpA", "domani", "cmdElaboraPrevIA", chooseWheel},
        {"frmAmbiTerni", "AmbiTerni", "dtpDa", "1/1", "cmdElaboraDati", {}},
        {"frmAmbiTerni", "AmbiTerni", "dtpA", "00/01/2024", "cmdElaboraDati", {}},
        {"fEstrattore", "Estrattore", "dtpDa", "never", "cmdCercaNumeri", chooseWheel},
        {"fEstrattore", "Estrattore", "dtpA", "", "cmdCercaNumeri", chooseWheel},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.form) + "." + c.field + " \"" + c.text + "\"");
        QPointer<QWidget> w = FormFactory::openForm(QString::fromLatin1(c.form), QString::fromLatin1(c.tag));
        ASSERT_TRUE(w);
        w->show();
        // Laid out as on a common screen (the test screen is smaller): every button in view.
        if (w->isMaximized()) {
            w->setWindowState(Qt::WindowNoState);
            w->resize(1366, 768);
        }
        ASSERT_TRUE(waitFor([&] { return !busy(w); }));
        w->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w));
        if (c.prepare)
            c.prepare(w);
        auto* field = part<QLineEdit>(w, c.field);
        field->setText(QString::fromLatin1(c.text));
        const QString before = loaded(w);
        boxes.shown.clear();

        if (c.run) {
            auto* button = part<isButton>(w, c.run);
            button->setFocus();
            // The pointer comes from elsewhere, as a user's does.
            QTest::mouseMove(w, QPoint(1, 1));
            click(button);
        } else {
            field->setFocus();
            QTest::keyClick(field, Qt::Key_Return);
        }
        ASSERT_TRUE(waitFor([&] { return !busy(w); }));
        EXPECT_EQ(boxes.lines().join(u'\n').toStdString(), "warning|Il formato della data non è valido!");
        EXPECT_TRUE(waitFor([&] { return w->focusWidget() == field; }));
        EXPECT_TRUE(loaded(w) == before) << "something was loaded";

        w->close();
        ASSERT_TRUE(waitFor([&] {
            flushDeletes();
            return w.isNull();
        }));
    }
}

} // namespace
