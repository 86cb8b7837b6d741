// A host report trace that carries settings of its own (a harmonic trace's periods, a
// transient trace's spectrum window): the settings are read and written with the trace's
// block, and handed to the solution's result data before the trace is recomputed.
#pragma once

#include "platform/host/report/Trace.h"

// Before a trace of the product is recomputed: the extractor of the trace's point set (or,
// for a point set read with its report, the extractor of the point set's solution) passes
// the trace's settings to the loaded result data.
void ApplyOrvelTraceSettings(Trace& trace);

// The product's trace classes, registered with the host's reports so that a stored report
// makes them again; `on` false removes them (the module is going).
void RegisterOrvelTraceClasses(bool on);

// The host trace `HostTrace` (2-D or 3-D) with the settings `Settings`, a mixin that reads
// and writes its own block item (ReadSettings answers 0 or 2, WriteSettings false on a block
// error) and names it (IsSettingsItem).
template <class HostTrace, class Settings>
class OrvelSettingsTrace : public HostTrace, public Settings {
public:
    template <class... Components>
    explicit OrvelSettingsTrace(SolutionPointSet* set, const Components&... components) : HostTrace(set, components...)
    {
    }

    void BeginPostprocessingUpdate(int message) override
    {
        ApplyOrvelTraceSettings(*this);
        HostTrace::BeginPostprocessingUpdate(message);
    }
    // The host's part, then the settings; the answer is the host's, whatever the settings
    // item gives.
    int Read(const io::CBlock& block) override
    {
        const int result = HostTrace::Read(block);
        Settings::ReadSettings(block);
        return result;
    }
    // The settings item only after the host's part was written.
    bool Write(io::CBlock& block) const override
    {
        if (!HostTrace::Write(block)) return false;
        return Settings::WriteSettings(block);
    }

protected:
    bool OwnsBlockItem(const AString& name) const override { return Settings::IsSettingsItem(name); }
};
