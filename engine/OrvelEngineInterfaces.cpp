// Proxies and stubs of the engine's interfaces: each slot is marshalled by its table.
#include "engine/OrvelEngineInterfaces.h"

#include <array>

namespace orvel_engine {

namespace {

using win::com::CallArgs;
using win::com::Proxy;

// Each method hands Invoke its slot number and its arguments in declaration order. That order has
// to agree with the kinds in kProgressSlots and with the indexes DispatchProgress reads.
// Progress(0.5, text), for example, leaves as slot 0 with a double at index 0 and a BSTR at index
// 1.
class ProgressProxy final : public Proxy<IOrvelProgressInterface> {
public:
    using Proxy::Proxy;
    HRESULT Progress(double fraction, BSTR text) override { return Invoke(kProgress, {fraction, text}); }
    HRESULT Done(LONG status) override { return Invoke(kDone, {status}); }
    HRESULT Message(BSTR packedMessage) override { return Invoke(kMessage, {packedMessage}); }
    // The pointer itself is the argument because the slot is kBstrInOut: the string goes out and
    // its replacement comes back through it.
    HRESULT GetMessageText(BSTR* packedMessage) override { return Invoke(kGetMessageText, {packedMessage}); }
    HRESULT CosimNotify(LONG value) override { return Invoke(kCosimNotify, {value}); }
};

// The receiving half of ProgressProxy: it unpacks the arguments by index and calls the real
// object. The static_cast checks nothing at run time, so object must already point to this very
// interface.
std::int32_t DispatchProgress(IUnknown* object, std::size_t slot, CallArgs& a)
{
    auto* p = static_cast<IOrvelProgressInterface*>(object);
    switch (slot) {
    case kProgress: return p->Progress(a.Double(0), a.Bstr(1));
    case kDone: return p->Done(a.Long(0));
    case kMessage: return p->Message(a.Bstr(0));
    case kGetMessageText: return p->GetMessageText(a.BstrInOut(0));
    case kCosimNotify: return p->CosimNotify(a.Long(0));
    }
    return RPC_E_INVALIDMETHOD;
}

class SolutionProxy final : public Proxy<IOrvelSolutionInterface> {
public:
    using Proxy::Proxy;
    HRESULT ExportComponentData(BSTR designName, BSTR componentName, BSTR sweepKind, BSTR useSweepKind,
                                BSTR assignments, BSTR frequencies, BSTR* packedData, LONG* status) override
    {
        // Eight arguments, as many as the table row declares. Indexes 0 to 5 are input strings, 6
        // is the in-out packedData and 7 the status output.
        return Invoke(kExportComponentData, {designName, componentName, sweepKind, useSweepKind, assignments,
                                             frequencies, packedData, status});
    }
    HRESULT ResolveComponentKey(BSTR designName, BSTR componentName, BSTR assignments, BSTR* reply,
                                LONG* status) override
    {
        return Invoke(kResolveComponentKey, {designName, componentName, assignments, reply, status});
    }
};

std::int32_t DispatchSolution(IUnknown* object, std::size_t slot, CallArgs& a)
{
    auto* s = static_cast<IOrvelSolutionInterface*>(object);
    switch (slot) {
    case kExportComponentData:
        return s->ExportComponentData(a.Bstr(0), a.Bstr(1), a.Bstr(2), a.Bstr(3), a.Bstr(4), a.Bstr(5),
                                      a.BstrInOut(6), a.LongOut(7));
    case kResolveComponentKey: return s->ResolveComponentKey(a.Bstr(0), a.Bstr(1), a.Bstr(2), a.BstrInOut(3), a.LongOut(4));
    }
    return RPC_E_INVALIDMETHOD;
}

// The EngineSlotN overrides answer E_NOTIMPL locally and send nothing. Their rows must still stay
// in kEngineSlots, because they hold the positions that put StartJob at 4 and CosimForward at 8.
class EngineProxy final : public Proxy<IOrvelEngine> {
public:
    using Proxy::Proxy;
    HRESULT EngineSlot3() override { return E_NOTIMPL; }
    HRESULT EngineSlot4() override { return E_NOTIMPL; }
    HRESULT EngineSlot5() override { return E_NOTIMPL; }
    HRESULT EngineSlot6() override { return E_NOTIMPL; }
    HRESULT StartJob(IOrvelProgressInterface* progress, IOrvelSolutionInterface* solution, BSTR netlistPath,
                     BSTR projectText, BSTR resultsPath, LONG* jobId) override
    {
        return Invoke(kStartJob, {progress, solution, netlistPath, projectText, resultsPath, jobId});
    }
    HRESULT StopJob(LONG jobId, LONG zero) override { return Invoke(kStopJob, {jobId, zero}); }
    HRESULT GetJobDone(LONG jobId, LONG* done) override { return Invoke(kGetJobDone, {jobId, done}); }
    HRESULT EngineSlot10() override { return E_NOTIMPL; }
    // The result is a plain LONG answer, not an HRESULT, so callers must not test it for failure.
    LONG CosimForward(LONG value) override { return Invoke(kCosimForward, {value}); }
};

// Slots count from the first method after the three of IUnknown. StartJob is thus entry 7 of the
// whole interface but slot 4 here, and CosimForward is entry 11 but slot 8.
std::int32_t DispatchEngine(IUnknown* object, std::size_t slot, CallArgs& a)
{
    auto* e = static_cast<IOrvelEngine*>(object);
    switch (slot) {
    case kStartJob:
        return e->StartJob(a.Object<IOrvelProgressInterface>(0), a.Object<IOrvelSolutionInterface>(1), a.Bstr(2),
                           a.Bstr(3), a.Bstr(4), a.LongOut(5));
    case kStopJob: return e->StopJob(a.Long(0), a.Long(1));
    case kGetJobDone: return e->GetJobDone(a.Long(0), a.LongOut(1));
    case kCosimForward: return e->CosimForward(a.Long(0));
    }
    // Slots 0 to 3 and 7 have no case and end here, like a number beyond the table.
    return RPC_E_INVALIDMETHOD;
}

// The length comes from the array's type, so a row added to a table is counted without further
// edits, and a plain pointer does not compile.
template <std::size_t N>
constexpr std::size_t Count(const SlotSpec (&)[N])
{
    return N;
}

// The bridge's descriptions of the three interfaces, as this copy of the code defines them.
std::array<win::com::InterfaceSpec, 3> Specs()
{
    using win::com::InterfaceSpec;
    using win::com::MakeProxy;
    // Each entry ties together an identifier, a slot table, a proxy maker and a dispatcher, and
    // all four must belong to the same interface.
    return {InterfaceSpec{&IOrvelProgressInterface::kIid, "IOrvelProgressInterface", kProgressSlots,
                          Count(kProgressSlots), &MakeProxy<ProgressProxy>, &DispatchProgress},
            InterfaceSpec{&IOrvelSolutionInterface::kIid, "IOrvelSolutionInterface", kSolutionSlots,
                          Count(kSolutionSlots), &MakeProxy<SolutionProxy>, &DispatchSolution},
            InterfaceSpec{&IOrvelEngine::kIid, "IOrvelEngine", kEngineSlots, Count(kEngineSlots),
                          &MakeProxy<EngineProxy>, &DispatchEngine}};
}

// Registered when the code is loaded, taken back when it is unloaded.
struct AutoRegister {
    // Runs during static initialization, so RegisterInterface has to work before main starts.
    AutoRegister() { RegisterInterfaces(); }
    ~AutoRegister() { UnregisterInterfaces(); }
    // A copy's destructor would unregister the interfaces while the original still stands for
    // them.
    AutoRegister(const AutoRegister&) = delete;
    AutoRegister& operator=(const AutoRegister&) = delete;
} g_autoRegister;

} // namespace

void RegisterInterfaces()
{
    // The array Specs returns lives until the loop ends, and each spec refers into it.
    for (const win::com::InterfaceSpec& spec : Specs()) win::com::RegisterInterface(spec);
}

void UnregisterInterfaces()
{
    for (const win::com::InterfaceSpec& spec : Specs()) win::com::UnregisterInterface(spec);
}

} // namespace orvel_engine
