#include "AssistiveQuestions.h"
#include "TextBoundaries.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVirtualObject>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <QtGui/private/qguiapplication_p.h>
#include <QtGui/private/qspiaccessiblebridge_p.h>
#include <algorithm>
#include <utility>
#include <qpa/qplatformintegration.h>

namespace ui {
namespace {

const QString kAccessible = QStringLiteral("org.a11y.atspi.Accessible");
const QString kAction = QStringLiteral("org.a11y.atspi.Action");
const QString kComponent = QStringLiteral("org.a11y.atspi.Component");
const QString kEditableText = QStringLiteral("org.a11y.atspi.EditableText");
const QString kTable = QStringLiteral("org.a11y.atspi.Table");
const QString kText = QStringLiteral("org.a11y.atspi.Text");
const QString kValue = QStringLiteral("org.a11y.atspi.Value");

// Where Qt's bridge serves every object: the application at ".../root", each other object at
// ".../<its QAccessible::Id>".
const QString kObjectsPath = QStringLiteral("/org/a11y/atspi/accessible");
const QString kRootPath = QStringLiteral("/org/a11y/atspi/accessible/root");
const QString kNullPath = QStringLiteral("/org/a11y/atspi/null");

// The questions that change something: what a click or a key would do.
struct Change {
    const QString& in;
    const char* method;
};
const Change kChanges[] = {
    {kAction, "DoAction"},
    {kComponent, "GrabFocus"},
    {kEditableText, "SetTextContents"},
    {kEditableText, "InsertText"},
    {kEditableText, "CutText"},
    {kEditableText, "DeleteText"},
    {kEditableText, "PasteText"},
    {kText, "SetCaretOffset"},
    {kText, "SetSelection"},
    {kText, "AddSelection"},
    {kText, "RemoveSelection"},
    {kValue, "SetCurrentValue"},
    {kTable, "AddRowSelection"},
    {kTable, "AddColumnSelection"},
    {kTable, "RemoveRowSelection"},
    {kTable, "RemoveColumnSelection"},
};

bool changes(const QString& in, const QString& method)
{
    return std::any_of(std::begin(kChanges), std::end(kChanges),
                       [&](const Change& c) { return c.in == in && method == QLatin1String(c.method); });
}

// Whether a modal window keeps the mouse and the keys from the window `object` lies in.
bool blockedByModal(QAccessibleInterface* object)
{
    for (QAccessibleInterface* a = object; a; a = a->parent()) {
        QObject* o = a->object();
        if (!o || !o->isWidgetType())
            continue;
        QWindow* window = static_cast<QWidget*>(o)->window()->windowHandle();
        return window && QGuiApplicationPrivate::instance()->isWindowBlocked(window);
    }
    return false;
}

AssistiveAnswer values(QVariantList v) { return {AssistiveAnswer::Values, std::move(v)}; }
AssistiveAnswer noObject() { return {AssistiveAnswer::NoObject, {}}; }
AssistiveAnswer passToQt() { return {}; }

int intArgument(const QVariantList& arguments, int i) { return arguments.value(i).toInt(); }

bool within(int i, int count) { return i >= 0 && i < count; }

// The child at a place a client names, none outside the children.
QAccessibleInterface* childAt(QAccessibleInterface* object, int index)
{
    return within(index, object->childCount()) ? object->child(index) : nullptr;
}

QAccessibleTableCellInterface* cellAt(QAccessibleInterface* object, int row, int column)
{
    QAccessibleTableInterface* t = object->tableInterface();
    if (!within(row, t->rowCount()) || !within(column, t->columnCount()))
        return nullptr;
    QAccessibleInterface* cell = t->cellAt(row, column);
    return cell ? cell->tableCellInterface() : nullptr;
}

AssistiveAnswer tableAnswer(QAccessibleInterface* object, const QString& method, const QVariantList& arguments)
{
    QAccessibleTableInterface* t = object->tableInterface();
    const int first = intArgument(arguments, 0), second = intArgument(arguments, 1);
    // By the place of a child among the table's children (its column titles among them): the
    // bridge counts rows of cells from the first child.
    if (method == QLatin1String("GetRowColumnExtentsAtIndex")) {
        QAccessibleInterface* child = childAt(object, first);
        QAccessibleTableCellInterface* c = child ? child->tableCellInterface() : nullptr;
        if (!c)
            return values({false, -1, -1, -1, -1, false});
        return values({true, c->rowIndex(), c->columnIndex(), c->rowExtent(), c->columnExtent(), c->isSelected()});
    }
    if (method == QLatin1String("GetRowAtIndex") || method == QLatin1String("GetColumnAtIndex")) {
        QAccessibleInterface* child = childAt(object, first);
        if (!child)
            return values({-1});
        QAccessibleTableCellInterface* c = child->tableCellInterface();
        if (!c)
            return passToQt();
        return values({method == QLatin1String("GetRowAtIndex") ? c->rowIndex() : c->columnIndex()});
    }
    // By row and column: the bridge uses the cell found there unchecked.
    const bool cell = cellAt(object, first, second) != nullptr;
    if (method == QLatin1String("GetAccessibleAt"))
        return cell ? passToQt() : noObject();
    if (method == QLatin1String("GetIndexAt"))
        return cell ? passToQt() : values({-1});
    if (method == QLatin1String("IsSelected"))
        return cell ? passToQt() : values({false});
    if (method == QLatin1String("GetRowExtentAt") || method == QLatin1String("GetColumnExtentAt"))
        return cell ? passToQt() : values({0});
    if (method == QLatin1String("GetRowHeader"))
        return cellAt(object, first, 0) ? passToQt() : noObject();
    if (method == QLatin1String("GetRowDescription"))
        return within(first, t->rowCount()) ? passToQt() : values({QString()});
    if (method == QLatin1String("GetColumnDescription"))
        return within(first, t->columnCount()) ? passToQt() : values({QString()});
    return passToQt();
}

// A rectangle on the screen in the coordinates AT-SPI asks for: of the screen, of the object's
// window, or of its parent.
QRect inCoordinates(QAccessibleInterface* object, QRect r, int coordinates)
{
    QAccessibleInterface* origin = nullptr;
    if (coordinates == 1) {
        for (origin = object; origin && origin->role() != QAccessible::Window && origin->role() != QAccessible::Dialog;)
            origin = origin->parent();
    } else if (coordinates == 2) {
        origin = object->parent();
    }
    return origin ? r.translated(-origin->rect().topLeft()) : r;
}

// AT-SPI's boundary kinds, of which the bridge hands words, sentences and lines to the text
// interface alike whether from their start or from their end (and Qt's text boxes answer a
// character outside the text with the first).
bool pieceUnit(int boundary, TextUnit* unit)
{
    static const TextUnit units[] = {TextUnit::Character,   TextUnit::WordStart, TextUnit::WordEnd,
                                     TextUnit::SentenceStart, TextUnit::SentenceEnd, TextUnit::LineStart,
                                     TextUnit::LineEnd};
    if (boundary < 0 || boundary > 6)
        return false;
    *unit = units[boundary];
    return true;
}

bool wrapsLines(QAccessibleInterface* object)
{
    if (const auto* box = qobject_cast<const QPlainTextEdit*>(object->object()))
        return box->lineWrapMode() != QPlainTextEdit::NoWrap;
    if (const auto* box = qobject_cast<const QTextEdit*>(object->object()))
        return box->lineWrapMode() != QTextEdit::NoWrap;
    return false;
}

// The start and the end a client names, within the text as the program's text interfaces keep them.
std::pair<int, int> rangeInText(QAccessibleTextInterface* x, const QVariantList& arguments)
{
    return rangeWithin(intArgument(arguments, 0), intArgument(arguments, 1), x->characterCount());
}

AssistiveAnswer textAnswer(QAccessibleInterface* object, const QString& method, const QVariantList& arguments)
{
    QAccessibleTextInterface* x = object->textInterface();
    if (method == QLatin1String("GetRangeExtents")) {
        // The bridge asks the box of every offset up to the end named, past the text's end too.
        const auto [start, end] = rangeInText(x, arguments);
        if (end <= start)
            return values({-1, -1, 0, 0});
        QRect r;
        for (int i = start; i < end; ++i)
            r |= x->characterRect(i);
        r = inCoordinates(object, r, intArgument(arguments, 2));
        return values({r.x(), r.y(), r.width(), r.height()});
    }
    // The text between two offsets, the end -1 for the text's end: none of it past the end.
    if (method == QLatin1String("GetText")) {
        const auto [start, end] = rangeInText(x, arguments);
        return values({end > start ? x->text(start, end) : QString()});
    }
    // The box of a character: none where no character stands and no caret can.
    if (method == QLatin1String("GetCharacterExtents")) {
        const int offset = intArgument(arguments, 0);
        return within(offset, x->characterCount() + 1) ? passToQt() : values({-1, -1, 0, 0});
    }
    const int step = method == QLatin1String("GetTextBeforeOffset") ? -1 : method == QLatin1String("GetTextAfterOffset") ? 1 : 0;
    const int offset = intArgument(arguments, 0), boundary = intArgument(arguments, 1);
    TextUnit unit;
    if ((step == 0 && method != QLatin1String("GetTextAtOffset")) || !pieceUnit(boundary, &unit))
        return passToQt();
    // A box that wraps its lines knows where it wrapped them: its lines are its own to cut, but
    // for an offset outside the text, where it answers a piece all the same.
    if (boundary >= 5 && wrapsLines(object))
        return within(offset, x->characterCount() + 1) ? passToQt() : values({QString(), -1, -1});
    int start = -1, end = -1;
    const QString piece = textPiece(x->text(0, x->characterCount()), offset, unit, step, &start, &end);
    return values({piece, start, end});
}

} // namespace

AssistiveAnswer answerAssistiveQuestion(QAccessibleInterface* object, const QString& atspiInterface, const QString& method,
                                        const QVariantList& arguments)
{
    if (!object || !object->isValid())
        return passToQt();
    if (changes(atspiInterface, method) && blockedByModal(object))
        return values(method == QLatin1String("SetCurrentValue") ? QVariantList{} : QVariantList{false});
    if (atspiInterface == kAccessible && method == QLatin1String("GetChildAtIndex"))
        return childAt(object, intArgument(arguments, 0)) ? passToQt() : noObject();
    if (atspiInterface == kTable && object->tableInterface())
        return tableAnswer(object, method, arguments);
    if (atspiInterface == kText && object->textInterface())
        return textAnswer(object, method, arguments);
    return passToQt();
}

namespace {

// Stands where Qt's bridge served the accessibility bus: asks the questions above of each
// message and hands the bridge the rest.
class QuestionsGuard : public QDBusVirtualObject {
public:
    explicit QuestionsGuard(QDBusVirtualObject* bridge) : QDBusVirtualObject(qApp), m_bridge(bridge) {}

    QDBusVirtualObject* bridge() const { return m_bridge; }

    QString introspect(const QString& path) const override { return m_bridge ? m_bridge->introspect(path) : QString(); }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        if (!m_bridge)
            return false;
        QString in = message.interface(), method = message.member();
        QVariantList arguments = message.arguments();
        // A property is asked with its interface and its name (all of them, without a name, are
        // the bridge's to answer).
        if (in == QLatin1String("org.freedesktop.DBus.Properties")) {
            if (arguments.size() < 2)
                return m_bridge->handleMessage(message, connection);
            in = arguments.takeFirst().toString();
            method += arguments.takeFirst().toString();
        }
        const AssistiveAnswer answer = answerAssistiveQuestion(objectAt(message.path()), in, method, arguments);
        switch (answer.kind) {
        case AssistiveAnswer::PassToQt: return m_bridge->handleMessage(message, connection);
        case AssistiveAnswer::Values: return connection.send(message.createReply(answer.values));
        case AssistiveAnswer::NoObject: {
            QDBusArgument none;
            none.beginStructure();
            none << connection.baseService() << QDBusObjectPath(kNullPath);
            none.endStructure();
            return connection.send(message.createReply(QVariant::fromValue(none)));
        }
        }
        return false;
    }

private:
    static QAccessibleInterface* objectAt(const QString& path)
    {
        if (path == kRootPath)
            return QAccessible::queryAccessibleInterface(qApp);
        if (!path.startsWith(kObjectsPath + u'/'))
            return nullptr;
        bool ok = false;
        const QAccessible::Id id = path.mid(kObjectsPath.size() + 1).toUInt(&ok);
        return ok ? QAccessible::accessibleInterface(id) : nullptr;
    }

    QPointer<QDBusVirtualObject> m_bridge;
};

QSpiAccessibleBridge* spiBridge()
{
    QPlatformIntegration* platform = QGuiApplicationPrivate::platformIntegration();
    QPlatformAccessibility* a = platform ? platform->accessibility() : nullptr;
    return dynamic_cast<QSpiAccessibleBridge*>(a);
}

// Takes the bridge's place on the bus once its adaptor serves it, once.
void standInFront(QSpiAccessibleBridge* spi)
{
    static QPointer<QuestionsGuard> guard;
    if (guard)
        return;
    QDBusVirtualObject* adaptor = spi->findChild<QDBusVirtualObject*>(QString(), Qt::FindDirectChildrenOnly);
    QDBusConnection bus = spi->dBusConnection();
    if (!adaptor || !bus.isConnected())
        return;
    bus.unregisterObject(kObjectsPath);
    guard = new QuestionsGuard(adaptor);
    if (!bus.registerVirtualObject(kObjectsPath, guard, QDBusConnection::SubPath)) {
        qWarning("The answers to assistive technologies could not be checked before Qt's");
        bus.registerVirtualObject(kObjectsPath, adaptor, QDBusConnection::SubPath);
        delete guard;
    }
}

// Watches the bridge for its adaptor, made once the accessibility bus is connected and enabled.
class BridgeWatch : public QObject {
public:
    explicit BridgeWatch(QSpiAccessibleBridge* spi) : QObject(spi), m_spi(spi) { spi->installEventFilter(this); }

    bool eventFilter(QObject* watched, QEvent* e) override
    {
        // The adaptor is told as a child while it is being made and is put on the bus after.
        if (watched == m_spi && e->type() == QEvent::ChildAdded)
            QTimer::singleShot(0, this, [this] { standInFront(m_spi); });
        return false;
    }

private:
    QSpiAccessibleBridge* m_spi;
};

} // namespace

void guardAssistiveQuestions()
{
    static bool installed = false;
    QSpiAccessibleBridge* spi = installed ? nullptr : spiBridge();
    if (!spi)
        return;
    installed = true;
    new BridgeWatch(spi);
    standInFront(spi);
}

} // namespace ui
