#include "setups/TransientSetup.h"

#include "module/OrvelSimDesign.h"
#include "platform/host/values/Value.h"
#include "setups/OrvelSetupUIItem.h"

namespace {

const wchar_t* const kData = L"TransientData";

}  // namespace

CTransientSetup::CTransientSetup(COrvelSimDesign* design, bool)
    : COrvelSimSetup(design, design ? design->GetSetupMgr() : nullptr)
{
    SetIconId(kIconId);
    SetType(kType);
}

MUndoableObject* CTransientSetup::Clone()
{
    return CloneKind(this);
}

void CTransientSetup::Assign(MUndoableObject* source)
{
    auto* other = AssignKindBase<CTransientSetup>(source);
    if (!other)
        return;
    m_stepStop.clear();
    for (const auto& [step, stop] : other->m_stepStop)
        AddStepStop(step, stop);
}

void CTransientSetup::GetNetlistText(AString& text)
{
    text += GetNetlistKeyword();
    // The statement takes one step and stop time. The page keeps a single pair; of
    // several (from a project block or a script) the one with the greatest step text is
    // written, the others stay stored.
    if (const auto* pair = GetStatementPair())
        text += AString::Format(L" %s %s", pair->first, pair->second);
    text += L"\n";
    AString sweeps;
    GetSweepText(sweeps);
    if (!sweeps.IsEmpty())
        text += L"+" + sweeps;
    COrvelSimSetup::GetNetlistText(text);
}

void CTransientSetup::GetStatementTexts(std::vector<StatementText>& texts) const
{
    // Every pair, also those the statement does not take: none may ever reach it changed.
    for (const auto& [step, stop] : m_stepStop) {
        texts.push_back({L"step", step});
        texts.push_back({L"stop", stop});
    }
}

int CTransientSetup::GetIntrinsicVariables(std::vector<Variable*>& variables)
{
    variables.push_back(Value::GetIntrinsicVariable(val::kIntrinsicTemp));
    return 1;
}

bool CTransientSetup::Write(io::CBlock& block)
{
    io::CBlock own = BeginKindBlock();
    io::CBlock_func data{AString(kData)};
    for (const auto& [step, stop] : m_stepStop)
        data << io::CBlock_value(step) << io::CBlock_value(stop);
    own << data;
    return EndKindBlock(own, block);
}

io::ReadError CTransientSetup::ReadFromBlock(const io::CBlock& block)
{
    ReadBaseItemsAndName(block);

    // The block's pairs replace the held ones (a script's edit reads into a copy).
    m_stepStop.clear();
    const io::CBlock_item* item = block.FindItem(AString(kData));
    if (!item || item->ItemKind() != io::CBlock_item::kFunc)
        return io::kReadPartDropped;
    const auto& data = static_cast<const io::CBlock_func&>(*item);
    // Pairs of step and stop text. A step that does not read is skipped (the next
    // argument is taken as the next step); a step without a stop after it is a failed read.
    bool lastRead = true;
    for (io::CBlock_func::const_iterator it = data.begin(); !it.AtEnd();) {
        AString step;
        lastRead = io::QueryUnamedValues(it, step);
        if (!lastRead)
            continue;
        AString stop;
        lastRead = io::QueryUnamedValues(it, stop);
        if (lastRead)
            AddStepStop(step, stop);
    }
    if (!lastRead)
        return io::kReadPartDropped;
    ReadSweepDefinitions(block);
    return io::kReadOK;
}

IItem* CTransientSetup::CreateTreeItem(CCSCircuitItem* instance)
{
    return new COrvelSimSetupItem(instance, this);
}

void CTransientSetup::GetValueTexts(std::vector<ValueText>& texts) const
{
    // The pairs the statement takes leave no text empty.
    std::vector<AString> steps, stops;
    for (const auto& [step, stop] : m_stepStop) {
        steps.push_back(step);
        stops.push_back(stop);
    }
    // Numbers, as the page's time fields take them.
    texts.push_back({L"step", steps, Units::kTime, FieldKind::kValue, false, ValueNames::kNumberOnly});
    texts.push_back({L"stop", stops, Units::kTime, FieldKind::kValue, false, ValueNames::kNumberOnly});
}
