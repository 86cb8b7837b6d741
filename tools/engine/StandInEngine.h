// The stand-in simulator engine's COM object: it numbers and runs jobs on threads of
// its own and reports to the callbacks the module hands it. It does not simulate.
#pragma once

#include "engine/OrvelEngineInterfaces.h"

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace engine_tool {

struct Job;

// Error records of the jobs become host messages; a fatal one ends the engine process.
void InstallEngineMessageHandling();

class StandInEngine final : public win::com::RefCounted<IOrvelEngine> {
public:
    static HRESULT Create(REFIID iid, void** ppv);

    HRESULT EngineSlot3() override { return E_NOTIMPL; }
    HRESULT EngineSlot4() override { return E_NOTIMPL; }
    HRESULT EngineSlot5() override { return E_NOTIMPL; }
    HRESULT EngineSlot6() override { return E_NOTIMPL; }
    HRESULT StartJob(IOrvelProgressInterface* progress, IOrvelSolutionInterface* solution, BSTR netlistPath,
                     BSTR projectText, BSTR resultsPath, LONG* jobId) override;
    HRESULT StopJob(LONG jobId, LONG zero) override;
    HRESULT GetJobDone(LONG jobId, LONG* done) override;
    HRESULT EngineSlot10() override { return E_NOTIMPL; }
    LONG CosimForward(LONG value) override;

private:
    StandInEngine() = default;
    std::shared_ptr<Job> FindJob(LONG id);

    std::mutex m_mutex;
    std::map<LONG, std::shared_ptr<Job>> m_jobs;
    LONG m_nextJob = 1;
};

} // namespace engine_tool
