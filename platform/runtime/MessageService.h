#pragma once
#include <QString>
#include <functional>

// The program's message boxes go through one service, so that code without widgets (the engines)
// can ask and tell the user, and tests can script the answers. The desktop's boxes are plugged
// in by the widget layer (ui::installDesktopServices); until then a box is written to standard
// error and answered No (Ok when it asks nothing).
namespace rt {

enum class BoxKind { Question, Error, Information, Warning };

// Answer of a box: Yes only for an explicit Yes (Esc and the close box answer No).
enum class BoxAnswer { Ok, Yes, No };

struct BoxRequest {
    BoxKind kind;
    QString title;
    QString text;
    // The answer Enter gives a question; No where Yes throws away what the user stored or typed.
    BoxAnswer byDefault = BoxAnswer::Yes;
};

using BoxHandler = std::function<BoxAnswer(const BoxRequest&)>;

// Shows a modal box and returns the answer.
BoxAnswer showBox(const BoxRequest& request);
// Replaces the box shower (tests); an empty function restores the default.
void setBoxHandler(BoxHandler handler);
// The default box shower (the widget layer's); an empty function restores standard error.
void setDefaultBoxHandler(BoxHandler handler);

// What is done around every box and input box, whoever answers it (the desktop or a test's
// script): `around` runs as the box comes up and gives what to do once it is answered (the widget
// layer gives the keyboard back to the control that had it). An empty function: nothing.
using BoxSurroundings = std::function<std::function<void()>()>;
void setBoxSurroundings(BoxSurroundings around);

// The modal input box: a prompt, a title and a default answer; the typed text, or the empty
// text when the user cancels. Scripted the same way; without the desktop it answers empty.
struct InputRequest {
    QString prompt;
    QString title;
    QString defaultText;
};
using InputHandler = std::function<QString(const InputRequest&)>;
QString inputBox(const InputRequest& request);
void setInputHandler(InputHandler handler);
void setDefaultInputHandler(InputHandler handler);

} // namespace rt
