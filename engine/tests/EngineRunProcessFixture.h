// Test support for the product's runs on the stand-in engine process: the engine registered
// in the test's registry file, a setup's run of a netlist with a job script driven to its
// end, the engine located by the user, and a result the scripts can write.
#pragma once

#include "engine/tests/EngineRunFixture.h"

#include "platform/mfc/UiDriver.h"
#include "platform/win/CodePage.h"
#include "platform/win/Process.h"
#include "platform/win/Registry.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <sys/wait.h>

namespace run_test {

using namespace std::chrono_literals;

class EngineRunProcessTest : public RunFixture {
protected:
    void SetUp() override
    {
        RunFixture::SetUp();
        orvel_engine::RegisterInterfaces();
        win::Registry::Instance().Reset();
        ASSERT_EQ(win::Registry::Instance().Open((dir / "registry.txt").string()), S_OK);
        manager->GetRunLimits().pumpSlice = 10ms;
        manager->GetRunLimits().endGrace = 5s;
    }
    void TearDown() override
    {
        unsetenv("TARVIC_ENGINE_SCRIPT");
        COrvelEngineRun::SetRegistrationLimit(30s);
        RunFixture::TearDown();
        win::Registry::Instance().Reset();
        siginfo_t info{};
        EXPECT_TRUE(waitid(P_ALL, 0, &info, WEXITED | WNOHANG | WNOWAIT) == -1 && errno == ECHILD)
            << "a process started by the test is still there";
    }

    static std::wstring EnginePath() { return win::Utf8ToWide(TARVIC_ENGINE_PATH); }
    static bool Wait(HANDLE process)
    {
        for (int i = 0; i < 6000; ++i) {
            if (IsProcessDone(process, nullptr)) return true;
            Sleep(10);
        }
        return false;
    }
    void Register()
    {
        HANDLE process = nullptr;
        ASSERT_TRUE(LaunchProcess(EnginePath(), L"", EnginePath() + L" -regserver", process));
        EXPECT_TRUE(Wait(process));
        CloseHandle(process);
    }
    // The setup's run of a netlist on the instance with a job script, driven to its end.
    RunStatusType Run(const std::string& script)
    {
        std::ofstream(dir / "job.txt") << script;
        setenv("TARVIC_ENGINE_SCRIPT", (dir / "job.txt").c_str(), 1);
        host->PrepareRunVariations(instance->GetCurrentVariationKey());
        return manager->AnalyzeBlocking(instance, host, AString(L"* amp\n.end\n"), Key(), nullptr, false, &runId);
    }
    AString NetlistPath() const
    {
        return host->GetNetlistFileName(instance->GetCurrentVariationKey(), host->GetSolution()->GetVersionID())
            .FilePath();
    }
    // The run's engine made on an interactive desktop where the user answers the offer with
    // Yes and picks the file in the file dialog.
    IUnknown* CreateLocating(COrvelEngineRun& run, const fs::path& chosen)
    {
        desktop.SetNonInteractive(false);
        desktop.QueueMessageBoxAnswer(IDYES);
        EXPECT_TRUE(user.AddScript(AString(L"text 1152=") + AString::FromUTF8(chosen.string()) + L"; click 1"));
        CScopedUiDriver scope(&user);
        bool flag = false;
        return run.CreateEngine(nullptr, flag);
    }
    const EngineManager::FinishedRun& Finished() const { return manager->GetFinishedRuns().back(); }
    std::vector<DesktopMessage> Shown() const
    {
        return const_cast<CDesktop&>(desktop).GetMessageHandler()->GetMessages();
    }

    long runId = 0;
    CScriptedUiDriver user;
};

// A result file the runs can put in place: the setup's linear network analysis of the
// design's two ports.
inline const char* const kResult =
    "result\n"
    "  analysis LNA\n"
    "  frequencies linear 1e9 2e9 3\n"
    "  port P1\n"
    "  port P2\n"
    "  s 1 1 constant 0.2 -0.1\n"
    "  s 2 1 constant 2 0\n"
    "end\n";

}  // namespace run_test
