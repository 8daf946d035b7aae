#pragma once
#include "runtime/LogFolders.h"
#include "runtime/MessageService.h"

#include <QCoreApplication>
#include <QFile>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QWidget>
#include <vector>

namespace controlstest {

// Moves "Err.log" into a temporary folder and records the error boxes instead of showing them.
class LogCapture {
public:
    LogCapture()
    {
        rt::setLogFolderOverride(QStringLiteral("Err.log"), m_dir.path());
        rt::setBoxHandler([this](const rt::BoxRequest& r) {
            boxes.push_back(r);
            return rt::BoxAnswer::Ok;
        });
    }
    ~LogCapture()
    {
        rt::setBoxHandler({});
        rt::setLogFolderOverride(QStringLiteral("Err.log"), QString());
    }
    QString log() const
    {
        QFile f(m_dir.path() + QStringLiteral("/Err.log"));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(f.readAll());
    }
    int records() const { return int(log().count(QStringLiteral("- Procedura: "))); }

    std::vector<rt::BoxRequest> boxes;

private:
    QTemporaryDir m_dir;
};

// Sends one mouse event with an explicit button state.
inline void sendMouse(QWidget* w, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held)
{
    QMouseEvent e(type, QPointF(at), w->mapToGlobal(QPointF(at)), button, held, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
}

} // namespace controlstest
