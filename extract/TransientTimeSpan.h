// The spectrum settings of a transient result shown in the spectral domain: the time window
// (start and end, each in its own units), the maximum harmonic ("MH") and the number of
// samples ("NS"). Report pages, report blocks and context keys hand these in, so every count
// that reaches the result data is kept within the limits below.
#pragma once

#include "platform/host/values/Value.h"

struct TransientTimeSpan {
    // The most harmonics and samples a spectrum is computed with, and the most periods a
    // harmonic trace shows: larger numbers from a page or a stored report are cut to these.
    static constexpr int kMaxHarmonicLimit = 1 << 20;
    static constexpr int kMaxSamplesLimit = 1 << 24;
    static constexpr int kMaxCyclesLimit = 1000;

    FloatValue Start{0.0, Units::kNoUnit};
    FloatValue End{1e-8, Units::kNoUnit};
    int MaxHarmonic = 100;
    int Samples = 1024;

    TransientTimeSpan() = default;
    TransientTimeSpan(const FloatValue& start, const FloatValue& end, int maxHarmonic, int samples)
        : Start(start), End(end), MaxHarmonic(maxHarmonic), Samples(samples)
    {
    }

    // What a transient trace without settings of its own shows: 0 to 1e-8, 100 harmonics,
    // 1024 samples (also the member defaults above).
    static TransientTimeSpan TraceDefault() { return TransientTimeSpan(); }
    // What the settings page shows without a trace: 0 to 10 ns, 100 harmonics, 1024 samples.
    static TransientTimeSpan PageDefault()
    {
        return TransientTimeSpan(FloatValue(0.0, Units::kNanoSec), FloatValue(1e-8, Units::kNanoSec), 100, 1024);
    }
    // What a report context starts from when the report item's settings give nothing:
    // 0 to 1e-8, 10 harmonics, 1000 samples.
    static TransientTimeSpan ContextDefault()
    {
        return TransientTimeSpan(FloatValue(0.0), FloatValue(1e-8), 10, 1000);
    }

    // A count as the data may take it: 1 for a count that is not positive, the limit for
    // one beyond it.
    static int BoundCount(long long count, int limit)
    {
        return count < 1 ? 1 : count > limit ? limit : static_cast<int>(count);
    }

    bool operator==(const TransientTimeSpan& o) const
    {
        return Start == o.Start && End == o.End && MaxHarmonic == o.MaxHarmonic && Samples == o.Samples;
    }
    bool operator!=(const TransientTimeSpan& o) const { return !(*this == o); }
};
