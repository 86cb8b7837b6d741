// The callback object a run hands to the simulator engine with a job: the engine reports
// progress, the job's end and messages through it, asks it for the localised text of a
// message, and passes co-simulation notifications on to a master run.
#pragma once

#include "engine/OrvelEngineInterfaces.h"
#include "platform/win/Atl.h"

class COrvelEngineRun;

class COrvelProgressInterface : public CComObjectRootEx<CComSingleThreadModel>, public IOrvelProgressInterface {
public:
    BEGIN_COM_MAP(COrvelProgressInterface)
    COM_INTERFACE_ENTRY(IOrvelProgressInterface)
    END_COM_MAP()

    virtual ~COrvelProgressInterface() = default;

    // The run it reports to (not counted); null until the run sets it and once it goes.
    void SetRun(COrvelEngineRun* run) { m_run = run; }
    COrvelEngineRun* GetRun() const { return m_run; }

    // To the progress sink of the run.
    HRESULT Progress(double fraction, BSTR text) override;
    // Completes the run (status 2: failed), tells a master of a job that did not end with
    // 0, then tells the run's manager that the analysis is done. A done call after the run
    // was stopped or had ended changes nothing.
    HRESULT Done(LONG status) override;
    // Shows an engine message in the message window with the run's project and design
    // instance; without them, in the desktop's message window. A malformed text is dropped.
    HRESULT Message(BSTR packedMessage) override;
    // Replaces the packed message with the same message carrying its localised text; a
    // malformed text is left unchanged.
    HRESULT GetMessageText(BSTR* packedMessage) override;
    // To the co-simulation master of the run, when it has one.
    HRESULT CosimNotify(LONG value) override;

private:
    COrvelEngineRun* m_run = nullptr;
};
