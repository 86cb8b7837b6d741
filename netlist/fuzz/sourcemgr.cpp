// A design block whose function item "sourcemgr" (or older named text) names component
// sources and "portsrc_" blocks of property lists that may be damaged: reading never
// crashes; every source is listed once; a source edited on a copy and committed is undone
// exactly; and the design saves, reads back and saves the same.
#include "tools/fuzz/FuzzBlockInput.h"
#include "module/OrvelSimDesign.h"
#include "netlist/CSSourceMgr.h"
#include "platform/host/core/Command.h"
#include "platform/host/design/Project.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <unordered_set>

namespace {

class Edit : public BrevixCommand {
public:
    Edit(IProject* project, CCSSource* copy) : BrevixCommand(project), m_copy(copy) {}
    bool DoIt() override { return m_copy->CommitEdit(this); }

private:
    CCSSource* m_copy;
};

std::string Saved(COrvelSimDesign& design)
{
    io::CBlock out(L"Design");
    design.WriteItem(out, false, 0);
    return io::WriteBlockText(out);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 16) return 0;
    io::CBlock block;
    if (!fuzz::ReadBlockInput(data, size, block)) return 0;
    CProject project(L"P");
    auto* design = new COrvelSimDesign(nullptr, &project, L"D", true);
    project.AddDesign(design);
    design->ReadItem(block, 0, nullptr);

    const CCSSourceMgr& sources = *design->GetSourceMgr();
    std::unordered_set<const void*> seen;
    for (const CCSSource* s : sources.GetSources()) {
        const void* key = s->GetComponent() ? static_cast<const void*>(s->GetComponent()) : nullptr;
        if (key && !seen.insert(key).second) std::abort();  // a component is one source
        if (!key && s->GetName().IsEmpty()) std::abort();     // a port source has its name
        (void)s->GetKind();
        (void)s->GetPolarity();
    }

    const std::string first = Saved(*design);
    if (!sources.GetSources().empty()) {
        std::unique_ptr<CCSSource> copy(sources.GetSources().front()->Clone());
        copy->SetName(L"Fz", nullptr);
        copy->AddTextProperty(L"fz", L"1", nullptr, {1});
        copy->SetNoiseBlockName(L"", nullptr);
        if (design->ExecCommand(new Edit(&project, copy.get())) && !design->Undo()) std::abort();
        if (Saved(*design) != first) std::abort();
    }

    io::CBlock again;
    if (!io::ReadBlockText(first, again).ok) std::abort();
    auto* reread = new COrvelSimDesign(nullptr, &project, L"D2", true);
    project.AddDesign(reread);
    reread->ReadItem(again, 0, nullptr);
    if (reread->GetSourceMgr()->GetSources().size() != sources.GetSources().size()) std::abort();
    if (Saved(*reread) != first) std::abort();
    return 0;
}
