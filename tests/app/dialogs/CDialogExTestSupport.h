#pragma once
#include "FileDialogDriver.h"
#include "HookScopes.h"
#include "WindowTestSupport.h"

#include <QAbstractItemView>
#include <QItemSelectionModel>
#include <algorithm>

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
#include <gtest/gtest.h>
#include <memory>

namespace dialogtest {

using namespace filedialogtest;

// Types a name into the dialog and presses its OK button.
inline void typeAndAccept(QFileDialog* d, const QString& name)
{
    nameEdit(d)->clear();
    QTest::keyClicks(nameEdit(d), name);
    acceptButton(d)->click();
}

inline void cancel(QFileDialog* d) { d->reject(); }

// Selects exactly the named files in the dialog's folder view once they are listed, in the order
// named (the view may list them in the order the folder is read until it sorts them).
inline void selectFiles(QFileDialog* d, const QStringList& names)
{
    auto* view = d->findChild<QAbstractItemView*>(QStringLiteral("listView"));
    ASSERT_TRUE(view);
    auto rowOf = [&](const QString& name) {
        for (int r = 0; r < view->model()->rowCount(view->rootIndex()); ++r) {
            const QModelIndex i = view->model()->index(r, 0, view->rootIndex());
            if (i.data().toString() == name)
                return i;
        }
        return QModelIndex();
    };
    ASSERT_TRUE(windowtest::waitFor([&] {
        return std::all_of(names.begin(), names.end(), [&](const QString& n) { return rowOf(n).isValid(); });
    }));
    view->selectionModel()->clearSelection();
    for (const QString& name : names)
        view->selectionModel()->select(rowOf(name), QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

// An empty file, or one holding a few bytes.
inline QString touch(const QString& path, const QByteArray& bytes = "x")
{
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return path;
}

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
