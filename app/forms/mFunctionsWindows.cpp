// The window registry, window placement and the list, combo and grid helpers of mFunctions.
#include "mFunctionsWindows.h"
#include "core/mFunctions.h"
#include "core/mMain.h"

#include "connector/cConnectionDB.h"
#include "runtime/Numbers.h"
#include "ui/desktop/Application.h"
#include "ui/look/Colors.h"
#include "ui/desktop/DesktopServices.h"
#include "ui/desktop/WindowSystem.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QListWidget>
#include <QPointer>
#include <QScreen>
#include <QTableView>
#include <QWidget>

namespace mFunctions {
namespace {
const char* const kTagProperty = "formTag";

// Keeps the loaded windows in load order and drops a window as soon as it has closed (its
// destruction may come later, from the event loop).
class FormRegistry : public QObject {
public:
    QList<QPointer<QWidget>> forms;

    void add(QWidget* w)
    {
        for (const auto& f : forms)
            if (f == w)
                return;
        forms.append(w);
        w->installEventFilter(this);
    }
    void remove(QWidget* w)
    {
        forms.removeIf([w](const QPointer<QWidget>& f) { return f.isNull() || f == w; });
    }

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() != QEvent::Close)
            return false;
        // Let the window decide first, so that a refused close keeps it loaded.
        QPointer<QObject> alive(o);
        static_cast<QObject*>(o)->event(e);
        if (alive && e->isAccepted())
            if (auto* w = qobject_cast<QWidget*>(o)) {
                w->removeEventFilter(this);
                remove(w);
            }
        return true;
    }
};

FormRegistry& registry()
{
    static FormRegistry* r = new FormRegistry; // lives as long as the process
    return *r;
}

} // namespace

// ---- Window registry ----

void registerForm(QWidget* form)
{
    if (!form)
        return;
    form->setAttribute(Qt::WA_DeleteOnClose, true);
    registry().add(form);
}

QList<QWidget*> loadedForms()
{
    QList<QWidget*> out;
    for (const auto& f : registry().forms)
        if (f)
            out.append(f.data());
    return out;
}

void TrapEventErrors()
{
    ui::setEventErrorHandler([](QObject* receiver, const std::exception& error) {
        auto nameOf = [](const QObject* o) {
            return o->objectName().isEmpty() ? QString::fromLatin1(o->metaObject()->className()) : o->objectName();
        };
        QString label = nameOf(receiver);
        if (const auto* w = qobject_cast<const QWidget*>(receiver); w && w->window() != w)
            label = formName(w->window()) + u'.' + label;
        LogError(label, toRtError(error));
    });
}

QString formName(const QWidget* form)
{
    if (!form)
        return {};
    return form->objectName().isEmpty() ? QString::fromLatin1(form->metaObject()->className()) : form->objectName();
}

QString formTag(const QWidget* form) { return form ? form->property(kTagProperty).toString() : QString(); }
void setFormTag(QWidget* form, const QString& tag)
{
    if (form)
        form->setProperty(kTagProperty, tag);
}

bool frmPopup(const QString& name, const QString& tag)
{
    return Trap(QStringLiteral("mFunctions.frmPopup()"), false, [&] {
        for (QWidget* w : loadedForms()) {
            if (formName(w) == name && formTag(w) == tag) {
                showInFront(w);
                return true;
            }
        }
        return false;
    });
}

void showInFront(QWidget* form)
{
    // Back from the task bar in the state it was left in: a maximised window stays so.
    ui::showUnminimised(form);
    form->raise();
    form->activateWindow();
    // The keyboard goes to a control, where the window's keys (Esc, Enter) work at once; the
    // window keeps it there for when the desktop activates it.
    if (QWidget* control = ui::controlOnReturn(form))
        control->setFocus(Qt::ActiveWindowFocusReason);
    else
        form->setFocus(Qt::ActiveWindowFocusReason);
}

bool FrmCloseALL(const QString& nameToClose, const QString& nameToKeep)
{
    return Trap(QStringLiteral("modFunction.FrmCloseALL()"), false, [&] {
        // From the last loaded to the first, over the windows loaded when the call began.
        const QList<QPointer<QWidget>> snapshot = registry().forms;
        for (qsizetype i = snapshot.size() - 1; i >= 0; --i) {
            QWidget* w = snapshot[i];
            if (!w)
                continue; // already gone with another window
            const QString name = formName(w);
            const bool match = nameToClose.isEmpty() ? name != nameToKeep : name == nameToClose;
            if (match)
                w->close();
        }
        return true;
    });
}

bool FormsMayClose()
{
    for (QWidget* w : loadedForms()) {
        bool may = true;
        if (w->metaObject()->indexOfMethod("mayClose()") >= 0 &&
            QMetaObject::invokeMethod(w, "mayClose", Qt::DirectConnection, Q_RETURN_ARG(bool, may)) && !may)
            return false;
    }
    return true;
}

QWidget* frmFindByName(const QString& name)
{
    return Trap(QStringLiteral("mFunctions.frmFindByName()"), static_cast<QWidget*>(nullptr), [&]() -> QWidget* {
        for (QWidget* w : loadedForms())
            if (formName(w) == name)
                return w;
        return nullptr;
    });
}

// ---- Window placement ----

void AlwaysOnTop(QWidget* form, bool onTop, bool centre)
{
    TrapVoid(QStringLiteral("mFunctions.AlwaysOnTop()"), [&] {
        if (!form)
            throw RtError::standard(RtError::ObjectNotSet);
        QWidget* w = form->window();
        const QSize frame = w->frameGeometry().size();
        // Changing the flag hides and shows the native window. Where the desktop keeps no window
        // above at the program's request (Wayland), that only makes a new one, placed anew.
        if (ui::keepsWindowsAbove())
            w->setWindowFlag(Qt::WindowStaysOnTopHint, onTop); // hides a visible window; shown below
        if (centre) {
            QScreen* s = w->screen() ? w->screen() : QGuiApplication::primaryScreen();
            const QRect sg = s ? s->geometry() : QRect();
            const int left = int(rt::roundHalfEven(sg.width() / 2.0 - frame.width() / 2.0));
            const int top = int(rt::roundHalfEven(sg.height() / 2.0 - frame.height() / 2.0));
            w->move(sg.x() + left, sg.y() + top);
        }
        const bool noActivate = w->testAttribute(Qt::WA_ShowWithoutActivating);
        w->setAttribute(Qt::WA_ShowWithoutActivating, true);
        w->show();
        w->setAttribute(Qt::WA_ShowWithoutActivating, noActivate);
    });
}

void ShowOnTopAvailability(QCheckBox* onTop)
{
    if (ui::keepsWindowsAbove())
        return;
    onTop->setChecked(false);
    onTop->setEnabled(false);
    onTop->setToolTip(QStringLiteral("Il desktop in uso non consente di tenere la finestra sopra le altre"));
}

// ---- Lists, combo boxes, grid ----

void CMB_FILL(QComboBox* combo, const QString& sql, const QString& textField, const QString& itemDataField,
              const QString& firstItem)
{
    TrapVoid(QStringLiteral("mFunctions.CMB_FILL()"), [&] {
        if (!combo)
            throw RtError::standard(RtError::ObjectNotSet);
        combo->clear();
        cConnectionDB& cn = mMain::connection();
        ado::RecordsetPtr rs;
        if (!cn.rsOpen(rs, sql))
            return;
        if (!firstItem.trimmed().isEmpty())
            combo->addItem(firstItem, 0);
        while (!rs->EOF_()) {
            const Variant text = rs->value(textField);
            if (!text.isNull() && !text.toText().isEmpty()) {
                combo->addItem(text.toText());
                if (!itemDataField.isEmpty())
                    combo->setItemData(combo->count() - 1, rs->value(itemDataField).toInt()); // Null fails
            }
            rs->MoveNext();
        }
        cn.rsClose(rs);
        if (combo->count() > 0)
            combo->setCurrentIndex(0);
    });
}

int CMB_findTXT(QComboBox* combo, const QString& text)
{
    return Trap(QStringLiteral("mFunctions.CMB_findTXT()"), -1, [&] {
        if (!combo)
            throw RtError::standard(RtError::ObjectNotSet);
        const QString wanted = text.toUpper();
        for (int i = 0; i < combo->count(); ++i)
            if (combo->itemText(i).toUpper() == wanted)
                return i;
        return -1;
    });
}

void ListSelectAll(QListWidget* list, bool select)
{
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->isSelected() != select)
            list->item(i)->setSelected(select);
    list->viewport()->update();
}

short ListCountSelected(QListWidget* list)
{
    short n = 0;
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->isSelected())
            ++n;
    return n;
}

void Grd2Set(QTableView* grid, int foreColor)
{
    TrapVoid(QStringLiteral("mFunctions.Grd2Set()"), [&] {
        if (!grid)
            throw RtError::standard(RtError::ObjectNotSet);
        QFont font(QStringLiteral("@Arial Unicode MS"), 9);
        font.setBold(false);
        grid->setFont(font);
        grid->horizontalHeader()->setVisible(true);
        grid->setShowGrid(true);
        grid->setGridStyle(Qt::SolidLine);
        grid->setFrameShape(QFrame::NoFrame);
        QPalette p = grid->palette();
        p.setColor(QPalette::Base, Qt::white);
        p.setColor(QPalette::Text, foreColor == -1 ? QColor(Qt::black) : ui::resolvedQColor(ui::Color(foreColor)));
        // Selected cells: yellow on dark purple, with or without the focus.
        for (auto group : {QPalette::Active, QPalette::Inactive}) {
            p.setColor(group, QPalette::HighlightedText, QColor(255, 255, 0));
            p.setColor(group, QPalette::Highlight, QColor(72, 29, 73));
        }
        grid->setPalette(p);
        grid->verticalHeader()->setDefaultSectionSize(18);
    });
}

} // namespace mFunctions
