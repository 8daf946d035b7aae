#pragma once
#include <QString>
#include <functional>

// The program's message boxes go through one service, so that tests can script the answers.
namespace ui {

enum class BoxKind { Question, Error, Information, Warning };

// Answer of a box: Yes only for an explicit Yes (Esc and the close box answer No).
enum class BoxAnswer { Ok, Yes, No };

struct BoxRequest {
    BoxKind kind;
    QString title;
    QString text;
};

// Shows a modal box and returns the answer. The default shows a QMessageBox.
BoxAnswer showBox(const BoxRequest& request);
// Replaces the box shower (tests); an empty function restores the default.
void setBoxHandler(std::function<BoxAnswer(const BoxRequest&)> handler);

} // namespace ui
