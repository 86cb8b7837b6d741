/*
 * Catalogues the currents and voltages of an envelope analysis and answers their curves, one
 * mixing product at a time. The constructor reads the tones and then lists each name under the
 * domains that show it, joined with a mixing product where a curve belongs to just one.
 * GetComplexCurve splits such a joined name again, looks up the category the catalogue gave it and
 * collects the values of the matching points through a quantity object. GetRealCurve takes the I/Q
 * channels from that complex curve and leaves other requests to the harmonic-balance class.
 */
#include "soldata/OrvelSolutionEnvelopeData.h"

#include "platform/host/core/Assert.h"
#include "resultfile/sdf_reader_interface.h"
#include "setups/AnalysisKind.h"
#include "soldata/OrvelSolutionQuantity.h"
#include "soldata/OrvelSolutionUtility.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

namespace {

const char kSource[] = "OrvelSolutionEnvelopeData";

} // namespace

OrvelSolutionEnvelopeData::OrvelSolutionEnvelopeData(int analysisIndex, orvel::sdf_reader_interface* reader)
    : OrvelSolutionHBData(analysisIndex, reader, kAnalysisEnvelope)
{
    // The tones come first because BuildQuantityLists joins names with the mixing products. That
    // method is virtual, but a call made during construction reaches this class's version, even
    // when the object being built is of a further derived class.
    ReadTones();
    BuildQuantityLists();
    OrvelSolutionBaseData::LoadSweeps();
}

// Has the signature of SolutionDataMaker, so it can fill a row of Load's type table. The caller
// owns the new object.
OrvelSolutionBaseData* OrvelSolutionEnvelopeData::Create(int analysisIndex, orvel::sdf_reader_interface* reader)
{
    return new OrvelSolutionEnvelopeData(analysisIndex, reader);
}

void OrvelSolutionEnvelopeData::BuildQuantityLists()
{
    // No bucket "All": every list goes to the domains that show it.
    const std::vector<AString>& products = GetMixingProductNames();
    // Enters one kind of quantity, currents or voltages, under its three categories. The category
    // texts must stay equal to those ElementType and IsIQCategory compare in
    // OrvelSolutionEnvelopeQuantity.cpp; a text changed only here would make the quantity refuse
    // the request.
    auto addGroup = [&](const wchar_t* category, const wchar_t* iqCategory, const wchar_t* constellationCategory,
                        const std::vector<AString>& names) {
        std::vector<AString> indexed;
        AppendIndexedQuantityNames(names, products, indexed);
        // The waveform domains get the plain names, because a waveform combines the products; the
        // next two domains get one entry per product.
        AddQuantityList(L"Time", category, names);
        AddQuantityList(L"Transient Time", category, names);
        AddQuantityList(L"Time-Frequency", category, indexed);
        AddQuantityList(L"Spectral", category, indexed);
        std::vector<AString> channels;
        AppendPrefixedNames(channels, L"Ich", names, true);
        AppendPrefixedNames(channels, L"Qch", names, true);
        // The helpers append, so both work lists must be emptied before reuse, or envelope names
        // would turn up among the channels.
        indexed.clear();
        AppendIndexedQuantityNames(channels, products, indexed);
        AddQuantityList(L"Time", iqCategory, indexed);
        channels.clear();
        AppendPrefixedNames(channels, L"IQ", names, true);
        indexed.clear();
        AppendIndexedQuantityNames(channels, products, indexed);
        AddQuantityList(L"Time", constellationCategory, indexed);
    };
    std::vector<std::string> narrow;
    std::vector<AString> names;
    m_reader->get_current_names(0, narrow);
    std::sort(narrow.begin(), narrow.end());
    AppendQuantityNamesFromNarrow(names, L"I", narrow, false);
    addGroup(L"Current", L"IQ Current", L"Conste IQ Current", names);
    // Without this the currents would be listed again as voltages.
    names.clear();
    m_reader->get_voltage_names(0, narrow);
    std::sort(narrow.begin(), narrow.end());
    AppendQuantityNamesFromNarrow(names, L"V", narrow, true);
    addGroup(L"Voltage", L"IQ Voltage", L"Conste IQ Voltage", names);
}

int OrvelSolutionEnvelopeData::GetRealCurve(const AString& domain, const AString& quantity,
                                            const Variation& variation, const AString& sweep,
                                            const std::vector<double>& xValues, std::vector<double>& xOut,
                                            std::vector<double>& yOut)
{
    // The in-phase channel is the real part of the complex curve and the quadrature channel its
    // imaginary part, already scaled and signed by GetComplexCurve. The part not asked for is
    // dropped.
    const bool inPhase = quantity.StartsWith(L"Ich(");
    if (domain == L"Time" && (inPhase || quantity.StartsWith(L"Qch("))) {
        xOut.clear();
        yOut.clear();
        std::vector<double> re, im;
        GetComplexCurve(domain, quantity, variation, sweep, xValues, xOut, re, im);
        yOut = inPhase ? std::move(re) : std::move(im);
        return static_cast<int>(yOut.size());
    }
    return OrvelSolutionHBData::GetRealCurve(domain, quantity, variation, sweep, xValues, xOut, yOut);
}

int OrvelSolutionEnvelopeData::GetComplexCurve(const AString& domain, const AString& quantity,
                                               const Variation& variation, const AString& sweep,
                                               const std::vector<double>& xValues, std::vector<double>& xOut,
                                               std::vector<double>& reOut, std::vector<double>& imOut)
{
    // Cleared before the first check, so every early return of 0 leaves the outputs empty.
    xOut.clear();
    reOut.clear();
    imOut.clear();
    if (!BRV_ASSERT_TEXT(kSource,
                         domain.EqualsNoCase(L"Time-Frequency") || domain.EqualsNoCase(L"Spectral") ||
                             domain.EqualsNoCase(L"Time"),
                         "false"))
        return 0;
    AString base;
    std::vector<AString> indices;
    ParseAngleIndexedName(quantity, base, indices);
    if (!BRV_ASSERT_TEXT(kSource, indices.size() == 1, "false")) return 0;
    const int product = FindMixingProduct(indices[0]);
    if (product < 0) return 0;
    AString category;
    // The category is looked up by the full name, since that is what the catalogue lists, while
    // the quantity object is created from the base name and gets the product as an index later.
    FindCategory(domain, quantity, category);
    std::unique_ptr<OrvelSolutionQuantity> q(CreateSolutionQuantity(base, category, domain, m_analysis_kind, m_reader));
    if (!q) return 0;

    const bool spectral = domain.EqualsNoCase(L"Spectral");
    const bool time = domain == L"Time";
    // Products other than DC count twice. For product 1 a stored 0.3 + 0.2i becomes 0.6 and 0.4 in
    // "Time-Frequency" but 0.6 and -0.4 in "Time"; for product 0 in "Time" the imaginary part is
    // 0.
    const double scale = product == 0 ? 1.0 : 2.0;
    std::vector<double> x, frequencies, re, im;
    for (uint32_t point : MatchPoints(variation, sweep, xValues)) {
        q->GetXValues(point, x);
        const std::vector<double>* xs = &x;
        if (spectral) {
            // The offsets i / T from the product, T the last time, for i = 1 - m .. m - 1.
            frequencies.clear();
            // This gives 2m - 1 offsets, the number TwoSidedSpectrum yields for n samples: n = 8
            // gives m = 4 and i = -3 .. 3, seven values. Both places must keep the same rounding.
            // With fewer than two times the loop does not run, so x.back() is not read on an empty
            // list.
            const size_t n = x.size();
            const long m = static_cast<long>(std::floor(double(n) / 2) + 0.00001);
            for (long i = 1 - m; i <= m - 1; ++i) frequencies.push_back(double(i) / x.back());
            xs = &frequencies;
        }
        // GetValuesAtIndices appends, so values left from the previous point would spoil the
        // length check below.
        re.clear();
        im.clear();
        q->GetValuesAtIndices(point, re, im, {static_cast<unsigned>(product)});
        if (!BRV_ASSERT_TEXT(kSource, re.size() == im.size(), "false")) {
            xOut.clear();
            reOut.clear();
            imOut.clear();
            return 0;
        }
        // A point whose values do not pair with its x values adds nothing.
        if (!BRV_ASSERT_TEXT(kSource, re.size() == xs->size(),
                             "trace_data_real.size() == trace_data_imag.size() && trace_data_real.size() == "
                             "x_axis_data.size()"))
            continue;
        // The x values go in only after the lengths have matched, which keeps the three outputs
        // equally long across points.
        xOut.insert(xOut.end(), xs->begin(), xs->end());
        for (size_t i = 0; i < re.size(); ++i) {
            reOut.push_back(scale * re[i]);
            imOut.push_back(time ? (product == 0 ? 0.0 : -2.0 * im[i]) : scale * im[i]);
        }
    }
    return static_cast<int>(reOut.size());
}
