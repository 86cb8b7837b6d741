// Routing a command and its enable query through a two-level message map, as the host
// does for every menu and toolbar command when it refreshes its user interface.
#include <benchmark/benchmark.h>

#include "platform/mfc/CmdTarget.h"

namespace {

class CBaseTarget : public CCmdTarget {
public:
    int count = 0;
    void OnA() { ++count; }
    void OnB() { ++count; }
    void OnUpdateA(CCmdUI* ui) { ui->Enable(count >= 0); }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CBaseTarget, CCmdTarget)
ON_COMMAND(100, OnA)
ON_UPDATE_COMMAND_UI(100, OnUpdateA)
ON_COMMAND(101, OnB)
END_MESSAGE_MAP()

class CDerivedTarget : public CBaseTarget {
public:
    void OnC() { ++count; }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CDerivedTarget, CBaseTarget)
ON_COMMAND(200, OnC)
ON_COMMAND(201, OnC)
ON_COMMAND(202, OnC)
ON_COMMAND(203, OnC)
END_MESSAGE_MAP()

void BM_UpdateAndRunCommands(benchmark::State& state)
{
    CDerivedTarget t;
    for (auto _ : state) {
        for (UINT id : {100u, 101u, 200u, 203u, 999u}) {
            CCmdUI ui(id);
            if (t.QueryCommandState(id, ui) && ui.m_bEnabled) t.DoCommand(id);
        }
    }
    benchmark::DoNotOptimize(t.count);
}
BENCHMARK(BM_UpdateAndRunCommands);

} // namespace
