#pragma once
#include "HookScopes.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

namespace dialogtest {

// Acts on the live file dialog once it is up, from inside its own event loop.
inline void whenDialogIsUp(std::function<void(QFileDialog*)> act)
{
    auto attempt = std::make_shared<std::function<void()>>();
    *attempt = [act, attempt] {
        auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (d && d->isVisible()) {
            act(d);
            // A dialog the test failed to close must not hang the program.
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

// Types a name into the dialog and presses its OK button.
inline void typeAndAccept(QFileDialog* d, const QString& name)
{
    nameEdit(d)->clear();
    QTest::keyClicks(nameEdit(d), name);
    acceptButton(d)->click();
}

// Puts names into the name box at once (no completion popup) and presses OK.
inline void enterAndAccept(QFileDialog* d, const QString& names)
{
    nameEdit(d)->setText(names);
    acceptButton(d)->click();
}

inline void cancel(QFileDialog* d) { d->reject(); }

// A home of the test's own whose user folders are those of its user-dirs file; the folders named
// there exist.
class TestHome {
public:
    TestHome()
        : m_home("HOME", QFile::encodeName(m_dir.path())),
          m_config("XDG_CONFIG_HOME", QFile::encodeName(m_dir.path() + QStringLiteral("/.config")))
    {
        QDir(m_dir.path()).mkpath(QStringLiteral(".config"));
        QDir(m_dir.path()).mkpath(QStringLiteral("Documenti"));
        QDir(m_dir.path()).mkpath(QStringLiteral("Scrivania"));
        QFile f(m_dir.path() + QStringLiteral("/.config/user-dirs.dirs"));
        f.open(QIODevice::WriteOnly);
        f.write("XDG_DOCUMENTS_DIR=\"$HOME/Documenti\"\nXDG_DESKTOP_DIR=\"$HOME/Scrivania\"\n"
                "XDG_MUSIC_DIR=\"$HOME/Musica\"\n");
    }
    QString path() const { return m_dir.path(); }
    QString documents() const { return m_dir.path() + QStringLiteral("/Documenti"); }
    QString desktop() const { return m_dir.path() + QStringLiteral("/Scrivania"); }

private:
    QTemporaryDir m_dir;
    testsupport::EnvScope m_home;
    testsupport::EnvScope m_config;
};

} // namespace dialogtest
