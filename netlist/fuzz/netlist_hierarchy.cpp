// Small design hierarchies read from a project text that may be damaged (designs placing
// themselves, ports on no net, joiners, global nets, variables, templates of any kind):
// writing the netlist of every top-level instance never crashes, hangs or leaks, always
// reaches the end statement, and gives the same text byte for byte when the project is
// read again into new objects.
#include "tools/fuzz/FuzzBlockInput.h"
#include "module/OrvelSimDesign.h"
#include "module/OrvelSimDesignInstance.h"
#include "platform/host/design/Desktop.h"
#include "platform/host/design/ProjectDesigns.h"
#include "platform/host/values/VariableValues.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

const AString kEnd(L"\n* end toplevel circuit\n.end\n");

// Reads the "Design" blocks of the root into a project, links the sub-design instances and
// writes the netlists of the top-level instances, one after the other: the browsing form,
// then the run form with variation values.
std::string ReadAndNetlist(const io::CBlock& root)
{
    CDesktop desktop;
    CProject project(L"P");
    for (auto it = root.begin(); it != root.end(); ++it) {
        const io::CBlock_item* item = io::CBlock::Item(it);
        if (item->ItemKind() != io::CBlock_item::kBlock || !item->Name().EqualsNoCase(L"Design")) continue;
        auto* design = new COrvelSimDesign(nullptr, &project, L"", true);
        design->SetDesktop(&desktop);
        project.AddDesign(design);
        design->ReadItem(static_cast<const io::CBlock&>(*item), 0, nullptr);
    }
    design_io::LinkDesignInstances(project);
    std::string out;
    SolutionVariationKey key(1, L"w='3mm' x='1'");
    for (const auto& d : project.GetDesigns()) {
        auto& design = dynamic_cast<DesignBase&>(*d);
        for (const auto& instance : design.GetDesignInstances()) {
            auto* item = dynamic_cast<COrvelSimDesignInstance*>(instance.get());
            if (!item || !item->IsTopLevelInstance()) continue;
            AString browsed, run;
            item->BuildInstanceNetlist(browsed, 0);
            item->BuildNetlist(run, 1, &key, nullptr);
            // Written to the end, or refused whole (a template field its component cannot fill).
            if ((!browsed.IsEmpty() && !browsed.EndsWith(kEnd)) || (!run.IsEmpty() && !run.EndsWith(kEnd)))
                std::abort();
            out += browsed.UTF8() + run.UTF8();
        }
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    io::CBlock root;
    if (!fuzz::ReadBlockInput(data, size, root)) return 0;
    const std::string first = ReadAndNetlist(root);
    if (ReadAndNetlist(root) != first) std::abort();  // the same project, the same netlists
    return 0;
}
