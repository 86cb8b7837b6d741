#include "setups/DCSetup.h"

#include "module/OrvelSimDesign.h"
#include "platform/host/values/Value.h"
#include "setups/OrvelSetupUIItem.h"

namespace {

const wchar_t* const kName = L"Name";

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
    io::CBlock own(GetItemName());
    WriteBaseItems(own);
    own << io::CBlock_named_value(AString(kName), io::CBlock_value(GetName()));
    WriteSweepDefinitions(own);
    block << own;
    return !block.Error();
}

io::ReadError CDCSetup::ReadFromBlock(const io::CBlock& block)
{
    COrvelSimSetup::ReadFromBlock(block);
    AString name;
    if (const io::CBlock_named_value* item = block.FindValue(AString(kName)))
        item->Value().Query(name);
    SetName(name);
    ReadSweepDefinitions(block);
    return io::kReadOK;
}

IItem* CDCSetup::CreateTreeItem(CCSCircuitItem* instance)
{
    return new COrvelSimSetupItem(instance, this);
}
