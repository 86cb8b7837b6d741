// The column filler of a solution instance: one column of values of one quantity for the
// handler's current combination, read from the variation's result data, and the column of its
// x values.
#include "extract/OrvelSolutionInstance.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "engine/OrvelBaseSolution.h"
#include "engine/OrvelSolutionVariation.h"
#include "extract/OrvelSimDataExtractor.h"
#include "extract/OrvelSimDataExtractorCU.h"
#include "module/IOrvelDesign.h"
#include "platform/host/core/Assert.h"
#include "platform/host/report/Column.h"
#include "platform/host/report/ReportDefinition.h"
#include "platform/host/values/Variable.h"
#include "platform/host/values/VariableValues.h"
#include "setups/AnalysisKind.h"
#include "soldata/ColumnBufferPool.h"
#include "soldata/OrvelSolutionData.h"
#include "soldata/SubsweepHandler.h"

namespace {

constexpr const char* kSource = "OrvelSolutionInstance";

// The handler's name-to-value map as the result data takes it.
Variation VariationOf(const SubsweepHandler& handler)
{
    return Variation(handler.GetValueMap().begin(), handler.GetValueMap().end());
}

// The spectrum settings a transient report's context carries, and what a context without
// them stands for (the settings a new transient trace starts with).
struct SpectrumKey {
    const wchar_t* name;
    double fallback;
};
constexpr SpectrumKey kSpectrumStart{L"TS", 0.0};
constexpr SpectrumKey kSpectrumEnd{L"TE", 1e-8};
constexpr SpectrumKey kSpectrumHarmonics{L"MH", 10.0};
constexpr SpectrumKey kSpectrumSamples{L"NS", 1000.0};

double KeyValue(const SimValueContext* context, const SpectrumKey& key)
{
    double value = key.fallback;
    if (!context || !context->GetKeyValue(AString(key.name), value) || !std::isfinite(value)) return key.fallback;
    return value;
}

// A count of the context, rounded to the nearest integer within int's range.
int RoundedCount(double value)
{
    const double rounded = std::floor(value + 0.5);
    if (rounded <= 0) return 0;
    if (rounded >= static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
    return static_cast<int>(rounded);
}

const SimValueContext* ContextOf(const SubsweepHandler& handler)
{
    const ReportTypeSolutionDefinition* definition = handler.GetDefinition();
    return definition ? &definition->GetSimValueContext() : nullptr;
}

int AnalysisKindOf(OrvelBaseSolution* solution)
{
    OrvelSimDataExtractor* extractor = solution ? solution->GetDataExtractor() : nullptr;
    return extractor ? extractor->GetAnalysisKind() : kAnalysisUnknown;
}

bool IsHarmonicKind(int kind)
{
    return kind == kAnalysisHB || kind == kAnalysisTVNoise || kind == kAnalysisOSC || kind == kAnalysisPXF ||
           kind == kAnalysisEnvelope;
}

// Tells the result data the spectrum settings of the report's transient spectrum.
void ApplySpectrumSettings(OrvelSolutionData& data, const OrvelBaseSolution& solution, const SubsweepHandler& handler)
{
    const SimValueContext* context = ContextOf(handler);
    const IOrvelDesign* design = solution.GetDesign();
    data.SetTransientSpectrumSettings(solution.GetAnalysisName(), KeyValue(context, kSpectrumStart),
                                      KeyValue(context, kSpectrumEnd),
                                      RoundedCount(KeyValue(context, kSpectrumHarmonics)),
                                      RoundedCount(KeyValue(context, kSpectrumSamples)),
                                      design ? design->GetIntegrationMethod() : 0);
}

// The density request clipped to the span of the data: the window lies within the data's
// time span, its span is no wider than the window, and a step asking for more points than
// the data hold drops the request.
CSolutionDataDensity ClipDensity(const CSolutionDataDensity& request, OrvelSolutionData& data,
                                 const AString& analysis, const AString& domain, const AString& name)
{
    if (!(request.GetDensity() > 0)) return request;
    double start = 1.0, end = 0.0;
    data.GetTimeSpan(analysis, domain, name, start, end);
    double lower = request.GetLowerLimit();
    double upper = request.GetUpperLimit();
    if (!(lower < upper)) {
        lower = start;
        upper = end;
    } else {
        if (start > lower) lower = start;
        if (end < upper) upper = end;
    }
    const double width = upper - lower;
    double span = request.GetSpan();
    if (width < span || span < 0) span = width;
    CSolutionDataDensity clipped(lower, upper, request.GetDensity(), span, request.IsNoDecimation());
    const double step = clipped.GetStep();
    if (step > 0 && std::trunc(width / step) > static_cast<double>(data.GetSweepPointCount(analysis, domain, name)))
        clipped.Reset();
    return clipped;
}

// Whether x values that the data gave are some of the requested ones but not all of them (or
// not in their order): each is one of the requested values (within a relative 1e-9, as the
// data match them), and the two lists differ.
bool HoldsOnlySome(const std::vector<double>& x, const std::vector<double>& requested)
{
    if (x.empty()) return false;
    // The common answer first: the very values asked for, in their order (bit for bit; values
    // that are no number, alike in both, make the answer false below too).
    if (x.size() == requested.size() && std::memcmp(x.data(), requested.data(), x.size() * sizeof(double)) == 0)
        return false;
    auto same = [](double value, double asked) {
        double lower = 0, upper = 0;
        OrvelSolutionBaseData::ToleranceBounds(asked, lower, upper);
        return lower <= value && value <= upper;
    };
    if (x.size() == requested.size() && std::equal(x.begin(), x.end(), requested.begin(), same)) return false;
    std::vector<double> sorted(requested);
    std::sort(sorted.begin(), sorted.end());
    for (double v : x) {
        // Only requested values within this window of v can match it.
        const double window = (std::fabs(v) * 1e-9 + 1e-20) * (1.0 + 1e-9);
        bool found = false;
        for (auto it = std::lower_bound(sorted.begin(), sorted.end(), v - window);
             !found && it != sorted.end() && *it <= v + window; ++it)
            found = same(v, *it);
        if (!found) return false;
    }
    return true;
}

}  // namespace

bool OrvelSolutionInstance::FillQuantityColumn(SubsweepHandler& handler, const AString& name,
                                               const CSolutionDataDensity* density, int circleKind, bool xFromSweep,
                                               Column* column, Column*& xColumn, bool* decimated,
                                               IProgressMonitor* progress)
{
    xColumn = nullptr;
    if (!column) return false;
    std::vector<double>& xValues = m_buffers.x;
    xValues.clear();
    ColumnBufferPool* pool = handler.GetColumnPool();
    switch (column->GetParameterType()) {
    case val::kDoubleParam: {
        std::vector<double> yValues = pool ? pool->TakeDoubles() : std::vector<double>();
        FillRealValues(handler, name, density, yValues, xValues, decimated, progress);
        column->GetDoubleColumn()->AdoptValues(yValues);
        if (pool) pool->Keep(std::move(yValues));
        break;
    }
    case val::kComplexParam: {
        std::vector<std::complex<double>> values = pool ? pool->TakeComplexes() : std::vector<std::complex<double>>();
        FillComplexValues(handler, name, values, xValues, circleKind, progress);
        column->GetComplexColumn()->AdoptValues(values);
        if (pool) pool->Keep(std::move(values));
        break;
    }
    case val::kCircleParam: {
        std::vector<CircleData> values;
        FillCircleValues(handler, name, values, xValues, circleKind);
        if (auto* circles = dynamic_cast<CircleColumn*>(column)) circles->AppendValues(values);
        break;
    }
    case val::kRegionParam: {
        std::vector<RegionData> values;
        FillRegionValues(handler, name, values, xValues, circleKind);
        if (auto* regions = dynamic_cast<RegionColumn*>(column)) regions->AppendValues(values);
        break;
    }
    default:
        break;
    }
    if (column->GetCount() == 0) {
        // A result that holds none of the sweep points asked for (a result of other
        // frequencies, a sweep edited after its run) lacks them all: the user is told with
        // the other lacking points of the quantity. Anything else is a fault.
        const int type = column->GetParameterType();
        const size_t asked = handler.GetXColumnValues().size();
        const bool fromResult = circleKind == 0 && m_owner && !m_owner->IsCharacteristicImpedanceName(name) &&
                                !m_owner->IsDynamicLinkOutputName(name);
        if (asked > 0 && fromResult && (type == val::kDoubleParam || type == val::kComplexParam))
            handler.NoteLackingPoints(asked, asked);
        else
            BRV_FAIL(kSource, "Extracted no data");
        if (pool)
            pool->Recycle(column);
        else
            delete column;
        return false;
    }

    const size_t count = static_cast<size_t>(column->GetCount());
    Variable* primary = handler.GetSweepVariable(0);
    const std::vector<double>* sweepValues = handler.GetSweepValues(0);
    // Values that the result holds at only some of the points asked for stand at their own x
    // values, not at the first points of the sweep: the x column is theirs.
    std::vector<double> placedX;
    const bool sweepX = xFromSweep && primary && sweepValues;
    if (sweepX && xValues.size() == count && HoldsOnlySome(xValues, handler.GetXColumnValues())) {
        placedX = xValues;
        const int type = column->GetParameterType();
        if (type == val::kDoubleParam || type == val::kComplexParam)
            handler.NoteLackingPoints(handler.GetXColumnValues().size() - count, handler.GetXColumnValues().size());
    }
    // An x column of the x values (not of the sweep's): in the sweep domain every point lies
    // at the primary variable's current value; in the index domain at 1, 2, ...
    if (!sweepX && handler.IsSweepDomain()) {
        const Value* value = primary ? handler.GetValues().GetVariableValue(primary) : nullptr;
        xValues.assign(count, value ? value->GetValue() : 0.0);
    } else if (!sweepX && handler.IsIndexDomain()) {
        xValues.resize(count);
        for (size_t i = 0; i < count; ++i) xValues[i] = static_cast<double>(i + 1);
    }

    if (sweepX && placedX.empty() && handler.GetPrimaryPosition() == 0 &&
        handler.LastXColumnHoldsPrimaryValues(primary->GetUnits())) {
        // The x column of the curves before serves (a column of the sweep's values, made
        // below for the first of them).
    } else if (sweepX) {
        xColumn = Column::CreateColumn(primary->GetParameterType(), primary->GetUnits());
        if (!xColumn || !xColumn->GetDoubleColumn()) {
            delete xColumn;
            xColumn = new DoubleColumn(primary->GetUnits());
        }
        xColumn->GetDoubleColumn()->SetValues(placedX.empty() ? *sweepValues : placedX);
    } else {
        auto* x = new DoubleColumn(handler.GetXUnits());
        x->AppendValues(xValues);
        xColumn = x;
    }
    return true;
}

void OrvelSolutionInstance::FillRealValues(SubsweepHandler& handler, const AString& name,
                                           const CSolutionDataDensity* density, std::vector<double>& yValues,
                                           std::vector<double>& xValues, bool* decimated, IProgressMonitor* progress)
{
    if (m_owner && m_owner->IsDynamicLinkOutputName(name)) {
        FillDynamicLinkValues(handler, name, yValues, xValues, progress);
        return;
    }
    OrvelSolutionData* data = m_variation ? m_variation->GetSolutionData() : nullptr;
    if (!data || !m_solution) return;
    const AString analysis = m_solution->GetAnalysisName();
    const AString& domain = handler.GetDomainName();
    const int kind = AnalysisKindOf(m_solution);
    if (IsHarmonicKind(kind)) {
        const SimValueContext* context = ContextOf(handler);
        data->SetHarmonicCycles(analysis, context ? context->GetOptions() : SimValueContext().GetOptions());
    }
    if (kind == kAnalysisTRAN && domain.EqualsNoCase(rep::GetDomainName(rep::kDomainSpectral)))
        ApplySpectrumSettings(*data, *m_solution, handler);

    const CSolutionDataDensity request =
        ClipDensity(density ? *density : CSolutionDataDensity(), *data, analysis, domain, name);
    const double step = request.GetStep();
    const bool decimate = step > 0 && !request.IsNoDecimation() && kind == kAnalysisTRAN;
    if (decimated) *decimated = decimate;
    if (decimate)
        data->GetDecimatedCurve(analysis, domain, name, VariationOf(handler), handler.GetXName(),
                                handler.GetXColumnValues(), xValues, yValues, request.GetLowerLimit(),
                                request.GetUpperLimit(), step);
    else
        data->GetRealCurve(analysis, domain, name, VariationOf(handler), handler.GetXName(),
                           handler.GetXColumnValues(), xValues, yValues);
}

void OrvelSolutionInstance::FillComplexValues(SubsweepHandler& handler, const AString& name,
                                              std::vector<std::complex<double>>& values, std::vector<double>& xValues,
                                              int circleKind, IProgressMonitor* progress)
{
    OrvelSolutionData* data = m_variation ? m_variation->GetSolutionData() : nullptr;
    if (!data || !m_solution) return;
    const int kind = AnalysisKindOf(m_solution);
    if (kind == kAnalysisTRAN) ApplySpectrumSettings(*data, *m_solution, handler);

    if (circleKind != 0) {
        std::complex<double> centre;
        double radius = 0.0;
        bool region = false;
        if (ComputeCircleValue(handler, name, xValues, centre, radius, region)) values.push_back(centre);
        return;
    }
    if (m_owner && m_owner->IsCharacteristicImpedanceName(name)) {
        FillPortReferenceValues(handler, name, xValues, values, progress);
        return;
    }
    const AString& domain = handler.GetDomainName();
    if ((kind == kAnalysisLNA || kind == kAnalysisAC) && handler.IsSweepDomain() &&
        m_solution->GetDesign() && m_variation->NeedsPortRenormalization()) {
        FillRenormalizedValues(handler, name, xValues, values);
        return;
    }

    // The values come as complex numbers, imaginary parts the data do not give as 0; they are
    // read into `values` itself when it is empty, as a column's are.
    std::vector<std::complex<double>> more;
    std::vector<std::complex<double>>& read = values.empty() ? values : more;
    data->GetComplexCurveValues(m_solution->GetAnalysisName(), domain, name, VariationOf(handler), handler.GetXName(),
                                handler.GetXColumnValues(), xValues, read);
    if (&read == &more) values.insert(values.end(), more.begin(), more.end());
    // A point of the sweep domain stands at x 0 when the data give no x.
    if (xValues.empty() && !read.empty() && handler.IsSweepDomain()) xValues.assign(read.size(), 0.0);
}

void OrvelSolutionInstance::FillCircleValues(SubsweepHandler& handler, const AString& name,
                                             std::vector<CircleData>& values, std::vector<double>& xValues,
                                             int circleKind)
{
    if (circleKind == 0) return;
    std::complex<double> centre;
    double radius = 0.0;
    bool region = false;
    if (ComputeCircleValue(handler, name, xValues, centre, radius, region)) values.push_back(CircleData{centre, radius});
}

void OrvelSolutionInstance::FillRegionValues(SubsweepHandler& handler, const AString& name,
                                             std::vector<RegionData>& values, std::vector<double>& xValues,
                                             int circleKind)
{
    if (circleKind == 0) return;
    std::complex<double> centre;
    double radius = 0.0;
    bool region = false;
    if (ComputeCircleValue(handler, name, xValues, centre, radius, region)) {
        RegionData value;
        value.center = centre;
        value.radius = radius;
        value.inside = region;
        values.push_back(std::move(value));
    }
}
