// The callback object through which the simulator engine asks, while a job runs, for the
// network data of components whose model is another design of the project: a design referred
// to by name (its own solution, packed in binary form), or an N-port component of a design
// ("Design:Circuit" names the design of the circuit) whose linked data serve it (packed in
// text form). Every argument comes from the engine and is checked; every answer is a status
// and an HRESULT, never an exception. Messages queued while a request is served are posted
// with the served design's context before the request returns.
#pragma once

#include "engine/OrvelEngineInterfaces.h"
#include "platform/host/core/AString.h"
#include "platform/win/Atl.h"

#include <vector>

class COrvelSimDesignInstance;
class Variable;

class COrvelSolutionInterface : public CComObjectRootEx<CComSingleThreadModel>, public IOrvelSolutionInterface {
public:
    // Reply statuses (the last argument of both requests).
    enum ReplyStatus : LONG {
        kDelivered = 0,      // S_OK
        kCannotServe = 1,    // E_FAIL: a missing name or frequency list, an unknown design or
                             // component, no N-port data, assignments that do not parse
        kLinkedStopped = 2,  // S_FALSE: the linked design's manager reported a stopped run
        kNoVariationData = 3 // E_FAIL: no data for the requested variation
    };
    // The longest argument text served; a longer one cannot be served.
    static constexpr size_t kMaxArgumentLength = 1u << 20;

    BEGIN_COM_MAP(COrvelSolutionInterface)
    COM_INTERFACE_ENTRY(IOrvelSolutionInterface)
    END_COM_MAP()

    virtual ~COrvelSolutionInterface() = default;

    // The design instance it serves (not counted).
    void SetDesignInstance(COrvelSimDesignInstance* instance) { m_instance = instance; }
    COrvelSimDesignInstance* GetDesignInstance() const { return m_instance; }

    HRESULT ExportComponentData(BSTR designName, BSTR componentName, BSTR sweepKind, BSTR useSweepKind,
                                BSTR assignments, BSTR frequencies, BSTR* packedData, LONG* status) override;
    // The reply is the complete variation key of the served design's linked component: the
    // assignments, then every other variable of the linked data with its current value.
    HRESULT ResolveComponentKey(BSTR designName, BSTR componentName, BSTR assignments, BSTR* reply,
                                LONG* status) override;

    // The sweep kind of a request: the position of sweepKind in the table ("None", "Default",
    // "Any", "All", "EMFastSweep", "EMInterpolatingSweep", "EMDiscreteSweep",
    // "EMCircuitEquivalent"; compared exactly), 1 when it is not there; a useSweepKind of 0
    // makes it 1. A useSweepKind that is empty (or blank) leaves the kind as named; one that
    // holds no integer does not parse (false).
    static bool ReadSweepKind(const AString& sweepKind, const AString& useSweepKind, int& kind);
    // The frequencies of a request: numbers separated by blanks or commas, read until one
    // does not read; false when not one finite frequency reads.
    static bool ReadFrequencies(const AString& text, std::vector<double>& frequencies);
    // The assignments of a request ("w=2mm l='3 mm'", blanks, commas or semicolons between
    // them; "_$name" names the variable "$name") against the variables, as variation-key
    // text: name='value' with the value's text in the variable's units. False when a name is
    // no variable (ignoring case) or a value does not parse; empty text gives empty text.
    static bool ParseAssignments(const AString& text, const std::vector<Variable*>& variables, AString& parsed);

private:
    HRESULT Export(const AString& designName, const AString& componentName, const AString& sweepKind,
                   const AString& useSweepKind, const AString& assignments, const AString& frequencies,
                   AString& packed, LONG& status);
    HRESULT Resolve(const AString& designName, const AString& componentName, const AString& assignments,
                    AString& reply, LONG& status);
    // Posts the messages queued while serving with the served design's context.
    void PostPendingMessages() const;

    COrvelSimDesignInstance* m_instance = nullptr;
};
