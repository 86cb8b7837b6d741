// Harmonic-balance result files for the solution-data tests (and time-varying noise files whose
// points nest them): one analysis of one point whose
// matrix 0 holds one complex value per mixing product for the currents, the voltages, the
// powers and the input powers (in that column order), with the products' frequencies as the
// axis and their mixing indices as matrix 1.
#pragma once

#include "resultfile/testsupport/sdf_writer.h"
#include "soldata/OrvelMixingProducts.h"
#include "soldata/tests/smallsig_fixture.h"

#include <complex>
#include <functional>
#include <string>
#include <vector>

namespace hbtest {

using namespace sdfw;
using Complex = std::complex<double>;

struct HBShape {
    std::vector<int32_t> maxK;         // "max_k"; no entry at all when hasMaxK is false
    bool hasMaxK = true;
    std::vector<double> tones;         // tone frequencies
    std::vector<std::string> currents{"R1"};
    std::vector<std::string> voltages{"out", "in"};
    std::vector<std::string> powers;
    std::vector<std::string> inputPowers;
    // Values per column (currents, voltages, powers, input powers), one per product; missing
    // columns are 0.
    std::vector<std::vector<Complex>> columns;
};

// The analysis, its metadata being entry `metadata` of the file.
inline analysis_def HBAnalysis(const HBShape& s, uint32_t metadata)
{
    const auto products = EnumerateMixingProducts(std::vector<int>(s.maxK.begin(), s.maxK.end()));
    const uint32_t count = static_cast<uint32_t>(products.size());
    const uint32_t width =
        static_cast<uint32_t>(s.currents.size() + s.voltages.size() + s.powers.size() + s.inputPowers.size());
    analysis_def a;
    a.type = "HB";
    a.metadata = metadata;
    a.points_kind = analysis_def::empty_points;
    a.default_currents = s.currents;
    a.default_voltages = s.voltages;
    if (!s.powers.empty()) a.categories.push_back({"POWR", {txts(s.powers)}});
    if (!s.inputPowers.empty()) a.categories.push_back({"PWRI", {txts(s.inputPowers)}});
    sub_result_def sub;
    matrix_def values;
    values.array.type = "CDBL";
    values.array.sizes = {count, width};
    for (uint32_t column = 0; column < width; ++column)
        for (uint32_t k = 0; k < count; ++k) {
            const Complex v = column < s.columns.size() && k < s.columns[column].size() ? s.columns[column][k] : 0.0;
            values.array.values.push_back(v.real());
            values.array.values.push_back(v.imag());
        }
    std::vector<double> frequencies;
    for (const auto& p : products) {
        double frequency = 0;
        for (size_t t = 0; t < p.size() && t < s.tones.size(); ++t) frequency += p[t] * s.tones[t];
        frequencies.push_back(frequency);
    }
    values.axes = {rdbl(frequencies, true)};
    sub.matrices.push_back(values);
    matrix_def indices;
    indices.number = 1;
    indices.array.type = "INT ";
    const uint32_t toneCount = static_cast<uint32_t>(s.maxK.size());
    indices.array.sizes = {count, toneCount};
    for (uint32_t t = 0; t < toneCount; ++t)
        for (const auto& p : products) indices.array.values.push_back(p[t]);
    if (toneCount > 0) sub.matrices.push_back(indices);
    a.subs.push_back(sub);
    return a;
}

// The metadata entry of an analysis: "PARAMETERS" with "max_k" (or without) and "tones".
inline chunk HBParameters(const HBShape& s)
{
    std::vector<std::pair<std::string, chunk>> members;
    if (s.hasMaxK) members.emplace_back("max_k", ints(s.maxK, true));
    if (!s.tones.empty()) members.emplace_back("tones", rdbl(s.tones, true));
    if (members.empty()) members.emplace_back("other", ints({1}, true));
    return structure({{"PARAMETERS", structure(members)}});
}

inline bytes HBFile(const HBShape& s)
{
    file_def f;
    f.metadata.push_back(structure({{"filler", rdbl({0}, true)}}));
    f.metadata.push_back(HBParameters(s));
    f.analyses.push_back(HBAnalysis(s, 1));
    return write(f);
}

using V = std::vector<double>;

// Names from wide literals.
inline std::vector<AString> W(std::initializer_list<const wchar_t*> names)
{
    std::vector<AString> out;
    for (const wchar_t* n : names) out.emplace_back(n);
    return out;
}

inline sweep_def PinSweep()
{
    sweep_def s;
    s.type = "LIST";
    s.parameter = "Pin";
    s.values = {0, 1};
    s.start = 0;
    s.stop = 1;
    return s;
}

struct TVShape {
    std::string type = "TV_NOISE";
    V sidebands;
    std::vector<std::string> inputs;
    V tones{1e6};                         // "tones" of the operating points (none when empty)
    std::vector<bool> nested{true, true}; // per point: has an operating point
    std::vector<int32_t> opMaxK{};         // the operating points' "max_k" instead of the default
    std::vector<std::string> opVoltages{}; // their voltages instead of "out" and "in"
    std::vector<std::string> probes{};     // "output" of the metadata record of point 0
    std::vector<std::string> noiseOutputs{};
    // Small-signal results; none when `frequencies` is empty. Matrix 0 holds the transfer
    // functions TF (frequencies x outputs x ports, value per point, frequency, row and column)
    // with the frequency axis and the output and port labels; `tables` adds the named table
    // quantities of frequencies x rows x columns (real ones take the real part).
    V frequencies{};
    std::vector<std::string> outputs{"out"}, ports{"in"};
    std::function<Complex(size_t p, size_t f, int i, int j)> tf = [](size_t, size_t, int, int) { return Complex(); };
    struct Table {
        const wchar_t* name;
        uint32_t rows, columns;
        std::function<Complex(size_t p, size_t f, int i, int j)> value;
    };
    std::vector<Table> tables{};
};

// The small-signal matrices of point p of a TV-noise analysis.
inline std::vector<matrix_def> TVMatrices(const TVShape& s, size_t p)
{
    using smallsig::ComplexArray;
    using smallsig::TableMatrix;
    std::vector<matrix_def> out;
    if (s.frequencies.empty()) {
        matrix_def m;
        m.array.sizes = {2, 1};
        m.array.values = {1, 2};
        out.push_back(m);
        return out;
    }
    const uint32_t nf = static_cast<uint32_t>(s.frequencies.size());
    auto at = [p](const std::function<Complex(size_t, size_t, int, int)>& value) {
        return [p, value](size_t f, int i, int j) { return value(p, f, i, j); };
    };
    matrix_def m0 = TableMatrix(L"TF", ComplexArray(nf, static_cast<uint32_t>(s.outputs.size()),
                                                    static_cast<uint32_t>(s.ports.size()), at(s.tf)));
    m0.axes = {rdbl(s.frequencies, true), txts(s.outputs), txts(s.ports)};
    out.push_back(m0);
    for (const TVShape::Table& t : s.tables) {
        const QuantityNameEntry* e = QuantityNameTable::Instance().Find(t.name);
        array_def a = ComplexArray(nf, t.rows, t.columns, at(t.value));
        if (e->complex != 1) {
            auto complex = a.generate;
            a.type = "RDBL";
            a.generate = [complex](uint64_t index, int) { return complex(index, 0); };
        }
        out.push_back(TableMatrix(t.name, a));
    }
    return out;
}

// The operating point: K = 2 for the first tone (1 for others), V(out) = 0.5 + (1 + 0.5j) at
// the second product (F1 for one tone).
inline HBShape OperatingPoint(const V& tones)
{
    HBShape op;
    op.maxK = std::vector<int32_t>(tones.empty() ? 1 : tones.size(), 1);
    op.maxK[0] = 2;
    op.tones = tones;
    op.columns = {{}, {{0.5, 0}, {1, 0.5}, {0, 0}}, {}};
    return op;
}

// A file of a TV-noise (or PXF) analysis swept over "Pin" and, after it, an HB analysis.
inline bytes TVFile(const TVShape& s)
{
    file_def f;
    f.metadata.push_back(structure({{"filler", rdbl({0}, true)}}));
    std::vector<std::pair<std::string, chunk>> parameters;
    if (!s.sidebands.empty()) parameters.emplace_back("sidebands", rdbl(s.sidebands, true));
    if (!s.inputs.empty()) parameters.emplace_back("input", txts(s.inputs));
    if (parameters.empty()) parameters.emplace_back("other", ints({1}, true));
    f.metadata.push_back(structure({{"PARAMETERS", structure(parameters)}}));
    HBShape op = OperatingPoint(s.tones);
    if (!s.opMaxK.empty()) op.maxK = s.opMaxK;
    if (!s.opVoltages.empty()) op.voltages = s.opVoltages;
    f.metadata.push_back(HBParameters(op));
    analysis_def a;
    a.type = s.type;
    a.metadata = 1;
    a.sweeps = {PinSweep()};
    a.points_kind = analysis_def::table;
    a.points = static_cast<uint32_t>(s.nested.size());
    for (size_t i = 0; i < s.nested.size(); ++i) a.point_table.push_back(static_cast<double>(i));
    if (!s.noiseOutputs.empty()) a.categories.push_back({"NOUT", {txts(s.noiseOutputs)}});
    a.default_currents = {};
    a.default_voltages = {"out"};
    for (size_t p = 0; p < s.nested.size(); ++p) {
        sub_result_def sub;
        sub.matrices = TVMatrices(s, p);
        if (s.nested[p]) sub.initial = std::make_shared<analysis_def>(HBAnalysis(op, 2));
        a.subs.push_back(sub);
    }
    f.analyses.push_back(a);
    HBShape other;
    other.maxK = {1};
    other.tones = {3e6};
    f.metadata.push_back(HBParameters(other));
    f.analyses.push_back(HBAnalysis(other, 3));
    if (!s.probes.empty() && !f.analyses[0].subs.empty()) {
        f.analyses[0].subs[0].metadata = static_cast<uint32_t>(f.metadata.size());
        f.metadata.push_back(structure({{"output", txts(s.probes)}}));
    }
    return write(f);
}

// A time-varying noise analysis over "Pin" (0 and 1) at the spot frequencies 1, 2 and 3 GHz
// around a one-tone operating point, with the output "out", the port "in" and the noise output
// "R1": conversion gain CG = 0.5 (1 + f) + 10 row + 100 p and noise figure NF = 2 (1 + f) +
// 10 row + 100 p at point p, frequency index f and output row.
inline TVShape TVNoiseShape()
{
    TVShape shape;
    shape.frequencies = {1e9, 2e9, 3e9};
    shape.noiseOutputs = {"R1"};
    auto value = [](double scale) {
        return [scale](size_t p, size_t f, int row, int) {
            return Complex(scale * (1 + double(f)) + 10.0 * row + 100.0 * double(p), 0);
        };
    };
    shape.tables = {{L"CG", 2, 1, value(0.5)}, {L"NF", 2, 1, value(2.0)}};
    return shape;
}

} // namespace hbtest
