/*
 * Stores, reads and writes a named set of option overrides and turns it into ".OPTIONS" netlist
 * lines. Reading goes from ReadFromBlock through ReadModifiedOptions to ReadModifiedItems, which
 * also records in m_leftOut and m_readItems what could not be stored; the warnings, GetValueError
 * and GetLeftOutReport draw on that record until the next read resets it. A project's unfit value
 * can be kept as stored, a script's is left out, and m_scriptRead tells the two apart. Netlist
 * output ends in GetGroupLine, which reports what it leaves out in the message window.
 */
#include "setups/OrvelSimAnalysisOptions.h"

#include "module/ModuleDesktop.h"
#include "module/namedvalue/NamedValue.h"
#include "module/OrvelSimDesign.h"
#include "setups/OrvelSimSetupMgr.h"
#include "platform/host/core/Message.h"
#include "platform/host/core/MessageWindow.h"
#include "setups/AnalysisOptionTable.h"

const wchar_t* const COrvelSimAnalysisOptions::kDefaultName = L"Options";
const wchar_t* const COrvelSimAnalysisOptions::kModifiedOptions = L"ModifiedOptions";

namespace {

// Runs while the base class is being constructed, so it uses only the owner. A null owner or a
// design of another type gives a null manager.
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
    // The record of left-out items is not copied, so a fresh clone has no left-out warnings of its
    // own.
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
    std::vector<RefusedItem> refused;
    // Group -1 stands for all groups, here as in the loop over stored values below.
    AppendNetlistItems(items, group, &refused);
    std::vector<AString> warnings;
    for (const RefusedItem& item : refused)
        warnings.push_back(GetMessageTitle() + L": option '" + item.name + L"' is left out of the netlist: " +
                           NetlistWordFaultText(item.fault) + L".");
    // Both kinds of message are posted before the test for an empty line, so a group whose
    // overrides are all left out is still reported though it writes nothing. They are posted again
    // each time the text is built.
    PostOptionWarnings(warnings);
    // A value kept as stored never leaves: it is told as an error where its line is written.
    for (const auto& option : GetOverrides())
        if (option->GetKind() == kStoredKind && (group < 0 || option->GetGroup() == group))
            PostOptionError(GetMessageTitle() + L": option '" + option->GetName() + L"' is left out of the netlist: it holds '" +
                            ShownText(option->GetValueText()) + L"', which it cannot take: " +
                            StoredValueFault(option->GetName(), option->GetValueText()));
    if (items.empty())
        return;
    text += L".OPTIONS";
    // No blank is put after ".OPTIONS" here; the items text has to bring its own.
    text += items;
    text += L"\n";
}

void COrvelSimAnalysisOptions::GetOptionsText(AString& text, int group) const
{
    // Lines go from general to specific. The oscillator group gives general, HB, HB1Tone and its
    // own line; HBnTone gives general, HB and its own; the general group gives one line. A group
    // without items adds nothing.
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
    // The record is reset even when `block` holds no "ModifiedOptions", so it never describes an
    // earlier read. The overrides are not cleared here; ReadFromBlock does that itself.
    m_leftOut.clear();
    m_readItems = 0;
    const io::CBlockPtr modified = block.FindBlock(AString(kModifiedOptions));
    if (modified && block.Found())
        ReadModifiedItems(*modified);
    return io::kReadOK;
}

void COrvelSimAnalysisOptions::ReadModifiedItems(const io::CBlock& modified)
{
    for (const auto& item : modified) {
        if (item->ItemKind() != io::CBlock_item::kNamedValue)
            continue;
        const auto& value = static_cast<const io::CBlock_named_value&>(*item);
        if (value.Name().EqualsNoCase(L"name")) {
            AString name;
            if (value.Value().Query(name))
                SetName(name);
            continue;
        }
        // Counts the options met, whether stored or not, but not "name". A block with "name", two
        // good options and one unknown option gives 3 here and one entry in m_leftOut.
        ++m_readItems;
        // The second argument asks for an unfit value to be kept as stored, which is wanted for a
        // project but not for a script. A kept value is not a left-out one, so it is not recorded
        // here but found later through FindStoredValue.
        const ItemRead read = ReadStoredItem(value, !m_scriptRead);
        if (read != ItemRead::kStored && read != ItemRead::kKept)
            m_leftOut.push_back({value.Name(), StoredValueText(value.Value()), read});
    }
}

bool COrvelSimAnalysisOptions::SetScriptArgBlock(const io::CBlock& block)
{
    // The flag must cover the whole base call, during which the items are read, and be cleared
    // afterwards so that a later project read keeps its unfit values again.
    m_scriptRead = true;
    const bool ok = COrvelSimSetup::SetScriptArgBlock(block);
    m_scriptRead = false;
    return ok;
}

AString COrvelSimAnalysisOptions::GetValueError() const
{
    if (const StoredOptionValue* stored = FindStoredValue())
        return GetMessageTitle() + L": option '" + stored->GetName() + L"' holds '" + ShownText(stored->GetValueText()) +
               L"' as stored, which it cannot take: " + StoredValueFault(stored->GetName(), stored->GetValueText());
    for (const LeftOutItem& item : m_leftOut)
        if (item.reason == ItemRead::kNotOfKind)
            return GetMessageTitle() + L": option '" + item.name + L"' cannot take '" + ShownText(item.storedText) +
                   L"': " + StoredValueFault(item.name, item.storedText);
    return AString();
}

AString COrvelSimAnalysisOptions::GetMessageTitle() const
{
    return AString(L"Solution options '") + GetName() + L"'";
}

std::vector<AString> COrvelSimAnalysisOptions::GetLeftOutWarnings() const
{
    std::vector<AString> warnings;
    for (const LeftOutItem& item : m_leftOut) {
        AString why;
        if (item.reason == ItemRead::kNoSuchOption) {
            why = L"there is no such option";
        } else {
            // The record holds no kind, so it is looked up again by name to say what the value
            // should have been.
            const OptionValue* prototype = FindPrototype(item.name);
            why = AString(L"the value '") + ShownText(item.storedText) + L"' is not " +
                  KindName(prototype ? prototype->GetKind() : -1);
        }
        warnings.push_back(GetMessageTitle() + L": '" + item.name + L"' is left out: " + why + L".");
    }
    return warnings;
}

namespace {

// Posts each text as a message of the severity in the module's message window.
void PostOptionMessages(int severity, const std::vector<AString>& texts)
{
    MessageWindow* window = GetDesktopMessageHandler();
    // Without a message window the texts are dropped without a sign to the caller.
    if (!window)
        return;
    for (const AString& text : texts) {
        BrevixMessage message(severity, 0, 0, 0, 0);
        message.AddArgument(text);
        message.SetMessageText(text);
        window->Post(message);
    }
}

}  // namespace

void PostOptionWarnings(const std::vector<AString>& warnings)
{
    PostOptionMessages(BrevixMessage::kWarning, warnings);
}

void PostOptionError(const AString& text)
{
    PostOptionMessages(BrevixMessage::kError, {text});
}

bool COrvelSimAnalysisOptions::Write(io::CBlock& block)
{
    io::CBlock own(GetItemName());
    WriteBaseItems(own);
    own << io::CBlock_named_value(AString(L"Name"), io::CBlock_value(GetName()));
    WriteModifiedOptions(own);
    block.Append(std::make_shared<io::CBlock>(std::move(own)));
    return !block.Error();
}

io::ReadError COrvelSimAnalysisOptions::ReadFromBlock(const io::CBlock& block)
{
    COrvelSimSetup::ReadFromBlock(block);
    AString name;
    ReadNamedAString(block, MakeNamedAStringTarget(AString(L"Name"), name));
    SetName(name);
    // Reading stores over the present overrides, so old ones would survive if they were not
    // cleared first. A "name" item inside "ModifiedOptions" is read after "Name" and replaces it.
    ClearOverrides();
    return ReadModifiedOptions(block);
}

IItem* COrvelSimAnalysisOptions::CreateTreeItem(CCSCircuitItem* instance)
{
    return new COrvelSimAnalysisOptionsItem(instance, this);
}

LeftOutReport GetLeftOutReport(const CDataBlock* block)
{
    LeftOutReport report;
    const auto* options = dynamic_cast<const COrvelSimAnalysisOptions*>(block);
    if (!options)
        return report;
    report.warnings = options->GetLeftOutWarnings();
    // Needs at least one option item, so a step that gives only a name is no failure. Three items
    // met and three left out sets the flag; three met and two left out does not. A value kept as
    // stored counts as stored.
    report.nothingStored =
        options->GetReadItemCount() > 0 && options->GetLeftOutItems().size() == static_cast<size_t>(options->GetReadItemCount());
    if (report.nothingStored)
        report.summary = options->GetMessageTitle() + L": no item of the step was stored";
    return report;
}

AString LeftOutReport::FailureText() const
{
    AString text;
    for (const AString& warning : warnings)
        text += warning + L"\n";
    // Each warning ends its own line, so the summary starts a new one; without warnings the text
    // is the summary alone.
    return text + summary;
}
