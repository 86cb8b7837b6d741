// Transient traces: a transient result shown as a spectrum carries the spectrum's time window
// and resolution. The settings live in the context of the trace's point set (keys "TS",
// "TE", "MH" and "NS"), so every trace of that point set shares them; they are saved with the
// trace as "TransientTimeSpan"(start text, end text, maximum harmonic, samples).
#pragma once

#include "extract/OrvelSettingsTrace.h"
#include "extract/TransientTimeSpan.h"

class COrvelTransientTrace {
public:
    static const wchar_t* const kItemName;  // "TransientTimeSpan"

    virtual ~COrvelTransientTrace() = default;

    // Stores the span in the point set's context (start and end with their units, the two
    // counts as plain numbers). Without a trace the assertion "tr" is reported; without a
    // point set nothing is stored.
    void SetTimeSpan(const TransientTimeSpan& span);
    // The span the point set's context holds: each key present replaces the trace default
    // (TransientTimeSpan::TraceDefault); the counts are rounded and kept within their limits,
    // a number that is not finite is not taken.
    TransientTimeSpan GetTimeSpan() const;

    // "TransientTimeSpan"(start, end, maximum harmonic, samples) of the block: stored with
    // SetTimeSpan and 0; a missing or malformed item (texts that are no finite numbers)
    // changes nothing and answers 2.
    int ReadTimeSpan(const io::CBlock& block);
    // Writes the item of GetTimeSpan; false when the block reports an error.
    bool WriteTimeSpan(io::CBlock& block) const;

    int ReadSettings(const io::CBlock& block) { return ReadTimeSpan(block); }
    bool WriteSettings(io::CBlock& block) const { return WriteTimeSpan(block); }
    static bool IsSettingsItem(const AString& name) { return name.EqualsNoCase(kItemName); }

private:
    SolutionPointSet* PointSet() const;
};

class COrvelTransientTrace2D : public OrvelSettingsTrace<Trace2D, COrvelTransientTrace> {
public:
    static const wchar_t* const kClassName;  // "COrvelTransientTrace2D"
    COrvelTransientTrace2D(SolutionPointSet* set, const TraceComponent& x, const TraceComponent& y)
        : OrvelSettingsTrace(set, x, y)
    {
    }
    AString GetTraceClassName() const override { return AString(kClassName); }
};

class COrvelTransientTrace3D : public OrvelSettingsTrace<Trace3D, COrvelTransientTrace> {
public:
    static const wchar_t* const kClassName;  // "COrvelTransientTrace3D"
    COrvelTransientTrace3D(SolutionPointSet* set, const TraceComponent& x, const TraceComponent& y,
                           const TraceComponent& z)
        : OrvelSettingsTrace(set, x, y, z)
    {
    }
    AString GetTraceClassName() const override { return AString(kClassName); }
};
