// Envelope and oscillator result files for the solution-data tests, the fuzz seeds and the
// benchmarks.
//
// Envelope: one analysis "ENVELOPE" of one point whose matrix 0 holds the complex envelopes
// [times x harmonics x elements] (elements: the currents, then the voltages), with the times
// and the harmonics' frequencies as its axes; matrix 1 the integer mixing indices [harmonics x
// tones]; the point's metadata the integration orders ("order").
//
// Oscillator: one analysis "OSC" swept over "Vb", a harmonic-balance point per sweep value
// (matrix 0 and 1 as harmonic-balance data has them) with the oscillation frequency (axis of
// matrix 2), the probe current (matrix 3, complex), the oscillator noise (matrix 4 [noise
// frequencies x outputs] with both axes, matrix 5 [1 x outputs]) and noise contributions (matrix 6).
#pragma once

#include "resultfile/testsupport/sdf_writer.h"
#include "soldata/OrvelMixingProducts.h"
#include "soldata/tests/hb_fixture.h"

#include <complex>
#include <functional>
#include <string>
#include <vector>

namespace envtest {

using namespace sdfw;
using Complex = std::complex<double>;
using V = std::vector<double>;

struct EnvelopeShape {
    std::vector<int32_t> maxK{1};  // the tone model: products DC, F1 for one tone of order 1
    V tones{1e8};
    V times{0, 1e-6};
    std::vector<int32_t> orders;  // default: 0 then 1 for every later sample
    bool hasOrders = true;
    std::vector<std::string> currents{"R1"};
    std::vector<std::string> voltages{"out"};
    // The harmonics' frequencies and mixing indices; default: the products of maxK.
    V frequencies;
    std::vector<std::vector<int32_t>> mixing;
    bool hasMixing = true;
    // Envelope of element e (currents first), harmonic h, time sample k.
    std::function<Complex(size_t e, size_t h, size_t k)> value = [](size_t, size_t, size_t) { return Complex(); };
};

inline void DefaultHarmonics(const EnvelopeShape& s, V& frequencies, std::vector<std::vector<int32_t>>& mixing)
{
    frequencies = s.frequencies;
    mixing = s.mixing;
    if (!frequencies.empty()) return;
    for (const auto& p : EnumerateMixingProducts(std::vector<int>(s.maxK.begin(), s.maxK.end()))) {
        double f = 0;
        for (size_t t = 0; t < p.size() && t < s.tones.size(); ++t) f += p[t] * s.tones[t];
        frequencies.push_back(f);
        if (s.mixing.empty()) mixing.emplace_back(p.begin(), p.end());
    }
}

inline bytes EnvelopeFile(const EnvelopeShape& s)
{
    V frequencies;
    std::vector<std::vector<int32_t>> mixing;
    DefaultHarmonics(s, frequencies, mixing);
    const uint32_t nT = static_cast<uint32_t>(s.times.size());
    const uint32_t nH = static_cast<uint32_t>(frequencies.size());
    const uint32_t nE = static_cast<uint32_t>(s.currents.size() + s.voltages.size());

    file_def f;
    f.metadata.push_back(structure({{"filler", rdbl({0}, true)}}));
    f.metadata.push_back(hbtest::HBParameters([&] {
        hbtest::HBShape hb;
        hb.maxK = s.maxK;
        hb.tones = s.tones;
        return hb;
    }()));
    std::vector<int32_t> orders = s.orders;
    if (orders.empty())
        for (uint32_t k = 0; k < nT; ++k) orders.push_back(k == 0 ? 0 : 1);
    f.metadata.push_back(s.hasOrders ? structure({{"order", ints(orders, true)}})
                                     : structure({{"other", ints({1}, true)}}));

    analysis_def a;
    a.type = "ENVELOPE";
    a.metadata = 1;
    a.points_kind = analysis_def::empty_points;
    a.default_currents = s.currents;
    a.default_voltages = s.voltages;
    sub_result_def sub;
    sub.metadata = 2;
    matrix_def values;
    values.array.type = "CDBL";
    values.array.sizes = {nT, nH, nE};
    values.array.generate = [nT, nH, fn = s.value](uint64_t i, int part) {
        const size_t k = size_t(i % nT), h = size_t(i / nT % nH), e = size_t(i / nT / nH);
        const Complex v = fn(e, h, k);
        return part == 0 ? v.real() : v.imag();
    };
    values.axes = {rdbl(s.times, true), rdbl(frequencies, true)};
    sub.matrices.push_back(values);
    if (s.hasMixing) {
        matrix_def indices;
        indices.number = 1;
        indices.array.type = "INT ";
        const uint32_t tones = mixing.empty() ? 0 : static_cast<uint32_t>(mixing.front().size());
        indices.array.sizes = {static_cast<uint32_t>(mixing.size()), tones};
        for (uint32_t t = 0; t < tones; ++t)
            for (const auto& line : mixing) indices.array.values.push_back(t < line.size() ? line[t] : 0);
        sub.matrices.push_back(indices);
    }
    a.subs.push_back(sub);
    f.analyses.push_back(a);
    return write(f);
}

struct OscillatorShape {
    V sweep{1, 2};                       // "Vb", one point each
    std::vector<V> frequencies{{1.5e9}, {1.6e9}}; // per point: the axis of matrix 2
    bool probe = true;                   // matrix 3: (re, im) pairs per point
    std::vector<std::vector<Complex>> probeCurrents{{{0.01, -0.002}}, {{0.02, 0.001}}};
    bool noise = true;                   // matrices 4 to 6
    V noiseFrequencies{1e3, 1e4, 1e5};
    std::vector<std::string> noiseOutputs{"out", "tank"};
};

inline matrix_def Matrix(uint32_t number, const std::string& type, std::vector<uint32_t> sizes, V values,
                         std::vector<chunk> axes = {})
{
    matrix_def m;
    m.number = number;
    m.array.type = type;
    m.array.sizes = std::move(sizes);
    m.array.values = std::move(values);
    m.axes = std::move(axes);
    return m;
}

inline bytes OscillatorFile(const OscillatorShape& s)
{
    hbtest::HBShape hb;
    hb.maxK = {2};
    hb.tones = {1.5e9};
    hb.columns = {{{1e-3, 0}, {2e-3, 1e-3}, {0, 5e-4}}, {{0.5, 0}, {1, -0.5}, {0.1, 0}}, {{0, 0}, {0.2, 0.1}, {0, 0}}};
    file_def f;
    f.metadata.push_back(structure({{"filler", rdbl({0}, true)}}));
    f.metadata.push_back(hbtest::HBParameters(hb));
    analysis_def a = hbtest::HBAnalysis(hb, 1);
    a.type = "OSC";
    sweep_def vb;
    vb.type = "LIST";
    vb.parameter = "Vb";
    vb.values = s.sweep;
    vb.start = s.sweep.front();
    vb.stop = s.sweep.back();
    a.sweeps = {vb};
    a.points_kind = analysis_def::table;
    a.points = static_cast<uint32_t>(s.sweep.size());
    a.point_table = s.sweep;
    const sub_result_def base = a.subs.front();
    a.subs.clear();
    const uint32_t outputs = static_cast<uint32_t>(s.noiseOutputs.size());
    const uint32_t nf = static_cast<uint32_t>(s.noiseFrequencies.size());
    for (size_t p = 0; p < s.sweep.size(); ++p) {
        sub_result_def sub = base;
        const V& fosc = p < s.frequencies.size() ? s.frequencies[p] : V{};
        sub.matrices.push_back(Matrix(2, "RDBL", {uint32_t(fosc.size())}, V(fosc.size(), 1.0), {rdbl(fosc, true)}));
        V probe;
        if (s.probe && p < s.probeCurrents.size())
            for (const Complex& c : s.probeCurrents[p]) {
                probe.push_back(c.real());
                probe.push_back(c.imag());
            }
        sub.matrices.push_back(Matrix(3, "CDBL", {uint32_t(probe.size() / 2)}, probe));
        if (s.noise) {
            V spectrum, norm, contributions;
            for (uint32_t o = 0; o < outputs; ++o) {
                for (uint32_t k = 0; k < nf; ++k) spectrum.push_back(1e-12 * (o + 1) * (k + 1) * double(p + 1));
                norm.push_back(2.0 * (o + 1));
            }
            for (uint32_t i = 0; i < 6; ++i) contributions.push_back(i + 10.0 * double(p));
            sub.matrices.push_back(Matrix(4, "RDBL", {nf, outputs}, spectrum,
                                          {rdbl(s.noiseFrequencies, true), txts(s.noiseOutputs)}));
            sub.matrices.push_back(Matrix(5, "RDBL", {1, outputs}, norm));
            sub.matrices.push_back(Matrix(6, "RDBL", {2, 3}, contributions));
        } else {
            sub.matrices.push_back(Matrix(4, "RDBL", {0}, {}));
        }
        a.subs.push_back(sub);
    }
    f.analyses.push_back(a);
    return write(f);
}

} // namespace envtest
