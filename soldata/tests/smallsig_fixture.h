// Result files of small-signal analyses for the tests, the fuzz harness and the benchmarks: an
// "LNA" or "AC" analysis with one stored point per value of an optional sweep "w", each point
// holding a frequency sweep of the transfer functions (matrix 0 with the frequency, output and
// port axes), the Y and S matrices, the noise transfer matrix, the stability factor "K" and the
// noise parameters "FMIN", "RN" and "GOPT", with port impedances and analysis parameters in the
// analysis metadata.
#pragma once

#include "engine/QuantityNameTable.h"
#include "resultfile/testsupport/sdf_writer.h"

#include <complex>
#include <cstdint>
#include <functional>
#include <numbers>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace smallsig {

using namespace sdfw;
using cd = std::complex<double>;

struct Shape {
    std::string type = "LNA";
    std::vector<double> frequencies{1e9, 2e9, 3e9};
    bool jomega = false;  // the frequency axis stores j·2π·f
    std::vector<std::string> outputs{"V(out)", "I(in)"};
    std::vector<std::string> ports{"P1", "P2"};
    std::vector<double> sweep;  // values of the sweep "w", one point each; empty: one point
    // Instead of "w": a grid of sweeps, one point per combination, the first sweep fastest.
    std::vector<std::pair<std::string, std::vector<double>>> grid;
    bool noise = true;
    bool groupDelay = false;
    bool withY = true;
    bool withS = true;
    bool withK = true;
    // Noise parameter samples: FMIN and RN real, GOPT complex; nullopt leaves the matrix out.
    std::optional<size_t> noiseSamples;  // samples of FMIN, RN and GOPT (default: all frequencies)
    std::vector<std::pair<double, double>> impedances;  // PORT_INFO "impedances"
    std::optional<int32_t> numPorts;                     // PARAMETERS "num_ports"
    std::vector<std::string> noiseInputs, noiseOutputs;  // PARAMETERS "noise_input", "noise_output"
    std::vector<std::string> noiseOutputNames;           // category "NOUT"
    // Values per point p, frequency index f, row i and column j.
    std::function<cd(size_t p, size_t f, int i, int j)> y = [](size_t p, size_t f, int i, int j) {
        return cd(0.01 * (i + 1) + 0.001 * double(f) + 0.1 * double(p), 0.002 * (j + 1) - 0.003 * (i == j));
    };
    std::function<cd(size_t p, size_t f, int i, int j)> s = [](size_t p, size_t f, int i, int j) {
        return cd(double(p) * 1000 + double(f) * 100 + i * 10 + j, -double(f));
    };
    std::function<double(size_t p, size_t f)> k = [](size_t p, size_t f) { return 1.5 + double(f) + 10.0 * double(p); };
    std::function<double(size_t p, size_t f)> fmin = [](size_t, size_t f) { return 1.2 + 0.1 * double(f); };
    std::function<double(size_t p, size_t f)> rn = [](size_t, size_t f) { return 0.3 + 0.01 * double(f); };
    std::function<cd(size_t p, size_t f)> gopt = [](size_t, size_t f) { return cd(0.3, 0.1 * double(f)); };
    // The noise factor per point and frequency ("NF"); left out of the file when empty.
    std::function<double(size_t p, size_t f)> nf;
};

inline matrix_def TableMatrix(const wchar_t* name, array_def array)
{
    const QuantityNameEntry* e = QuantityNameTable::Instance().Find(name);
    matrix_def m;
    m.letter = uint32_t(e->category);
    m.number = uint32_t(e->index);
    m.array = std::move(array);
    return m;
}

// A complex array d0 × rows × columns of value(f, i, j), samples fastest.
inline array_def ComplexArray(uint32_t d0, uint32_t rows, uint32_t columns, std::function<cd(size_t, int, int)> value)
{
    array_def a;
    a.type = "CDBL";
    a.sizes = {d0, rows, columns};
    a.generate = [=](uint64_t index, int part) {
        const size_t f = size_t(index % d0);
        const uint64_t rest = index / d0;
        const cd v = value(f, int(rest % rows), int(rest / rows));
        return part == 0 ? v.real() : v.imag();
    };
    return a;
}

inline array_def RealColumn(uint32_t d0, std::function<double(size_t)> value)
{
    array_def a;
    a.sizes = {d0, 1};
    for (uint32_t f = 0; f < d0; ++f) a.values.push_back(value(f));
    return a;
}

inline analysis_def Analysis(const Shape& shape, uint32_t metadata)
{
    analysis_def a;
    a.type = shape.type;
    a.metadata = metadata;
    if (!shape.noiseOutputNames.empty()) a.categories.push_back({"NOUT", {txts(shape.noiseOutputNames)}});
    std::vector<std::pair<std::string, std::vector<double>>> grid = shape.grid;
    if (grid.empty() && !shape.sweep.empty()) grid.emplace_back("w", shape.sweep);
    size_t points = 1;
    if (grid.empty()) {
        a.points_kind = analysis_def::empty_points;
    } else {
        for (const auto& [name, values] : grid) {
            sweep_def w;
            w.type = "LIST";
            w.parameter = name;
            w.values = values;
            w.start = values.front();
            w.stop = values.back();
            a.sweeps.push_back(w);
            points *= values.size();
        }
        a.points_kind = analysis_def::table;
        a.points = uint32_t(points);
        for (size_t p = 0; p < points; ++p) {
            size_t rest = p;
            for (const auto& [name, values] : grid) {
                a.point_table.push_back(values[rest % values.size()]);
                rest /= values.size();
            }
        }
    }
    const uint32_t nf = uint32_t(shape.frequencies.size());
    const uint32_t n = uint32_t(shape.ports.size());
    for (size_t p = 0; p < points; ++p) {
        sub_result_def sub;
        matrix_def m0 = TableMatrix(L"TF", ComplexArray(nf, uint32_t(std::max<size_t>(shape.outputs.size(), 1)),
                                                        std::max<uint32_t>(n, 1),
                                                        [](size_t, int, int) { return cd(); }));
        if (shape.jomega) {
            std::vector<std::pair<double, double>> omega;
            for (double f : shape.frequencies) omega.emplace_back(0.0, 2 * std::numbers::pi * f);
            m0.axes.push_back(cdbl(omega, true));
        } else {
            m0.axes.push_back(rdbl(shape.frequencies, true));
        }
        m0.axes.push_back(txts(shape.outputs));
        m0.axes.push_back(txts(shape.ports));
        sub.matrices.push_back(m0);
        if (n > 0) {
            if (shape.withY)
                sub.matrices.push_back(
                    TableMatrix(L"Y", ComplexArray(nf, n, n, [&, p](size_t f, int i, int j) { return shape.y(p, f, i, j); })));
            if (shape.withS)
                sub.matrices.push_back(
                    TableMatrix(L"S", ComplexArray(nf, n, n, [&, p](size_t f, int i, int j) { return shape.s(p, f, i, j); })));
            if (shape.noise)
                sub.matrices.push_back(
                    TableMatrix(L"INoise", ComplexArray(nf, n, n, [](size_t, int, int) { return cd(1e-20, 0); })));
            if (shape.groupDelay) {
                array_def gd;
                gd.sizes = {nf, n, n};
                gd.values.assign(size_t(nf) * n * n, 1e-9);
                sub.matrices.push_back(TableMatrix(L"GD", gd));
            }
        }
        if (shape.withK) sub.matrices.push_back(TableMatrix(L"K", RealColumn(nf, [&, p](size_t f) { return shape.k(p, f); })));
        if (shape.noise) {
            const uint32_t ns = uint32_t(shape.noiseSamples.value_or(nf));
            sub.matrices.push_back(TableMatrix(L"FMIN", RealColumn(ns, [&, p](size_t f) { return shape.fmin(p, f); })));
            sub.matrices.push_back(TableMatrix(L"RN", RealColumn(ns, [&, p](size_t f) { return shape.rn(p, f); })));
            sub.matrices.push_back(
                TableMatrix(L"GOPT", ComplexArray(ns, 1, 1, [&, p](size_t f, int, int) { return shape.gopt(p, f); })));
        }
        if (shape.nf) sub.matrices.push_back(TableMatrix(L"NF", RealColumn(nf, [&, p](size_t f) { return shape.nf(p, f); })));
        a.subs.push_back(sub);
    }
    return a;
}

inline chunk Metadata(const Shape& shape)
{
    std::vector<std::pair<std::string, chunk>> parameters;
    if (shape.numPorts) parameters.emplace_back("num_ports", ints({*shape.numPorts}, true));
    if (!shape.noiseInputs.empty()) parameters.emplace_back("noise_input", txts(shape.noiseInputs));
    if (!shape.noiseOutputs.empty()) parameters.emplace_back("noise_output", txts(shape.noiseOutputs));
    std::vector<std::pair<std::string, chunk>> members;
    if (!parameters.empty()) members.emplace_back("PARAMETERS", structure(parameters));
    if (!shape.impedances.empty()) members.emplace_back("PORT_INFO", structure({{"impedances", cdbl(shape.impedances, true)}}));
    if (members.empty()) members.emplace_back("filler", rdbl({0}, true));
    return structure(members);
}

// A file of one small-signal analysis.
inline bytes File(const Shape& shape)
{
    file_def f;
    f.metadata.push_back(structure({{"filler", rdbl({0}, true)}}));
    f.metadata.push_back(Metadata(shape));
    f.analyses.push_back(Analysis(shape, 1));
    return write(f);
}

}  // namespace smallsig
