// Harmonic traces: a harmonic-balance family result shown over time carries the number of
// periods it shows, saved with the trace as "HarmonicCycles"(count).
#pragma once

#include "extract/OrvelSettingsTrace.h"

class COrvelHarmonicTrace {
public:
    static const wchar_t* const kItemName;  // "HarmonicCycles"

    virtual ~COrvelHarmonicTrace() = default;

    // The number of periods shown; the extractor's settings code reads and sets it.
    int m_CycleCount = 1;

    // "HarmonicCycles"(count) of the block: the count becomes it (cut to 1 ..
    // TransientTimeSpan::kMaxCyclesLimit) and the answer is 0; without a readable item the
    // count stays and the answer is 2.
    int ReadHarmonicCycles(const io::CBlock& block);
    // Writes "HarmonicCycles"(count); false when the block reports an error.
    bool WriteHarmonicCycles(io::CBlock& block) const;

    int ReadSettings(const io::CBlock& block) { return ReadHarmonicCycles(block); }
    bool WriteSettings(io::CBlock& block) const { return WriteHarmonicCycles(block); }
    static bool IsSettingsItem(const AString& name) { return name.EqualsNoCase(kItemName); }
};

class COrvelHarmonicTrace2D : public OrvelSettingsTrace<Trace2D, COrvelHarmonicTrace> {
public:
    static const wchar_t* const kClassName;  // "COrvelHarmonicTrace2D"
    COrvelHarmonicTrace2D(SolutionPointSet* set, const TraceComponent& x, const TraceComponent& y)
        : OrvelSettingsTrace(set, x, y)
    {
    }
    AString GetTraceClassName() const override { return AString(kClassName); }
};

class COrvelHarmonicTrace3D : public OrvelSettingsTrace<Trace3D, COrvelHarmonicTrace> {
public:
    static const wchar_t* const kClassName;  // "COrvelHarmonicTrace3D"
    COrvelHarmonicTrace3D(SolutionPointSet* set, const TraceComponent& x, const TraceComponent& y,
                          const TraceComponent& z)
        : OrvelSettingsTrace(set, x, y, z)
    {
    }
    AString GetTraceClassName() const override { return AString(kClassName); }
};
