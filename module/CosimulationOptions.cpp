/*
 * Keeps a design's option overrides in memory and moves them between the stored block and the
 * netlist. ReadFromBlock refills the overrides and the kept items, Write puts both back into a
 * block, and GetNetlistText prints the overrides alone. Lookup, replacement and removal scan the
 * list and compare names ignoring case, and reading adds entries through SetOverride, so a name
 * occurs once whichever way it came in.
 */
#include "module/CosimulationOptions.h"

#include "module/namedvalue/NamedValue.h"
#include "module/OrvelSimDesign.h"

namespace {

const wchar_t* const kModifiedOptions = L"ModifiedOptions";

// The value as the engine reads it: bools as 1 or 0, numbers in full precision, texts as they stand.
AString NetlistValueText(const io::CBlock_value& value)
{
    bool b = false;
    long l = 0;
    double d = 0;
    switch (value.Type()) {
    case io::CToken::kBool:
        value.Query(b);
        return AString(b ? L"1" : L"0");
    case io::CToken::kInt:
    case io::CToken::kUnsigned:
    case io::CToken::kLong:
        value.Query(l);
        return AString::Format(L"%ld", l);
    case io::CToken::kDouble:
        value.Query(d);
        // Fifteen significant digits bring back the decimal that was typed: 0.1 prints as 0.1,
        // where seventeen digits would print 0.10000000000000001.
        return AString::Format(L"%.15g", d);
    default:
        return value.Text();
    }
}

}  // namespace

CCosimulationOptions::CCosimulationOptions(CCSCircuit* owner, bool) : CDataBlock(owner)
{
    SetName(AString(L"CosimulationOptions"));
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
    // The cast yields null for a null source as well as for another type, so both leave this
    // object untouched.
    auto* other = dynamic_cast<CCosimulationOptions*>(source);
    if (!other || other == this) return;
    SetName(other->GetName());
    m_overrides = other->m_overrides;
    // This copies shared pointers, so both objects refer to the same kept items, while the
    // overrides above are copied by value.
    m_kept = other->m_kept;
}

void CCosimulationOptions::GetNetlistText(AString& text)
{
    if (m_overrides.empty()) return;
    // An override tol of 1e-12 and a true switch named fast give ".OPTIONS tol=1e-12 fast=1".
    text += AString(L".OPTIONS");
    for (const io::CBlock_named_value& o : m_overrides) {
        // The option's name is its engine key until the option table maps it.
        text += AString(L" ");
        text += o.Name();
        text += AString(L"=");
        text += NetlistValueText(o.Value());
    }
    text += AString(L"\n");
}

const io::CBlock_named_value* CCosimulationOptions::FindOverride(const AString& name) const
{
    // The result points into the vector, so adding or removing an override, or reading a block,
    // can leave it dangling.
    for (const io::CBlock_named_value& o : m_overrides)
        if (o.Name().CompareNoCase(name) == 0) return &o;
    return nullptr;
}

void CCosimulationOptions::SetOverride(const AString& name, const io::CBlock_value& value)
{
    for (io::CBlock_named_value& o : m_overrides)
        if (o.Name().CompareNoCase(name) == 0) {
            // Only the value changes; the entry keeps its position and the spelling of its name.
            o.SetValue(value);
            return;
        }
    m_overrides.emplace_back(name, value);
}

bool CCosimulationOptions::RemoveOverride(const AString& name)
{
    for (auto it = m_overrides.begin(); it != m_overrides.end(); ++it)
        if (it->Name().CompareNoCase(name) == 0) {
            // Erasing invalidates the iterator, so the loop must end here; names are unique, so
            // there is no second match to look for.
            m_overrides.erase(it);
            return true;
        }
    return false;
}

io::ReadError CCosimulationOptions::ReadFromBlock(const io::CBlock& block)
{
    m_overrides.clear();
    m_kept.clear();
    for (auto it = block.begin(); it != block.end(); ++it) {
        const io::CBlock_item* item = io::CBlock::Item(it);
        if (item->ItemKind() != io::CBlock_item::kBlock || item->Name().CompareNoCase(AString(kModifiedOptions)) != 0) {
            m_kept.push_back(*it);
            continue;
        }
        const auto& modified = static_cast<const io::CBlock&>(*item);
        for (auto o = modified.begin(); o != modified.end(); ++o) {
            const io::CBlock_item* option = io::CBlock::Item(o);
            if (option->ItemKind() != io::CBlock_item::kNamedValue) continue;
            const auto& value = static_cast<const io::CBlock_named_value&>(*option);
            if (value.Name().CompareNoCase(AString(L"name")) == 0) {
                AString name;
                if (value.Value().Query(name)) SetName(name);
                continue;
            }
            // A repeated name does not add a second entry: x=1, y=2, X=3 ends as x=3, y=2.
            SetOverride(value.Name(), value.Value());
        }
    }
    return 0;
}

bool CCosimulationOptions::Write(io::CBlock& block)
{
    io::CBlock modified{AString(kModifiedOptions)};
    for (const io::CBlock_named_value& o : m_overrides) modified << o;
    block << modified;
    for (const auto& kept : m_kept) block.Append(kept);
    return !block.Error();
}

CCosimulationOptions* GetDesignCosimulationOptions(IDesign* design)
{
    auto* circuit = dynamic_cast<COrvelSimDesign*>(design);
    return circuit ? circuit->GetCosimulationOptions() : nullptr;
}
