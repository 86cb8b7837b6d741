/*
 * Keeps a design's co-simulation options as overrides on top of COrvelSimAnalysisOptions, together
 * with the project items it does not interpret, and applies edited copies through an undoable
 * command. Reading splits a block into overrides and kept items; writing puts the overrides first
 * and the kept items behind them. The command owns the edited copy: DoIt finds the design's live
 * options, registers them for undo and then assigns the copy to them.
 */
#include "setups/CosimulationOptions.h"

#include "module/OrvelSimDesign.h"
#include "platform/host/design/DesignBase.h"

#include <utility>

const wchar_t* const CCosimulationOptions::kItemName = L"CosimulationOptions";


CCosimulationOptions::CCosimulationOptions(CCSCircuit* owner, bool) : COrvelSimAnalysisOptions(owner)
{
    CDataBlock::SetName(AString(kItemName));
    SetType(kAnalysisOptionsType);
}

MUndoableObject* CCosimulationOptions::Clone()
{
    auto* copy = new CCosimulationOptions(GetOwnerDesign(), true);
    copy->Assign(this);
    return copy;
}

void CCosimulationOptions::Assign(MUndoableObject* source)
{
    auto* other = dynamic_cast<CCosimulationOptions*>(source);
    // A null source also ends here, because the cast of a null pointer gives null.
    if (!other || other == this) return;
    COrvelSimAnalysisOptions::Assign(other);
    m_kept = other->m_kept;
}

io::ReadError CCosimulationOptions::ReadFromBlock(const io::CBlock& block)
{
    // Both parts are emptied first, so reading into a used object replaces its state instead of
    // adding to it.
    ClearOverrides();
    m_kept.clear();
    // The first block "ModifiedOptions" holds the overrides; every other item is kept.
    io::CBlock modified{AString(kItemName)};
    bool modifiedSeen = false;
    for (const auto& item : block) {
        // A second block of this name, or an item of this name that is no block, fails the test
        // and is kept like a foreign item.
        if (!modifiedSeen && item->ItemKind() == io::CBlock_item::kBlock && item->Name().EqualsNoCase(kModifiedOptions)) {
            modifiedSeen = true;
            modified.Append(item);
            continue;
        }
        m_kept.push_back(io::OwnedItem(item));
    }
    return ReadModifiedOptions(modified);
}

AString CCosimulationOptions::GetMessageTitle() const
{
    CCSCircuit* design = GetOwnerDesign();
    return design ? AString(L"Co-simulation options of design '") + design->GetName() + L"'"
                  : AString(L"Co-simulation options");
}

bool CCosimulationOptions::SetScriptArgBlock(const io::CBlock& block)
{
    // ReadFromBlock replaces m_kept, so the project's items are set aside around the base call and
    // put back whatever its result.
    auto kept = m_kept;
    const bool ok = COrvelSimAnalysisOptions::SetScriptArgBlock(block);
    m_kept = std::move(kept);
    return ok;
}

bool CCosimulationOptions::Write(io::CBlock& block)
{
    if (IsInScripting()) {
        io::CBlock own(GetItemName());
        WriteModifiedOptions(own);
        block << own;
        return !block.Error();
    }
    const bool ok = WriteModifiedOptions(block);
    // The kept items are appended even if the overrides failed to write; the result still reports
    // that failure.
    for (const auto& kept : m_kept) block.Append(kept);
    return ok && !block.Error();
}

CCosimulationOptions* GetDesignCosimulationOptions(IDesign* design)
{
    auto* circuit = dynamic_cast<COrvelSimDesign*>(design);
    return circuit ? circuit->GetCosimulationOptions() : nullptr;
}

// The command --------------------------------------------------------------------------------

namespace {

IProject* ProjectOfInstance(IDesignInstance* instance)
{
    auto* design = instance ? dynamic_cast<DesignBase*>(instance->GetIDesign()) : nullptr;
    return design ? design->GetIProject() : nullptr;
}

}  // namespace

CCosimulationOptionsCmd::CCosimulationOptionsCmd(IDesignInstance* instance, CCosimulationOptions* copy)
    : BrevixCommand(ProjectOfInstance(instance), dynamic_cast<IDesignEditorInstance*>(instance), AString(L"DataBlock")),
      m_copy(copy),
      m_instance(instance)
{
}

CCosimulationOptionsCmd::~CCosimulationOptionsCmd()
{
    delete m_copy;
}

bool CCosimulationOptionsCmd::DoIt()
{
    CCosimulationOptions* options = m_instance ? GetDesignCosimulationOptions(m_instance->GetIDesign()) : nullptr;
    // Leaving before AddObjectToUndo means that a refused edit registers nothing.
    if (!options || !m_copy || options == m_copy) return false;
    // Registered before Assign, so that undo sees the values from before the edit.
    AddObjectToUndo(options);
    options->Assign(m_copy);
    return true;
}

void CCosimulationOptionsCmd::GetScriptArguments(std::vector<ScriptArgInfo>& arguments)
{
    if (m_copy) m_copy->GetScriptArguments(arguments, this);
}
