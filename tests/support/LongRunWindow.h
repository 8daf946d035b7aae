#pragma once
// A window with long work that yields after every step, guarded as the program's windows guard
// theirs. It deletes itself when it closes, as every window the program opens does.
#include "connector/cConnectionDB.h"
#include "core/mMain.h"
#include "forms/mFuncApp.h"
#include "runtime/RunGuard.h"

#include <QWidget>
#include <functional>

class fLongRun : public QWidget {
public:
    struct Record {
        int steps = 0;
        int stepsWithConnector = 0;
        int refused = 0; // starts refused while a run was on
        bool stopped = false;
        bool destroyed = false;
        bool connectorAliveAtDestruction = false;
    };
    explicit fLongRun(Record* r) : m_record(r), m_guard(this) { setAttribute(Qt::WA_DeleteOnClose); }
    ~fLongRun() override
    {
        m_record->destroyed = true;
        m_record->connectorAliveAtDestruction = bool(gConnection);
    }
    // Called at every step, before the yield.
    std::function<void(int)> onStep;

    void run(int steps = 1000)
    {
        rt::RunGuard::Run run = m_guard.start();
        if (!run) {
            ++m_record->refused;
            return;
        }
        for (int i = 0; i < steps; ++i) {
            if (gConnection && mFuncApp::GetRuotaAlias(QStringLiteral("Roma")) == QLatin1String("RM"))
                ++m_record->stepsWithConnector;
            ++m_record->steps;
            if (onStep)
                onStep(i);
            const bool goOn = run.yield();
            // Written after every yield, as library loops write their members: a window deleted
            // inside the yield would make this a use after free.
            ++m_yields;
            if (!goOn) {
                m_record->stopped = true;
                return;
            }
        }
    }
    void stop() { m_guard.requestStop(); }

private:
    Record* m_record;
    int m_yields = 0;
    rt::RunGuard m_guard;
};
