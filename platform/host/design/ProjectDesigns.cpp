#include "platform/host/design/ProjectDesigns.h"

#include "platform/host/design/Factory.h"

namespace design_io {

const wchar_t* const kDesignBlockName = L"Design";

bool ReadProjectDesigns(IFactory& factory, CProject& project, const io::CBlock& root,
                        std::vector<std::shared_ptr<io::CBlock_item>>& others, std::string& error)
{
    for (auto it = root.begin(); it != root.end(); ++it) {
        const io::CBlock_item* item = io::CBlock::Item(it);
        if (item->ItemKind() != io::CBlock_item::kBlock || item->Name() != AString(kDesignBlockName)) {
            others.push_back(*it);
            continue;
        }
        IDesign* design = factory.CreateDesign(&project, AString(), 1);
        auto* base = dynamic_cast<DesignBase*>(design);
        if (!base) {
            delete design;
            error = "the product makes no design";
            return false;
        }
        project.AddDesign(base);
        base->ReadItem(static_cast<const io::CBlock&>(*item), 0, nullptr);
    }
    return true;
}

void WriteProjectDesigns(const CProject& project, const std::vector<std::shared_ptr<io::CBlock_item>>& others,
                         io::CBlock& root)
{
    for (const auto& item : others) root.Append(item);
    for (const auto& design : project.GetDesigns()) {
        auto* base = dynamic_cast<DesignBase*>(design.get());
        if (!base) continue;
        io::CBlock block(kDesignBlockName);
        base->WriteItem(block, false, 0);
        root << block;
    }
}

DesignBase* FindDesign(const CProject& project, const AString& name)
{
    for (const auto& design : project.GetDesigns())
        if (design->GetName().CompareNoCase(name) == 0) return dynamic_cast<DesignBase*>(design.get());
    return nullptr;
}

}  // namespace design_io
