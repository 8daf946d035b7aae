/*
 * Sends each box request to a replaceable handler or, when that is empty, to a modal QMessageBox;
 * the choice is made afresh at every call.
 */
#include "MessageService.h"

#include <QApplication>
#include <QMessageBox>

namespace ui {
namespace {
// Built on first use, so a handler can be set even while other static objects are being
// initialised.
std::function<BoxAnswer(const BoxRequest&)>& handler()
{
    static std::function<BoxAnswer(const BoxRequest&)> h;
    return h;
}

BoxAnswer showQtBox(const BoxRequest& r)
{
    // Widgets need a QApplication: without one nothing is shown, and a question counts as
    // declined.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return r.kind == BoxKind::Question ? BoxAnswer::No : BoxAnswer::Ok;
    QMessageBox box;
    box.setWindowTitle(r.title);
    box.setText(r.text);
    switch (r.kind) {
    case BoxKind::Question:
        box.setIcon(QMessageBox::Question);
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setEscapeButton(QMessageBox::No);
        return box.exec() == QMessageBox::Yes ? BoxAnswer::Yes : BoxAnswer::No;
    case BoxKind::Error: box.setIcon(QMessageBox::Critical); break;
    case BoxKind::Information: box.setIcon(QMessageBox::Information); break;
    case BoxKind::Warning: box.setIcon(QMessageBox::Warning); break;
    }
    // Only the kinds that break out of the switch arrive here; a question has already returned.
    box.setStandardButtons(QMessageBox::Ok);
    box.exec();
    return BoxAnswer::Ok;
}
} // namespace

BoxAnswer showBox(const BoxRequest& request) { return handler() ? handler()(request) : showQtBox(request); }
void setBoxHandler(std::function<BoxAnswer(const BoxRequest&)> h) { handler() = std::move(h); }

} // namespace ui
