// Result files for the behavioural-model export tests and benchmark: a harmonic-balance analysis
// swept over the input power "rfin1" (and optionally further sweeps), one point per
// combination, with the voltages, currents and powers of an input port "in" and an output port
// "out"; and an extractor whose sweeps a test gives by their texts.
#pragma once

#include "extract/OrvelSimDataExtractor.h"
#include "platform/host/values/Sweep.h"
#include "soldata/tests/hb_fixture.h"

#include <complex>
#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace exporttest {

using namespace sdfw;
using Complex = std::complex<double>;

// The port quantities of one mixing product at one point.
struct Line {
    Complex vIn, iIn, vOut, iOut, pOut;
};

struct HBSweepShape {
    int maxK = 3;
    double tone = 1e9;
    // Sweeps of the file in order (the first varies fastest); "rfin1" must be among them.
    std::vector<std::pair<std::string, std::vector<double>>> sweeps{{"rfin1", {1e-3, 2e-3}}};
    // Reference impedances of "in" and "out"; none written when empty.
    std::vector<std::pair<double, double>> impedances{{50, 0}, {50, 0}};
    // Per point (index into the sweep grid) and mixing product (0 = DC).
    std::function<Line(size_t point, int product)> line = [](size_t point, int k) {
        const double p = 1e-3 * double(point + 1) * double(k);
        return Line{1.0, 0.0, std::polar(0.5 * k, 0.3 * k), 0.0, Complex(p, 0.0)};
    };
    // Frequencies of the products (DC, F1, 2F1, ... by default).
    std::function<double(int product)> frequency;
};

inline std::vector<uint8_t> HBSweptFile(const HBSweepShape& s)
{
    size_t points = 1;
    for (const auto& sweep : s.sweeps) points *= sweep.second.size();
    hbtest::HBShape shape;
    shape.maxK = {s.maxK};
    shape.tones = {s.tone};
    // The port currents are listed as "(in)" and "(out)": their quantities are I(in) and I(out).
    shape.currents = {"(in)", "(out)"};
    shape.voltages = {"in", "out"};
    shape.powers = {"in", "out"};
    shape.inputPowers = {"in"};

    analysis_def a;
    for (size_t p = 0; p < points; ++p) {
        shape.columns.assign(7, {});
        for (int k = 0; k <= s.maxK; ++k) {
            const Line l = s.line(p, k);
            shape.columns[0].push_back(l.iIn);
            shape.columns[1].push_back(l.iOut);
            shape.columns[2].push_back(l.vIn);
            shape.columns[3].push_back(l.vOut);
            shape.columns[4].push_back(0.0);
            shape.columns[5].push_back(l.pOut);
            shape.columns[6].push_back(0.0);
        }
        analysis_def one = hbtest::HBAnalysis(shape, 1);
        if (s.frequency) {
            std::vector<double> f;
            for (int k = 0; k <= s.maxK; ++k) f.push_back(s.frequency(k));
            one.subs[0].matrices[0].axes = {rdbl(f, true)};
        }
        if (p == 0) {
            a = one;
            a.subs.clear();
        }
        a.subs.push_back(one.subs[0]);
    }
    for (const auto& [name, values] : s.sweeps) {
        sweep_def w;
        w.type = "LIST";
        w.parameter = name;
        w.values = values;
        w.start = values.front();
        w.stop = values.back();
        a.sweeps.push_back(w);
    }
    a.points_kind = analysis_def::table;
    a.points = uint32_t(points);
    for (size_t p = 0; p < points; ++p) {
        size_t rest = p;
        for (const auto& [name, values] : s.sweeps) {
            a.point_table.push_back(values[rest % values.size()]);
            rest /= values.size();
        }
    }
    std::vector<std::pair<std::string, chunk>> members{
        {"PARAMETERS", structure({{"max_k", ints({s.maxK}, true)}, {"tones", rdbl({s.tone}, true)}})}};
    if (!s.impedances.empty()) members.emplace_back("PORT_INFO", structure({{"impedances", cdbl(s.impedances, true)}}));
    file_def f;
    f.metadata.push_back(structure({{"filler", rdbl({0}, true)}}));
    f.metadata.push_back(structure(members));
    f.analyses.push_back(a);
    return write(f);
}

// An extractor whose solution sweeps are the given texts ("name", "0.001 0.002").
class SweptExtractor : public OrvelSimDataExtractor {
public:
    explicit SweptExtractor(std::initializer_list<std::pair<const wchar_t*, const wchar_t*>> sweeps)
        : OrvelSimDataExtractor(nullptr)
    {
        std::vector<SweepDefinition> defs;
        for (const auto& [name, text] : sweeps) defs.emplace_back(AString(name), AString(text));
        SetSolutionSweepDefinitions(defs);
    }
};

}  // namespace exporttest
