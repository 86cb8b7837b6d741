// Designs with schematics and design instances read from a project text that may be
// damaged: reading, linking the sub-design instances, showing them in the project tree and
// closing the project never crash or leak, and what was read saves, reads back and saves
// the same.
#include "tools/fuzz/FuzzBlockInput.h"
#include "module/OrvelSimDesign.h"
#include "platform/host/core/Assert.h"
#include "platform/host/design/Desktop.h"
#include "platform/host/design/ProjectDesigns.h"
#include "platform/host/design/ProjectTree.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

// Reads every "Design" block of the root into a project shown in the desktop's tree, and
// writes the designs back into one root block.
std::string ReadShowAndWrite(const io::CBlock& root)
{
    CDesktop desktop;
    std::string text;
    {
        CProject project(L"P");
        desktop.GetProjectTree()->InsertItem(&project, nullptr);
        for (auto it = root.begin(); it != root.end(); ++it) {
            const io::CBlock_item* item = io::CBlock::Item(it);
            if (item->ItemKind() != io::CBlock_item::kBlock || !item->Name().EqualsNoCase(L"Design")) continue;
            auto* design = new COrvelSimDesign(nullptr, &project, L"", true);
            design->SetDesktop(&desktop);
            project.AddDesign(design);
            design->ReadItem(static_cast<const io::CBlock&>(*item), 0, nullptr);
        }
        design_io::LinkDesignInstances(project);
        for (const auto& d : project.GetDesigns())
            for (const auto& instance : dynamic_cast<DesignBase&>(*d).GetDesignInstances()) {
                IHierarchyDesignInstance* h = AsHierarchyInstance(instance.get());
                if (h && h->GetParentDesignInstance()) continue;
                auto* it = static_cast<IItem*>(instance->GetInterface(kIDesignInstanceItemId));
                if (it && desktop.GetProjectTree()->InsertItem(it, &project)) it->OnInsertItem();
            }
        (void)desktop.GetProjectTree()->Dump();
        io::CBlock out(L"TarvicProject");
        design_io::WriteProjectDesigns(project, {}, out);
        text = io::WriteBlockText(out);
        desktop.GetProjectTree()->RemoveItem(&project);
    }
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    io::CBlock root;
    if (!fuzz::ReadBlockInput(data, size, root)) return 0;
    const std::string first = ReadShowAndWrite(root);
    io::CBlock again;
    if (!io::ReadBlockText(first, again).ok) std::abort();  // what we write must read back
    if (ReadShowAndWrite(again) != first) std::abort();     // and save the same again
    return 0;
}
