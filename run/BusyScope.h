// The hourglass while a run works: shown when the scope starts, taken away on every ending of the
// run, failures included.
#pragma once

#include "run/RunFrontEnd.h"

namespace run {

class BusyScope {
public:
    explicit BusyScope(RunFrontEnd& frontEnd) : m_frontEnd(frontEnd) { m_frontEnd.setBusy(true); }
    ~BusyScope() { end(); }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

    // Takes the hourglass away before the scope ends (for the run's final message).
    void end() {
        if (m_busy) m_frontEnd.setBusy(false);
        m_busy = false;
    }
    // Shows it again after a question the run asked on the way.
    void resume() {
        if (!m_busy) m_frontEnd.setBusy(true);
        m_busy = true;
    }

private:
    RunFrontEnd& m_frontEnd;
    bool m_busy = true;
};

}  // namespace run
