/*
 * Plays back a job script to a host in place of simulating. StartJob enters the job in a map and
 * starts a detached thread, where RunJob reads the script and passes its steps in turn to RunStep.
 * The steps call the host's callback interfaces or write, copy, cut and alter the results file,
 * and the job's log records how they went. StopJob and GetJobDone reach the same Job from the
 * caller's thread, through a mutex, a condition variable and an atomic flag.
 * InstallEngineMessageHandling has to come before the jobs, as scripted error records reach the
 * host through the receiver it registers.
 */
#include "tools/engine/StandInEngine.h"

#include "engine/EngineMessages.h"
#include "platform/host/core/Block.h"
#include "platform/host/core/Message.h"
#include "platform/host/core/Token.h"
#include "platform/host/core/TabFile.h"
#include "platform/win/CodePage.h"
#include "tools/engine/JobScript.h"
#include "tools/engine/ResultWriter.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace engine_tool {

// The engine's log of one job: netlist path + ".log", one line per step.
class JobLog {
public:
    void Open(const std::wstring& netlistPath)
    {
        // Without a netlist path m_file stays null, and Line then drops its text, so callers need
        // not test for a log.
        if (netlistPath.empty()) return;
        m_file = std::fopen((win::WideToUtf8(netlistPath) + ".log").c_str(), "w");
    }
    ~JobLog()
    {
        if (m_file) std::fclose(m_file);
    }
    void Line(const std::string& text)
    {
        // The job's thread and a thread calling StopJob can both write here; the lock keeps their
        // lines whole.
        std::lock_guard lock(m_mutex);
        if (!m_file) return;
        std::fprintf(m_file, "%s\n", text.c_str());
        // Flushed line by line, so the log is complete up to the last step even when the process
        // is killed.
        std::fflush(m_file);
    }

private:
    std::mutex m_mutex;
    std::FILE* m_file = nullptr;
};

// One job: its callbacks (one reference each, released when it ends), its files and state.
struct Job {
    LONG id = 0;
    IOrvelProgressInterface* progress = nullptr;
    IOrvelSolutionInterface* solution = nullptr;
    std::wstring netlistPath;
    std::wstring projectText;
    std::wstring resultsPath;
    // Atomic because GetJobDone reads it without taking the mutex.
    std::atomic<bool> done{false};
    std::mutex mutex;
    std::condition_variable changed;
    // Guarded by mutex, and set before changed is notified; WaitOrStop relies on that pairing.
    bool stopped = false;
    JobLog log;

    // Runs when the last shared_ptr goes, be it the map's, the thread's or a caller's, and gives
    // back the references StartJob took.
    ~Job()
    {
        if (progress) progress->Release();
        if (solution) solution->Release();
    }
    bool Stopped()
    {
        std::lock_guard lock(mutex);
        return stopped;
    }
};

namespace {

// Set by a job's "freeze": from then on the engine answers no call (its process stays).
std::atomic<bool> g_frozen{false};

// Holds the calling thread for good once the flag is set, since nothing here clears it. The entry
// points call it first, so a frozen engine leaves even its output arguments untouched.
void StayWhileFrozen()
{
    while (g_frozen) std::this_thread::sleep_for(std::chrono::hours(1));
}

constexpr const char* kScriptVariable = "TARVIC_ENGINE_SCRIPT";

// The job whose script runs on this thread; null on other threads. It lets PostErrorRecords find
// its job without being handed one.
thread_local Job* t_job = nullptr;

// A null BSTR counts as an empty string. The stored length is used, so text with embedded zero
// characters is not cut.
std::wstring FromBstr(BSTR s) { return s ? std::wstring(s, SysStringLen(s)) : std::wstring(); }

// Fixed-width form for the log: S_OK gives "0x00000000". The cast is there because HRESULT is
// signed and %X takes an unsigned value.
std::string Hex(HRESULT hr)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%08X", static_cast<unsigned>(hr));
    return buf;
}

std::string Narrow(const std::wstring& w) { return win::WideToUtf8(w); }

HRESULT Report(IOrvelProgressInterface* progress, double fraction, const std::wstring& text)
{
    CComBSTR b(text);
    return progress->Progress(fraction, b.m_str);
}

HRESULT PostMessage(Job& job, const BrevixMessage& m)
{
    CComBSTR packed(m.Pack());
    return job.progress->Message(packed.m_str);
}

// The engine's own complaint about a job it cannot run, as an error message.
void PostProblem(Job& job, const std::string& text)
{
    job.log.Line("error: " + text);
    PostMessage(job, BrevixMessage(BrevixMessage::kError, 0, 0, 0, 6, AString::FromUTF8(text)));
}

// The first text is the message text and the rest are its arguments, numbered from 0: texts a, b,
// c give the text a with b as argument 0 and c as argument 1.
BrevixMessage ScriptMessage(const ScriptStep& s)
{
    BrevixMessage m(static_cast<int>(s.number), 0, static_cast<int>(s.number2), 0, 6,
                    s.texts.empty() ? AString() : AString(s.texts[0]));
    for (std::size_t i = 1; i < s.texts.size(); ++i) m.AddArgument(AString(s.texts[i]), static_cast<int>(i - 1));
    return m;
}

// Error records reported by a job's thread go to that job's host as messages; a code
// without a row of the error-code table still reaches the host, as a plain text.
void PostErrorRecords(void*, std::span<const engine_messages::EngineMessageRecord> records)
{
    Job* job = t_job;
    // A record reported on a thread that runs no job has no host to go to, so it is passed over.
    if (!job) return;
    for (const auto& r : records) {
        if (!r.isError) continue;
        const BrevixMessage m = engine_messages::ErrorRecordMessage(r);
        const HRESULT hr = PostMessage(*job, m);
        if (m.GetId() == 0)
            job->log.Line("  error code " + std::to_string(r.errorCode) + " has no row: posted as a text -> " + Hex(hr));
        else
            job->log.Line("  posted message " + std::to_string(m.GetIndex()) + " of library " +
                          std::to_string(m.GetId()) + " -> " + Hex(hr));
    }
}

// Waits up to ms (forever when negative); true when the job was stopped meanwhile.
bool WaitOrStop(Job& job, long long ms)
{
    std::unique_lock lock(job.mutex);
    // The predicate is tested before the first wait, so a stop that came earlier returns at once,
    // and a spurious wake-up goes back to waiting.
    if (ms < 0)
        job.changed.wait(lock, [&]() { return job.stopped; });
    else
        job.changed.wait_for(lock, std::chrono::milliseconds(ms), [&]() { return job.stopped; });
    return job.stopped;
}

// Copy comes first because it may create the results file; truncate and damage need one that
// exists, so its size is read only after the copy branch.
void ResultFileStep(Job& job, const ScriptStep& s)
{
    namespace fs = std::filesystem;
    const fs::path results(Narrow(job.resultsPath));
    std::error_code ec;
    if (job.resultsPath.empty()) {
        job.log.Line("  no results path");
        return;
    }
    if (s.kind == ScriptStep::kCopy) {
        fs::copy_file(fs::path(Narrow(s.texts[0])), results, fs::copy_options::overwrite_existing, ec);
        job.log.Line(ec ? "  copy failed: " + ec.message() : "  copied");
        return;
    }
    const auto size = fs::file_size(results, ec);
    if (ec) {
        job.log.Line("  no results file");
        return;
    }
    if (s.kind == ScriptStep::kTruncate) {
        // Only ever shortens. With a file of 1000 bytes, 400 cuts it and logs "400 bytes kept",
        // while 5000 leaves it alone and logs "1000 bytes kept".
        if (static_cast<std::uintmax_t>(s.number) < size) fs::resize_file(results, static_cast<std::uintmax_t>(s.number), ec);
        job.log.Line(ec ? "  truncate failed: " + ec.message() : "  " + std::to_string(std::min<std::uintmax_t>(size, s.number)) + " bytes kept");
        return;
    }
    // The offset counts from 0, so in a file of 10 bytes 9 is the last one accepted. Writing at 10
    // would make the file longer instead of changing a byte.
    if (static_cast<std::uintmax_t>(s.number) >= size) {
        job.log.Line("  offset beyond the file's " + std::to_string(size) + " bytes");
        return;
    }
    std::fstream f(results, std::ios::in | std::ios::out | std::ios::binary);
    f.seekg(s.number);
    char old = 0;
    f.get(old);
    // A negative number2 flips every bit of the old byte, so the byte is sure to change (0x0F
    // becomes 0xF0); otherwise number2 is the new byte.
    char now = s.number2 < 0 ? static_cast<char>(~old) : static_cast<char>(s.number2);
    // The read moved the shared file position on by one, so it is set back; a stream also needs a
    // seek between reading and writing.
    f.seekp(s.number);
    f.put(now);
    job.log.Line(f ? "  byte changed" : "  damage failed");
}

// What a binary network-data reply holds, read token by token in the host's binary token
// encoding: one outer block. The record form ("SolutionData") has one "P" item per port in
// block "Ps" and one "F" record per stored frequency in block "Fs" (its items follow each
// other without separators); a field-solver solution comes as its own block, named after its
// class.
std::string DescribeBinaryNetworkData(BSTR reply)
{
    const std::string bad = "binary network data: does not unpack";
    constexpr size_t kMaxDepth = 256;
    // Names of the blocks now open, outermost first: size 1 means directly in the outer block,
    // size 2 in one of its blocks such as "Ps".
    std::vector<AString> open;
    size_t ports = 0, frequencies = 0;
    bool header = false, records = false;
    AString outer;
    try {
        // The length comes from the BSTR, so zero characters within the binary data do not end it
        // early.
        io::CToken_istring in(AString(std::wstring_view(reply, SysStringLen(reply))), true);
        io::CToken t;
        while (in.NextToken(t)) {
            if (t.Is(io::CToken::kBeginBlock)) {
                // Refuses nesting deeper than 256 and a second outer block after the first has
                // closed.
                if (open.size() >= kMaxDepth || (open.empty() && !outer.empty())) return bad;
                if (open.empty()) outer = t.Text();
                open.push_back(t.Text());
                // The block itself counts, not its contents, so an empty "Fs" is still a valid
                // reply with 0 frequencies.
                if (open.size() == 2 && t.Text() == AString(L"Fs")) records = true;
            } else if (t.Is(io::CToken::kEndBlock)) {
                if (open.empty()) return bad;
                open.pop_back();
            } else if (t.Is(io::CToken::kWord) && !open.empty()) {
                // Words count only at their own depth. An "A" in the outer block, two "P" in "Ps"
                // and three "F" in "Fs" give "2 ports, 3 frequencies"; a "P" one block deeper is
                // ignored.
                if (open.size() == 1 && t.Text() == AString(L"A")) header = true;
                if (open.size() == 2 && open[1] == AString(L"Ps") && t.Text() == AString(L"P")) ++ports;
                if (open.size() == 2 && open[1] == AString(L"Fs") && t.Text() == AString(L"F")) ++frequencies;
            } else if (open.empty()) {
                return bad;  // something outside the block
            }
        }
        // A block left open means the data was cut short, so it is refused like a failed read.
        if (in.fail() || outer.empty() || !open.empty()) return bad;
    } catch (const std::exception&) {
        return bad;
    }
    if (outer != AString(L"SolutionData")) return "binary network data: block " + outer.UTF8();
    if (!header || !records) return bad;
    return "binary network data: " + std::to_string(ports) + " ports, " + std::to_string(frequencies) + " frequencies";
}

// A reply text as one log line: control characters shown as '?', cut after 200 characters.
std::string LoggedText(BSTR text)
{
    constexpr unsigned kMax = 200;
    const unsigned length = SysStringLen(text);
    std::wstring shown(text, std::min(length, kMax));
    for (wchar_t& c : shown)
        if (c < 0x20 || c == 0x7f) c = L'?';
    return "'" + Narrow(shown) + "'" + (length > kMax ? "..." : "");
}

// Asks the host for data and logs the answer. An export step must carry six texts and a resolve
// step three, as they are indexed without a check.
void DataRequest(Job& job, const ScriptStep& s)
{
    if (!job.solution) {
        job.log.Line("  no solution interface");
        return;
    }
    // Owns the argument strings until the function returns, so the pointers stay valid during the
    // call.
    std::vector<CComBSTR> in;
    for (const std::wstring& t : s.texts) in.emplace_back(t);
    BSTR reply = nullptr;
    // Starts at -1, so the log shows when the host left the status unset.
    LONG status = -1;
    HRESULT hr = s.kind == ScriptStep::kExport
                     ? job.solution->ExportComponentData(in[0].m_str, in[1].m_str, in[2].m_str, in[3].m_str,
                                                         in[4].m_str, in[5].m_str, &reply, &status)
                     : job.solution->ResolveComponentKey(in[0].m_str, in[1].m_str, in[2].m_str, &reply, &status);
    std::string line = "  status " + std::to_string(status) + " hr " + Hex(hr) + " length " +
                       std::to_string(SysStringLen(reply));
    if (s.binary && SysStringLen(reply) > 0) line += "; " + DescribeBinaryNetworkData(reply);
    if (s.kind == ScriptStep::kResolve && SysStringLen(reply) > 0) line += "; key " + LoggedText(reply);
    job.log.Line(line);
    // The reply belongs to this side once the call returns; freeing a null one does nothing.
    SysFreeString(reply);
}

// Runs one step; false when the step ended the job.
bool RunStep(Job& job, const ScriptStep& s, bool& hang)
{
    switch (s.kind) {
    case ScriptStep::kProgress:
        job.log.Line("  -> " + Hex(Report(job.progress, s.fraction, s.texts.empty() ? std::wstring() : s.texts[0])));
        return true;
    case ScriptStep::kWait: WaitOrStop(job, s.number); return true;
    case ScriptStep::kMessage: job.log.Line("  -> " + Hex(PostMessage(job, ScriptMessage(s)))); return true;
    case ScriptStep::kRaw: {
        CComBSTR text(s.texts[0]);
        job.log.Line("  -> " + Hex(job.progress->Message(text.m_str)));
        return true;
    }
    case ScriptStep::kTextRequest: {
        CComBSTR packed(ScriptMessage(s).Pack());
        HRESULT hr = job.progress->GetMessageText(&packed.m_str);
        BrevixMessage back;
        std::string reply = back.Unpack(AString(packed.str())) ? back.GetMessageText().UTF8() : "(not a packed message)";
        job.log.Line("  -> " + Hex(hr) + " text \"" + reply + "\"");
        return true;
    }
    case ScriptStep::kError: {
        engine_messages::EngineMessageRecord r;
        r.severity = static_cast<int>(s.number2);
        r.isError = true;
        r.errorCode = static_cast<std::int32_t>(s.number);
        r.hasArgumentList = true;
        r.arguments = s.arguments;
        r.text = "error " + std::to_string(s.number);
        const auto& settings = engine_messages::Settings();
        // Logged before Report, because with the fatal hook installed that call may not return.
        if (static_cast<int>(static_cast<unsigned>(r.severity) & settings.mask) >= settings.fatalThreshold)
            job.log.Line("  a fatal error: the engine ends");
        engine_messages::Report(std::move(r));
        return true;
    }
    case ScriptStep::kResult: {
        std::string detail;
        if (job.resultsPath.empty()) {
            job.log.Line("  no results path");
        } else if (WriteResultFile(*s.result, Narrow(job.resultsPath), detail)) {
            job.log.Line("  written: " + detail);
        } else {
            job.log.Line("  not written: " + detail);
        }
        return true;
    }
    case ScriptStep::kCopy:
    case ScriptStep::kTruncate:
    case ScriptStep::kDamage: ResultFileStep(job, s); return true;
    case ScriptStep::kExport:
    case ScriptStep::kResolve: DataRequest(job, s); return true;
    case ScriptStep::kCosim: job.log.Line("  -> " + Hex(job.progress->CosimNotify(static_cast<LONG>(s.number)))); return true;
    case ScriptStep::kDone: {
        // Set before the callback, so a host that asks GetJobDone from within Done already gets 1.
        job.done = true;
        HRESULT hr = job.progress->Done(static_cast<LONG>(s.number));
        job.log.Line("  -> " + Hex(hr));
        return false;
    }
    case ScriptStep::kCrash:
        job.log.Line("  the engine ends at once");
        // SIGKILL gives the process no chance to flush its streams, so it is done here.
        std::fflush(nullptr);
        kill(getpid(), SIGKILL);
        return false;
    case ScriptStep::kHang: hang = true; return false;
    case ScriptStep::kFreeze:
        job.log.Line("  the engine answers no call any more");
        // A later StopJob now blocks before it reaches the job, so the wait that follows in RunJob
        // has no end.
        g_frozen = true;
        hang = true;
        return false;
    }
    return true;
}

// The host gets the reason as an error message first and then Done with status 2, so it is not
// left waiting for a job that cannot run.
void EndWithoutScript(Job& job, const std::string& problem)
{
    PostProblem(job, problem);
    job.done = true;
    job.progress->Done(2);
    job.log.Line("done 2");
}

// Body of the job's thread. It takes the shared_ptr by value because the thread is detached and
// the Job must outlive StartJob.
void RunJob(std::shared_ptr<Job> job)
{
    t_job = job.get();
    Job& j = *job;
    j.log.Line("job " + std::to_string(j.id) + " netlist \"" + Narrow(j.netlistPath) + "\" results \"" +
               Narrow(j.resultsPath) + "\" project \"" + Narrow(j.projectText) + "\"");
    const char* scriptPath = std::getenv(kScriptVariable);
    if (!scriptPath || !*scriptPath) {
        EndWithoutScript(j, "The stand-in simulator engine does not simulate: name a job script to it "
                            "(tarvic-host --engine-script FILE).");
        return;
    }
    std::string text;
    auto read = tabfile::ReadWhole(scriptPath, kMaxScriptBytes, text);
    if (read != tabfile::ReadStatus::kRead) {
        EndWithoutScript(j, std::string("Cannot read the job script ") + scriptPath +
                                (read == tabfile::ReadStatus::kTooLarge ? ": it is too large." : "."));
        return;
    }
    JobScript script;
    std::string error;
    if (!ParseJobScript(text, script, error)) {
        EndWithoutScript(j, std::string("Job script ") + scriptPath + ", " + error + ".");
        return;
    }
    j.log.Line("script " + std::string(scriptPath) + ": " + std::to_string(script.steps.size()) + " steps");
    bool hang = false;
    bool ended = false;
    for (std::size_t i = 0; i < script.steps.size() && !ended; ++i) {
        // A stop takes effect between steps; of the steps themselves, only a wait is cut short by
        // it.
        if (j.Stopped()) break;
        const ScriptStep& s = script.steps[i];
        j.log.Line("step " + std::to_string(i + 1) + " (line " + std::to_string(s.line) + "): " + DescribeStep(s));
        ended = !RunStep(j, s, hang);
    }
    if (hang) {
        j.log.Line("  the job hangs");
        // Returns only on a stop, so a hung job always goes on into the branch below.
        WaitOrStop(j, -1);
    }
    if (j.Stopped()) {
        j.log.Line("stopped");
        if (script.doneAfterStop) {
            j.log.Line("done " + std::to_string(script.statusAfterStop) + " after the stop");
            j.progress->Done(static_cast<LONG>(script.statusAfterStop));
        }
        j.done = true;
        return;
    }
    // Reached when the steps ran out without a done step: the host is told status 0, so a script
    // need not end with one.
    if (!ended) {
        j.done = true;
        j.log.Line("end of script: done 0 -> " + Hex(j.progress->Done(0)));
    }
}

} // namespace

void InstallEngineMessageHandling()
{
    // The null context is enough, as PostErrorRecords takes its job from t_job.
    engine_messages::AddReceiver(&PostErrorRecords, nullptr);
    engine_messages::SetFatalHook(&engine_messages::EndProcessHook);
}

HRESULT StandInEngine::Create(REFIID iid, void** ppv)
{
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    auto* e = new (std::nothrow) StandInEngine();
    if (!e) return E_OUTOFMEMORY;
    // This temporary reference keeps the object alive through QueryInterface, and Release gives it
    // back whether or not the interface was found.
    e->AddRef();
    HRESULT hr = e->QueryInterface(iid, ppv);
    e->Release();
    return hr;
}

// Returns a shared_ptr, so the job stays valid after the lock is released; null for an unknown id.
std::shared_ptr<Job> StandInEngine::FindJob(LONG id)
{
    std::lock_guard lock(m_mutex);
    auto it = m_jobs.find(id);
    return it == m_jobs.end() ? nullptr : it->second;
}

HRESULT StandInEngine::StartJob(IOrvelProgressInterface* progress, IOrvelSolutionInterface* solution, BSTR netlistPath,
                                BSTR projectText, BSTR resultsPath, LONG* jobId)
{
    StayWhileFrozen();
    if (!jobId) return E_POINTER;
    *jobId = 0;
    if (!progress) return E_POINTER;
    auto job = std::make_shared<Job>();
    // The job outlives this call, so it holds its own references, which ~Job releases.
    progress->AddRef();
    job->progress = progress;
    if (solution) {
        solution->AddRef();
        job->solution = solution;
    }
    job->netlistPath = FromBstr(netlistPath);
    job->projectText = FromBstr(projectText);
    job->resultsPath = FromBstr(resultsPath);
    job->log.Open(job->netlistPath);
    {
        // The id is taken and the job entered under one lock, so calls at the same time get
        // different ids.
        std::lock_guard lock(m_mutex);
        job->id = m_nextJob++;
        m_jobs[job->id] = job;
    }
    *jobId = job->id;
    // The job is announced before StartJob answers; the rest runs on the job's thread.
    Report(progress, 0.0, L"Job " + std::to_wstring(job->id) + L" started");
    std::thread(RunJob, job).detach();
    return S_OK;
}

HRESULT StandInEngine::StopJob(LONG jobId, LONG)
{
    StayWhileFrozen();
    auto job = FindJob(jobId);
    if (!job) return E_INVALIDARG;
    {
        // Setting the flag under the job's mutex keeps WaitOrStop from missing it between its test
        // and its sleep.
        std::lock_guard lock(job->mutex);
        job->stopped = true;
    }
    job->changed.notify_all();
    job->log.Line("stop requested");
    return S_OK;
}

// Answers 1 as soon as a stop is requested, even while the job's thread is still finishing a step.
HRESULT StandInEngine::GetJobDone(LONG jobId, LONG* done)
{
    StayWhileFrozen();
    if (!done) return E_POINTER;
    *done = 0;
    auto job = FindJob(jobId);
    if (!job) return E_INVALIDARG;
    *done = job->done || job->Stopped() ? 1 : 0;
    return S_OK;
}

// Hands the value straight back, so 7 gives 7, unless the engine is frozen.
LONG StandInEngine::CosimForward(LONG value)
{
    StayWhileFrozen();
    return value;
}

} // namespace engine_tool
