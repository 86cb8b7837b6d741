/*
 * Serves the quantity names and curves of a harmonic-balance analysis. The tone orders read at
 * construction select a shared list of mixing products, and a product's position in that list is
 * also its index into a quantity's values. In the domains Sweep and Loadpull Contour a name
 * carries such products as indices and a point yields one value; in other domains the names come
 * from the base class and a point yields a whole spectrum or waveform. Transducer gain is not read
 * but computed from two powers.
 */
#include "soldata/OrvelSolutionHBData.h"

#include "platform/host/core/Assert.h"
#include "resultfile/sdf_reader_interface.h"
#include "setups/AnalysisKind.h"
#include "soldata/OrvelMixingProducts.h"
#include "soldata/OrvelSolutionData.h"
#include "soldata/OrvelSolutionQuantity.h"
#include "soldata/OrvelSolutionTransform.h"
#include "soldata/OrvelSolutionUtility.h"

#include <cmath>
#include <map>
#include <memory>

namespace {

const char kSource[] = "OrvelSolutionHBData";

// The domains in which quantities are offered per mixing product.
bool IsSweepDomain(const AString& domain)
{
    const AString d = domain.Trimmed();
    return d.EqualsNoCase(L"Sweep") || d.EqualsNoCase(L"Loadpull Contour");
}

// The categories offered as real values: GetQuantityInfo reports them as not complex, and
// GetRealCurve takes them from the complex curve.
bool IsGainOrPower(const AString& category)
{
    return category.EqualsNoCase(L"Power") || category.EqualsNoCase(L"Transducer Gain");
}

// The names of one category of a bucket, or of all its categories for "All".
void CategoryNames(const OrvelSolutionBaseData::CategoryMap& bucket, const AString& category, bool all,
                   std::vector<AString>& names)
{
    if (all) {
        for (const auto& [c, list] : bucket) names.insert(names.end(), list.begin(), list.end());
        return;
    }
    auto it = bucket.find(category);
    if (it != bucket.end()) names.insert(names.end(), it->second.begin(), it->second.end());
}

using QuantityPtr = std::unique_ptr<OrvelSolutionQuantity>;

QuantityPtr MakeQuantity(const AString& name, const AString& category, const AString& domain, int kind,
                         orvel::sdf_reader_interface* reader)
{
    return QuantityPtr(CreateSolutionQuantity(name, category, domain, kind, reader));
}

// The single value of a quantity at one index of a point; false unless there is exactly one.
bool ValueAt(OrvelSolutionQuantity& q, uint32_t point, unsigned index, AComplex& value)
{
    // The vectors start empty, so one entry in each is the value of this index and nothing left
    // from an earlier read.
    std::vector<double> re, im;
    if (q.GetValuesAtIndices(point, re, im, {index}) != 1 || im.size() != 1) return false;
    value = AComplex(re[0], im[0]);
    return true;
}

} // namespace

// The names derived from one set of maximum orders. index is the inverse of products; for a
// repeated name emplace keeps the first position.
struct OrvelSolutionHBData::ToneModel {
    std::vector<AString> tones;
    std::vector<AString> products;
    std::map<AString, int> index;
};

// Analyses with equal orders share one model. The map holds weak references, so a model goes away
// with its last analysis; lock takes a strong reference at once, so a model found cannot expire
// before it is returned. Expired entries are dropped whenever a new model is built.
std::shared_ptr<const OrvelSolutionHBData::ToneModel> OrvelSolutionHBData::SharedToneModel(
    const std::vector<int>& maxOrders)
{
    // Models in use, by their orders; an entry lives as long as an analysis holds its model.
    static std::map<std::vector<int>, std::weak_ptr<const ToneModel>> models;
    auto it = models.find(maxOrders);
    if (it != models.end())
        if (std::shared_ptr<const ToneModel> model = it->second.lock()) return model;
    std::erase_if(models, [](const auto& entry) { return entry.second.expired(); });
    auto model = std::make_shared<ToneModel>();
    const int n = static_cast<int>(maxOrders.size());
    BuildToneNames(n, model->tones);
    NameMixingProducts(n, maxOrders, model->products);
    for (size_t i = 0; i < model->products.size(); ++i)
        model->index.emplace(model->products[i], static_cast<int>(i));
    models[maxOrders] = model;
    return model;
}

OrvelSolutionHBData::OrvelSolutionHBData(int analysisIndex, orvel::sdf_reader_interface* reader)
    : OrvelSolutionBaseData(analysisIndex, reader, kAnalysisHB)
{
    ReadTones();
    BuildQuantityLists();
    OrvelSolutionBaseData::LoadSweeps();
}

// For other analysis kinds built on this class: reads nothing from the file and sets an empty
// model, because the name getters use m_tones without a null check.
OrvelSolutionHBData::OrvelSolutionHBData(int analysisIndex, orvel::sdf_reader_interface* reader, int analysisKind)
    : OrvelSolutionBaseData(analysisIndex, reader, analysisKind), m_tones(std::make_shared<const ToneModel>())
{
}

OrvelSolutionHBData::~OrvelSolutionHBData() = default;

OrvelSolutionBaseData* OrvelSolutionHBData::Create(int analysisIndex, orvel::sdf_reader_interface* reader)
{
    return new OrvelSolutionHBData(analysisIndex, reader);
}

void OrvelSolutionHBData::ReadTones()
{
    std::vector<int32_t> orders;
    m_tone_frequencies.clear();
    const uint32_t metadata = m_reader->get_analysis_metadata();
    if (m_reader->member_type(metadata, "PARAMETERS") != 0) {
        const uint32_t parameters = m_reader->structure_index(metadata, "PARAMETERS");
        try {
            m_reader->member_values(parameters, "max_k", orders);
        } catch (const orvel::sdf_reader_interface::type_mismatch_error&) {
            orders.clear(); // stored as anything but integers: not there
        }
        // A separate try block, so that orders of a wrong type do not keep the tone frequencies
        // from being read.
        try {
            if (m_reader->member_type(parameters, "tones") != 0)
                m_reader->member_values(parameters, "tones", m_tone_frequencies);
        } catch (const orvel::sdf_reader_interface::type_mismatch_error&) {
            m_tone_frequencies.clear(); // stored as anything but numbers: not there
        }
    }
    m_max_orders.assign(orders.begin(), orders.end());
    // Without stored parameters the orders are empty and the model is the one for zero tones, so
    // m_tones is still set.
    m_tones = SharedToneModel(m_max_orders);
}

const std::vector<AString>& OrvelSolutionHBData::GetToneNames() const { return m_tones->tones; }

const std::vector<AString>& OrvelSolutionHBData::GetMixingProductNames() const { return m_tones->products; }

int OrvelSolutionHBData::FindMixingProduct(const AString& name) const
{
    auto it = m_tones->index.find(name);
    return it == m_tones->index.end() ? -1 : it->second;
}

// Adds the gains to what the base class has listed, pairing the powers with the input powers. Both
// sweep domains get the same list, because GetQuantityNames looks up a domain's own bucket by its
// name.
void OrvelSolutionHBData::BuildQuantityLists()
{
    OrvelSolutionBaseData::BuildQuantityLists();
    std::vector<std::string> powers, inputs;
    GetPowerNames(powers);
    GetInputPowerNames(inputs);
    std::vector<AString> gains;
    AppendPairQuantityNamesFromNarrow(L"TG", powers, inputs, gains);
    AddQuantityList(L"Sweep", L"Transducer Gain", gains);
    AddQuantityList(L"Loadpull Contour", L"Transducer Gain", gains);
}

// Joins two sources in the sweep domains. Quantities common to all domains get a mixing product as
// index; of the domain's own entries, gains get two indices, a product for the output and a tone
// for the input, and the others are taken as they stand. Other domains go to the base class.
int OrvelSolutionHBData::GetQuantityNames(const AString& domainText, const AString& categoryText,
                                          std::vector<AString>& names)
{
    if (!IsSweepDomain(domainText)) return OrvelSolutionBaseData::GetQuantityNames(domainText, categoryText, names);
    names.clear();
    const AString domain = domainText.Trimmed();
    const AString category = categoryText.Trimmed();
    const bool all = category == L"All";
    std::vector<AString> list;
    auto common = m_quantity_map.find(AString(L"All"));
    if (common != m_quantity_map.end()) CategoryNames(common->second, category, all, list);
    AppendIndexedQuantityNames(list, m_tones->products, names);
    auto own = m_quantity_map.find(domain);
    if (own != m_quantity_map.end()) {
        for (const auto& [c, entries] : own->second) {
            if (!all && !c.EqualsNoCase(category)) continue;
            if (c.EqualsNoCase(L"Transducer Gain"))
                AppendDoubleIndexedQuantityNames(entries, m_tones->products, m_tones->tones, names);
            else
                names.insert(names.end(), entries.begin(), entries.end());
        }
    }
    return static_cast<int>(names.size());
}

// Checks the indices first, so one unknown mixing product makes the whole name unknown, then looks
// up the name without them. The base class's complex flag is overridden, since powers and gains
// count as real here.
bool OrvelSolutionHBData::GetQuantityInfo(const AString& domain, const AString& quantity, bool& complex,
                                          AString& category)
{
    if (!IsSweepDomain(domain)) return OrvelSolutionBaseData::GetQuantityInfo(domain, quantity, complex, category);
    AString base;
    std::vector<AString> indices;
    ParseAngleIndexedName(quantity, base, indices);
    for (const AString& index : indices)
        if (FindMixingProduct(index) < 0) return false;
    if (!OrvelSolutionBaseData::GetQuantityInfo(domain, base, complex, category)) return false;
    complex = !IsGainOrPower(category);
    return true;
}

// Takes one of two routes. Powers and gains in the sweep and spectral domains are the real part of
// GetComplexCurve; other quantities are time waveforms, joined end to end over the matched points.
int OrvelSolutionHBData::GetRealCurve(const AString& domain, const AString& quantity, const Variation& variation,
                                      const AString& sweep, const std::vector<double>& xValues,
                                      std::vector<double>& xOut, std::vector<double>& yOut)
{
    xOut.clear();
    yOut.clear();
    const bool sweepDomain = IsSweepDomain(domain);
    // The index is removed only for the category lookup; GetComplexCurve receives the full name
    // and parses the index itself.
    AString lookup = quantity;
    if (sweepDomain) {
        AString indexText;
        SplitAngleIndexedName(quantity, lookup, indexText);
    }
    AString category;
    if (!FindCategory(domain, lookup, category)) FindCategoryBracketed(domain, lookup, category);
    if (IsGainOrPower(category) && (sweepDomain || domain.Trimmed().EqualsNoCase(L"Spectral"))) {
        std::vector<double> im;
        GetComplexCurve(domain, quantity, variation, sweep, xValues, xOut, yOut, im);
        return static_cast<int>(yOut.size());
    }
    QuantityPtr q = MakeQuantity(quantity, category, domain, m_analysis_kind, m_reader);
    if (!q) return 0;
    // Negative counts become 0 before the conversion, where -1 would turn into 4294967295.
    const unsigned cycles = m_harmonic_cycles > 0 ? static_cast<unsigned>(m_harmonic_cycles) : 0u;
    std::vector<double> times, values;
    for (uint32_t point : MatchPoints(variation, sweep, xValues)) {
        if (q->GetTimeWaveform(point, times, values, cycles) == 0) continue;
        xOut.insert(xOut.end(), times.begin(), times.end());
        yOut.insert(yOut.end(), values.begin(), values.end());
    }
    return static_cast<int>(xOut.size());
}

// In the sweep domains gives one value per matched point, a gain or the value at one mixing
// product; elsewhere appends the spectral lines of each point. An unknown product or a quantity
// that cannot be created gives an empty curve.
int OrvelSolutionHBData::GetComplexCurve(const AString& domain, const AString& quantity, const Variation& variation,
                                         const AString& sweep, const std::vector<double>& xValues,
                                         std::vector<double>& xOut, std::vector<double>& reOut,
                                         std::vector<double>& imOut)
{
    xOut.clear();
    reOut.clear();
    imOut.clear();
    const bool sweepDomain = IsSweepDomain(domain);
    AString base = quantity;
    std::vector<int> productIndex;
    if (sweepDomain) {
        std::vector<AString> indices;
        ParseAngleIndexedName(quantity, base, indices);
        if (!BRV_ASSERT_TEXT(kSource, indices.size() == 1 || indices.size() == 2, "false")) return 0;
        for (const AString& index : indices) {
            const int position = FindMixingProduct(index);
            if (position < 0) return 0;
            productIndex.push_back(position);
        }
    }
    AString category;
    if (!FindCategory(domain, base, category)) FindCategoryBracketed(domain, base, category);
    const bool gain = category.EqualsNoCase(L"Transducer Gain");
    QuantityPtr q, reference;
    if (gain) {
        std::vector<AString> arguments;
        if (!BRV_ASSERT_TEXT(kSource, SplitQuantityArguments(base, arguments) == 2, "false")) return 0;
        // A gain is the power at its first argument over the power at its second: TG(a,b) reads
        // P(a) and P(b).
        q = MakeQuantity(L"P(" + arguments[0] + L")", L"Power", domain, m_analysis_kind, m_reader);
        reference = MakeQuantity(L"P(" + arguments[1] + L")", L"Power", domain, m_analysis_kind, m_reader);
        if (!q || !reference) return 0;
    } else {
        q = MakeQuantity(base, category, domain, m_analysis_kind, m_reader);
        if (!q) return 0;
    }
    std::vector<double> x, re, im, lines, pointX;
    std::vector<AComplex> amplitudes;
    const std::vector<uint32_t> points = MatchPoints(variation, sweep, xValues, pointX);
    // In the sweep domain every point gives one value, at the x its point matched; the value
    // of a point at no x (a single point, no single x asked for) comes without x.
    for (size_t at = 0; at < points.size(); ++at) {
        const uint32_t point = points[at];
        // Lets the end of the loop see whether this point gave a value, so that a skipped point
        // adds no x either.
        const size_t before = reOut.size();
        if (sweepDomain && gain) {
            AComplex out, in;
            // With a single index both powers are taken at the same product; with two, the output
            // uses the first and the input the second.
            const unsigned second = static_cast<unsigned>(productIndex.size() > 1 ? productIndex[1] : productIndex[0]);
            if (!ValueAt(*q, point, static_cast<unsigned>(productIndex[0]), out) ||
                !ValueAt(*reference, point, second, in)) {
                reOut.clear();
                imOut.clear();
                return 0;
            }
            AComplex ratio = out;
            ratio /= in;
            reOut.push_back(ratio.re);
            imOut.push_back(ratio.im);
        } else if (sweepDomain) {
            q->GetComplexValues(point, re, im);
            const size_t k = static_cast<size_t>(productIndex[0]);
            // A point whose data end before this product is left out, and the curve goes on with
            // the next.
            if (k >= re.size() || k >= im.size()) continue;
            // Position 0, the DC product, keeps its stored value and the others are doubled: a
            // stored 0.5 gives 0.5 at position 0 and 1.0 at position 1.
            const double factor = k == 0 ? 1.0 : 2.0;
            reOut.push_back(re[k] * factor);
            imOut.push_back(im[k] * factor);
        } else {
            q->GetXValues(point, x);
            q->GetComplexValues(point, re, im);
            MergeSpectralLines(point, x, re, im, lines, amplitudes, m_reader);
            // Lines and amplitudes are read by the same index below, so a point where their
            // numbers differ is skipped.
            if (lines.size() != amplitudes.size()) continue;
            for (size_t i = 0; i < lines.size(); ++i) {
                // Same rule as in the sweep domains, applied after merging: the first line keeps
                // its value and later ones are doubled.
                const double factor = i == 0 ? 1.0 : 2.0;
                xOut.push_back(lines[i]);
                reOut.push_back(amplitudes[i].re * factor);
                imOut.push_back(amplitudes[i].im * factor);
            }
        }
        // A point at no x is the only point matched (MatchPoints).
        if (sweepDomain && reOut.size() > before && !std::isnan(pointX[at])) xOut.push_back(pointX[at]);
    }
    BRV_ASSERT_TEXT(kSource, reOut.size() == imOut.size(), "trace_data_real.size() == trace_data_imag.size()");
    // Counts values, not x entries: a single point without an x answers 1 with xOut empty.
    return static_cast<int>(reOut.size());
}
