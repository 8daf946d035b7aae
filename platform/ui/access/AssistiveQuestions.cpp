#include "AssistiveQuestions.h"
#include "TextBoundaries.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QGuiApplication>
#include <QXmlStreamReader>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <QtGui/private/dbusconnection_p.h>
#include <QtGui/private/qaccessiblebridgeutils_p.h>
#include <QtGui/private/qguiapplication_p.h>
#include <QtGui/private/qhighdpiscaling_p.h>
#include <QtGui/private/qspiaccessiblebridge_p.h>
#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>
#include <qpa/qplatformintegration.h>

namespace ui {
namespace {

const QString kAccessible = QStringLiteral("org.a11y.atspi.Accessible");
const QString kAction = QStringLiteral("org.a11y.atspi.Action");
const QString kApplication = QStringLiteral("org.a11y.atspi.Application");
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

// The widget `object` reads, or the nearest one it lies in.
QWidget* widgetOf(QAccessibleInterface* object)
{
    for (QAccessibleInterface* a = object; a; a = a->parent())
        if (QObject* o = a->object(); o && o->isWidgetType())
            return static_cast<QWidget*>(o);
    return nullptr;
}

// The window a click on `w` lands in: a drop-down's list is a popup of its owner's window, with
// no window of its own to block while it is closed.
QWidget* windowOf(QWidget* w)
{
    QWidget* window = w->window();
    while (window->windowType() == Qt::Popup && window->parentWidget())
        window = window->parentWidget()->window();
    return window;
}

// Whether a modal window keeps the mouse and the keys from the window `object` lies in.
bool blockedByModal(QAccessibleInterface* object)
{
    QWidget* w = widgetOf(object);
    QWindow* window = w ? windowOf(w)->windowHandle() : nullptr;
    return window && QGuiApplicationPrivate::instance()->isWindowBlocked(window);
}

AssistiveAnswer values(QVariantList v) { return {AssistiveAnswer::Values, std::move(v), {}}; }
AssistiveAnswer noObject() { return {AssistiveAnswer::NoObject, {}, {}}; }
AssistiveAnswer passToQt() { return {}; }
AssistiveAnswer error(const char* name, const QString& text)
{
    return {AssistiveAnswer::Error, {text}, QString::fromLatin1(name)};
}

const char kInvalidArgs[] = "org.freedesktop.DBus.Error.InvalidArgs";
const char kUnknownMethod[] = "org.freedesktop.DBus.Error.UnknownMethod";
const char kUnknownInterface[] = "org.freedesktop.DBus.Error.UnknownInterface";
const char kUnknownProperty[] = "org.freedesktop.DBus.Error.UnknownProperty";
const char kPropertyReadOnly[] = "org.freedesktop.DBus.Error.PropertyReadOnly";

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

QDBusObjectPath pathOf(QAccessibleInterface* object);

// The window whose screen gives `object` its pixels.
QWindow* windowFor(QAccessibleInterface* object)
{
    for (QAccessibleInterface* a = object; a; a = a->parent())
        if (QWindow* w = a->window())
            return w;
    return nullptr;
}

// Where AT-SPI's coordinates start: the screen's top left, the object's window's, or its parent's.
QAccessibleInterface* originOf(QAccessibleInterface* object, int coordinates)
{
    QAccessibleInterface* origin = nullptr;
    if (coordinates == 1) {
        for (origin = object; origin && origin->role() != QAccessible::Window && origin->role() != QAccessible::Dialog;)
            origin = origin->parent();
    } else if (coordinates == 2) {
        origin = object->parent();
    }
    return origin;
}

// A rectangle Qt gives on the screen, in its own units, as the screen's pixels at any scale, in
// the coordinates AT-SPI asks for (of the screen, of the object's window, of its parent).
QRect inCoordinates(QAccessibleInterface* object, QRect r, int coordinates)
{
    if (r.isNull())
        return r;
    QWindow* window = windowFor(object);
    const auto pixels = [window](const QRect& q) { return window ? QHighDpi::toNativePixels(q, window) : q; };
    QAccessibleInterface* origin = originOf(object, coordinates);
    return pixels(r).translated(origin ? -pixels(origin->rect()).topLeft() : QPoint());
}

// A point AT-SPI names, in the screen's pixels in `coordinates`, on the screen in Qt's units.
QPoint pointFrom(QAccessibleInterface* object, int x, int y, int coordinates)
{
    QWindow* window = windowFor(object);
    QAccessibleInterface* origin = originOf(object, coordinates);
    QPoint point(x, y);
    if (origin)
        point += window ? QHighDpi::toNativePixels(origin->rect(), window).topLeft() : origin->rect().topLeft();
    return window ? QHighDpi::fromNativePixels(point, window) : point;
}

// Where an object stands and what stands at a point, in the screen's pixels (Qt's bridge gives
// its own units, which differ at any scale but 1).
AssistiveAnswer componentAnswer(QAccessibleInterface* object, const QString& method, const QVariantList& arguments)
{
    if (method == QLatin1String("GetExtents"))
        return values({inCoordinates(object, object->rect(), intArgument(arguments, 0))});
    if (method == QLatin1String("GetPosition")) {
        const QRect r = inCoordinates(object, object->rect(), intArgument(arguments, 0));
        return values({r.x(), r.y()});
    }
    if (method == QLatin1String("GetSize")) {
        const QRect r = inCoordinates(object, object->rect(), 0);
        return values({r.width(), r.height()});
    }
    const QPoint point = pointFrom(object, intArgument(arguments, 0), intArgument(arguments, 1), intArgument(arguments, 2));
    if (method == QLatin1String("Contains"))
        return values({object->rect().contains(point)});
    if (method == QLatin1String("GetAccessibleAtPoint")) {
        QAccessibleInterface* found = nullptr;
        for (QAccessibleInterface* c = object->childAt(point.x(), point.y()); c; c = c->childAt(point.x(), point.y()))
            found = c;
        return found ? values({QVariant::fromValue(pathOf(found))}) : noObject();
    }
    return passToQt();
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
    // The box of a character: none where no character stands, at the text's end neither.
    if (method == QLatin1String("GetCharacterExtents")) {
        const int offset = intArgument(arguments, 0);
        if (!within(offset, x->characterCount()))
            return values({-1, -1, 0, 0});
        const QRect r = inCoordinates(object, x->characterRect(offset), intArgument(arguments, 1));
        return values({r.x(), r.y(), r.width(), r.height()});
    }
    if (method == QLatin1String("GetOffsetAtPoint"))
        return values({x->offsetAtPoint(pointFrom(object, intArgument(arguments, 0), intArgument(arguments, 1), intArgument(arguments, 2)))});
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

// A focus asked for as a click gives it: a control of a window that is not active brings its
// window to the front first.
AssistiveAnswer grabFocus(QAccessibleInterface* object)
{
    if (QWidget* w = widgetOf(object); w && !windowOf(w)->isActiveWindow()) {
        QWidget* window = windowOf(w);
        window->raise();
        window->activateWindow();
    }
    return passToQt();
}

// The ranges of a text within a box: the runs of characters whose boxes meet it, each with its
// text and no attributes.
struct TextRange {
    int start = 0;
    int end = 0;
    QString text;
    QDBusVariant data{QString()};
};

QDBusArgument& operator<<(QDBusArgument& a, const TextRange& r)
{
    a.beginStructure();
    a << r.start << r.end << r.text << r.data;
    a.endStructure();
    return a;
}

const QDBusArgument& operator>>(const QDBusArgument& a, TextRange& r)
{
    a.beginStructure();
    a >> r.start >> r.end >> r.text >> r.data;
    a.endStructure();
    return a;
}

} // namespace
} // namespace ui

Q_DECLARE_METATYPE(ui::TextRange)

namespace ui {
namespace {

AssistiveAnswer boundedRanges(QAccessibleInterface* object, const QVariantList& arguments)
{
    static const QMetaType registered = (qDBusRegisterMetaType<TextRange>(), qDBusRegisterMetaType<QList<TextRange>>());
    Q_UNUSED(registered);
    const QRect box(intArgument(arguments, 0), intArgument(arguments, 1), intArgument(arguments, 2), intArgument(arguments, 3));
    QList<TextRange> ranges;
    for (const auto& [start, end] : textRunsWithin(object, box, intArgument(arguments, 4)))
        ranges.append({start, end, object->textInterface()->text(start, end), QDBusVariant(QString())});
    return values({QVariant::fromValue(ranges)});
}

// Whether the keyboard can edit `object`'s text: not when it is read-only or disabled.
bool takesEdits(QAccessibleInterface* object)
{
    const QAccessible::State s = object->state();
    return !s.readOnly && !s.disabled;
}

// The edits of a text, which a text the keyboard cannot edit refuses.
bool edits(const QString& in, const QString& method)
{
    return in == kEditableText && method != QLatin1String("CopyText");
}

// A text inserted as asked: at most as long as it is (Qt's bridge pads it with zeros to the
// length named), at a place within the text.
AssistiveAnswer insertText(QAccessibleInterface* object, const QVariantList& arguments)
{
    QAccessibleEditableTextInterface* e = object->editableTextInterface();
    QAccessibleTextInterface* x = object->textInterface();
    if (!e || !x)
        return values({false});
    const QString text = arguments.value(1).toString();
    const QString piece = text.left(std::clamp(intArgument(arguments, 2), 0, int(text.size())));
    const QString before = x->text(0, x->characterCount());
    e->insertText(std::clamp(intArgument(arguments, 0), 0, x->characterCount()), piece);
    return values({piece.isEmpty() || x->text(0, x->characterCount()) != before});
}

// A value set as asked, a number within the control's range (the bridge's own reading of the
// method's arguments ends the program).
AssistiveAnswer setValue(QAccessibleInterface* object, const QVariantList& arguments)
{
    QAccessibleValueInterface* v = object->valueInterface();
    double value = arguments.value(0).toDouble();
    if (!v || !std::isfinite(value))
        return error(kInvalidArgs, QStringLiteral("No such value"));
    bool low = false, high = false;
    const double minimum = v->minimumValue().toDouble(&low), maximum = v->maximumValue().toDouble(&high);
    if (low && high && minimum <= maximum)
        value = std::clamp(value, minimum, maximum);
    v->setCurrentValue(value);
    return values({});
}

// The application's number on the accessibility bus, which the registry gives it.
int& applicationId()
{
    static int id = 0;
    return id;
}

// The path under which the bridge serves `object`.
QDBusObjectPath pathOf(QAccessibleInterface* object)
{
    if (!object || !object->isValid())
        return QDBusObjectPath(kNullPath);
    if (object->role() == QAccessible::Application)
        return QDBusObjectPath(kRootPath);
    return QDBusObjectPath(kObjectsPath + u'/' + QString::number(QAccessible::uniqueId(object)));
}

// The value of a property as the bridge gives it; none for one it does not know.
QVariant propertyValue(QAccessibleInterface* object, const QString& in, const QString& name)
{
    const auto is = [&](const char* n) { return name == QLatin1String(n); };
    if (in == kAccessible) {
        if (is("Name"))
            return object->text(QAccessible::Name);
        if (is("Description"))
            return object->text(QAccessible::Description);
        if (is("Parent"))
            return QVariant::fromValue(pathOf(object->parent()));
        if (is("ChildCount"))
            return object->childCount();
    } else if (in == kAction && is("NActions")) {
        return int(QAccessibleBridgeUtils::effectiveActionNames(object).size());
    } else if (in == kApplication) {
        if (is("ToolkitName"))
            return QStringLiteral("Qt");
        if (is("Version"))
            return QString::fromLatin1(qVersion());
        if (is("Id"))
            return applicationId();
    } else if (in == kTable && object->tableInterface()) {
        QAccessibleTableInterface* t = object->tableInterface();
        if (is("NRows"))
            return t->rowCount();
        if (is("NColumns"))
            return t->columnCount();
        if (is("NSelectedRows"))
            return t->selectedRowCount();
        if (is("NSelectedColumns"))
            return t->selectedColumnCount();
        if (is("Caption"))
            return QVariant::fromValue(pathOf(t->caption()));
        if (is("Summary"))
            return QVariant::fromValue(pathOf(t->summary()));
    } else if (in == kText && object->textInterface()) {
        if (is("CharacterCount"))
            return object->textInterface()->characterCount();
        if (is("CaretOffset"))
            return object->textInterface()->cursorPosition();
    } else if (in == kValue && object->valueInterface()) {
        QAccessibleValueInterface* v = object->valueInterface();
        if (is("MinimumValue"))
            return v->minimumValue().toDouble();
        if (is("MaximumValue"))
            return v->maximumValue().toDouble();
        if (is("MinimumIncrement"))
            return v->minimumStepSize().toDouble();
        if (is("CurrentValue"))
            return v->currentValue().toDouble();
    }
    return {};
}

// The D-Bus signature of arguments as a message holds them.
QString signatureOf(const QVariantList& arguments)
{
    QString signature;
    for (const QVariant& a : arguments) {
        const QMetaType type = a.metaType();
        if (type == QMetaType::fromType<QDBusArgument>())
            signature += qvariant_cast<QDBusArgument>(a).currentSignature();
        else if (type == QMetaType::fromType<QDBusVariant>())
            signature += u'v';
        else if (const char* s = QDBusMetaType::typeToSignature(type))
            signature += QLatin1String(s);
        else
            signature += u'?';
    }
    return signature;
}

// A property asked, read or written as its interface declares it: read by the program (all of an
// interface's at once too, which Qt's bridge cannot), written through the question that sets it.
AssistiveAnswer propertyAnswer(QAccessibleInterface* object, const Declarations& declared, const QString& member,
                               const QVariantList& arguments)
{
    static const QHash<QString, QString> kSignatures = {
        {QStringLiteral("Get"), QStringLiteral("ss")},
        {QStringLiteral("Set"), QStringLiteral("ssv")},
        {QStringLiteral("GetAll"), QStringLiteral("s")},
    };
    const auto signature = kSignatures.constFind(member);
    if (signature == kSignatures.cend())
        return error(kUnknownMethod, QStringLiteral("No such method %1 of properties").arg(member));
    if (signatureOf(arguments) != *signature)
        return error(kInvalidArgs, QStringLiteral("%1 takes (%2), not (%3)").arg(member, *signature, signatureOf(arguments)));
    const QString in = arguments.at(0).toString();
    const DeclaredInterface* d = declared.value(in);
    if (!d)
        return error(kUnknownInterface, QStringLiteral("No interface %1 here").arg(in));
    if (member == QLatin1String("GetAll")) {
        QVariantMap all;
        for (auto p = d->properties.cbegin(); p != d->properties.cend(); ++p)
            if (const QVariant v = propertyValue(object, in, p.key()); v.isValid())
                all.insert(p.key(), v);
        return values({all});
    }
    const QString name = arguments.at(1).toString();
    const auto property = d->properties.constFind(name);
    if (property == d->properties.cend())
        return error(kUnknownProperty, QStringLiteral("No property %1 of %2").arg(name, in));
    if (member == QLatin1String("Get")) {
        const QVariant v = propertyValue(object, in, name);
        return v.isValid() ? values({QVariant::fromValue(QDBusVariant(v))}) : passToQt();
    }
    if (!property->writable)
        return error(kPropertyReadOnly, QStringLiteral("%1 of %2 is read-only").arg(name, in));
    const QVariant value = qvariant_cast<QDBusVariant>(arguments.at(2)).variant();
    if (signatureOf({value}) != property->type)
        return error(kInvalidArgs, QStringLiteral("%1 is a %2, not a %3").arg(name, property->type, signatureOf({value})));
    return answerAssistiveQuestion(object, in, QStringLiteral("Set") + name, {value});
}

// One interface as an introspection text declares it.
std::unique_ptr<const DeclaredInterface> readInterface(const QString& text)
{
    auto d = std::make_unique<DeclaredInterface>();
    QXmlStreamReader xml(text);
    QString method;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isEndElement() && xml.name() == u"method")
            method.clear();
        if (!xml.isStartElement())
            continue;
        const QXmlStreamAttributes a = xml.attributes();
        if (xml.name() == u"method") {
            method = a.value(QLatin1String("name")).toString();
            d->methods.insert(method, QString());
        } else if (xml.name() == u"arg" && !method.isEmpty() && a.value(QLatin1String("direction")) != u"out") {
            d->methods[method] += a.value(QLatin1String("type"));
        } else if (xml.name() == u"property") {
            d->properties.insert(a.value(QLatin1String("name")).toString(),
                                 {a.value(QLatin1String("type")).toString(), a.value(QLatin1String("access")).contains(u"write")});
        }
    }
    return d;
}

} // namespace

Declarations declaredInterfaces(const QString& introspection)
{
    static QHash<QString, std::shared_ptr<const DeclaredInterface>> known;
    static const QString open = QStringLiteral("<interface name=\"");
    static const QString close = QStringLiteral("</interface>");
    Declarations declared;
    for (qsizetype at = introspection.indexOf(open); at >= 0; at = introspection.indexOf(open, at + 1)) {
        const qsizetype from = at + open.size();
        const QString name = introspection.mid(from, introspection.indexOf(u'"', from) - from);
        auto it = known.find(name);
        if (it == known.end()) {
            const qsizetype end = introspection.indexOf(close, at);
            it = known.insert(name, readInterface(introspection.mid(at, end < 0 ? -1 : end + close.size() - at)));
        }
        declared.insert(name, it->get());
    }
    return declared;
}

AssistiveAnswer answerAssistiveMessage(QAccessibleInterface* object, const Declarations& declared, const QString& interface,
                                       const QString& member, const QVariantList& arguments)
{
    static const QString introspectable = QStringLiteral("org.freedesktop.DBus.Introspectable");
    static const QString properties = QStringLiteral("org.freedesktop.DBus.Properties");
    static const QString peer = QStringLiteral("org.freedesktop.DBus.Peer");
    // What every object answers as D-Bus's own: the bus library, from the introspection.
    if (interface == peer || ((interface == introspectable || interface.isEmpty()) && member == QLatin1String("Introspect")
                              && arguments.isEmpty()))
        return passToQt();
    if (!object || !object->isValid())
        return error("org.freedesktop.DBus.Error.UnknownObject", QStringLiteral("No such object"));
    if (interface == properties)
        return propertyAnswer(object, declared, member, arguments);
    if (interface.isEmpty())
        return error(kUnknownMethod, QStringLiteral("%1 must be asked with its interface").arg(member));
    const DeclaredInterface* d = declared.value(interface);
    if (!d)
        return error(kUnknownInterface, QStringLiteral("No interface %1 here").arg(interface));
    const auto method = d->methods.constFind(member);
    if (method == d->methods.cend())
        return error(kUnknownMethod, QStringLiteral("No method %1 of %2").arg(member, interface));
    if (signatureOf(arguments) != *method)
        return error(kInvalidArgs, QStringLiteral("%1 takes (%2), not (%3)").arg(member, *method, signatureOf(arguments)));
    return answerAssistiveQuestion(object, interface, member, arguments);
}

QList<std::pair<int, int>> textRunsWithin(QAccessibleInterface* object, const QRect& box, int coordinates)
{
    QList<std::pair<int, int>> runs;
    QAccessibleTextInterface* x = object->textInterface();
    const int count = x ? x->characterCount() : 0;
    for (int i = 0; i < count; ++i) {
        if (!inCoordinates(object, x->characterRect(i), coordinates).intersects(box))
            continue;
        if (runs.isEmpty() || runs.last().second != i)
            runs.append({i, i});
        runs.last().second = i + 1;
    }
    return runs;
}

AssistiveAnswer answerAssistiveQuestion(QAccessibleInterface* object, const QString& atspiInterface, const QString& method,
                                        const QVariantList& arguments)
{
    if (!object || !object->isValid())
        return passToQt();
    if (changes(atspiInterface, method) && blockedByModal(object))
        return values(method == QLatin1String("SetCurrentValue") ? QVariantList{} : QVariantList{false});
    if (edits(atspiInterface, method) && !takesEdits(object))
        return values({false});
    // An action outside the object's actions: none, unnamed (the bridge leaves it unanswered).
    if (atspiInterface == kAction && method != QLatin1String("GetActions")
        && !within(intArgument(arguments, 0), int(QAccessibleBridgeUtils::effectiveActionNames(object).size())))
        return values({method == QLatin1String("DoAction") ? QVariant(false) : QVariant(QString())});
    if (atspiInterface == kEditableText && method == QLatin1String("InsertText"))
        return insertText(object, arguments);
    if (atspiInterface == kValue && method == QLatin1String("SetCurrentValue"))
        return setValue(object, arguments);
    if (atspiInterface == kApplication && method == QLatin1String("SetId")) {
        applicationId() = arguments.value(0).toInt();
        return values({});
    }
    if (atspiInterface == kComponent)
        return method == QLatin1String("GrabFocus") ? grabFocus(object) : componentAnswer(object, method, arguments);
    if (atspiInterface == kAccessible && method == QLatin1String("GetChildAtIndex"))
        return childAt(object, intArgument(arguments, 0)) ? passToQt() : noObject();
    if (atspiInterface == kTable && object->tableInterface())
        return tableAnswer(object, method, arguments);
    if (atspiInterface == kText && object->textInterface())
        return method == QLatin1String("GetBoundedRanges") ? boundedRanges(object, arguments) : textAnswer(object, method, arguments);
    return passToQt();
}

namespace {

// The members Qt's bridge answers without declaring them, declared with its own: what an
// assistive technology asks first of any object.
const QString kAlsoDeclared = QStringLiteral(
    "    <method name=\"GetInterfaces\">\n"
    "      <arg direction=\"out\" type=\"as\"/>\n"
    "    </method>\n");

// The values of a reply as D-Bus carries them: an object as AT-SPI names it, by the program's
// name on the bus and its path.
QVariant onTheBus(const QVariant& v, const QString& service)
{
    if (v.metaType() == QMetaType::fromType<QDBusObjectPath>()) {
        QDBusArgument reference;
        reference.beginStructure();
        reference << service << v.value<QDBusObjectPath>();
        reference.endStructure();
        return QVariant::fromValue(reference);
    }
    if (v.metaType() == QMetaType::fromType<QDBusVariant>())
        return QVariant::fromValue(QDBusVariant(onTheBus(qvariant_cast<QDBusVariant>(v).variant(), service)));
    if (v.metaType() == QMetaType::fromType<QVariantMap>()) {
        QVariantMap map = v.toMap();
        for (QVariant& value : map)
            value = onTheBus(value, service);
        return map;
    }
    return v;
}

// Stands where Qt's bridge served the accessibility bus: asks the questions above of each
// message and hands the bridge the rest.
class QuestionsGuard : public QDBusVirtualObject {
public:
    explicit QuestionsGuard(QDBusVirtualObject* bridge) : QDBusVirtualObject(qApp), m_bridge(bridge) {}

    QDBusVirtualObject* bridge() const { return m_bridge; }

    // The bridge's own, with what it answers besides.
    QString introspect(const QString& path) const override
    {
        static const QString accessible = QStringLiteral("<interface name=\"org.a11y.atspi.Accessible\">\n");
        QString xml = m_bridge ? m_bridge->introspect(path) : QString();
        if (const qsizetype at = xml.indexOf(accessible); at >= 0)
            xml.insert(at + accessible.size(), kAlsoDeclared);
        return xml;
    }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        if (!m_bridge)
            return false;
        const AssistiveAnswer answer =
            answerAssistiveMessage(objectAt(message.path()), declaredInterfaces(introspect(message.path())),
                                   message.interface(), message.member(), message.arguments());
        switch (answer.kind) {
        case AssistiveAnswer::PassToQt: return m_bridge->handleMessage(message, connection);
        case AssistiveAnswer::Error:
            return connection.send(message.createErrorReply(answer.error, answer.values.value(0).toString()));
        case AssistiveAnswer::NoObject:
            return connection.send(message.createReply(onTheBus(QVariant::fromValue(QDBusObjectPath(kNullPath)), connection.baseService())));
        case AssistiveAnswer::Values: {
            QVariantList values;
            for (const QVariant& v : answer.values)
                values << onTheBus(v, connection.baseService());
            return connection.send(message.createReply(values));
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

// The bridge's adaptor, once the accessibility bus is connected and enabled.
QDBusVirtualObject* adaptorOf(QSpiAccessibleBridge* spi)
{
    return spi->findChild<QDBusVirtualObject*>(QString(), Qt::FindDirectChildrenOnly);
}

// Takes the bridge's place on the bus once its adaptor serves it, once.
void standInFront(QSpiAccessibleBridge* spi)
{
    static QPointer<QuestionsGuard> guard;
    if (guard)
        return;
    QDBusVirtualObject* adaptor = adaptorOf(spi);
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

// Qt 6.4's bridge keeps its watch of the desktop's accessibility status to itself, with no
// accessor: it is reached as a member named in an explicit instantiation, where access is not
// checked.
struct BridgeConnection {
    using Member = DBusConnection* QSpiAccessibleBridge::*;
    friend Member bridgeConnection(BridgeConnection);
};
template <typename Tag, typename Tag::Member member>
struct MemberOf {
    friend typename Tag::Member bridgeConnection(Tag) { return member; }
};
template struct MemberOf<BridgeConnection, &QSpiAccessibleBridge::dbusConnection>;

// Watches the bridge for its adaptor, made once the accessibility bus is connected and enabled,
// and the desktop's accessibility status for an assistive technology turned on after the program
// started: Qt 6.4 reads that status once, at the start.
class BridgeWatch : public QObject {
    Q_OBJECT
public:
    explicit BridgeWatch(QSpiAccessibleBridge* spi) : QObject(spi), m_spi(spi)
    {
        spi->installEventFilter(this);
        QDBusConnection::sessionBus().connect(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                                              QStringLiteral("org.freedesktop.DBus.Properties"),
                                              QStringLiteral("PropertiesChanged"), this,
                                              SLOT(statusChanged(QString, QVariantMap, QStringList)));
    }

    bool eventFilter(QObject* watched, QEvent* e) override
    {
        // The adaptor is told as a child while it is being made and is put on the bus after.
        if (watched == m_spi && e->type() == QEvent::ChildAdded)
            QTimer::singleShot(0, this, [this] { standInFront(m_spi); });
        return false;
    }

private slots:
    void statusChanged(const QString& in, const QVariantMap& changed, const QStringList&)
    {
        const bool on = changed.value(QStringLiteral("IsEnabled")).toBool()
                     || changed.value(QStringLiteral("ScreenReaderEnabled")).toBool();
        if (in != QLatin1String("org.a11y.Status") || !on || adaptorOf(m_spi))
            return;
        // The bridge's watch of the status reads it again, finds the accessibility bus and comes
        // up on it, as it does at the start.
        QObject* watch = m_spi->*bridgeConnection(BridgeConnection{});
        if (!watch || !QMetaObject::invokeMethod(watch, "serviceRegistered"))
            qWarning("An assistive technology was turned on, but Qt's bridge could not be brought up: start it "
                     "before Ruvello");
    }

private:
    QSpiAccessibleBridge* m_spi;
};

} // namespace

void guardAssistiveQuestions()
{
    static bool installed = false;
    if (installed)
        return;
    QSpiAccessibleBridge* spi = spiBridge();
    if (!spi) {
        // A platform without screens has no bridge by design.
        const QString platform = QGuiApplication::platformName();
        if (platform != QLatin1String("offscreen") && platform != QLatin1String("minimal"))
            qWarning("No AT-SPI bridge of Qt's on the %s platform: questions of assistive technologies go unchecked",
                     qPrintable(platform));
        return;
    }
    installed = true;
    new BridgeWatch(spi);
    standInFront(spi);
}

} // namespace ui

#include "AssistiveQuestions.moc"
