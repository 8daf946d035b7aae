#pragma once
// The two pieces every core test needs: message boxes recorded instead of shown, and "Err.log"
// written into a folder of the test.
#include "TestSupport.h"
#include "runtime/LogFolders.h"
#include "runtime/MessageService.h"

#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <vector>

namespace coretest {

// Records every box and answers questions with the scripted answer; input boxes take the
// scripted texts in turn (the empty text, as a cancel, when none is left).
struct Boxes {
    std::vector<rt::BoxRequest> shown;
    rt::BoxAnswer answer = rt::BoxAnswer::No;
    // Run while each box is up, before it is answered (what another program does meanwhile).
    std::function<void(const rt::BoxRequest&)> whileUp;
    std::vector<rt::InputRequest> asked;
    QStringList typed;
    Boxes()
    {
        rt::setBoxHandler([this](const rt::BoxRequest& r) {
            shown.push_back(r);
            if (whileUp)
                whileUp(r);
            return r.kind == rt::BoxKind::Question ? answer : rt::BoxAnswer::Ok;
        });
        rt::setInputHandler([this](const rt::InputRequest& r) {
            asked.push_back(r);
            return typed.isEmpty() ? QString() : typed.takeFirst();
        });
    }
    ~Boxes()
    {
        rt::setBoxHandler({});
        rt::setInputHandler({});
    }
    Boxes(const Boxes&) = delete;
    Boxes& operator=(const Boxes&) = delete;
    size_t count() const { return shown.size(); }
    QString text(size_t i) const { return i < shown.size() ? shown[i].text : QString(); }
    // Every box shown, as "kind|text".
    QStringList lines() const
    {
        static const char* kinds[] = {"question", "error", "info", "warning"};
        QStringList out;
        for (const rt::BoxRequest& r : shown)
            out << QString::fromLatin1(kinds[int(r.kind)]) + u'|' + r.text;
        return out;
    }
};

// "Err.log" into a folder of the test while this lives.
struct ErrLogHere {
    QTemporaryDir dir;
    ErrLogHere() { apply(); }
    ~ErrLogHere() { rt::setLogFolderOverride(QStringLiteral("Err.log"), QString()); }
    ErrLogHere(const ErrLogHere&) = delete;
    ErrLogHere& operator=(const ErrLogHere&) = delete;
    // Points the log here again (a fixture database redirects it into its own folder).
    void apply() { rt::setLogFolderOverride(QStringLiteral("Err.log"), dir.path()); }
    // The bytes of the log file ("" when nothing was logged).
    QByteArray bytes() const { return testsupport::readAll(dir.filePath(QStringLiteral("Err.log"))); }
    QString text() const { return QString::fromUtf8(bytes()); }
};

} // namespace coretest
