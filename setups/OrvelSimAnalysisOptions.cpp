#include "setups/OrvelSimAnalysisOptions.h"

#include "module/namedvalue/NamedValue.h"
#include "module/OrvelSimDesign.h"
#include "setups/OrvelSimSetupMgr.h"
#include "setups/AnalysisOptionTable.h"

const wchar_t* const COrvelSimAnalysisOptions::kDefaultName = L"Options";
const wchar_t* const COrvelSimAnalysisOptions::kModifiedOptions = L"ModifiedOptions";

namespace {

COrvelSimSetupMgr* SetupMgrOf(CCSCircuit* owner)
{
    auto* design = dynamic_cast<COrvelSimDesign*>(owner);
    return design ? design->GetSetupMgr() : nullptr;
}

}  // namespace

COrvelSimAnalysisOptions::COrvelSimAnalysisOptions(CCSCircuit* owner) : COrvelSimSetup(owner, SetupMgrOf(owner))
{
    SetPrototypeTable(AnalysisOptionTable(), kAnalysisOptionCount);
    CDataBlock::SetName(AString(kDefaultName));
    SetIconId(611);
    SetType(kAnalysisOptionsType);
}

COrvelSimAnalysisOptions::~COrvelSimAnalysisOptions() = default;

MUndoableObject* COrvelSimAnalysisOptions::Clone()
{
    auto* copy = new COrvelSimAnalysisOptions(GetOwnerDesign());
    copy->Assign(this);
    return copy;
}

void COrvelSimAnalysisOptions::Assign(MUndoableObject* source)
{
    auto* other = dynamic_cast<COrvelSimAnalysisOptions*>(source);
    if (!other || other == this)
        return;
    COrvelSimSetup::SetName(other->GetName());
    SetPrototypeTable(other->GetPrototypeTable(), other->GetPrototypeCount());
    CopyOverrides(*other);
}

void COrvelSimAnalysisOptions::GetNetlistText(AString& text)
{
    GetGroupLine(text, -1);
}

void COrvelSimAnalysisOptions::GetGroupLine(AString& text, int group) const
{
    AString items;
    AppendNetlistItems(items, group);
    if (items.empty())
        return;
    text += L".OPTIONS";
    text += items;
    text += L"\n";
}

void COrvelSimAnalysisOptions::GetOptionsText(AString& text, int group) const
{
    GetGroupLine(text, kOptionGroupGeneral);
    if (group == kOptionGroupOscillator) {
        GetGroupLine(text, kOptionGroupHB);
        GetGroupLine(text, kOptionGroupHB1Tone);
    } else if (group == kOptionGroupHB1Tone || group == kOptionGroupHBnTone || group == kOptionGroupEnvelope) {
        GetGroupLine(text, kOptionGroupHB);
    }
    // The general line is written once, also for a setup of the general group.
    if (group != kOptionGroupGeneral)
        GetGroupLine(text, group);
}

bool COrvelSimAnalysisOptions::WriteModifiedOptions(io::CBlock& block) const
{
    io::CBlock modified{AString(kModifiedOptions)};
    WriteOverrides(modified);
    block << modified;
    return !block.Error();
}

io::ReadError COrvelSimAnalysisOptions::ReadModifiedOptions(const io::CBlock& block)
{
    const io::CBlockPtr modified = block.FindBlock(AString(kModifiedOptions));
    if (!modified || !block.Found())
        return io::kReadOK;
    for (const auto& item : *modified) {
        if (item->ItemKind() != io::CBlock_item::kNamedValue)
            continue;
        const auto& value = static_cast<const io::CBlock_named_value&>(*item);
        if (value.Name().EqualsNoCase(L"name")) {
            AString name;
            if (value.Value().Query(name))
                SetName(name);
            continue;
        }
        ReadOverride(value);  // other keys are not options: ignored
    }
    return io::kReadOK;
}

bool COrvelSimAnalysisOptions::Write(io::CBlock& block)
{
    io::CBlock own(GetItemName());
    WriteBaseItems(own);
    own << io::CBlock_named_value(AString(L"Name"), io::CBlock_value(GetName()));
    WriteModifiedOptions(own);
    block << own;
    return !block.Error();
}

io::ReadError COrvelSimAnalysisOptions::ReadFromBlock(const io::CBlock& block)
{
    COrvelSimSetup::ReadFromBlock(block);
    AString name;
    ReadNamedAString(block, MakeNamedAStringTarget(AString(L"Name"), name));
    SetName(name);
    ClearOverrides();
    return ReadModifiedOptions(block);
}

IItem* COrvelSimAnalysisOptions::CreateTreeItem(CCSCircuitItem* instance)
{
    return new COrvelSimAnalysisOptionsItem(instance, this);
}
