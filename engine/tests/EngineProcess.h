// Test support: the stand-in engine started as a separate process through the COM
// bridge, and callback objects that record what the engine reports.
#pragma once

#include "engine/OrvelEngineInterfaces.h"
#include "platform/host/core/Message.h"
#include "platform/win/ComBridge.h"
#include "platform/win/Process.h"
#include "platform/win/Registry.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <cerrno>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace engine_test {

// The test callbacks: reference counted, with the threads they were called on.
template <class I>
class TestObject : public win::com::RefCounted<I> {
public:
    std::vector<std::thread::id> threads;
};

// Records every callback, in order, as one line of text.
class ProgressRecorder : public TestObject<IOrvelProgressInterface> {
public:
    HRESULT Progress(double fraction, BSTR text) override
    {
        Note("progress " + std::to_string(fraction) + " " + Narrow(text));
        if (onProgress) onProgress();
        return S_OK;
    }
    HRESULT Done(LONG status) override
    {
        Note("done " + std::to_string(status));
        doneStatus = status;
        if (onDone) onDone();
        return S_OK;
    }
    HRESULT Message(BSTR packed) override
    {
        Note("message");
        messages.push_back(packed ? std::wstring(packed, SysStringLen(packed)) : std::wstring());
        return S_OK;
    }
    HRESULT GetMessageText(BSTR* packed) override
    {
        Note("text request");
        if (!packed) return E_POINTER;
        BrevixMessage m;
        if (!m.Unpack(AString(*packed ? std::wstring(*packed, SysStringLen(*packed)) : std::wstring())))
            return E_INVALIDARG;
        m.SetMessageText(AString(L"localised ") + m.GetText1());
        const AString t = m.Pack();
        SysFreeString(*packed);
        *packed = SysAllocStringLen(t.data(), static_cast<unsigned>(t.size()));
        return S_OK;
    }
    HRESULT CosimNotify(LONG value) override
    {
        Note("cosim " + std::to_string(value));
        return S_OK;
    }

    static std::string Narrow(BSTR s)
    {
        std::string out;
        for (unsigned i = 0; s && i < SysStringLen(s); ++i) out.push_back(s[i] < 128 ? static_cast<char>(s[i]) : '?');
        return out;
    }
    void Note(const std::string& what)
    {
        threads.push_back(std::this_thread::get_id());
        calls.push_back(what);
    }

    std::vector<std::string> calls;
    std::vector<std::wstring> messages;
    LONG doneStatus = -1;
    std::function<void()> onProgress;
    std::function<void()> onDone;
};

// Answers data requests with a fixed reply and records what was asked.
class SolutionRecorder : public TestObject<IOrvelSolutionInterface> {
public:
    HRESULT ExportComponentData(BSTR design, BSTR component, BSTR sweepKind, BSTR useSweepKind, BSTR assignments,
                                BSTR frequencies, BSTR* packed, LONG* status) override
    {
        asked.push_back({Text(design), Text(component), Text(sweepKind), Text(useSweepKind), Text(assignments),
                         Text(frequencies)});
        return Answer(packed, status);
    }
    HRESULT ResolveComponentKey(BSTR design, BSTR component, BSTR assignments, BSTR* reply, LONG* status) override
    {
        asked.push_back({Text(design), Text(component), Text(assignments)});
        return Answer(reply, status);
    }
    HRESULT Answer(BSTR* out, LONG* status)
    {
        threads.push_back(std::this_thread::get_id());
        if (!out || !status) return E_POINTER;
        SysFreeString(*out);
        *out = SysAllocStringLen(reply.data(), static_cast<unsigned>(reply.size()));
        *status = replyStatus;
        return replyResult;
    }
    static std::wstring Text(BSTR s) { return s ? std::wstring(s, SysStringLen(s)) : std::wstring(); }

    std::vector<std::vector<std::wstring>> asked;
    std::wstring reply = L"packed-data";
    LONG replyStatus = 0;
    HRESULT replyResult = S_OK;
};

// A temporary folder with a registry file in which the engine has registered itself.
class EngineProcessTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        orvel_engine::RegisterInterfaces();
        dir = std::filesystem::temp_directory_path() /
              ("tarvic-engine-" + std::to_string(getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir);
        win::Registry::Instance().Reset();
        ASSERT_EQ(win::Registry::Instance().Open((dir / "registry.txt").string()), S_OK);
    }
    void TearDown() override
    {
        win::Registry::Instance().Reset();
        std::filesystem::remove_all(dir);
        EXPECT_TRUE(NoChildLeft()) << "a process started by the test is still there";
    }

    // No child process of this one, running or ended and not waited for (nothing is reaped
    // by looking).
    static bool NoChildLeft()
    {
        siginfo_t info{};
        return waitid(P_ALL, 0, &info, WEXITED | WNOHANG | WNOWAIT) == -1 && errno == ECHILD;
    }

    static std::string EnginePath() { return TARVIC_ENGINE_PATH; }

    // Runs the engine with -regserver, as an installer or the module's offer would.
    static DWORD RegisterEngine()
    {
        const std::string narrow = EnginePath();
        const std::wstring path(narrow.begin(), narrow.end());
        HANDLE h = nullptr;
        EXPECT_TRUE(LaunchProcess(path, L"", path + L" -regserver", h));
        DWORD code = 0xFFFF;
        EXPECT_TRUE(WaitProcess(h, code));
        CloseHandle(h);
        return code;
    }

    // How long a test waits for the engine before it gives up: generous, since a loaded
    // machine may hold a process back for seconds; a passing test never waits this long.
    static constexpr std::chrono::seconds kPatience{60};

    static bool WaitProcess(HANDLE h, DWORD& code)
    {
        const auto until = std::chrono::steady_clock::now() + kPatience;
        while (!IsProcessDone(h, &code)) {
            if (std::chrono::steady_clock::now() > until) return false;
            Sleep(10);
        }
        return true;
    }

    IOrvelEngine* CreateEngine()
    {
        void* p = nullptr;
        HRESULT hr = CoCreateInstanceForCoSimulation(kOrvelEngineProgId, CLSID_OrvelEngine, nullptr,
                                                     kOrvelEngineClassContext, IOrvelEngine::kIid, &p);
        EXPECT_EQ(hr, S_OK);
        return static_cast<IOrvelEngine*>(p);
    }

    // Serves the engine's calls until the predicate holds (bounded by kPatience).
    static bool PumpUntil(const std::function<bool()>& done)
    {
        auto until = std::chrono::steady_clock::now() + kPatience;
        while (!done()) {
            if (std::chrono::steady_clock::now() > until) return false;
            win::com::PumpMessages(20);
        }
        return true;
    }

    std::filesystem::path dir;
};

} // namespace engine_test
