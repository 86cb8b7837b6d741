/*
 * Writes, stores and reads a DC analysis on top of COrvelSimSetup; apart from the bias-run flag it
 * holds no data of its own, so the base's helpers carry the copying and the block.
 */
#include "setups/DCSetup.h"

#include "module/OrvelSimDesign.h"
#include "platform/host/values/Value.h"
#include "setups/OrvelSetupUIItem.h"

namespace {


}  // namespace

CDCSetup::CDCSetup(COrvelSimDesign* design, bool)
    : COrvelSimSetup(design, design ? design->GetSetupMgr() : nullptr)
{
    SetIconId(kIconId);
    SetType(kType);
}

MUndoableObject* CDCSetup::Clone()
{
    return CloneKind(this);
}

void CDCSetup::Assign(MUndoableObject* source)
{
    auto* other = AssignKindBase<CDCSetup>(source);
    if (!other)
        return;
}

void CDCSetup::GetNetlistText(AString& text)
{
    // The keyword gets a line of its own; the sweeps follow as a "+" continuation line, and only
    // when there is sweep text, so no lone "+" is written.
    text += GetNetlistKeyword() + L"\n";
    AString sweeps;
    GetSweepText(sweeps);
    if (!sweeps.IsEmpty())
        text += L"+" + sweeps;
    COrvelSimSetup::GetNetlistText(text);
}

int CDCSetup::GetIntrinsicVariables(std::vector<Variable*>& variables)
{
    variables.push_back(Value::GetIntrinsicVariable(val::kIntrinsicTemp));
    return 1;
}

bool CDCSetup::Write(io::CBlock& block)
{
    io::CBlock own = BeginKindBlock();
    return EndKindBlock(own, block);
}

io::ReadError CDCSetup::ReadFromBlock(const io::CBlock& block)
{
    ReadBaseItemsAndName(block);
    ReadSweepDefinitions(block);
    return io::kReadOK;
}

IItem* CDCSetup::CreateTreeItem(CCSCircuitItem* instance)
{
    return new COrvelSimSetupItem(instance, this);
}
