#pragma once
#include <QString>
#include <QVariantList>

class QAccessibleInterface;

namespace ui {

// What the program answers an assistive technology's question over AT-SPI before Qt's bridge
// does: Qt 6.4's bridge reads a child, a cell or a text past its end unchecked (the program ends
// or spins), numbers a grid's cells otherwise than the grid, cannot tell a word's start from its
// end, and acts on a window a modal box blocks. Every other question goes to the bridge.
struct AssistiveAnswer {
    enum Kind {
        PassToQt, // the bridge answers it as it stands
        Values,   // the reply holds `values`, the question's out arguments in order
        NoObject, // the reply names no object (AT-SPI's null reference)
    };
    Kind kind = PassToQt;
    QVariantList values;
};

// The answer to `method` of the AT-SPI interface `atspiInterface` (such as
// "org.a11y.atspi.Table"), with its arguments, asked of `object`. A property is asked as Qt's
// bridge names it: its access and name ("GetNRows", "SetCurrentValue") with the arguments after
// the interface and property names. A change asked of an object whose window a modal window
// blocks (an action, a focus, a text or a value set, a selection) is refused as a click is.
AssistiveAnswer answerAssistiveQuestion(QAccessibleInterface* object, const QString& atspiInterface, const QString& method,
                                        const QVariantList& arguments);

// Puts the answers above in front of Qt's AT-SPI bridge, now if it serves the accessibility bus
// already, else once it does. Does nothing where Qt has no such bridge (offscreen, no D-Bus).
void guardAssistiveQuestions();

} // namespace ui
