// The Smith-chart reports the Smith tool opens on a frequency-swept solution: a 2-D report of
// display type 5 with one trace made here, or, for a linear network analysis, the report of
// the "S-Parameters" template.
#include "extract/OrvelSimDataExtractor.h"

#include "engine/OrvelBaseSolution.h"
#include "platform/host/core/Block.h"
#include "platform/host/design/DesignBase.h"
#include "platform/host/design/DesignInstance.h"
#include "platform/host/report/DesignReports.h"
#include "platform/host/report/PointSet.h"
#include "platform/host/report/Report2D.h"
#include "platform/host/report/ReportTemplates.h"
#include "platform/host/report/SimValue.h"
#include "platform/host/report/Trace.h"
#include "platform/host/solution/BaseSolutionManager.h"
#include "platform/host/solution/SolutionReporter.h"
#include "platform/host/values/Sweep.h"
#include "platform/host/values/SubsweepVector.h"

#include <memory>
#include <utility>
#include <vector>

namespace {

constexpr int kSmithDisplay = 5;
constexpr int kFrequencyDomain = 3;
// The trace component category of S-parameters in the report templates.
constexpr int kSParameterCategoryId = 3;

io::CBlock_named_value Named(const wchar_t* name, const io::CBlock_value& value)
{
    return io::CBlock_named_value(AString(name), value);
}

// The settings block of both reports.
io::CBlock Report2DBlock()
{
    io::CBlock block(AString(L"Report2D"));
    block << Named(L"hasWindowBeenOpened", io::CBlock_value(0)) << Named(L"ReportType", io::CBlock_value(0))
          << Named(L"DisplayType", io::CBlock_value(kSmithDisplay))
          << Named(L"Title", io::CBlock_value(AString(L"test title")))
          << Named(L"Domain", io::CBlock_value(kFrequencyDomain));
    return block;
}

}  // namespace

AString OrvelSimDataExtractor::GetSmithReflectionName() const
{
    // The template plots the first port's reflection; ports named otherwise than "Port1"
    // are named by their own names, or the trace would find no data.
    std::vector<AString> ports;
    GetPortNamesByNumber(ports);
    const AString first = ports.empty() || ports.front().IsEmpty() ? AString(L"Port1") : ports.front();
    return AString(L"S(") + first + L"," + first + L")";
}

io::CBlock OrvelSimDataExtractor::BuildSParameterSmithTemplate() const
{
    io::CBlock component(AString(L"TraceComponent"));
    component << Named(L"Domain", io::CBlock_value(kFrequencyDomain))
              << Named(L"CatID", io::CBlock_value(kSParameterCategoryId)) << Named(L"FuncID", io::CBlock_value(0))
              << Named(L"X", io::CBlock_value(AString(L"F")))
              << Named(L"Y", io::CBlock_value(GetSmithReflectionName()))
              << Named(L"Axis", io::CBlock_value(AString(L"1")));
    io::CBlock components(AString(L"TraceComponents"));
    components << component;
    io::CBlock block(AString(L"S-Parameters"));
    block << Named(L"DisplayType", io::CBlock_value(kSmithDisplay)) << components << Report2DBlock();
    return block;
}

Report2D* OrvelSimDataExtractor::CreateSParameterSmithReport(DesignInstanceBase* instance, IItem* folder)
{
    CReportTemplates templates{AString()};
    std::unique_ptr<Report2D> report = templates.OnDisplayResultsTemplate(
        instance, m_TheSolution, BuildSParameterSmithTemplate(), folder, false, true, nullptr);
    auto* design = instance ? dynamic_cast<DesignBase*>(instance->GetIDesign()) : nullptr;
    DesignReports* reports = design ? DesignReports::Of(design) : nullptr;
    return report && reports ? reports->AddReport(std::move(report)) : nullptr;
}

Report2D* OrvelSimDataExtractor::CreateSmithToolReport(DesignInstanceBase* instance)
{
    BaseSolutionManager* manager = GetISolutionMgr();
    if (!manager || !instance || !m_TheSolution) return nullptr;
    auto* reporter = dynamic_cast<ISolutionReporter*>(manager);
    const int reportType = reporter ? static_cast<int>(reporter->GetReportTypeID(AString(L"Standard"))) : 0;

    std::vector<SweepBase*> sweeps;
    GetReportSweeps(sweeps, reportType, nullptr, kSmithDisplay, false);
    std::vector<Subsweep> subsweeps;
    for (const SweepBase* sweep : sweeps)
        if (sweep) subsweeps.push_back(Subsweep{sweep->GetName(), sweep->GetValues(), sweep});

    Report2DFactory* factory = DoGetDllFactoryInterface(AString(L"report2d"), kReport2DFactoryIID,
                                                        instance->GetInstanceDesktop());
    if (!factory) return nullptr;
    AString error;
    Report2D* report = factory->CreateReport(Report2DBlock(), manager, instance, error);
    if (!report) return nullptr;

    const SimValueContext context(kFrequencyDomain, 0, 2, 0, 1.0, 1.0);
    SolutionPointSet* set = CreateSolutionPointSet(instance, m_TheSolution->GetVersionID(), context, subsweeps);
    std::vector<std::pair<long, int>> shown;
    {
        // "F1" and "1" are no quantities of the catalogue: they stand as plain real values.
        const auto component = [&](const wchar_t* name) {
            std::unique_ptr<SimValue> value(CreateTraceComponent(AString(name), context));
            if (!value) value = std::make_unique<SimValue>(AString(name), val::kDoubleParam, Units::kNoUnit, context, false);
            return TraceComponent(set, std::move(value));
        };
        const TraceComponent x = component(L"F1");
        const TraceComponent y = component(L"1");
        if (Trace* trace = CreateTrace2D(set, x, y, true)) {
            if (!m_TheSolution->HasValidSolutionData(instance, id::invalidID)) trace->MarkItDirty();
            if (const long id = report->AddTrace(std::unique_ptr<Trace>(trace))) shown.emplace_back(id, 1);
        }
    }
    if (shown.empty()) {
        // No trace came out: the empty report is not left behind in the design's reports.
        factory->DeleteReport(report);
        if (set && !set->HasAvailableTraces()) RemoveSolutionPointSet(set);
        return nullptr;
    }
    report->SetTraceFlags(shown);
    return report;
}
