// A result file of arbitrary bytes through the solution data's load (harmonic-balance,
// oscillator, envelope and time-varying noise data with the module's own classes), then every
// analysis' catalogue, sweeps, point matching and port impedances, and the curve of every
// listed name in every domain (real, complex, decimated and spectral, with the module's own DC
// and transient data; envelopes, their spectra and radio-frequency waveforms; oscillator
// frequencies, probe and noise data); before that, the spectral lines of point 0 of every
// analysis are merged with its mixing-index matrix and made a waveform.
#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <cmath>
#include <vector>

#include "resultfile/sdf_reader_interface.h"
#include "soldata/OrvelSolutionDCData.h"
#include "soldata/OrvelSolutionData.h"
#include "soldata/OrvelSolutionEnvelopeData.h"
#include "soldata/OrvelSolutionHBData.h"
#include "soldata/OrvelSolutionOscData.h"
#include "soldata/OrvelSolutionTVNoiseData.h"
#include "network/NetworkModalSolution.h"
#include "soldata/OrvelDesignCircles.h"
#include "soldata/OrvelSolutionListing.h"
#include "soldata/OrvelSolutionNetwork.h"
#include "soldata/OrvelSolutionSmallSignalData.h"
#include "soldata/OrvelSolutionTranData.h"
#include "soldata/OrvelSolutionTransform.h"
#include "soldata/tests/solution_fixture.h"
#include "platform/host/core/Assert.h"

namespace {

// Whether the radio-frequency waveforms of an envelope analysis stay small enough to draw on
// every run: ten samples per period of its fastest stored line over each point's time span,
// and 101 per time step.
bool SmallWaveforms(orvel::sdf_reader_interface& reader)
{
    const uint32_t points = reader.get_point_count();
    if (points > 8) return false;
    for (uint32_t p = 0; p < std::max<uint32_t>(points, 1); ++p) {
        std::vector<double> t, f;
        if (reader.has_axis(p, 0, 0)) reader.axis_doubles(p, 0, 0, t, 0, UINT32_MAX);
        if (reader.has_axis(p, 0, 1)) reader.axis_doubles(p, 0, 1, f, 0, UINT32_MAX);
        // At 101 samples per time step, 1000 stored times already stand for about 100,000 samples,
        // the same bound as the period-based check below.
        if (t.size() > 1000) return false;
        double fastest = 0;
        // Lines may have negative frequencies, so the magnitude counts. With this argument order
        // std::max keeps the old value when v is NaN, so a NaN frequency is passed over.
        for (double v : f) fastest = std::max(fastest, std::fabs(v));
        const double span = t.empty() ? 0.0 : std::fabs(t.back() - t.front());
        // The condition is written as a negated comparison so that a NaN product, such as a span
        // of 0 times an infinite frequency, is refused as well. For example, 1e-6 s with a line at
        // 1e8 Hz gives 1e-6 * 1e8 * 10 = 1000 and passes, while 1e-3 s at 1e9 Hz gives 1e7 and is
        // refused.
        if (!(span * fastest * 10 <= 1e5)) return false;
    }
    return true;
}

} // namespace

// libFuzzer calls this repeatedly in one process, so what belongs to one input lives in locals.
// Bytes that the reader or Load refuses end with 0 like any other input. The order matters: the
// classes are registered first, the transforms then use the reader directly, and only afterwards
// is it handed to the solution for the queries.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The initialiser of a static runs once per process, at the first input; the comma makes its
    // value true whatever the call returns.
    static const bool quiet = (IgnoreAllAsserts_G(true), true);
    (void)quiet;
    // Declared before the reader and the solution so that it is destroyed after them: the class
    // registrations stay in place while those objects exist.
    soltest::ScopedTestClasses classes;
    // The module's own classes where they exist (restored with the test classes' rows).
    RegisterSolutionDataClass("DC", &OrvelSolutionDCData::Create);
    RegisterSolutionDataClass("OP", &OrvelSolutionDCData::Create);
    RegisterSolutionDataClass("TRAN", &OrvelSolutionTranData::Create);
    RegisterSolutionDataClass("HB", &OrvelSolutionHBData::Create);
    RegisterSolutionDataClass("TV_NOISE", &OrvelSolutionTVNoiseData::Create);
    RegisterSolutionDataClass("PXF", &OrvelSolutionTVNoiseData::Create);
    RegisterSolutionDataClass("OSC", &OrvelSolutionOscData::Create);
    RegisterSolutionDataClass("ENVELOPE", &OrvelSolutionEnvelopeData::Create);
    std::unique_ptr<orvel::sdf_reader_interface> reader;
    try {
        reader = orvel::open_sdf_reader(data, size);
    } catch (const orvel::sdf_reader_interface::sdf_reader_interface_error&) {
        return 0;
    }
    // Each analysis has its own try block, so a reader error in one does not keep the next from
    // being tried.
    for (uint32_t i = 0; i < reader->get_analysis_count(); ++i) {
        try {
            reader->select_analysis(i);
            std::vector<uint32_t> dims;
            reader->matrix_dims(dims, 0, 1);
            // The line count follows the first dimension of matrix 1, so that the made-up lines
            // agree with its rows. The cap keeps a huge declared size from driving the
            // allocations: 5 rows give 5 lines, a million give 64, and no dimensions give 2.
            const size_t lines = dims.empty() ? 2 : std::min<size_t>(dims[0], 64);
            std::vector<double> f(lines), re(lines, 0.5), im(lines, -0.5), times, values, F;
            // Every third line is negative, which gives 0, 1e9, -2e9, 3e9, 4e9, -5e9 and so on:
            // mixed signs in no sorted order.
            for (size_t k = 0; k < lines; ++k) f[k] = k % 3 == 2 ? -1e9 * double(k) : 1e9 * double(k);
            std::vector<AComplex> A;
            MergeSpectralLines(0, f, re, im, F, A, reader.get());
            TimeWaveformFromHarmonics(0, f, re, im, times, values, 1, reader.get());
        } catch (const orvel::sdf_reader_interface::sdf_reader_interface_error&) {
        }
    }
    // Taken before std::move gives the reader away, because SmallWaveforms needs it later. It may
    // be used only as long as the solution keeps the reader alive.
    orvel::sdf_reader_interface* raw = reader.get();
    OrvelSolutionData solution(L"fuzz.sdf");
    if (!solution.Load(std::move(reader))) return 0;
    // Collects a number from the results; being unsigned it may wrap around without undefined
    // behaviour.
    size_t sum = 0;
    for (const AString& name : solution.GetAnalysisNames()) {
        std::vector<AString> names, sweeps;
        for (const wchar_t* domain : {L"Time", L"Noise", L"Spectral", L"Transfer Function"})
            sum += solution.GetQuantityNames(name, domain, L"All", names);
        bool complex = false;
        AString category;
        for (const AString& q : names) sum += solution.GetQuantityInfo(name, L"Time", q, complex, category);
        solution.GetVariableNames(name, L"", sweeps);
        Variation variation;
        std::vector<double> values;
        for (const AString& s : sweeps) {
            sum += solution.GetSweepValues(name, s, values);
            sum += solution.GetSweepPointCount(name, L"", s);
            // The first value of each sweep fixes the point used by the later queries, so sweeps
            // Vb = 1, 2 and Pin = 0, 1 give Vb = 1, Pin = 0. A sweep without values gets no entry.
            if (!values.empty()) variation[s] = values.front();
        }
        // The + 1 comes before the cast, so a result of -1 adds 0 instead of a huge unsigned
        // number.
        sum += static_cast<size_t>(solution.MatchVariationPoint(name, variation) + 1);
        for (const AString& s : sweeps) {
            solution.GetSweepValues(name, s, values);
            // The values are fetched again because the vector is shared between sweeps. The extra
            // 0.0 makes the list non-empty and asks for a value the sweep may lack or, if it has
            // 0, for a duplicate.
            values.push_back(0.0);
            sum += solution.MatchPoints(name, variation, s, values).size();
        }
        sum += solution.GetPointCount(name);
        OrvelSolutionBaseData* analysis = solution.FindAnalysis(name);
        const bool envelope = dynamic_cast<OrvelSolutionEnvelopeData*>(analysis) != nullptr;
        // For an envelope this starts as false and stays so if the reader throws below, so
        // unreadable axes count as too large.
        bool waveforms = !envelope;
        if (envelope) {
            try {
                // The reader has one current analysis, which other calls may have changed, so it
                // must be switched to this one before SmallWaveforms reads the axes.
                analysis->SelectInReader();
                waveforms = SmallWaveforms(*raw);
            } catch (const orvel::sdf_reader_interface::sdf_reader_interface_error&) {
            }
        }
        if (envelope) {
            for (const wchar_t* domain : {L"Time-Frequency", L"Transient Time"}) {
                std::vector<AString> more;
                solution.GetQuantityNames(name, domain, L"All", more);
                if (more.size() > 16) more.resize(16);
                for (const AString& q : more) {
                    // The names of this domain are still listed; only drawing their curves is
                    // skipped.
                    if (!waveforms && AString(domain) == L"Transient Time") continue;
                    std::string text, error;
                    PrintSolutionCurve(solution, name, q, domain, text, error);
                    sum += text.size();
                }
            }
        }
        if (auto* osc = dynamic_cast<OrvelSolutionOscData*>(analysis)) {
            std::vector<double> frequencies;
            sum += solution.GetOscillationFrequencies(name, variation, frequencies);
            // The calls below go to the analysis object itself rather than through the solution,
            // so the reader is switched to it first.
            osc->SelectInReader();
            sum += osc->GetNoiseFrequencies(variation, frequencies) + osc->HasProbeData() + osc->HasNoiseData();
            std::vector<AString> outputs;
            sum += osc->GetNoiseOutputNames(outputs);
            std::vector<std::vector<double>> blocks;
            std::vector<std::vector<uint32_t>> dims;
            for (const AString& s : sweeps) sum += osc->GetDataBlocks(L"Noise", L"NCONTRIP", variation, s, {0, 1, 2}, blocks, dims);
            for (const wchar_t* domain : {L"Oscillator", L"Noise"}) {
                std::vector<AString> more;
                solution.GetQuantityNames(name, domain, L"All", more);
                for (const AString& q : more) {
                    std::string text, error;
                    PrintSolutionCurve(solution, name, q, domain, text, error);
                    sum += text.size();
                }
            }
        }
        // The names were listed for four domains but are asked for in six, so a name also meets
        // domains that did not list it.
        for (const wchar_t* domain : {L"Time", L"Noise", L"Spectral", L"Decimated", L"Sweep", L"Transfer Function"})
            for (const AString& q : names) {
                // Only names without '<' are skipped in the time domain when the waveforms are too
                // large; those containing it are still drawn.
                if (!waveforms && AString(domain) == L"Time" && q.find(L'<') == AString::npos) continue;
                std::string text, error;
                PrintSolutionCurve(solution, name, q, domain, text, error);
                sum += text.size();
            }
        // Harmonic-balance analyses: their per-product names in the sweep domain (a few).
        // Time-varying noise analyses answer them through their operating points.
        if (dynamic_cast<OrvelSolutionHBData*>(analysis) || dynamic_cast<OrvelSolutionTVNoiseData*>(analysis)) {
            std::vector<AString> indexed;
            solution.GetQuantityNames(name, L"Sweep", L"All", indexed);
            // Bounds the work per input, since a curve is printed for each name kept.
            if (indexed.size() > 32) indexed.resize(32);
            for (const AString& q : indexed) {
                sum += solution.GetQuantityInfo(name, L"Sweep", q, complex, category);
                std::string text, error;
                PrintSolutionCurve(solution, name, q, L"Sweep", text, error);
                sum += text.size();
            }
        }
        // Time-varying noise analyses: raw noise matrices, sideband frequencies and probes.
        if (auto* tv = dynamic_cast<OrvelSolutionTVNoiseData*>(analysis)) {
            try {
                tv->SelectInReader();
                std::vector<std::vector<double>> buffers;
                std::vector<std::vector<uint32_t>> dims;
                sum += tv->GetDataBlocks(L"Noise", L"NF", variation, L"", {}, buffers, dims);
                sum += tv->GetNoiseContributionFrequencies(variation, L"", {}, buffers, dims);
                std::vector<AString> probes;
                sum += tv->GetOutputProbeNames(probes);
            } catch (const orvel::sdf_reader_interface::sdf_reader_interface_error&) {
            }
        }
        double re = 0, im = 0;
        // Drops the first two characters and the last one, so V(out) gives "out" and V() an empty
        // name. The length check keeps size() - 3 from wrapping around for shorter names.
        for (const AString& q : names)
            if (q.size() >= 3) sum += solution.GetPortImpedance(name, q.substr(2, q.size() - 3), re, im);
        // Small-signal analyses: their network solution, a network quantity and two circles.
        if (auto* d = dynamic_cast<OrvelSolutionSmallSignalData*>(solution.FindAnalysis(name))) {
            std::vector<AString> ports;
            d->GetPortNames(ports);
            const std::vector<double> frequencies = d->GetFrequencies();
            NetworkSolutionMap map;
            map.emplace(AString(), BuildNetworkSolution(name, L"Sweep", variation, frequencies, ports, true, solution));
            // Without a network solution there is nothing to evaluate; this is the last step for
            // an analysis, so moving on to the next skips nothing else.
            if (!map.begin()->second) continue;
            std::vector<AComplex> values;
            sum += EvaluateNetworkQuantity(L"", map, L"S(2,1)", {}, L"F", frequencies, values);
            AComplex centre;
            double radius = 0;
            bool inside = false;
            // A copy, so that setting F to the first frequency for the circles leaves the shared
            // variation as it was.
            Variation point = variation;
            if (!frequencies.empty()) point[L"F"] = frequencies.front();
            for (const wchar_t* circle : {L"GPCS(gain=2)", L"NC(value=2dB)"})
                sum += ComputeDesignCircles(name, L"Sweep", circle, L"F", point, {}, {point[L"F"]}, L"", map, solution,
                                            centre, radius, inside);
        }
    }
    // The volatile write makes the sum observable, so the compiler cannot drop the computations
    // that feed it.
    volatile size_t keep = sum;
    (void)keep;
    return 0;
}
