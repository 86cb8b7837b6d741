// The simulator engine's COM contract: the engine interface the module calls, the two
// callback interfaces the module implements, their identifiers, and per interface the
// table of its slots' argument kinds that both the module and the engine marshal by.
// Nothing of the module is included here: the engine executable builds from it.
#pragma once

#include "platform/win/Bstr.h"
#include "platform/win/ComBridge.h"
#include "platform/win/Guid.h"
#include "platform/win/Unknown.h"
#include "platform/win/WinTypes.h"

// The engine reports a job's progress, end and messages through it.
struct IOrvelProgressInterface : IUnknown {
    TARVIC_DECLARE_IID(0x5D1C7A40, 0x3B2E, 0x4F61, 0x9A, 0x47, 0x1E, 0x60, 0xC2, 0x8B, 0x74, 0x11);
    virtual HRESULT Progress(double fraction, BSTR text) = 0;
    // 2: the job failed; any other status: it succeeded.
    virtual HRESULT Done(LONG status) = 0;
    virtual HRESULT Message(BSTR packedMessage) = 0;
    // Replaces the packed message with the same message carrying its localised text.
    virtual HRESULT GetMessageText(BSTR* packedMessage) = 0;
    virtual HRESULT CosimNotify(LONG value) = 0;

protected:
    ~IOrvelProgressInterface() = default;
};

// The engine asks it for network data of components linked to other designs.
struct IOrvelSolutionInterface : IUnknown {
    TARVIC_DECLARE_IID(0x5D1C7A41, 0x3B2E, 0x4F61, 0x9A, 0x47, 0x1E, 0x60, 0xC2, 0x8B, 0x74, 0x11);
    virtual HRESULT ExportComponentData(BSTR designName, BSTR componentName, BSTR sweepKind, BSTR useSweepKind,
                                        BSTR assignments, BSTR frequencies, BSTR* packedData, LONG* status) = 0;
    virtual HRESULT ResolveComponentKey(BSTR designName, BSTR componentName, BSTR assignments, BSTR* reply,
                                        LONG* status) = 0;

protected:
    ~IOrvelSolutionInterface() = default;
};

// The simulator engine. The four slots after IUnknown and the one after GetJobDone are
// the engine's own; the module never calls them and they are not marshalled.
struct IOrvelEngine : IUnknown {
    TARVIC_DECLARE_IID(0x5D1C7A42, 0x3B2E, 0x4F61, 0x9A, 0x47, 0x1E, 0x60, 0xC2, 0x8B, 0x74, 0x11);
    virtual HRESULT EngineSlot3() = 0;
    virtual HRESULT EngineSlot4() = 0;
    virtual HRESULT EngineSlot5() = 0;
    virtual HRESULT EngineSlot6() = 0;
    // Starts a job asynchronously and answers its number.
    virtual HRESULT StartJob(IOrvelProgressInterface* progress, IOrvelSolutionInterface* solution, BSTR netlistPath,
                             BSTR projectText, BSTR resultsPath, LONG* jobId) = 0;
    virtual HRESULT StopJob(LONG jobId, LONG zero) = 0;
    virtual HRESULT GetJobDone(LONG jobId, LONG* done) = 0;
    virtual HRESULT EngineSlot10() = 0;
    // Takes a co-simulation value from a master run; the answer goes back to the master.
    virtual LONG CosimForward(LONG value) = 0;

protected:
    ~IOrvelEngine() = default;
};

// The engine's class and ProgID.
inline constexpr CLSID CLSID_OrvelEngine{0x5D1C7A4F, 0x3B2E, 0x4F61, {0x9A, 0x47, 0x1E, 0x60, 0xC2, 0x8B, 0x74, 0x11}};
inline constexpr const wchar_t* kOrvelEngineProgId = L"Orvelsimengine.OrvelEngineV3";
// The class-context mask the module creates the engine with.
inline constexpr DWORD kOrvelEngineClassContext = 0x15;

namespace orvel_engine {

using win::com::ArgKind;
using win::com::SlotSpec;

inline constexpr SlotSpec kProgressSlots[] = {
    {"Progress", true, false, 2, {{ArgKind::kDouble}, {ArgKind::kBstr}}},
    {"Done", true, false, 1, {{ArgKind::kLong}}},
    {"Message", true, false, 1, {{ArgKind::kBstr}}},
    {"GetMessageText", true, false, 1, {{ArgKind::kBstrInOut}}},
    {"CosimNotify", true, false, 1, {{ArgKind::kLong}}},
};

inline constexpr SlotSpec kSolutionSlots[] = {
    {"ExportComponentData", true, false, 8,
     {{ArgKind::kBstr}, {ArgKind::kBstr}, {ArgKind::kBstr}, {ArgKind::kBstr}, {ArgKind::kBstr}, {ArgKind::kBstr},
      {ArgKind::kBstrInOut}, {ArgKind::kLongOut}}},
    {"ResolveComponentKey", true, false, 5,
     {{ArgKind::kBstr}, {ArgKind::kBstr}, {ArgKind::kBstr}, {ArgKind::kBstrInOut}, {ArgKind::kLongOut}}},
};

inline constexpr SlotSpec kEngineSlots[] = {
    {"EngineSlot3"},
    {"EngineSlot4"},
    {"EngineSlot5"},
    {"EngineSlot6"},
    {"StartJob", true, false, 6,
     {{ArgKind::kObject, &IOrvelProgressInterface::kIid}, {ArgKind::kObject, &IOrvelSolutionInterface::kIid},
      {ArgKind::kBstr}, {ArgKind::kBstr}, {ArgKind::kBstr}, {ArgKind::kLongOut}}},
    {"StopJob", true, false, 2, {{ArgKind::kLong}, {ArgKind::kLong}}},
    {"GetJobDone", true, false, 2, {{ArgKind::kLong}, {ArgKind::kLongOut}}},
    {"EngineSlot10"},
    {"CosimForward", true, true, 1, {{ArgKind::kLong}}},
};

// Slot numbers (table positions) of the operations.
enum ProgressSlot : std::size_t { kProgress, kDone, kMessage, kGetMessageText, kCosimNotify };
enum SolutionSlot : std::size_t { kExportComponentData, kResolveComponentKey };
enum EngineSlot : std::size_t { kStartJob = 4, kStopJob = 5, kGetJobDone = 6, kCosimForward = 8 };

// Makes the three interfaces known to the bridge; safe to call more than once. Done when
// the code is loaded; undone by UnregisterInterfaces when it is unloaded.
void RegisterInterfaces();
void UnregisterInterfaces();

} // namespace orvel_engine
