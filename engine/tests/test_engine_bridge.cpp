// The engine contract over the bridge: registration, activation, jobs and callbacks, and
// an engine that dies.
#include "engine/tests/EngineProcess.h"

#include "platform/win/ComError.h"

#include <csignal>
#include <cstdlib>
#include <filesystem>

namespace {

using engine_test::EngineProcessTest;
using engine_test::ProgressRecorder;

BSTR Bstr(const std::wstring& s) { return SysAllocStringLen(s.data(), static_cast<unsigned>(s.size())); }

TEST_F(EngineProcessTest, RegisteredByItsOwnRunThenCreated)
{
    ASSERT_EQ(RegisterEngine(), 0u);
    // The engine wrote the file; the host finds the ProgID there when it first needs it.
    IOrvelEngine* engine = CreateEngine();
    ASSERT_NE(engine, nullptr);
    auto server = win::Registry::Instance().GetString(
        win::RootKey::ClassesRoot, L"CLSID\\" + win::GuidToString(CLSID_OrvelEngine) + L"\\LocalServer32", L"");
    ASSERT_TRUE(server);
    EXPECT_EQ(std::filesystem::path(*server), std::filesystem::canonical(EnginePath()));
    EXPECT_EQ(engine->CosimForward(-42), -42);
    EXPECT_EQ(engine->EngineSlot3(), E_NOTIMPL);
    HANDLE process = win::com::GetServerProcess(engine);
    ASSERT_NE(process, nullptr);
    engine->Release();
    // Releasing the last proxy ends the engine process: no child is left behind.
    DWORD code = 1;
    EXPECT_TRUE(IsProcessDone(process, &code));
    EXPECT_EQ(code, 0u);
    CloseHandle(process);
}

TEST_F(EngineProcessTest, WithoutARegistryFileRegistrationFails)
{
    win::Registry::Instance().Reset(); // no file to name to the engine
    EXPECT_NE(RegisterEngine(), 0u);
}

TEST_F(EngineProcessTest, JobCallsBackInsideStartJobAndOnThePumpingThread)
{
    ASSERT_EQ(RegisterEngine(), 0u);
    unsetenv("TARVIC_ENGINE_SCRIPT");
    IOrvelEngine* engine = CreateEngine();
    ASSERT_NE(engine, nullptr);
    auto* progress = new ProgressRecorder();
    progress->AddRef();
    LONG forwarded = 0;
    LONG doneSeen = -1;
    bool insideStartJob = true;
    bool progressInsideStartJob = false;
    LONG job = 0;
    // The module calls the engine inside the engine's callbacks.
    progress->onProgress = [&]() {
        progressInsideStartJob = insideStartJob;
        forwarded = engine->CosimForward(7);
    };
    // The job's thread may already end the job while StartJob's answer is on its way (the host
    // serves callbacks while it waits for a call), before `job` is set: take the id from the
    // announcement.
    auto announced = [&]() {
        const std::string& first = progress->calls.front();
        const auto at = first.find("Job ");
        return at == std::string::npos ? LONG(0) : static_cast<LONG>(std::atol(first.c_str() + at + 4));
    };
    progress->onDone = [&]() { engine->GetJobDone(announced(), &doneSeen); };
    BSTR netlist = Bstr((dir / "DV1_S1_V1.cir").wstring());
    BSTR project = Bstr(L"Pr\u00f6ject");
    BSTR results = Bstr((dir / "DV1_S1_V1.cir_temp.sdf").wstring());
    ASSERT_EQ(engine->StartJob(progress, nullptr, netlist, project, results, &job), S_OK);
    insideStartJob = false;
    EXPECT_GT(job, 0);
    EXPECT_TRUE(progressInsideStartJob);
    EXPECT_EQ(forwarded, 7);
    EXPECT_EQ(announced(), job);
    // The engine's later calls wait until the host pumps or calls: none arrives meanwhile.
    const std::size_t served = progress->calls.size();
    Sleep(200);
    EXPECT_EQ(progress->calls.size(), served);
    ASSERT_TRUE(PumpUntil([&]() { return progress->doneStatus >= 0; }));
    EXPECT_EQ(progress->doneStatus, 2); // without a job script the stand-in says it cannot simulate
    EXPECT_EQ(doneSeen, 1);
    for (auto id : progress->threads) EXPECT_EQ(id, std::this_thread::get_id());
    LONG done = 0;
    EXPECT_EQ(engine->GetJobDone(job, &done), S_OK);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(engine->GetJobDone(job + 100, &done), E_INVALIDARG);
    SysFreeString(netlist);
    SysFreeString(project);
    SysFreeString(results);
    engine->Release();
    // The engine's references to the callback went with the connection.
    EXPECT_EQ(progress->RefCount(), 1u);
    progress->Release();
}

TEST_F(EngineProcessTest, AKilledEngineAnswersDisconnectedAtOnce)
{
    ASSERT_EQ(RegisterEngine(), 0u);
    IOrvelEngine* engine = CreateEngine();
    ASSERT_NE(engine, nullptr);
    HANDLE process = win::com::GetServerProcess(engine);
    ASSERT_NE(process, nullptr);
    DWORD code = 0;
    EXPECT_FALSE(IsProcessDone(process, &code));
    ASSERT_EQ(kill(static_cast<pid_t>(GetProcessId(process)), SIGKILL), 0);
    auto start = std::chrono::steady_clock::now();
    LONG done = 0;
    HRESULT hr = engine->GetJobDone(1, &done);
    EXPECT_EQ(hr, RPC_E_DISCONNECTED);
    EXPECT_EQ(engine->CosimForward(3), RPC_E_DISCONNECTED);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10)); // not the call's long wait
    EXPECT_STREQ(_com_error(hr).ErrorMessage(), L"The object invoked has disconnected from its clients.");
    EXPECT_TRUE(WaitProcess(process, code));
    EXPECT_EQ(code, 128u + SIGKILL);
    engine->Release();
    CloseHandle(process);
}

TEST_F(EngineProcessTest, CreationFailsForAMissingOrForeignServer)
{
    void* p = nullptr;
    // Not registered at all (the file is re-read, and has nothing either).
    EXPECT_EQ(CoCreateInstanceForCoSimulation(kOrvelEngineProgId, CLSID_OrvelEngine, nullptr, kOrvelEngineClassContext,
                                              IOrvelEngine::kIid, &p),
              REGDB_E_CLASSNOTREG);
    // Registered with a path that is gone.
    ASSERT_EQ(win::com::RegisterLocalServer(kOrvelEngineProgId, CLSID_OrvelEngine, (dir / "gone").wstring()), S_OK);
    EXPECT_EQ(CoCreateInstanceForCoSimulation(kOrvelEngineProgId, CLSID_OrvelEngine, nullptr, kOrvelEngineClassContext,
                                              IOrvelEngine::kIid, &p),
              CO_E_SERVER_EXEC_FAILURE);
    // Registered as a program that is not the engine.
    ASSERT_EQ(win::com::RegisterLocalServer(kOrvelEngineProgId, CLSID_OrvelEngine, L"/bin/true"), S_OK);
    EXPECT_EQ(CoCreateInstanceForCoSimulation(kOrvelEngineProgId, CLSID_OrvelEngine, nullptr, kOrvelEngineClassContext,
                                              IOrvelEngine::kIid, &p),
              CO_E_SERVER_EXEC_FAILURE);
    EXPECT_EQ(p, nullptr);
}

} // namespace
