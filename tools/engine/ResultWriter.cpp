#include "tools/engine/ResultWriter.h"

#include "engine/QuantityNameTable.h"
#include "resultfile/testsupport/sdf_writer.h"

#include <algorithm>
#include <complex>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <numbers>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>

namespace engine_tool {

namespace {

using Complex = std::complex<double>;

// The matrix of a quantity of the module's name table, by its category and index.
sdfw::matrix_def TableMatrix(const wchar_t* name)
{
    const QuantityNameEntry* e = QuantityNameTable::Instance().Find(name);
    sdfw::matrix_def m;
    m.letter = static_cast<std::uint32_t>(e->category);
    m.number = static_cast<std::uint32_t>(e->index);
    return m;
}

// A complex array frequencies x rows x columns, frequencies fastest.
sdfw::array_def ComplexArray(std::size_t frequencies, std::size_t rows, std::size_t columns,
                             const std::function<Complex(std::size_t f, std::size_t i, std::size_t j)>& value)
{
    sdfw::array_def a;
    a.type = "CDBL";
    a.sizes = {static_cast<std::uint32_t>(frequencies), static_cast<std::uint32_t>(rows),
               static_cast<std::uint32_t>(columns)};
    a.values.reserve(2 * frequencies * rows * columns);
    for (std::size_t j = 0; j < columns; ++j)
        for (std::size_t i = 0; i < rows; ++i)
            for (std::size_t f = 0; f < frequencies; ++f) {
                const Complex v = value(f, i, j);
                a.values.push_back(v.real());
                a.values.push_back(v.imag());
            }
    return a;
}

Complex Evaluate(const ResultQuantity& q, double x, std::size_t index)
{
    double re = 0, im = 0;
    FormValue(q, x, index, re, im);
    return {re, im};
}

// (I + M)^-1 (I - M) in place (M row-major n x n), by elimination with partial pivoting;
// false when I + M is singular. The same map takes normalised S to normalised Y and back.
bool Cayley(std::vector<Complex>& m, std::size_t n)
{
    std::vector<Complex> a(n * n), b(n * n);
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = 0; j < n; ++j) {
            const double d = i == j ? 1.0 : 0.0;
            a[i * n + j] = d + m[i * n + j];
            b[i * n + j] = d - m[i * n + j];
        }
    for (std::size_t c = 0; c < n; ++c) {
        std::size_t pivot = c;
        for (std::size_t r = c + 1; r < n; ++r)
            if (std::abs(a[r * n + c]) > std::abs(a[pivot * n + c])) pivot = r;
        if (!(std::abs(a[pivot * n + c]) > 1e-300)) return false;
        for (std::size_t j = 0; j < n; ++j) {
            std::swap(a[c * n + j], a[pivot * n + j]);
            std::swap(b[c * n + j], b[pivot * n + j]);
        }
        for (std::size_t r = 0; r < n; ++r) {
            if (r == c) continue;
            const Complex f = a[r * n + c] / a[c * n + c];
            for (std::size_t j = 0; j < n; ++j) {
                a[r * n + j] -= f * a[c * n + j];
                b[r * n + j] -= f * b[c * n + j];
            }
        }
    }
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = 0; j < n; ++j) m[i * n + j] = b[i * n + j] / a[i * n + i];
    return true;
}

// The S and Y matrices at every frequency (row-major), the one the script does not give
// following from the other through the ports' reference impedances.
bool NetworkMatrices(const ResultAnalysis& spec, std::vector<std::vector<Complex>>& s,
                     std::vector<std::vector<Complex>>& y, std::string& error)
{
    const std::size_t nf = spec.frequencies.size(), n = spec.ports.size();
    const bool givenY = !spec.entries.empty() && spec.entries.front().matrix == 'Y';
    s.assign(nf, std::vector<Complex>(n * n));
    y.assign(nf, std::vector<Complex>(n * n));
    for (std::size_t f = 0; f < nf; ++f) {
        std::vector<Complex>& given = givenY ? y[f] : s[f];
        for (const ResultNetworkEntry& e : spec.entries)
            given[static_cast<std::size_t>(e.row - 1) * n + static_cast<std::size_t>(e.column - 1)] =
                Evaluate(e.value, spec.frequencies[f], f);
        // Normalised Y: Y(i, j) sqrt(R_i R_j).
        std::vector<Complex> m = given;
        if (givenY)
            for (std::size_t i = 0; i < n; ++i)
                for (std::size_t j = 0; j < n; ++j) m[i * n + j] *= std::sqrt(spec.ports[i].ohms * spec.ports[j].ohms);
        if (!Cayley(m, n)) {
            char at[64];
            std::snprintf(at, sizeof at, "%g", spec.frequencies[f]);
            error = std::string(givenY ? "S" : "Y") + " does not follow from " + (givenY ? "Y" : "S") + " at F=" + at;
            return false;
        }
        if (!givenY)
            for (std::size_t i = 0; i < n; ++i)
                for (std::size_t j = 0; j < n; ++j) m[i * n + j] /= std::sqrt(spec.ports[i].ohms * spec.ports[j].ohms);
        (givenY ? s[f] : y[f]) = std::move(m);
    }
    return true;
}

// The network data of one point: the transfer functions (matrix 0, with the frequency, output
// and port axes), then the Y and S matrices.
void AddNetworkMatrices(const ResultAnalysis& spec, const std::vector<std::vector<Complex>>& s,
                        const std::vector<std::vector<Complex>>& y, bool bigEndian, sdfw::sub_result_def& sub)
{
    const std::size_t nf = spec.frequencies.size(), n = spec.ports.size();
    std::vector<std::string> outputs, ports;
    std::vector<const ResultQuantity*> written;
    for (const ResultQuantity& q : spec.quantities)
        if (q.written) {
            outputs.push_back(q.name);
            written.push_back(&q);
        }
    // The outputs given as 'none' are named after the others, without rows of their own.
    for (const ResultQuantity& q : spec.quantities)
        if (!q.written) outputs.push_back(q.name);
    for (const ResultPort& p : spec.ports) ports.push_back(p.name);
    sdfw::matrix_def tf = TableMatrix(L"TF");
    tf.array = ComplexArray(nf, std::max<std::size_t>(written.size(), 1), n, [&](std::size_t f, std::size_t i, std::size_t) {
        return i < written.size() ? Evaluate(*written[i], spec.frequencies[f], f) : Complex();
    });
    tf.axes = {sdfw::rdbl(spec.frequencies, bigEndian), sdfw::txts(outputs), sdfw::txts(ports)};
    sub.matrices.push_back(std::move(tf));
    for (const auto* matrix : {&y, &s}) {
        sdfw::matrix_def m = TableMatrix(matrix == &y ? L"Y" : L"S");
        m.array = ComplexArray(nf, n, n, [&](std::size_t f, std::size_t i, std::size_t j) { return (*matrix)[f][i * n + j]; });
        sub.matrices.push_back(std::move(m));
    }
}

// The contributors of a network analysis: per component its distinct noise sources, in the
// order the script first names them.
struct Contributor {
    std::size_t component = 0;
    std::string source;
};

std::vector<Contributor> Contributors(const ResultAnalysis& spec)
{
    std::vector<Contributor> out;
    for (std::size_t c = 0; c < spec.noiseComponents.size(); ++c)
        for (const ResultNoiseSource& s : spec.noiseComponents[c].sources) {
            const bool known = std::any_of(out.begin(), out.end(),
                                           [&](const Contributor& k) { return k.component == c && k.source == s.name; });
            if (!known) out.push_back({c, s.name});
        }
    return out;
}

// The analysis's lists of the noise contributions: the noise output devices ("NOUT"), the
// contributing components with their kinds ("SXXD") and per contributor its component's
// index and its source's name ("SXXI").
void AddContributionLists(const ResultAnalysis& spec, bool bigEndian, sdfw::analysis_def& a)
{
    a.categories.push_back({"NOUT", {sdfw::txts(spec.noiseOutputs)}});
    if (spec.noiseComponents.empty()) return;
    std::vector<std::string> names, topologies, sources;
    for (const ResultNoiseComponent& c : spec.noiseComponents) {
        names.push_back(c.name);
        topologies.push_back(c.topology);
    }
    std::vector<std::int32_t> indices;
    for (const Contributor& c : Contributors(spec)) {
        indices.push_back(static_cast<std::int32_t>(c.component));
        sources.push_back(c.source);
    }
    a.categories.push_back({"SXXD", {sdfw::txts(names), sdfw::txts(topologies)}});
    a.categories.push_back({"SXXI", {sdfw::ints(indices, bigEndian), sdfw::txts(sources)}});
}

// The contributions of one point ("NCON"): a real array frequencies x outputs x
// contributors, frequencies fastest, and for a time-varying noise analysis x sidebands (its
// outputs: the output probe, then the noise outputs); a source's line without an output gives
// every output, one without a sideband every sideband; a contribution not given is 0.
void AddContributionMatrix(const ResultAnalysis& spec, sdfw::sub_result_def& sub)
{
    const std::vector<Contributor> contributors = Contributors(spec);
    if (contributors.empty()) return;
    const std::vector<std::string> outputs = NoiseOutputEntries(spec);
    const std::vector<int> sidebands = NoiseSidebands(spec);
    const std::size_t nf = spec.frequencies.size(), no = outputs.size(), nc = contributors.size();
    const std::size_t ns = spec.IsTVNoise() ? sidebands.size() : 1;
    sdfw::matrix_def m = TableMatrix(L"NCON");
    m.array.sizes = {static_cast<std::uint32_t>(nf), static_cast<std::uint32_t>(no), static_cast<std::uint32_t>(nc)};
    if (spec.IsTVNoise()) m.array.sizes.push_back(static_cast<std::uint32_t>(ns));
    m.array.values.assign(nf * no * nc * ns, 0.0);
    for (std::size_t c = 0; c < nc; ++c)
        for (const ResultNoiseSource& s : spec.noiseComponents[contributors[c].component].sources) {
            if (s.name != contributors[c].source) continue;
            for (std::size_t b = 0; b < ns; ++b) {
                if (s.oneSideband && s.sideband != sidebands[b]) continue;
                for (std::size_t o = 0; o < no; ++o) {
                    if (!s.output.empty() && s.output != outputs[o]) continue;
                    for (std::size_t f = 0; f < nf; ++f)
                        m.array.values[f + nf * (o + no * (c + nc * b))] =
                            Evaluate(s.value, spec.frequencies[f], f).real();
                }
            }
        }
    sub.matrices.push_back(std::move(m));
}

// The noise data of one point of a time-varying noise analysis, over its frequencies: the
// transfer functions' matrix (matrix 0) with the frequency, output-probe and input-probe axes
// (its values are not given: NaN), "CG" (with an input probe), "NF" (when the script gives
// one), "ONoise", each a row per output (the output probe, then the noise outputs; a value
// not given is NaN, not known), the contributions and their sideband frequencies ("NCO",
// j omega of |F + K tone| for sideband K, frequencies x sidebands x 1).
void AddTVNoiseMatrices(const ResultAnalysis& spec, bool bigEndian, sdfw::sub_result_def& sub)
{
    const std::size_t nf = spec.frequencies.size();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::vector<std::string> outputs = NoiseOutputEntries(spec);
    std::vector<std::string> probes, inputs;
    if (!spec.outputProbe.empty()) probes.push_back(spec.outputProbe);
    if (!spec.inputProbe.empty()) inputs.push_back(spec.inputProbe);
    sdfw::matrix_def tf = TableMatrix(L"TF");
    tf.array = ComplexArray(nf, std::max<std::size_t>(probes.size(), 1), 1,
                            [&](std::size_t, std::size_t, std::size_t) { return Complex(nan, nan); });
    tf.axes = {sdfw::rdbl(spec.frequencies, bigEndian), sdfw::txts(probes), sdfw::txts(inputs)};
    sub.matrices.push_back(std::move(tf));
    auto given = [&](const char* name, std::size_t row, std::size_t f) {
        for (const ResultNoiseQuantity& q : spec.noiseQuantities)
            if (q.value.name == name && q.output == outputs[row]) return Evaluate(q.value, spec.frequencies[f], f);
        return Complex(nan, nan);
    };
    const bool figure = std::any_of(spec.noiseQuantities.begin(), spec.noiseQuantities.end(),
                                    [](const ResultNoiseQuantity& q) { return q.value.name == "NF"; });
    const struct {
        const char* name;
        const wchar_t* table;
        bool written;
    } tables[] = {{"CG", L"CG", !inputs.empty()}, {"NF", L"NF", figure}, {"ONoise", L"ONoise", true}};
    for (const auto& t : tables) {
        if (!t.written || outputs.empty()) continue;
        sdfw::matrix_def m = TableMatrix(t.table);
        m.array = ComplexArray(nf, outputs.size(), 1,
                               [&](std::size_t f, std::size_t row, std::size_t) { return given(t.name, row, f); });
        if (t.name[0] != 'O') {
            // Real tables keep the real parts.
            m.array.type = "RDBL";
            std::vector<double> real;
            for (std::size_t k = 0; k < m.array.values.size(); k += 2) real.push_back(m.array.values[k]);
            m.array.values = std::move(real);
        }
        sub.matrices.push_back(std::move(m));
    }
    if (Contributors(spec).empty()) return;
    AddContributionMatrix(spec, sub);
    const std::vector<int> sidebands = NoiseSidebands(spec);
    sdfw::matrix_def frequencies = TableMatrix(L"NCO");
    frequencies.array = ComplexArray(nf, sidebands.size(), 1, [&](std::size_t f, std::size_t b, std::size_t) {
        return Complex(0, 2 * std::numbers::pi * std::fabs(spec.frequencies[f] + sidebands[b] * spec.tone));
    });
    sub.matrices.push_back(std::move(frequencies));
}

// What a two-port's S matrix gives at one frequency (S at the ports' own references).
//
// Stability: K = (1 - |S11|^2 - |S22|^2 + |D|^2) / (2 |S12 S21|) with D = S11 S22 - S12 S21;
// B1 = 1 + |S11|^2 - |S22|^2 - |D|^2; MU = (1 - |S11|^2) / (|S22 - D conj(S11)| + |S12 S21|).
// Gains, as linear power ratios: MSG = |S21| / |S12|; GMAX = MSG (K - sqrt(K^2 - 1)) where
// K > 1 and B1 > 0, else MSG; GT = |S21|^2 (source and load at the port references);
// GP = |S21|^2 / (1 - |S11|^2); GA = |S21|^2 / (1 - |S22|^2); UPG is the unilateral power
// gain (Mason's invariant) |S21/S12 - 1|^2 / (2 K |S21/S12| - 2 Re(S21/S12)).
// Where S12 S21 = 0, K is infinite (IEEE infinity: the reader keeps doubles), and so is MSG
// where S12 = 0; GMAX and UPG are then their limits: GMAX the largest unilateral transducer
// gain |S21|^2 / ((1 - |S11|^2)(1 - |S22|^2)) (where B1 > 0; else MSG), UPG the same with
// |S12|^2 in place of |S21|^2 when it is S21 that is 0.
// Matching: GMS and GML, the source and load reflections of the simultaneous conjugate match,
// (B - sqrt(B^2 - 4 |C|^2)) / (2 C) with B1, C1 = S11 - D conj(S22) for the source and
// B2 = 1 + |S22|^2 - |S11|^2 - |D|^2, C2 = S22 - D conj(S11) for the load, written in the
// equal form 2 conj(C) / (B + sqrt(B^2 - 4 |C|^2)); they exist where K > 1 and |D| < 1 and are
// NaN where they do not.
// Not written: KCSR, KCLR, KCSO, KCLO, VGIO, VGSL, VGIN, CG, ICG, YMS, YML, ZMS and ZML.
struct TwoPortValues {
    double k = 0, b1 = 0, mu = 0;
    double msg = 0, gmax = 0, upg = 0, ga = 0, gp = 0, gt = 0;
    Complex gms, gml;
};

TwoPortValues TwoPort(const std::vector<Complex>& s)
{
    const Complex s11 = s[0], s12 = s[1], s21 = s[2], s22 = s[3];
    const double a11 = std::norm(s11), a22 = std::norm(s22), a21 = std::norm(s21);
    const Complex d = s11 * s22 - s12 * s21;
    const double ad = std::norm(d);
    const double loop = std::abs(s12 * s21);
    TwoPortValues v;
    v.k = (1 - a11 - a22 + ad) / (2 * loop);
    v.b1 = 1 + a11 - a22 - ad;
    v.mu = (1 - a11) / (std::abs(s22 - d * std::conj(s11)) + loop);
    v.msg = std::abs(s21) / std::abs(s12);
    v.gt = a21;
    v.gp = a21 / (1 - a11);
    v.ga = a21 / (1 - a22);
    if (loop == 0) {
        // One way unilateral: the limits as S12 S21 goes to 0.
        const double through = s12 == Complex() ? a21 : std::norm(s12);
        const double unilateral = through / ((1 - a11) * (1 - a22));
        v.gmax = v.k > 1 && v.b1 > 0 ? a21 / ((1 - a11) * (1 - a22)) : v.msg;
        v.upg = unilateral;
    } else {
        v.gmax = v.k > 1 && v.b1 > 0 ? v.msg * (v.k - std::sqrt(v.k * v.k - 1)) : v.msg;
        const Complex ratio = s21 / s12;
        v.upg = std::norm(ratio - 1.0) / (2 * v.k * std::abs(ratio) - 2 * ratio.real());
    }
    const double nan = std::numeric_limits<double>::quiet_NaN();
    v.gms = v.gml = Complex(nan, nan);
    if (v.k > 1 && ad < 1) {
        auto match = [](double b, Complex c) { return 2.0 * std::conj(c) / (b + std::sqrt(b * b - 4 * std::norm(c))); };
        v.gms = match(v.b1, s11 - d * std::conj(s22));
        v.gml = match(1 + a22 - a11 - ad, s22 - d * std::conj(s11));
    }
    return v;
}

// One value per frequency of a quantity of the name table: a real array frequencies x 1, a
// complex one frequencies x 1 x 1.
sdfw::matrix_def PerFrequency(const wchar_t* name, const std::vector<double>& values)
{
    sdfw::matrix_def m = TableMatrix(name);
    m.array.sizes = {static_cast<std::uint32_t>(values.size()), 1};
    m.array.values = values;
    return m;
}

sdfw::matrix_def PerFrequency(const wchar_t* name, const std::vector<Complex>& values)
{
    sdfw::matrix_def m = TableMatrix(name);
    m.array = ComplexArray(values.size(), 1, 1, [&](std::size_t f, std::size_t, std::size_t) { return values[f]; });
    return m;
}

// The stability factors, gains and matching reflections of a two-port at every frequency,
// and its noise parameters when the script gives them: "FMIN" (a noise factor), "RN"
// (normalised to the port reference), "GOPT", the noise factor "NF" with the port reference
// as source, and "INoise", the chain-form noise
// correlation matrix normalised to 2kT0 and the port reference,
// [[RN, (FMIN - 1)/2 - RN conj(yopt)], [(FMIN - 1)/2 - RN yopt, RN |yopt|^2]] with
// yopt = (1 - GOPT) / (1 + GOPT), whose presence tells the reader that there are noise data.
void AddTwoPortMatrices(const ResultAnalysis& spec, const std::vector<std::vector<Complex>>& s,
                        sdfw::sub_result_def& sub)
{
    const std::size_t nf = spec.frequencies.size();
    std::vector<TwoPortValues> v;
    v.reserve(nf);
    for (std::size_t f = 0; f < nf; ++f) v.push_back(TwoPort(s[f]));
    auto real = [&](double TwoPortValues::*field) {
        std::vector<double> out;
        for (const TwoPortValues& p : v) out.push_back(p.*field);
        return out;
    };
    auto complex = [&](Complex TwoPortValues::*field) {
        std::vector<Complex> out;
        for (const TwoPortValues& p : v) out.push_back(p.*field);
        return out;
    };
    sub.matrices.push_back(PerFrequency(L"B1", real(&TwoPortValues::b1)));
    sub.matrices.push_back(PerFrequency(L"K", real(&TwoPortValues::k)));
    sub.matrices.push_back(PerFrequency(L"MU", real(&TwoPortValues::mu)));
    sub.matrices.push_back(PerFrequency(L"MSG", real(&TwoPortValues::msg)));
    sub.matrices.push_back(PerFrequency(L"GMAX", real(&TwoPortValues::gmax)));
    sub.matrices.push_back(PerFrequency(L"UPG", real(&TwoPortValues::upg)));
    sub.matrices.push_back(PerFrequency(L"GA", real(&TwoPortValues::ga)));
    sub.matrices.push_back(PerFrequency(L"GP", real(&TwoPortValues::gp)));
    sub.matrices.push_back(PerFrequency(L"GT", real(&TwoPortValues::gt)));
    sub.matrices.push_back(PerFrequency(L"GMS", complex(&TwoPortValues::gms)));
    sub.matrices.push_back(PerFrequency(L"GML", complex(&TwoPortValues::gml)));
    if (!spec.hasNoise) return;
    std::vector<double> fmin(nf), rn(nf);
    std::vector<Complex> gopt(nf);
    for (std::size_t f = 0; f < nf; ++f) {
        fmin[f] = Evaluate(spec.fmin, spec.frequencies[f], f).real();
        rn[f] = Evaluate(spec.rn, spec.frequencies[f], f).real();
        gopt[f] = Evaluate(spec.gopt, spec.frequencies[f], f);
    }
    // The noise factor with the port reference as source: FMIN + 4 RN |GOPT|^2 / |1 + GOPT|^2.
    std::vector<double> nfactor(nf);
    for (std::size_t f = 0; f < nf; ++f) nfactor[f] = fmin[f] + 4 * rn[f] * std::norm(gopt[f]) / std::norm(1.0 + gopt[f]);
    sub.matrices.push_back(PerFrequency(L"FMIN", fmin));
    sub.matrices.push_back(PerFrequency(L"RN", rn));
    sub.matrices.push_back(PerFrequency(L"GOPT", gopt));
    sub.matrices.push_back(PerFrequency(L"NF", nfactor));
    sdfw::matrix_def correlation = TableMatrix(L"INoise");
    correlation.array = ComplexArray(nf, 2, 2, [&](std::size_t f, std::size_t i, std::size_t j) {
        const Complex yopt = (1.0 - gopt[f]) / (1.0 + gopt[f]);
        const double half = (fmin[f] - 1) / 2;
        if (i == 0 && j == 0) return Complex(rn[f]);
        if (i == 1 && j == 1) return Complex(rn[f] * std::norm(yopt));
        return i == 0 ? half - rn[f] * std::conj(yopt) : half - rn[f] * yopt;
    });
    sub.matrices.push_back(std::move(correlation));
}

// The oscillator data of one point: matrix 2 holds the oscillation frequencies found (also
// its axis), matrix 3, when there is a probe, the probe current over its spectrum (the axis).
void AddOscillatorMatrices(const ResultAnalysis& spec, bool bigEndian, sdfw::sub_result_def& sub)
{
    sdfw::matrix_def oscillation;
    oscillation.number = 2;
    oscillation.array.sizes = {static_cast<std::uint32_t>(spec.oscillation.size())};
    oscillation.array.values = spec.oscillation;
    oscillation.axes = {sdfw::rdbl(spec.oscillation, bigEndian)};
    sub.matrices.push_back(std::move(oscillation));
    if (!spec.hasProbe) return;
    sdfw::matrix_def probe;
    probe.number = 3;
    probe.array.type = "CDBL";
    probe.array.sizes = {static_cast<std::uint32_t>(spec.spectrum.size())};
    for (std::size_t f = 0; f < spec.spectrum.size(); ++f) {
        const Complex v = Evaluate(spec.probe, spec.spectrum[f], f);
        probe.array.values.push_back(v.real());
        probe.array.values.push_back(v.imag());
    }
    probe.axes = {sdfw::rdbl(spec.spectrum, bigEndian)};
    sub.matrices.push_back(std::move(probe));
}

// A quantity's column when it has none (it is given as 'none').
constexpr std::size_t kNoColumn = static_cast<std::size_t>(-1);

// The names of the quantities given as 'none' that the lists lack, appended to them.
void AppendUnwrittenNames(const ResultAnalysis& spec, std::vector<std::string>& currents,
                          std::vector<std::string>& voltages)
{
    for (const ResultQuantity& q : spec.quantities) {
        std::vector<std::string>& names = q.current ? currents : voltages;
        if (!q.written && std::find(names.begin(), names.end(), q.name) == names.end()) names.push_back(q.name);
    }
}

// The frequencies of the harmonics 0..order of a one-tone analysis.
std::vector<double> HarmonicFrequencies(const ResultAnalysis& spec)
{
    std::vector<double> frequencies;
    for (int k = 0; k <= spec.order; ++k) frequencies.push_back(static_cast<double>(k) * spec.tone);
    return frequencies;
}

// Matrix 1 of a point of a one-tone analysis: the mixing index of every harmonic.
void AddMixingIndices(const ResultAnalysis& spec, sdfw::sub_result_def& sub)
{
    sdfw::matrix_def indices;
    indices.number = 1;
    indices.array.type = "INT ";
    indices.array.sizes = {static_cast<std::uint32_t>(spec.order + 1), 1};
    for (int k = 0; k <= spec.order; ++k) indices.array.values.push_back(static_cast<double>(k));
    sub.matrices.push_back(std::move(indices));
}

// The harmonics of one point of a one-tone analysis: matrix 0 holds every column's value per
// harmonic with the harmonics' frequencies as its axis, matrix 1 the mixing indices.
void AddToneMatrices(const ResultAnalysis& spec, const std::vector<std::size_t>& columnOf, std::size_t columns,
                     std::size_t point, bool bigEndian, sdfw::sub_result_def& sub)
{
    const std::size_t products = static_cast<std::size_t>(spec.order) + 1;
    std::vector<Complex> values(products * columns);
    for (std::size_t i = 0; i < spec.quantities.size(); ++i) {
        const ResultQuantity& q = spec.quantities[i];
        const std::size_t column = columnOf[i];
        if (column == kNoColumn) continue;
        double re = 0, im = 0;
        QuantityValue(spec, q, point, re, im);
        values[column * products + static_cast<std::size_t>(q.harmonic)] = {re, im};
    }
    sdfw::matrix_def m;
    m.array.type = "CDBL";
    m.array.sizes = {static_cast<std::uint32_t>(products), static_cast<std::uint32_t>(columns)};
    for (const Complex& v : values) {
        m.array.values.push_back(v.real());
        m.array.values.push_back(v.imag());
    }
    m.axes = {sdfw::rdbl(HarmonicFrequencies(spec), bigEndian)};
    sub.matrices.push_back(std::move(m));
    AddMixingIndices(spec, sub);
    if (spec.IsOscillator()) AddOscillatorMatrices(spec, bigEndian, sub);
}

// The envelope of one point of an envelope analysis: matrix 0 holds every column's complex
// envelope [times x harmonics x columns] with the times and the harmonics' frequencies as its
// axes, matrix 1 the mixing indices; the point's metadata entry `orders` the integration
// orders of its times. The stand-in's envelopes are steady: each quantity's value at the
// point at every time.
void AddEnvelopeMatrices(const ResultAnalysis& spec, const std::vector<std::size_t>& columnOf, std::size_t columns,
                         std::size_t point, std::uint32_t orders, bool bigEndian, sdfw::sub_result_def& sub)
{
    const std::size_t times = spec.times.size();
    const std::size_t products = static_cast<std::size_t>(spec.order) + 1;
    std::vector<Complex> values(times * products * columns);
    for (std::size_t i = 0; i < spec.quantities.size(); ++i) {
        const ResultQuantity& q = spec.quantities[i];
        if (columnOf[i] == kNoColumn) continue;
        double re = 0, im = 0;
        QuantityValue(spec, q, point, re, im);
        const std::size_t first = (columnOf[i] * products + static_cast<std::size_t>(q.harmonic)) * times;
        std::fill_n(values.begin() + static_cast<std::ptrdiff_t>(first), times, Complex(re, im));
    }
    sdfw::matrix_def m;
    m.array.type = "CDBL";
    m.array.sizes = {static_cast<std::uint32_t>(times), static_cast<std::uint32_t>(products),
                     static_cast<std::uint32_t>(columns)};
    for (const Complex& v : values) {
        m.array.values.push_back(v.real());
        m.array.values.push_back(v.imag());
    }
    m.axes = {sdfw::rdbl(spec.times, bigEndian), sdfw::rdbl(HarmonicFrequencies(spec), bigEndian)};
    sub.matrices.push_back(std::move(m));
    AddMixingIndices(spec, sub);
    sub.metadata = orders;
}

// The columns of a tone analysis's harmonics: currents, then voltages, each name once; the
// column of each quantity, the names in column order, and the number of columns. The names of
// the quantities given as 'none' follow in their lists, without a column.
std::vector<std::size_t> ToneColumns(const ResultAnalysis& spec, std::vector<std::string>& currents,
                                     std::vector<std::string>& voltages, std::size_t& count)
{
    std::map<std::pair<bool, std::string>, std::size_t> columns;
    std::vector<std::size_t> columnOf(spec.quantities.size(), kNoColumn);
    for (bool current : {true, false})
        for (std::size_t i = 0; i < spec.quantities.size(); ++i) {
            const ResultQuantity& q = spec.quantities[i];
            if (q.current != current || !q.written) continue;
            const auto [at, added] = columns.emplace(std::pair{current, q.name}, columns.size());
            columnOf[i] = at->second;
            if (added) (current ? currents : voltages).push_back(q.name);
        }
    count = columns.size();
    AppendUnwrittenNames(spec, currents, voltages);
    return columnOf;
}

// The points of a time-varying noise analysis: each its noise data and, nested, its operating
// point, a harmonic-balance analysis of the tone whose parameters are metadata entry
// `operatingPoint`.
void AddTVNoisePoints(const ResultAnalysis& spec, std::uint32_t operatingPoint, bool bigEndian,
                      sdfw::analysis_def& a)
{
    if (spec.HasContributions()) AddContributionLists(spec, bigEndian, a);
    std::vector<std::string> currents, voltages;
    std::size_t columns = 0;
    const std::vector<std::size_t> columnOf = ToneColumns(spec, currents, voltages, columns);
    for (std::size_t p = 0; p < PointCount(spec); ++p) {
        auto op = std::make_shared<sdfw::analysis_def>();
        op->type = "HB";
        op->metadata = operatingPoint;
        op->points_kind = sdfw::analysis_def::empty_points;
        op->default_currents = currents;
        op->default_voltages = voltages;
        sdfw::sub_result_def harmonics;
        AddToneMatrices(spec, columnOf, columns, p, bigEndian, harmonics);
        op->subs.push_back(std::move(harmonics));
        sdfw::sub_result_def sub;
        AddTVNoiseMatrices(spec, bigEndian, sub);
        sub.initial = std::move(op);
        a.subs.push_back(std::move(sub));
    }
}

// `pointMetadata` is the metadata entry the points refer to: a time-varying noise analysis's
// operating points' parameters, an envelope's integration orders.
bool MakeAnalysis(const ResultAnalysis& spec, std::uint32_t metadata, std::uint32_t pointMetadata, bool bigEndian,
                  sdfw::analysis_def& a, std::string& error)
{
    a.type = spec.type;
    a.metadata = metadata;
    const std::size_t points = PointCount(spec);
    std::vector<std::uint32_t> strides;
    std::uint32_t stride = 1;
    for (const ResultSweep& sw : spec.sweeps) {
        sdfw::sweep_def s;
        s.type = "LIST";
        s.parameter = sw.parameter;
        s.values = sw.values;
        s.start = sw.values.front();
        s.stop = sw.values.back();
        a.sweeps.push_back(std::move(s));
        strides.push_back(sw.values.size() > 1 ? stride : 0);
        stride *= static_cast<std::uint32_t>(sw.values.size());
    }
    if (!strides.empty()) a.strides = strides;
    if (spec.sweeps.empty()) {
        a.points_kind = sdfw::analysis_def::empty_points; // one point
    } else {
        a.points_kind = sdfw::analysis_def::table;
        a.points = static_cast<std::uint32_t>(points);
        for (std::size_t p = 0; p < points; ++p) {
            std::size_t rest = p;
            for (const ResultSweep& sw : spec.sweeps) {
                a.point_table.push_back(sw.values[rest % sw.values.size()]);
                rest /= sw.values.size();
            }
        }
    }
    if (spec.IsTVNoise()) {
        AddTVNoisePoints(spec, pointMetadata, bigEndian, a);
        return true;
    }
    if (spec.IsNetwork() || spec.IsTone()) {
        // One sub-result per point.
        std::vector<std::string> currents, voltages;
        std::size_t columns = 0;
        const std::vector<std::size_t> columnOf = ToneColumns(spec, currents, voltages, columns);
        if (spec.IsTone()) {
            a.default_currents = currents;
            a.default_voltages = voltages;
        }
        std::vector<std::vector<Complex>> s, y;
        if (spec.IsNetwork() && !NetworkMatrices(spec, s, y, error)) return false;
        if (spec.HasContributions()) AddContributionLists(spec, bigEndian, a);
        for (std::size_t p = 0; p < points; ++p) {
            sdfw::sub_result_def sub;
            if (spec.IsNetwork()) {
                AddNetworkMatrices(spec, s, y, bigEndian, sub);
                if (spec.ports.size() == 2) AddTwoPortMatrices(spec, s, sub);
                if (spec.HasContributions()) AddContributionMatrix(spec, sub);
            } else if (spec.IsEnvelope())
                AddEnvelopeMatrices(spec, columnOf, columns, p, pointMetadata, bigEndian, sub);
            else
                AddToneMatrices(spec, columnOf, columns, p, bigEndian, sub);
            a.subs.push_back(std::move(sub));
        }
        return true;
    }
    // Element order: currents, then voltages.
    std::vector<const ResultQuantity*> elements;
    bool complex = false;
    for (bool currents : {true, false})
        for (const ResultQuantity& q : spec.quantities)
            if (q.current == currents && q.written) {
                elements.push_back(&q);
                (currents ? a.default_currents : a.default_voltages).push_back(q.name);
                complex = complex || q.complex;
            }
    AppendUnwrittenNames(spec, a.default_currents, a.default_voltages);
    // Points [first, first + count) as the rows of one sub-result's matrix, each row `times`
    // times over (then along the times, the axis of the rows, with the integration orders).
    auto addRows = [&](std::size_t first, std::size_t count, const std::vector<double>* times) {
        const std::size_t repeat = times ? times->size() : 1;
        sdfw::sub_result_def sub;
        sdfw::matrix_def m;
        m.array.type = complex ? "CDBL" : "RDBL";
        m.array.sizes = {static_cast<std::uint32_t>(count * repeat), static_cast<std::uint32_t>(elements.size())};
        m.array.values.reserve(count * repeat * elements.size() * (complex ? 2 : 1));
        for (const ResultQuantity* q : elements)
            for (std::size_t p = first; p < first + count; ++p) {
                double re = 0, im = 0;
                QuantityValue(spec, *q, p, re, im);
                for (std::size_t k = 0; k < repeat; ++k) {
                    m.array.values.push_back(re);
                    if (complex) m.array.values.push_back(im);
                }
            }
        if (times) {
            m.axes = {sdfw::rdbl(*times, bigEndian)};
            sub.metadata = pointMetadata;
        }
        sub.matrices.push_back(std::move(m));
        a.subs.push_back(std::move(sub));
    };
    // An operating-point analysis solves each point on its own: a sub-result per point; so
    // does a transient analysis, over its times (its waveforms are steady: each quantity's
    // value at the point at every time).
    if (spec.type == "DC" || spec.type == "OP") {
        for (std::size_t p = 0; p < points; ++p) addRows(p, 1, nullptr);
    } else if (spec.IsTransient()) {
        for (std::size_t p = 0; p < points; ++p) addRows(p, 1, &spec.times);
    } else {
        addRows(0, points, nullptr);
    }
    return true;
}

} // namespace

bool WriteResultFile(const ResultSpec& spec, const std::string& path, std::string& error)
{
    sdfw::file_def f;
    f.big_endian = !spec.littleEndian;
    // Metadata entry 0 is never referred to; entry k > 0 holds a named analysis's id.
    f.metadata.push_back(sdfw::structure({{"filler", sdfw::rdbl({0}, f.big_endian)}}));
    for (const ResultAnalysis& a : spec.analyses) {
        std::vector<std::pair<std::string, sdfw::chunk>> parameters, members;
        if (!a.name.empty()) parameters.emplace_back("analysis_id", sdfw::txts({a.name}));
        // A time-varying noise analysis's tone belongs to its operating points; the points of
        // an envelope or a transient analysis share the integration orders of its times (the
        // first 0, the others 1), and a transient analysis gives its stop time.
        std::uint32_t pointMetadata = 0;
        if (a.IsTransient()) parameters.emplace_back("tstop", sdfw::rdbl({a.times.back()}, f.big_endian));
        if (a.IsEnvelope() || a.IsTransient()) {
            std::vector<std::int32_t> orders(a.times.size(), 1);
            if (!orders.empty()) orders.front() = 0;
            pointMetadata = static_cast<std::uint32_t>(f.metadata.size());
            f.metadata.push_back(sdfw::structure({{"order", sdfw::ints(orders, f.big_endian)}}));
        }
        if (a.IsTVNoise()) {
            pointMetadata = static_cast<std::uint32_t>(f.metadata.size());
            f.metadata.push_back(sdfw::structure(
                {{"PARAMETERS", sdfw::structure({{"max_k", sdfw::ints({a.order}, f.big_endian)},
                                                 {"tones", sdfw::rdbl({a.tone}, f.big_endian)}})}}));
        } else if (a.IsTone()) {
            parameters.emplace_back("max_k", sdfw::ints({a.order}, f.big_endian));
            parameters.emplace_back("tones", sdfw::rdbl({a.tone}, f.big_endian));
        }
        if (!parameters.empty()) members.emplace_back("PARAMETERS", sdfw::structure(parameters));
        if (a.IsNetwork()) {
            std::vector<std::pair<double, double>> impedances;
            for (const ResultPort& p : a.ports) impedances.emplace_back(p.ohms, 0.0);
            members.emplace_back("PORT_INFO", sdfw::structure({{"impedances", sdfw::cdbl(impedances, f.big_endian)}}));
        }
        std::uint32_t metadata = 0;
        if (!members.empty()) {
            metadata = static_cast<std::uint32_t>(f.metadata.size());
            f.metadata.push_back(sdfw::structure(members));
        }
        sdfw::analysis_def written;
        if (!MakeAnalysis(a, metadata, pointMetadata, f.big_endian, written, error)) return false;
        f.analyses.push_back(std::move(written));
    }
    const sdfw::bytes bytes = sdfw::write(f);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) {
        error = std::strerror(errno);
        return false;
    }
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) {
        error = "the file could not be written";
        return false;
    }
    error = std::to_string(bytes.size()) + " bytes";
    return true;
}

} // namespace engine_tool
