#pragma once
#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <functional>
#include <memory>

// Drives a live file dialog from inside its own event loop, as a user would.
namespace filedialogtest {

// Acts on the file dialog once it is up. A dialog the test failed to close is cancelled after
// ten seconds, so that a fault fails the test instead of hanging it.
inline void whenDialogIsUp(std::function<void(QFileDialog*)> act)
{
    auto attempt = std::make_shared<std::function<void()>>();
    *attempt = [act, attempt] {
        auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (d && d->isVisible()) {
            act(d);
            QTimer::singleShot(10000, d, [d] { d->reject(); });
            return;
        }
        QTimer::singleShot(10, *attempt);
    };
    QTimer::singleShot(0, *attempt);
}

inline QPushButton* acceptButton(QFileDialog* d)
{
    auto* box = d->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
    for (QAbstractButton* b : box->buttons())
        if (box->buttonRole(b) == QDialogButtonBox::AcceptRole)
            return qobject_cast<QPushButton*>(b);
    return nullptr;
}

inline QLineEdit* nameEdit(QFileDialog* d) { return d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")); }

// Puts names into the name box at once (no completion popup) and presses OK.
inline void enterAndAccept(QFileDialog* d, const QString& names)
{
    nameEdit(d)->setText(names);
    acceptButton(d)->click();
}

} // namespace filedialogtest
