/*
 * Turns a solved harmonic-balance or linear-network analysis into the packed text of an ENMF
 * model. Both exporters make the analysis current in the reader, expand the extractor's sweeps
 * into combinations, declare the variables, and write one data set per combination: a header row
 * of fixed values, the column formats, then the data points. Header values must follow the order
 * of the declared variables, and row values the order of the formats. The caller's string is
 * assigned last, so a failed step leaves it as it was.
 */
#include "soldata/OrvelSolutionExport.h"

#include "extract/OrvelSimDataExtractor.h"
#include "network/ENMFData.h"
#include "platform/host/core/Assert.h"
#include "platform/host/report/ReportDefinition.h"
#include "platform/host/values/SubsweepVector.h"
#include "platform/host/values/Sweep.h"
#include "platform/host/values/Value.h"
#include "platform/host/values/Variable.h"
#include "resultfile/sdf_reader_interface.h"
#include "soldata/OrvelSolutionBaseData.h"
#include "soldata/OrvelSolutionData.h"
#include "soldata/SubsweepHandler.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>

namespace {

constexpr const char* kSource = "OrvelSolutionUtility";
constexpr double kDegreesPerRadian = 57.29577951308232;
// Written where a power or noise factor has no finite logarithm.
constexpr double kNoValue = -1e20;
// Most combinations an export walks: beyond it the model could not be held in memory.
constexpr long long kMaxCombinations = 1000000;

// ENMF table indices.
constexpr int kModelEnmf = 1;
constexpr int kUnitNone = -1, kUnitDbm = 0, kUnitCel = 6, kUnitPerOhm = 8, kUnitDb = 12, kUnitHz = 13;
constexpr int kFormatReal = 0, kFormatRI = 1, kFormatMA = 2;

using Complex = std::complex<double>;

// A failed step: the assertion names the line of the caller.
#define EXPORT_FAIL() BRV_ASSERT_SRC(kSource, false)

double DecibelOrNone(double ratio, double offset)
{
    // A ratio of 0 gives minus infinity and a negative one NaN; both become kNoValue. The offset
    // 30 turns watts into dBm: 0.001 W gives 10 * (-3) + 30 = 0.
    const double v = 10.0 * std::log10(ratio) + offset;
    return std::isfinite(v) ? v : kNoValue;
}

double DegreesOf(Complex z)
{
    // atan2 keeps the quadrant, so the angle lies within -180 to 180: -1 + 0i gives 180, where
    // atan(im / re) would give 0.
    return std::atan2(z.imag(), z.real()) * kDegreesPerRadian;
}

Variation ToVariation(const SweepCombination& combination)
{
    return Variation(combination.begin(), combination.end());
}

bool IsTemperature(const AString& name)
{
    return name.EqualsNoCase(AString(val::kIntrinsicTemp));
}

// The analysis made current, or null (with the assertion) when it is not there.
OrvelSolutionBaseData* SelectAnalysis(OrvelSolutionData* data, const AString& analysis)
{
    OrvelSolutionBaseData* a = data ? data->FindAnalysis(analysis) : nullptr;
    if (!a) {
        EXPORT_FAIL();
        return nullptr;
    }
    // Must precede the exporters' reads of sweeps, impedances and curves, which go to whichever
    // analysis is current.
    a->SelectInReader();
    return a;
}

// Runs an export body; reader errors and exhausted memory end it as a failure.
template <class Body>
bool Guarded(Body body)
{
    // The empty handlers fall through to the failing return below; an exception of another type
    // passes on to the caller.
    try {
        return body();
    } catch (const orvel::sdf_reader_interface::sdf_reader_interface_error&) {
    } catch (const std::bad_alloc&) {
    } catch (const std::length_error&) {
    }
    return EXPORT_FAIL();
}

// One spectral curve of a harmonic-balance point.
struct Spectrum {
    // Parallel arrays: entry i of re and im belongs to x[i]. At makes no range check, so the
    // exporter compares the lengths first.
    std::vector<double> x, re, im;
    Complex At(size_t i) const { return Complex(re[i], im[i]); }
};

bool ReadSpectrum(OrvelSolutionBaseData& a, const AString& name, const Variation& point, Spectrum& s)
{
    a.GetComplexCurve(AString(L"Spectral"), name, point, AString(), {}, s.x, s.re, s.im);
    return !s.x.empty() && !s.re.empty() && !s.im.empty();
}

// The port's reference impedance; a port without one (or with zero) gives no power waves.
bool PortImpedance(OrvelSolutionBaseData& a, const AString& port, Complex& z)
{
    double re = 0.0, im = 0.0;
    if (!a.GetPortImpedance(port, re, im)) return false;
    z = Complex(re, im);
    return z != Complex(0.0, 0.0);
}

void BeginModel(CENMFData& model, const wchar_t* block)
{
    model.BeginBlock(AString(block));
    model.SetModelType(kModelEnmf);
}

}  // namespace

// Numbers the combinations from 0 and reads each number as digits in a mixed base, one digit per
// non-primary sweep, whose value count is the base. When a named primary sweep is missing the
// answer is false although the lists are filled, so callers must test the answer, not the lists.
bool EnumerateSweepCombinations(const OrvelSimDataExtractor* extractor, std::vector<SweepCombination>& combinations,
                                std::vector<std::vector<double>>& firstSweepValues, AString* primaryName)
{
    combinations.clear();
    firstSweepValues.clear();
    if (!extractor) return false;

    // The report system's value context for export queries; only the domain and calculation
    // type take part here.
    const SimValueContext context(3, 0);
    std::vector<std::unique_ptr<Sweep>> sweeps;
    extractor->GetSweeps(sweeps, -1, context, 0, 1);
    if (sweeps.empty()) return false;

    SubsweepVector subsweeps;
    for (const auto& sweep : sweeps) subsweeps.Add(*sweep, true);
    const auto subsweepName = [&subsweeps](int i) {
        const Variable* v = subsweeps.GetVariable(i);
        return v ? v->GetName() : subsweeps.Get(i)->name;
    };
    // Must come before the counting, which compares each name with the primary one. With a null
    // primaryName no sweep is left out.
    if (primaryName && primaryName->empty() && subsweeps.GetCount() > 0) *primaryName = subsweepName(0);
    const auto isPrimary = [primaryName](const AString& name) {
        return primaryName && name.EqualsNoCase(*primaryName);
    };

    bool primaryFound = false;
    // Starting at 1 leaves one combination without entries when the primary sweep is the only one.
    // Sweeps without values do not multiply, as a factor of 0 would wipe out the others.
    long long count = 1;
    for (int i = 0; i < subsweeps.GetCount(); ++i) {
        const size_t w = subsweeps.Get(i)->values.size();
        // The product is capped after each factor, so it stays small however many sweeps follow:
        // 2000 by 1000 values stops at 1000001 and is refused before anything is allocated.
        if (isPrimary(subsweepName(i)))
            primaryFound = true;
        else if (w != 0)
            count = std::min(count * static_cast<long long>(w), kMaxCombinations + 1);
    }
    if (count > kMaxCombinations) return EXPORT_FAIL();

    combinations.resize(static_cast<size_t>(count));
    firstSweepValues.resize(static_cast<size_t>(count));
    for (size_t k = 0; k < combinations.size(); ++k) {
        // Peels the digits off k, first sweep fastest. With sweeps of 2 and 3 values, k = 4 gives
        // 4 % 2 = 0, the first value, then r = 4 / 2 = 2 and 2 % 3 = 2, the third value.
        size_t r = k;
        for (int i = 0; i < subsweeps.GetCount(); ++i) {
            const std::vector<double>& values = subsweeps.Get(i)->values;
            const size_t n = values.size();
            if (n == 0) continue;
            const double v = values[r % n];
            const AString name = subsweepName(i);
            // A Monte Carlo sweep uses up its digit but stores no entry, so combinations that
            // differ only in it have equal entries.
            if (IsMonteCarloSweepName(name)) {
                r /= n;
                continue;
            }
            // The primary sweep was not counted, so r must not be divided by its length.
            if (isPrimary(name)) continue;
            combinations[k][SweepValueKeyName(name)] = v;
            // Stays empty when the first sweep is the primary one, a Monte Carlo sweep or without
            // values. The value is recorded ahead of the temperature conversion below.
            if (i == 0) firstSweepValues[k].push_back(v);
            r /= n;
        }
        ConvertTemperatureEntriesFromSI(combinations[k]);
    }
    return !primaryName || primaryFound;
}

namespace {

// The combinations a model's data sets follow: at least one (an empty one, with the
// assertion, when there are none); false (with the assertion) when they cannot be enumerated.
bool ModelCombinations(const OrvelSimDataExtractor* extractor, const AString& primary,
                       std::vector<SweepCombination>& combinations)
{
    std::vector<std::vector<double>> firstValues;
    AString name = primary;
    if (!EnumerateSweepCombinations(extractor, combinations, firstValues, &name)) return EXPORT_FAIL();
    if (combinations.empty()) {
        EXPORT_FAIL();
        combinations.emplace_back();
    }
    return true;
}

}  // namespace

// Writes one data point per input power, with two numbers per spectral line: the output power in
// dBm and the phase of the outgoing wave at the output against the incoming wave at the input. The
// input power is the primary sweep, so it varies within a data set while the other variables tell
// the data sets apart.
bool ExportHBSolutionToENMF(const AString& analysis, const OrvelSimDataExtractor* extractor, OrvelSolutionData* data,
                            const std::vector<AString>&, AString& packed)
{
    return Guarded([&] {
        OrvelSolutionBaseData* a = SelectAnalysis(data, analysis);
        if (!a) return false;
        CENMFData model;
        BeginModel(model, L"Block_1");
        const AString primary(L"rfin1");
        std::vector<SweepCombination> combinations;
        if (!ModelCombinations(extractor, primary, combinations)) return false;
        std::vector<double> inputPowers;
        if (a->GetSweepValues(primary, inputPowers) == 0 || inputPowers.empty()) return EXPORT_FAIL();

        // Declared in the order of the header row: the fundamental, then the combination's entries
        // in map order. P1 is the independent variable, so the header has no value for it. The
        // first combination can stand for the others because they take their entries from the same
        // sweeps.
        model.AddVarDef(AString(L"Tone1"), kUnitHz, true, false);
        for (const auto& [name, value] : combinations.front()) {
            if (IsTemperature(name))
                model.AddVarDef(name, kUnitCel, true, false);
            else if (!name.EqualsNoCase(AString(L"Tone1")))
                model.AddVarDef(name, kUnitNone, true, false);
        }
        model.AddVarDef(AString(L"P1"), kUnitDbm, true, false);

        std::vector<std::string> inputNames, powerNames;
        a->GetInputPowerNames(inputNames);
        a->GetPowerNames(powerNames);
        if (inputNames.empty()) return EXPORT_FAIL();
        // The output is the first power name that is not an input: with powers Port1 and Port2 and
        // input Port1 it is Port2.
        const auto output = std::find_if(powerNames.begin(), powerNames.end(), [&](const std::string& n) {
            return std::find(inputNames.begin(), inputNames.end(), n) == inputNames.end();
        });
        if (output == powerNames.end()) return EXPORT_FAIL();
        const AString in = AString::FromUTF8(inputNames.front()), out = AString::FromUTF8(*output);
        // Without both reference impedances the power waves, and so every phase, are undefined:
        // such a model is refused rather than written full of non-numbers.
        Complex zin, zout;
        if (!PortImpedance(*a, in, zin) || !PortImpedance(*a, out, zout)) return EXPORT_FAIL();
        const Complex sqrtZin = std::sqrt(zin), sqrtZout = std::sqrt(zout);
        const AString pOut = AString(L"P(") + out + L")", vIn = AString(L"V(") + in + L")",
                      vOut = AString(L"V(") + out + L")",
                      iIn = AString(L"I(") + in + L")", iOut = AString(L"I(") + out + L")";

        for (const SweepCombination& combination : combinations) {
            // Kept across the input powers of one data set. The first line above DC sets the
            // fundamental that later lines and powers are measured against, and the formats are
            // added during the first power alone.
            double f0 = 0.0;
            bool haveFundamental = false, formatsAdded = false;
            for (double p : inputPowers) {
                SweepCombination point = combination;
                point[primary] = p;
                const Variation variation = ToVariation(point);
                Spectrum sVin, sIin, sVout, sIout, sPout;
                if (!ReadSpectrum(*a, vIn, variation, sVin) || !ReadSpectrum(*a, iIn, variation, sIin) ||
                    !ReadSpectrum(*a, vOut, variation, sVout) || !ReadSpectrum(*a, iOut, variation, sIout) ||
                    !ReadSpectrum(*a, pOut, variation, sPout))
                    return EXPORT_FAIL();
                // Every curve must reach each line of the first one's axis.
                const size_t lines = sVin.x.size();
                for (const Spectrum* s : {&sVin, &sIin, &sVout, &sIout, &sPout})
                    if (s->re.size() < lines || s->im.size() < lines) return EXPORT_FAIL();

                std::vector<double> row;
                for (size_t i = 0; i < lines; ++i) {
                    const double f = sVin.x[i];
                    if (std::fabs(f) < 1e-4) continue;  // the DC line
                    if (f < 0) {
                        EXPORT_FAIL();
                        continue;
                    }
                    int h = 1;
                    if (!haveFundamental) {
                        haveFundamental = true;
                        f0 = f;
                        std::vector<double> header{f0};
                        for (const auto& [name, value] : combination) header.push_back(value);
                        // The data set can begin only here, since its header needs the
                        // fundamental. A combination of two entries gives a header of three
                        // numbers.
                        model.BeginDataSet();
                        model.AddDataRow(header);
                        if (CENMFDataBlock* block = model.GetCurrentBlock()) block->SetIndependentVar(AString(L"P1"));
                    } else {
                        const double ratio = f / f0;
                        // Rounds to the nearest multiple. 2e9 over 1e9 gives 2 and passes; 2.5e9
                        // gives 3, which is 0.5 off the ratio, so a spectrum with a line that is
                        // no harmonic is refused.
                        h = static_cast<int>(ratio + 0.5);
                        if (f < f0 - 1e-4 || std::fabs(h - ratio) > 1e-4) return EXPORT_FAIL();
                    }
                    // Each format covers two numbers, magnitude and angle, so formats must be
                    // added in the same line order in which the row is filled.
                    if (!formatsAdded) model.AddFormatSpec(AString::Format(L"ampm2<h%d>", h), kFormatMA, kUnitDbm);
                    row.push_back(DecibelOrNone(sPout.re[i], 30.0));
                    const Complex a1 = (sVin.At(i) - zin * sIin.At(i)) / (2.0 * sqrtZin);
                    const Complex b2 = (sVout.At(i) + zout * sIout.At(i)) / (2.0 * sqrtZout);
                    row.push_back(DegreesOf(b2 / a1));
                }
                // P1 is declared in dBm: 0.01 W gives 10 * (-2) + 30 = 10.
                model.AddDataPoint(10.0 * std::log10(p) + 30.0, row);
                formatsAdded = true;
            }
        }
        model.EndBlock();
        packed = model.Pack();
        return true;
    });
}

// Writes one data point per frequency: two numbers for each matrix column, then the noise figure
// in dB. Frequency is the primary sweep here, while a swept input power becomes a header variable.
bool ExportLNASolutionToENMF(const AString& analysis, const OrvelSimDataExtractor* extractor, OrvelSolutionData* data,
                             const std::vector<AString>& names, AString& packed)
{
    return Guarded([&] {
        OrvelSolutionBaseData* a = SelectAnalysis(data, analysis);
        if (!a) return false;
        CENMFData model;
        BeginModel(model, L"Block_2");
        const AString primary(L"F");
        std::vector<SweepCombination> combinations;
        if (!ModelCombinations(extractor, primary, combinations)) return false;
        const auto isInputPower = [](const AString& name) { return name.EqualsNoCase(AString(L"rfin1")); };
        for (const auto& [name, value] : combinations.front()) {
            if (IsTemperature(name))
                model.AddVarDef(name, kUnitCel, true, false);
            else if (isInputPower(name))
                model.AddVarDef(AString(L"P1"), kUnitDbm, true, false);
            else
                model.AddVarDef(name, kUnitNone, true, false);
        }
        model.AddVarDef(AString(L"Tone1"), kUnitHz, true, false);

        std::vector<double> frequencies;
        if (a->GetSweepValues(primary, frequencies) == 0 || frequencies.empty()) return EXPORT_FAIL();

        for (const SweepCombination& combination : combinations) {
            std::vector<double> header;
            // Same map order as the declarations above. P1 is declared in dBm, so 0.001 W becomes
            // 0.
            for (const auto& [name, value] : combination)
                header.push_back(isInputPower(name) ? 10.0 * std::log10(value) + 30.0 : value);
            model.BeginDataSet();
            model.AddDataRow(header);
            if (CENMFDataBlock* block = model.GetCurrentBlock()) block->SetIndependentVar(AString(L"Tone1"));

            const int n = a->GetMatrixSize();
            if (n > 9) return EXPORT_FAIL();
            // The columns, each written in its own form (S as magnitude and angle, Y as real and
            // imaginary part); a short list or a name of neither kind ends the columns there.
            std::vector<std::pair<AString, bool>> columns;  // name, S form
            bool sMode = false;
            const size_t wanted = n > 0 ? static_cast<size_t>(n) * static_cast<size_t>(n) : 0;
            for (size_t i = 0; i < wanted; ++i) {
                if (i >= names.size()) {
                    EXPORT_FAIL();
                    break;
                }
                const AString& name = names[i];
                if (name.StartsWith(AString(L"S"))) {
                    // A list mixing S and Y names is reported, yet the form still comes from the
                    // name itself, so a column's numbers match its own format.
                    BRV_ASSERT_TEXT(kSource, sMode || i == 0, "isSParam || i == 0");
                    sMode = true;
                    model.AddFormatSpec(name, kFormatMA, kUnitNone);
                } else if (name.StartsWith(AString(L"Y"))) {
                    BRV_ASSERT_TEXT(kSource, !sMode, "!isSParam");
                    sMode = false;
                    model.AddFormatSpec(name, kFormatRI, kUnitPerOhm);
                } else {
                    EXPORT_FAIL();
                    break;
                }
                columns.emplace_back(name, sMode);
            }
            model.AddFormatSpec(AString(L"NF"), kFormatReal, kUnitDb);

            const Variation variation = ToVariation(combination);
            std::vector<double> nfX, nf;
            a->GetRealCurve(AString(), AString(L"NF"), variation, primary, frequencies, nfX, nf);
            // Rows index the noise curve by frequency position, so a curve of another length would
            // pair values with wrong frequencies.
            if (nf.size() != frequencies.size()) return EXPORT_FAIL();

            // Each column's curve is read once over all frequencies: it must give one value per
            // frequency, as one read per frequency would.
            std::vector<std::vector<double>> columnRe(columns.size()), columnIm(columns.size());
            for (size_t c = 0; c < columns.size(); ++c) {
                std::vector<double> x;
                a->GetComplexCurve(AString(), columns[c].first, variation, primary, frequencies, x, columnRe[c],
                                   columnIm[c]);
                if (columnRe[c].size() != frequencies.size() || columnIm[c].size() != frequencies.size())
                    return EXPORT_FAIL();
            }
            for (size_t fi = 0; fi < frequencies.size(); ++fi) {
                std::vector<double> row;
                row.reserve(2 * columns.size() + 1);
                for (size_t c = 0; c < columns.size(); ++c) {
                    const bool sForm = columns[c].second;
                    const Complex z(columnRe[c][fi], columnIm[c][fi]);
                    if (sForm) {
                        row.push_back(std::abs(z));
                        row.push_back(DegreesOf(z));
                    } else {
                        row.push_back(z.real());
                        row.push_back(z.imag());
                    }
                }
                // The curve holds the noise factor as a plain ratio: 2 gives about 3.01 dB. It
                // goes last because its format was added last.
                row.push_back(DecibelOrNone(nf[fi], 0.0));
                model.AddDataPoint(frequencies[fi], row);
            }
        }
        model.EndBlock();
        packed = model.Pack();
        return true;
    });
}
