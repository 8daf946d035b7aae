#pragma once
#include <QApplication>
#include <exception>
#include <functional>

namespace ui {

// The program's application object: a run-time error that escapes an event handler is caught
// where the event is delivered and handed to the installed handler, and the program goes on.
// Without a handler the error is written to standard error. After a window's run, the keyboard
// is back where the run began, and the run's news follow (watchWindowRun).
class Application : public QApplication {
public:
    Application(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

// What is done with an error that escaped the handler of an event sent to `receiver`.
using EventErrorHandler = std::function<void(QObject* receiver, const std::exception& error)>;
void setEventErrorHandler(EventErrorHandler handler);

} // namespace ui
