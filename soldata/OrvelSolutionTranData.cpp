/*
 * Serves time-domain results: the time span, decimated waveforms and spectra computed on request.
 * Both curve methods resolve the quantity's category, create a temporary quantity object, and
 * append the result of each matching point to the output vectors, with no marker between points.
 * Decimation keeps the time values in a per-point cache shared by later calls, while spectra use
 * the settings last stored by SetTransientSpectrumSettings.
 */
#include "soldata/OrvelSolutionTranData.h"

#include "platform/host/core/Assert.h"
#include "resultfile/sdf_reader_interface.h"
#include "setups/AnalysisKind.h"
#include "soldata/OrvelSolutionQuantity.h"
#include "soldata/OrvelSolutionTransform.h"

#include <memory>

namespace {
const char kSource[] = "OrvelSolutionTranData";
}

OrvelSolutionTranData::OrvelSolutionTranData(int analysisIndex, orvel::sdf_reader_interface* reader)
    : OrvelSolutionBaseData(analysisIndex, reader, kAnalysisTRAN)
{
    OrvelSolutionBaseData::BuildQuantityLists();
    OrvelSolutionBaseData::LoadSweeps();
    // One empty vector per point; empty means the times have not been read yet.
    m_point_cache.assign(m_reader->get_point_count(), {});
}

OrvelSolutionTranData::~OrvelSolutionTranData() = default;

OrvelSolutionBaseData* OrvelSolutionTranData::Create(int analysisIndex, orvel::sdf_reader_interface* reader)
{
    return new OrvelSolutionTranData(analysisIndex, reader);
}

void OrvelSolutionTranData::GetTimeSpan(const AString&, const AString&, const AString&, double& start, double& stop)
{
    // Set first, so that each early return below leaves the span 0 to 0.
    start = 0;
    stop = 0;
    const uint32_t metadata = m_reader->get_analysis_metadata();
    if (m_reader->member_type(metadata, "PARAMETERS") == 0) return;
    const uint32_t parameters = m_reader->structure_index(metadata, "PARAMETERS");
    if (m_reader->member_type(parameters, "tstop") == 0) return;
    std::vector<double> tstop;
    m_reader->member_values(parameters, "tstop", tstop);
    if (!tstop.empty()) stop = tstop.front();
}

// Only stores the values. Spectra already returned are unaffected; the next GetComplexCurve call
// uses the new settings.
void OrvelSolutionTranData::SetTransientSpectrumSettings(double start, double stop, int maxHarmonic, int samples,
                                                         int integrationType)
{
    m_start = start;
    m_stop = stop;
    m_max_harmonic = maxHarmonic;
    m_samples = samples;
    m_integration_type = integrationType;
}

int OrvelSolutionTranData::GetDecimatedCurve(const AString& domain, const AString& quantity,
                                             const Variation& variation, const AString& sweep,
                                             const std::vector<double>& xValues, std::vector<double>& xOut,
                                             std::vector<double>& yOut, double a, double b, double c)
{
    xOut.clear();
    yOut.clear();
    AString category;
    // The bracketed lookup is tried only if the plain one fails. Its result is not checked here:
    // an unusable quantity shows as a null object below, giving 0 and empty outputs.
    if (!FindCategory(domain, quantity, category)) FindCategoryBracketed(domain, quantity, category);
    std::unique_ptr<OrvelSolutionQuantity> q(
        CreateSolutionQuantity(quantity, category, domain, m_analysis_kind, m_reader));
    if (!q) return 0;
    std::vector<double> y, outX, outY;
    std::vector<int32_t> orders;
    for (uint32_t point : MatchPoints(variation, sweep, xValues)) {
        if (point >= m_point_cache.size()) continue;
        // A reference into the cache, so the values read below are kept for other quantities at
        // this point. A point that has no time values stays empty and is read, and counted, on
        // each call.
        std::vector<double>& times = m_point_cache[point];
        if (times.empty()) {
            q->GetXValues(point, times);
            ++m_time_reads;
        }
        q->GetRealValues(point, y);
        // Without this, a point lacking the "order" member would be decimated with the orders of
        // the point before it.
        orders.clear();
        const uint32_t record = m_reader->get_sub_result_metadata(point);
        if (m_reader->member_type(record, "order") != 0) m_reader->member_values(record, "order", orders);
        if (DecimateMinMax(times, y, orders, a, b, c, outX, outY) > 0 && !outY.empty()) {
            xOut.insert(xOut.end(), outX.begin(), outX.end());
            yOut.insert(yOut.end(), outY.begin(), outY.end());
        }
    }
    return static_cast<int>(yOut.size());
}

int OrvelSolutionTranData::GetComplexCurve(const AString& domain, const AString& quantity,
                                           const Variation& variation, const AString& sweep,
                                           const std::vector<double>& xValues, std::vector<double>& xOut,
                                           std::vector<double>& reOut, std::vector<double>& imOut)
{
    xOut.clear();
    reOut.clear();
    imOut.clear();
    AString category;
    if (!FindCategory(domain, quantity, category)) FindCategoryBracketed(domain, quantity, category);
    std::unique_ptr<OrvelSolutionQuantity> q(
        CreateSolutionQuantity(quantity, category, domain, m_analysis_kind, m_reader));
    if (!q) return 0;
    // Negative limits become 0 before the conversion; a plain cast would turn -1 into 4294967295
    // harmonics.
    const unsigned harmonics = m_max_harmonic > 0 ? static_cast<unsigned>(m_max_harmonic) : 0u;
    std::vector<double> f, re, im;
    for (uint32_t point : MatchPoints(variation, sweep, xValues)) {
        q->ComputeSpectrum(point, f, re, im, m_start, m_stop, harmonics, m_integration_type);
        // A point missing any of the three parts adds nothing, so frequencies are not appended
        // without their values.
        if (f.empty() || re.empty() || im.empty()) continue;
        xOut.insert(xOut.end(), f.begin(), f.end());
        reOut.insert(reOut.end(), re.begin(), re.end());
        imOut.insert(imOut.end(), im.begin(), im.end());
    }
    BRV_ASSERT_TEXT(kSource, reOut.size() == imOut.size(), "trace_data_real.size() == trace_data_imag.size()");
    return static_cast<int>(reOut.size());
}
