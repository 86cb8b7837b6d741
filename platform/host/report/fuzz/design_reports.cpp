// Fuzzes the blocks a design's reports come from: the project's "DesignReports" block of a
// design (reports of instances, each with its point sets, traces, components and extended
// information) and report template blocks. Any block is read or refused without a crash; a
// report that cannot be placed is kept as read, and what a design holds after reading
// writes back to a block that another design reads into the same block again.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/host/core/Block.h"
#include "platform/host/design/DesignBase.h"
#include "platform/host/report/DesignReports.h"
#include "platform/host/report/Report2D.h"
#include "platform/host/report/ReportTemplates.h"
#include "platform/host/report/SimDataExtractor.h"
#include "platform/host/solution/BaseSolution.h"
#include "platform/host/solution/BaseSolutionManager.h"

namespace {

// A project with one design "Amp" of two instances, a solution of id 1 and its extractor.
struct Bench {
    Bench()
    {
        design = new DesignBase(nullptr, &project, AString(L"Amp"));
        project.AddDesign(design);
        manager = new BaseSolutionManager(design);
        design->SetSolutionManager(manager);
        for (const wchar_t* name : {L"Amp1", L"Amp2"}) design->AddDesignInstance(new DesignInstanceBase(design, name));
        extractor = std::make_unique<HFSimDataExtractor>(manager, &solution);
    }
    io::CBlock Written() const
    {
        io::CBlock root(L"TarvicProject");
        WriteProjectReports(project, root);
        return root;
    }

    CProject project{AString(L"P")};
    DesignBase* design = nullptr;
    BaseSolutionManager* manager = nullptr;
    BaseSolution solution{nullptr, 1, 1};
    std::unique_ptr<HFSimDataExtractor> extractor;
};

void ReadInto(Bench& bench, const io::CBlock& root)
{
    std::vector<std::shared_ptr<io::CBlock_item>> others;
    for (auto it = root.begin(); it != root.end(); ++it) others.push_back(*it);
    std::vector<AString> errors;
    ReadProjectReports(bench.project, others, errors);
}

void CheckDesignReports(const io::CBlock& block)
{
    io::CBlock root(L"TarvicProject");
    io::CBlock reports(block);
    reports.SetName(DesignReports::kBlockName);
    root << reports;
    Bench first;
    ReadInto(first, root);
    const io::CBlock written = first.Written();
    Bench second;
    ReadInto(second, written);
    if (second.Written() != written) std::abort();
    // The new data of the solution and the accumulate pass over whatever was read.
    DesignDerivedDataManager& manager = *first.design->GetDerivedDataManager();
    manager.RegisterSolution(1);
    const NullDefinition definition;
    const VariableValues values;
    const AString filter(L"w=1");
    manager.OnNewSolution(1, definition, values, 2, true, &filter, false, nullptr, true);
    manager.AccumulateAllReports(nullptr, true, -1);
}

void CheckTemplate(const io::CBlock& block)
{
    Bench bench;
    CReportTemplates templates;
    IDesignInstance* instance = bench.design->GetDesignInstances().front().get();
    std::unique_ptr<Report2D> report =
        templates.OnDisplayResultsTemplate(instance, &bench.solution, block, nullptr, false, true, nullptr);
    if (!report) {
        if (templates.GetLastError().IsEmpty()) std::abort();
        return;
    }
    // Handed to the project, it writes a block that reads back the same.
    Report2D* held = DesignReports::Of(bench.design)->AddReport(std::move(report));
    io::CBlock written(L"Report2D");
    held->Write(written);
    AString error;
    std::unique_ptr<Report2D> back = Report2D::Read(written, instance, error);
    if (!back) std::abort();
    io::CBlock again(L"Report2D");
    back->Write(again);
    if (again != written) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    io::CBlock block;
    const bool read = size > 0 && data[0] == 0 ? io::ReadBlockBinary(bytes.substr(1), block).ok
                                               : io::ReadBlockText(bytes, block).ok;
    if (!read) return 0;
    CheckDesignReports(block);
    CheckTemplate(block);
    return 0;
}
