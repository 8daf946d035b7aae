#pragma once
#include <QHash>
#include <QList>
#include <QRect>
#include <QString>
#include <QVariantList>
#include <utility>

class QAccessibleInterface;

namespace ui {

// What the program answers an assistive technology's question over AT-SPI before Qt's bridge
// does. Every message to an accessible object is first held against what the object's interfaces
// declare (the bridge's own introspection): a member no interface of the object declares, or
// arguments of other types than declared, are answered with a D-Bus error and never reach Qt 6.4's
// bridge, which reads arguments unchecked. Then the values: the bridge reads a child, a cell or a
// text past its end unchecked (the program ends or spins), pads an inserted text to any length it
// is given, numbers a grid's cells otherwise than the grid, cannot tell a word's start from its end,
// edits what the keyboard cannot, acts on a window a modal box blocks, and leaves some questions
// without a reply. Those the program answers itself; every other question goes to the bridge.
struct AssistiveAnswer {
    enum Kind {
        PassToQt, // the bridge answers it as it stands
        Values,   // the reply holds `values`, the question's out arguments in order
        NoObject, // the reply names no object (AT-SPI's null reference)
        Error,    // a D-Bus error reply: `error` is its name, `values` its one text
    };
    Kind kind = PassToQt;
    // An object named in the values is its QDBusObjectPath, made a reference of the program's.
    QVariantList values;
    QString error;
};

// What an interface declares: its methods with the signature of their arguments, its properties
// with their type and whether they may be written.
struct DeclaredInterface {
    struct Property {
        QString type;
        bool writable = false;
    };
    QHash<QString, QString> methods;
    QHash<QString, Property> properties;
};
using Declarations = QHash<QString, const DeclaredInterface*>;

// The interfaces an introspection text declares, by name. Each interface is read once, the first
// time it is met, and kept for every object that has it.
Declarations declaredInterfaces(const QString& introspection);

// The answer to the D-Bus message `member` of `interface` with its arguments, sent to `object`
// whose interfaces are `declared` (org.freedesktop.DBus.Properties included, answered here whole).
AssistiveAnswer answerAssistiveMessage(QAccessibleInterface* object, const Declarations& declared, const QString& interface,
                                       const QString& member, const QVariantList& arguments);

// The answer to `method` of the AT-SPI interface `atspiInterface` (such as
// "org.a11y.atspi.Table"), with its arguments as declared, asked of `object`. A change asked of an
// object whose window a modal window blocks (an action, a focus, a text or a value set, a
// selection) is refused as a click is; an edit of a text the keyboard cannot edit is refused.
AssistiveAnswer answerAssistiveQuestion(QAccessibleInterface* object, const QString& atspiInterface, const QString& method,
                                        const QVariantList& arguments);

// The runs of characters of `object`'s text whose boxes meet `box`, in the coordinates AT-SPI
// names by `coordinates` (of the screen, the window, the parent): the text within a box.
QList<std::pair<int, int>> textRunsWithin(QAccessibleInterface* object, const QRect& box, int coordinates);

// Puts the answers above in front of Qt's AT-SPI bridge, now if it serves the accessibility bus
// already, else once it does; and brings the bridge up when an assistive technology is turned on
// after the program started. Says so where Qt has no such bridge to stand before (no D-Bus), but
// for a platform without screens (offscreen), which has none by design.
void guardAssistiveQuestions();

} // namespace ui
