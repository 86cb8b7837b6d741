#include "setups/CosimulationOptions.h"

#include "module/OrvelSimDesign.h"
#include "platform/host/design/DesignBase.h"

#include <cerrno>
#include <climits>
#include <cwchar>
#include <utility>

const wchar_t* const CCosimulationOptions::kItemName = L"CosimulationOptions";

namespace {

// A whole text as a number; false when anything but the number is in it.
bool WholeNumber(const AString& text, double& value)
{
    if (text.empty()) return false;
    wchar_t* end = nullptr;
    errno = 0;
    value = std::wcstod(text.c_str(), &end);
    return errno == 0 && end && *end == L'\0';
}

// A stored item that the option's kind does not read as it stands, as the earlier form of
// this block wrote it: a number for a value option, 0 or 1 (or their texts) for a switch, a
// number as text for a number option. False when it reads as none of them.
bool ReadEarlierForm(CAnalysisOptions& options, const io::CBlock_named_value& item)
{
    const CAnalysisOptions::OptionValue* prototype = options.FindPrototype(item.Name());
    if (!prototype) return false;
    const io::CBlock_value& stored = item.Value();
    double number = 0;
    AString text;
    const bool isNumber = stored.Query(number) || (stored.Query(text) && WholeNumber(text, number));
    switch (prototype->GetKind()) {
    case CAnalysisOptions::kBoolKind:
        if (isNumber && (number == 0 || number == 1)) return options.SetValue(item.Name(), number != 0, true);
        if (stored.Query(text) && (text.EqualsNoCase(L"true") || text.EqualsNoCase(L"false")))
            return options.SetValue(item.Name(), text.EqualsNoCase(L"true"), true);
        return false;
    case CAnalysisOptions::kIntKind:
        if (isNumber && number >= INT_MIN && number <= INT_MAX && number == static_cast<int>(number))
            return options.SetValue(item.Name(), static_cast<int>(number), true);
        return false;
    case CAnalysisOptions::kRealKind:
        return isNumber && options.SetValue(item.Name(), number, true);
    case CAnalysisOptions::kValueKind:
        if (stored.Query(number))
            return options.ReadOverride(
                io::CBlock_named_value(item.Name(), io::CBlock_value(AString::Format(L"%.15g", number))));
        return false;
    default:
        return false;
    }
}

}  // namespace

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
    if (!other || other == this) return;
    COrvelSimAnalysisOptions::Assign(other);
    m_kept = other->m_kept;
}

io::ReadError CCosimulationOptions::ReadFromBlock(const io::CBlock& block)
{
    ClearOverrides();
    m_kept.clear();
    bool modifiedSeen = false;
    for (const auto& item : block) {
        const bool modified = !modifiedSeen && item->ItemKind() == io::CBlock_item::kBlock &&
                              item->Name().EqualsNoCase(kModifiedOptions);
        if (!modified) {
            m_kept.push_back(item);
            continue;
        }
        modifiedSeen = true;
        for (const auto& option : static_cast<const io::CBlock&>(*item)) {
            if (option->ItemKind() != io::CBlock_item::kNamedValue) continue;
            const auto& value = static_cast<const io::CBlock_named_value&>(*option);
            if (value.Name().EqualsNoCase(L"name")) {
                AString name;
                if (value.Value().Query(name)) SetName(name);
                continue;
            }
            if (!ReadOverride(value)) ReadEarlierForm(*this, value);  // other keys are not options
        }
    }
    return io::kReadOK;
}

bool CCosimulationOptions::SetScriptArgBlock(const io::CBlock& block)
{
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
    if (!options || !m_copy || options == m_copy) return false;
    AddObjectToUndo(options);
    options->Assign(m_copy);
    return true;
}

void CCosimulationOptionsCmd::GetScriptArguments(std::vector<ScriptArgInfo>& arguments)
{
    if (m_copy) m_copy->GetScriptArguments(arguments, this);
}
