// The column filler of a solution instance: one column of values of one quantity for the
// handler's current combination, read from the variation's result data, and the column of its
// x values.
#include "extract/OrvelSolutionInstance.h"

#include "engine/OrvelBaseSolution.h"
#include "engine/OrvelSolutionVariation.h"
#include "platform/host/core/Assert.h"
#include "platform/host/report/Column.h"
#include "platform/host/report/ReportDefinition.h"
#include "platform/host/values/Variable.h"
#include "platform/host/values/VariableValues.h"
#include "soldata/OrvelSolutionData.h"
#include "soldata/SubsweepHandler.h"

namespace {

constexpr const char* kSource = "OrvelSolutionInstance";

// The handler's name-to-value map as the result data takes it.
Variation VariationOf(const SubsweepHandler& handler)
{
    return Variation(handler.GetValueMap().begin(), handler.GetValueMap().end());
}

}  // namespace

bool OrvelSolutionInstance::FillQuantityColumn(SubsweepHandler& handler, const AString& name,
                                               const CSolutionDataDensity* density, int circleKind, bool xFromSweep,
                                               Column* column, Column*& xColumn, bool* decimated,
                                               IProgressMonitor* progress)
{
    xColumn = nullptr;
    if (!column) return false;
    std::vector<double> xValues;
    switch (column->GetParameterType()) {
    case val::kDoubleParam: {
        std::vector<double> yValues;
        FillRealValues(handler, name, density, yValues, xValues, decimated, progress);
        column->GetDoubleColumn()->AppendValues(yValues);
        break;
    }
    case val::kComplexParam: {
        std::vector<std::complex<double>> values;
        FillComplexValues(handler, name, values, xValues, circleKind, progress);
        column->GetComplexColumn()->AppendValues(values);
        break;
    }
    default:
        break;
    }
    if (column->GetCount() == 0) {
        BRV_FAIL(kSource, "Extracted no data");
        delete column;
        return false;
    }

    const size_t count = static_cast<size_t>(column->GetCount());
    Variable* primary = handler.GetSweepVariable(0);
    if (handler.IsSweepDomain()) {
        // Fixed x: every point lies at the primary variable's current value.
        const Value* value = primary ? handler.GetValues().GetVariableValue(primary) : nullptr;
        xValues.assign(count, value ? value->GetValue() : 0.0);
    } else if (handler.IsIndexDomain()) {
        xValues.resize(count);
        for (size_t i = 0; i < count; ++i) xValues[i] = static_cast<double>(i + 1);
    }

    const std::vector<double>* sweepValues = handler.GetSweepValues(0);
    if (xFromSweep && primary && sweepValues) {
        xColumn = Column::CreateColumn(primary->GetParameterType(), primary->GetUnits());
        if (!xColumn || !xColumn->GetDoubleColumn()) {
            delete xColumn;
            xColumn = new DoubleColumn(primary->GetUnits());
        }
        xColumn->GetDoubleColumn()->SetValues(*sweepValues);
    } else {
        auto* x = new DoubleColumn(handler.GetXUnits());
        x->AppendValues(xValues);
        xColumn = x;
    }
    return true;
}

void OrvelSolutionInstance::FillRealValues(SubsweepHandler& handler, const AString& name,
                                           const CSolutionDataDensity* /*density*/, std::vector<double>& yValues,
                                           std::vector<double>& xValues, bool* decimated,
                                           IProgressMonitor* /*progress*/)
{
    OrvelSolutionData* data = m_variation ? m_variation->GetSolutionData() : nullptr;
    if (!data || !m_solution) return;
    if (decimated) *decimated = false;
    data->GetRealCurve(m_solution->GetAnalysisName(), handler.GetDomainName(), name, VariationOf(handler),
                       handler.GetXName(), handler.GetXColumnValues(), xValues, yValues);
}

void OrvelSolutionInstance::FillComplexValues(SubsweepHandler& handler, const AString& name,
                                              std::vector<std::complex<double>>& values, std::vector<double>& xValues,
                                              int /*circleKind*/, IProgressMonitor* /*progress*/)
{
    OrvelSolutionData* data = m_variation ? m_variation->GetSolutionData() : nullptr;
    if (!data || !m_solution) return;
    std::vector<double> re, im;
    data->GetComplexCurve(m_solution->GetAnalysisName(), handler.GetDomainName(), name, VariationOf(handler),
                          handler.GetXName(), handler.GetXColumnValues(), xValues, re, im);
    // A point of the sweep domain stands at x 0 when the data give no x.
    if (xValues.empty() && !re.empty() && handler.GetDomainName() == rep::GetDomainName(rep::kDomainSweep))
        xValues.assign(re.size(), 0.0);
    values.reserve(values.size() + re.size());
    for (size_t i = 0; i < re.size(); ++i) values.emplace_back(re[i], i < im.size() ? im[i] : 0.0);
}
