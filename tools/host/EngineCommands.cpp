/*
 * Runs the simulator engine from the command line and holds the engine settings the host takes
 * from its user. RunEngineCommand creates the engine through COM, hands it a PrintingProgress
 * object and then alternates between serving the engine's calls and asking whether the job is
 * done. The engine reports back through that object, whose status ends the wait and helps decide
 * the exit code. SetEngineSilence stores a limit that LimitEngineRuns later copies into a manager,
 * so the first must be called before the second to have an effect.
 */
#include "tools/host/EngineCommands.h"

#include "platform/host/core/ControlCharacter.h"

#include "engine/OrvelEngineInterfaces.h"
#include "platform/host/core/Message.h"
#include "platform/host/solution/EngineManager.h"
#include "platform/win/CodePage.h"
#include "platform/win/ComError.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace host {

namespace {

constexpr const char* kScriptVariable = "TARVIC_ENGINE_SCRIPT";

// The engine silence the user set (0: the host's default).
std::chrono::milliseconds g_engineSilence{0};

// Takes the length from the BSTR itself, so text holding a zero character is converted whole; a
// null BSTR gives an empty string.
std::string Narrow(BSTR s) { return s ? win::WideToUtf8(std::wstring_view(s, SysStringLen(s))) : std::string(); }

// Shows what the engine reports, as the message window and progress bar would.
class PrintingProgress final : public win::com::RefCounted<IOrvelProgressInterface> {
public:
    HRESULT Progress(double fraction, BSTR text) override
    {
        std::printf("progress %.3f %s\n", fraction, Narrow(text).c_str());
        return S_OK;
    }
    HRESULT Done(LONG status) override
    {
        std::printf("done %ld\n", static_cast<long>(status));
        status_ = status;
        return S_OK;
    }
    HRESULT Message(BSTR packed) override
    {
        // Text that does not unpack is printed as it came and still answered with S_OK, so the
        // engine sees no failure.
        BrevixMessage m;
        AString text(packed ? std::wstring(packed, SysStringLen(packed)) : std::wstring());
        if (!m.Unpack(text)) {
            std::printf("message (not a packed message) %s\n", Narrow(packed).c_str());
            return S_OK;
        }
        std::printf("message severity %d numbers %d %d %d \"%s\"", m.GetSeverity(), m.GetLibrary(), m.GetIndex(), m.GetId(),
                    m.GetText1().UTF8().c_str());
        for (const AString& a : m.GetArguments()) std::printf(" [%s]", EscapeControlCharacters(a).UTF8().c_str());
        std::printf("\n");
        return S_OK;
    }
    HRESULT GetMessageText(BSTR*) override { return S_OK; }
    HRESULT CosimNotify(LONG value) override
    {
        std::printf("cosim %ld\n", static_cast<long>(value));
        return S_OK;
    }
    // Negative until Done arrives, which is what the wait in RunEngineCommand tests; a final
    // status of 2 turns the exit code to 1.
    LONG status_ = -1;
};

// The caller owns the result and must free it with SysFreeString.
BSTR MakeBstr(const std::string& s)
{
    std::wstring w = win::Utf8ToWide(s);
    return SysAllocStringLen(w.data(), static_cast<unsigned>(w.size()));
}

std::string Hex(HRESULT hr)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%08X", static_cast<unsigned>(hr));
    return buf;
}

} // namespace

void RegisterEngineBesideHost()
{
    std::error_code ec;
    // The link names the running executable itself, so the engine is looked for beside it whatever
    // the working directory is. If the link cannot be read or no such file is there, nothing is
    // registered.
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return;
    auto engine = exe.parent_path() / "tarvic-engine";
    if (!std::filesystem::is_regular_file(engine, ec)) return;
    win::com::RegisterLocalServer(kOrvelEngineProgId, CLSID_OrvelEngine, win::Utf8ToWide(engine.string()));
}

void SetEngineScript(const std::string& path)
{
    std::error_code ec;
    // Made absolute so that the path still holds in a process with another working directory; if
    // that fails, the path is kept as given.
    auto abs = std::filesystem::absolute(path, ec);
    setenv(kScriptVariable, ec ? path.c_str() : abs.string().c_str(), 1);
}

bool SetEngineSilence(const std::string& seconds)
{
    char* end = nullptr;
    const double value = std::strtod(seconds.c_str(), &end);
    // The whole text must be a number: "5s" leaves end at the "s" and is refused. Writing !(value
    // > 0) also refuses NaN, which a plain value <= 0 would let through.
    if (seconds.empty() || *end || !(value > 0) || value > 86400.0 * 365) return false;
    // At least 1 ms, because 0 means the default: "0.0002" is 0.2 ms, rounds to 0 and is stored as
    // 1.
    g_engineSilence = std::chrono::milliseconds(std::max<long long>(1, std::llround(value * 1000)));
    return true;
}

void LimitEngineRuns(EngineManager& manager)
{
    if (g_engineSilence.count() > 0) manager.GetRunLimits().engineSilence = g_engineSilence;
}

bool IsEngineCommand(const std::string& command) { return command == "engine"; }

const char* EngineCommandsUsage()
{
    return "  engine [--job NETLIST] [--timeout SECONDS]\n"
           "                             start the simulator engine; with a job, run it on the netlist\n"
           "                             (results: NETLIST_temp.sdf) and show what the engine reports\n";
}

int RunEngineCommand(const std::vector<std::string>& args)
{
    std::string netlist;
    double timeout = 60;
    for (size_t i = 1; i < args.size(); ++i) {
        // An option given last, without its value, falls through to the error branch and exits
        // with 2.
        if (args[i] == "--job" && i + 1 < args.size()) {
            netlist = args[++i];
        } else if (args[i] == "--timeout" && i + 1 < args.size()) {
            timeout = std::atof(args[++i].c_str());
        } else {
            std::fprintf(stderr, "tarvic-host: unexpected argument '%s'\n", args[i].c_str());
            return 2;
        }
    }
    orvel_engine::RegisterInterfaces();
    void* p = nullptr;
    HRESULT hr = CoCreateInstanceForCoSimulation(kOrvelEngineProgId, CLSID_OrvelEngine, nullptr,
                                                 kOrvelEngineClassContext, IOrvelEngine::kIid, &p);
    if (FAILED(hr)) {
        std::fprintf(stderr, "tarvic-host: cannot create the engine: %s (%s)\n",
                     win::WideToUtf8(_com_error(hr).ErrorMessage()).c_str(), Hex(hr).c_str());
        return 1;
    }
    auto* engine = static_cast<IOrvelEngine*>(p);
    std::printf("engine created\n");
    int rc = 0;
    if (!netlist.empty()) {
        auto* progress = new PrintingProgress();
        // This reference keeps the object valid until status_ has been read for the last time; the
        // Release after the wait gives it back.
        progress->AddRef();
        BSTR n = MakeBstr(netlist);
        BSTR project = MakeBstr("tarvic-host");
        BSTR results = MakeBstr(netlist + "_temp.sdf");
        LONG job = 0;
        hr = engine->StartJob(progress, nullptr, n, project, results, &job);
        // Input strings stay the caller's in COM, so they are freed here whether or not the job
        // started.
        SysFreeString(n);
        SysFreeString(project);
        SysFreeString(results);
        if (FAILED(hr)) {
            std::fprintf(stderr, "tarvic-host: the job did not start: %s\n", win::WideToUtf8(_com_error(hr).ErrorMessage()).c_str());
            rc = 1;
        } else {
            std::printf("job %ld started\n", static_cast<long>(job));
            // The engine's calls are served while the host waits, as its message loop does.
            auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeout);
            LONG done = 0;
            while (progress->status_ < 0) {
                // Done and the other reports are delivered while messages are pumped, so without
                // this call status_ would not change.
                win::com::PumpMessages(50);
                hr = engine->GetJobDone(job, &done);
                if (FAILED(hr)) {
                    std::printf("engine lost: %s\n", win::WideToUtf8(_com_error(hr).ErrorMessage()).c_str());
                    rc = 1;
                    break;
                }
                // The engine can count the job as done before its Done call has been served, so
                // one more round is pumped before the job is taken to have ended without it.
                if (done && progress->status_ < 0) win::com::PumpMessages(50);
                if (done && progress->status_ < 0) {
                    std::printf("job ended without done\n");
                    break;
                }
                if (std::chrono::steady_clock::now() > until) {
                    std::printf("job still running after %g s: stopped\n", timeout);
                    engine->StopJob(job, 0);
                    rc = 1;
                    break;
                }
            }
            if (progress->status_ == 2) rc = 1;
        }
        progress->Release();
    }
    engine->Release();
    return rc;
}

} // namespace host
