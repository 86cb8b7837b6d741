/*
 * Moves a project's materials, variables and designs between the top block of a project file and
 * the live project. Reading takes materials and variables first wherever they stand, then builds
 * the designs in block order, links their instances across designs, and finally tells each design
 * that the project is loaded. Blocks it does not handle travel through the caller's `others` list,
 * which has to be handed back when writing or they are lost from the file. The remaining functions
 * look up a design by name and detect designs whose schematic could not be read.
 */
#include "platform/host/design/ProjectDesigns.h"

#include "platform/host/core/ControlCharacter.h"
#include "platform/host/design/Factory.h"

#include <map>
#include <memory>

namespace design_io {

const wchar_t* const kDesignBlockName = L"Design";

namespace {

bool IsMaterialsBlock(const io::CBlock_item& item)
{
    return item.ItemKind() == io::CBlock_item::kBlock && item.Name() == AString(CMaterialDefMgr::kBlockName);
}

const wchar_t kProjectVariablesBlock[] = L"ProjectVariables";

bool IsProjectVariablesBlock(const io::CBlock_item& item)
{
    return item.ItemKind() == io::CBlock_item::kBlock && item.Name() == AString(kProjectVariablesBlock);
}

// Each Variable('$name', 'value text') item of the block, in order, each read in the scope
// of those before it; an item of another form, or of a name without "$", is left out.
void ReadProjectVariables(const io::CBlock& block, VariableServer& variables)
{
    VariableNameSpace names(&variables, 0, 1);
    for (auto it = block.begin(); it != block.end(); ++it) {
        const io::CBlock_item* item = io::CBlock::Item(it);
        if (item->ItemKind() != io::CBlock_item::kFunc || item->Name() != AString(L"Variable")) continue;
        const auto& f = static_cast<const io::CBlock_func&>(*item);
        // The length test comes before the first character is looked at, and it also rejects a
        // lone "$". Variable('$w', '2mm') is taken, while Variable('w', '2mm') is skipped without
        // an error.
        AString name, text;
        if (f.Size() != 2 || !f[0].value.Query(name) || !f[1].value.Query(text) || name.size() < 2 || name[0] != L'$')
            continue;
        variables.AddVariable(name, text);
    }
}

}  // namespace

bool ReadProjectDesigns(IFactory& factory, CProject& project, const io::CBlock& root,
                        std::vector<std::shared_ptr<io::CBlock_item>>& others, std::string& error)
{
    // The project's materials first: the designs' definitions name them.
    bool materialsRead = false;
    // The flag ends the loop after the first materials block, so just one is read into the
    // project.
    for (auto it = root.begin(); it != root.end() && !materialsRead; ++it)
        if (IsMaterialsBlock(*io::CBlock::Item(it))) {
            project.GetMaterialManager()->ReadFromBlock(static_cast<const io::CBlock&>(*io::CBlock::Item(it)));
            materialsRead = true;
        }
    // Then the project's variables: the designs' values may use them.
    bool variablesRead = false;
    for (auto it = root.begin(); it != root.end() && !variablesRead; ++it)
        if (IsProjectVariablesBlock(*io::CBlock::Item(it))) {
            ReadProjectVariables(static_cast<const io::CBlock&>(*io::CBlock::Item(it)), project.ProjectVariables());
            variablesRead = true;
        }
    // These flags are separate from the ones above because this pass must pass over the same first
    // block of each kind that was already read. Anything left over that is not a design goes to
    // `others`.
    bool materialsSkipped = false, variablesSkipped = false;
    for (auto it = root.begin(); it != root.end(); ++it) {
        const io::CBlock_item* item = io::CBlock::Item(it);
        if (!materialsSkipped && IsMaterialsBlock(*item)) {
            materialsSkipped = true;  // a further one is kept as it stands
            continue;
        }
        if (!variablesSkipped && IsProjectVariablesBlock(*item)) {
            variablesSkipped = true;
            continue;
        }
        if (item->ItemKind() != io::CBlock_item::kBlock || item->Name() != AString(kDesignBlockName)) {
            others.push_back(io::OwnedItem(*it));
            continue;
        }
        IDesign* design = factory.CreateDesign(&project, AString(), 1);
        // The cast also gives null for a null design, and deleting null is harmless. Designs added
        // before the failure stay in the project, so after false the caller holds a partly read
        // one.
        auto* base = dynamic_cast<DesignBase*>(design);
        if (!base) {
            delete design;
            error = "the product makes no design";
            return false;
        }
        // The project takes ownership before the design reads its content, so the design is
        // already a member of the project, with its editor dependency attached, while ReadItem
        // runs.
        project.AddDesign(base);
        base->ReadItem(static_cast<const io::CBlock&>(*item), 0, nullptr);
    }
    // Linking waits until all designs are read, because an instance's parent may belong to a
    // design that comes later in the file. The loaded callbacks follow, so they see the finished
    // hierarchy.
    LinkDesignInstances(project);
    for (const auto& design : project.GetDesigns())
        if (auto* base = dynamic_cast<DesignBase*>(design.get())) base->OnProjectLoaded();
    return true;
}

void LinkDesignInstances(CProject& project)
{
    std::vector<HierarchyDesignInstanceBase*> all;
    for (const auto& design : project.GetDesigns())
        if (auto* base = dynamic_cast<DesignBase*>(design.get()))
            for (const auto& instance : base->GetDesignInstances())
                if (auto* h = dynamic_cast<HierarchyDesignInstanceBase*>(instance.get())) all.push_back(h);
    // Ids are unique in a project: a repeated or missing one (a damaged file) gets a new one.
    for (HierarchyDesignInstanceBase* h : all) project.ReserveInstanceId(h->GetInstanceId());
    std::map<int, HierarchyDesignInstanceBase*> byId;
    for (HierarchyDesignInstanceBase* h : all) {
        // The ids in use were reserved above, so a new number cannot collide with one still to
        // come. In a fresh project, ids 3, 3 and 0 become 3, 4 and 5. The first holder keeps a
        // repeated id, and children that name it are linked to that holder.
        if (h->GetInstanceId() <= 0 || byId.count(h->GetInstanceId())) h->SetInstanceId(project.NewInstanceId());
        byId[h->GetInstanceId()] = h;
    }
    for (HierarchyDesignInstanceBase* child : all) {
        // A stored parent id that matches no instance leaves the child unlinked.
        auto it = byId.find(child->GetStoredParentId());
        if (it == byId.end()) continue;
        // A parent chain that leads back to the child (a damaged file) is not linked.
        bool cycle = false;
        // The walk climbs from the proposed parent through links made so far. If A names B as
        // parent and B names A, A is put under B first; then for B the walk goes from A to B,
        // meets the child and drops that link. An instance that names itself is caught at the
        // first step.
        for (IDesignInstance* up = it->second; up && !cycle;) {
            cycle = up == child;
            IHierarchyDesignInstance* h = AsHierarchyInstance(up);
            up = h ? h->GetParentDesignInstance() : nullptr;
        }
        if (!cycle) it->second->InsertSubDesignInstance(child);
    }
}

void WriteProjectDesigns(const CProject& project, const std::vector<std::shared_ptr<io::CBlock_item>>& others,
                         io::CBlock& root)
{
    // Kept items go first in their own order, so their position among the design blocks is not
    // preserved. Reading does not depend on it, since materials and variables are searched for
    // over the whole block.
    for (const auto& item : others) root.Append(item);
    // Materials are written even with a count of zero if some items could not be read, so that
    // saving does not drop those items.
    if (const CMaterialDefMgr& materials = project.Materials(); materials.GetCount() > 0 || materials.HasUnreadItems())
        materials.WriteToBlock(root);
    std::vector<Variable*> variables;
    project.ProjectVariables().GetVariables(variables);
    if (!variables.empty()) {
        io::CBlock block{AString(kProjectVariablesBlock)};
        for (const Variable* v : variables) {
            io::CBlock_func f(L"Variable");
            f << io::CBlock_value(v->GetName()) << io::CBlock_value(v->GetValueText());
            block << f;
        }
        root << block;
    }
    for (const auto& design : project.GetDesigns()) {
        auto* base = dynamic_cast<DesignBase*>(design.get());
        if (!base) continue;
        auto block = std::make_shared<io::CBlock>(AString(kDesignBlockName));
        base->WriteItem(*block, false, 0);
        root.Append(std::move(block));  // not copied: a design of many setups is a large tree
    }
}

DesignBase* FindDesign(const CProject& project, const AString& name)
{
    // The search ends at the first matching name, so a match that is not a DesignBase gives null
    // even if a later design has the same name.
    for (const auto& design : project.GetDesigns())
        if (design->GetName().CompareNoCase(name) == 0) return dynamic_cast<DesignBase*>(design.get());
    return nullptr;
}

DesignBase* FindUnreadDesign(const CProject& project, AString& cause)
{
    for (const auto& design : project.GetDesigns()) {
        // Only hierarchy designs can be reported here; `cause` is left untouched when none is
        // found.
        auto* hierarchy = dynamic_cast<HierarchyDesignBase*>(design.get());
        if (!hierarchy || !hierarchy->HasUnreadSchematic()) continue;
        // The error quotes stored texts, which may hold line breaks.
        cause = AString(L"schematic not read: ") + EscapeControlCharacters(hierarchy->GetSchematicError());
        return hierarchy;
    }
    return nullptr;
}

// WriteProjectDesigns does not make this check itself, so it has to be called before the project
// file is written.
bool CheckDesignsReadWhole(const CProject& project, std::string& error)
{
    AString cause;
    const DesignBase* unread = FindUnreadDesign(project, cause);
    if (!unread) return true;
    error = "design '" + unread->GetName().UTF8() + "' was not read whole (" + cause.UTF8() +
            "); nothing was saved, the project file is as it was";
    return false;
}

}  // namespace design_io
