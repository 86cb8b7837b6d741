#include "tools/engine/StandInEngine.h"

#include <new>
#include <string>
#include <thread>

namespace engine_tool {

// One job: its callbacks (one reference each, released when it ends), its files and state.
struct Job {
    LONG id = 0;
    IOrvelProgressInterface* progress = nullptr;
    IOrvelSolutionInterface* solution = nullptr;
    std::wstring netlistPath;
    std::wstring projectText;
    std::wstring resultsPath;
    std::atomic<bool> done{false};
    std::atomic<bool> stopped{false};

    ~Job()
    {
        if (progress) progress->Release();
        if (solution) solution->Release();
    }
};

namespace {

std::wstring FromBstr(BSTR s) { return s ? std::wstring(s, SysStringLen(s)) : std::wstring(); }

HRESULT Report(IOrvelProgressInterface* progress, double fraction, const std::wstring& text)
{
    CComBSTR b(text);
    return progress->Progress(fraction, b.m_str);
}

void RunJob(std::shared_ptr<Job> job)
{
    if (!job->stopped) {
        job->done = true;
        job->progress->Done(0);
    }
    job->done = true;
}

} // namespace

HRESULT StandInEngine::Create(REFIID iid, void** ppv)
{
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    auto* e = new (std::nothrow) StandInEngine();
    if (!e) return E_OUTOFMEMORY;
    e->AddRef();
    HRESULT hr = e->QueryInterface(iid, ppv);
    e->Release();
    return hr;
}

HRESULT StandInEngine::QueryInterface(REFIID iid, void** ppv)
{
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (!(iid == IID_IUnknown) && !(iid == IOrvelEngine::kIid)) return E_NOINTERFACE;
    *ppv = static_cast<IOrvelEngine*>(this);
    AddRef();
    return S_OK;
}

ULONG StandInEngine::Release()
{
    ULONG n = --m_refs;
    if (n == 0) delete this;
    return n;
}

std::shared_ptr<Job> StandInEngine::FindJob(LONG id)
{
    std::lock_guard lock(m_mutex);
    auto it = m_jobs.find(id);
    return it == m_jobs.end() ? nullptr : it->second;
}

HRESULT StandInEngine::StartJob(IOrvelProgressInterface* progress, IOrvelSolutionInterface* solution, BSTR netlistPath,
                                BSTR projectText, BSTR resultsPath, LONG* jobId)
{
    if (!jobId) return E_POINTER;
    *jobId = 0;
    if (!progress) return E_POINTER;
    auto job = std::make_shared<Job>();
    progress->AddRef();
    job->progress = progress;
    if (solution) {
        solution->AddRef();
        job->solution = solution;
    }
    job->netlistPath = FromBstr(netlistPath);
    job->projectText = FromBstr(projectText);
    job->resultsPath = FromBstr(resultsPath);
    {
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
    auto job = FindJob(jobId);
    if (!job) return E_INVALIDARG;
    job->stopped = true;
    return S_OK;
}

HRESULT StandInEngine::GetJobDone(LONG jobId, LONG* done)
{
    if (!done) return E_POINTER;
    *done = 0;
    auto job = FindJob(jobId);
    if (!job) return E_INVALIDARG;
    *done = job->done || job->stopped ? 1 : 0;
    return S_OK;
}

} // namespace engine_tool
