/*
 * Moves the fields of a transfer-function setup between three forms: a stored block, a netlist
 * statement and lists of texts to be checked. Write and ReadFromBlock are a pair and must agree on
 * item names and argument order. GetNetlistText composes the statement, while GetStatementTexts
 * and GetValueTexts hand field texts to the base class's checks, which InsertIntoNetlist runs
 * before it builds anything. The flag m_explicitSidebands picks which of the two sideband lists
 * counts, both in GetSidebandList and in the statement. A new stored field has to be carried
 * through Assign, Write and ReadFromBlock together.
 */
#include "setups/PXFSetup.h"

#include <algorithm>
#include <cwchar>

#include "module/OrvelSimDesign.h"
#include "platform/host/values/Value.h"
#include "setups/OrvelSetupUIItem.h"
#include "setups/TVNoiseSetup.h"  // FindFunctionItem, ReadToneValues, ReadStringList

namespace {

// Names of the stored items, shared by Write and ReadFromBlock. Changing one cuts blocks already
// stored off from that item; for kData the whole read then fails.
const wchar_t* const kData = L"PXFData";
const wchar_t* const kMaxkValues = L"PXFMaxkValues";
const wchar_t* const kTonesValues = L"PXFTonesValues";
const wchar_t* const kRelHarmNums = L"PXFRelHarmNums";
const wchar_t* const kMaxSideband = L"PXFMaxSideband";
const wchar_t* const kSideband = L"PXFSideband";
const wchar_t* const kHarmonicsText = L"HarmonicsText";

}  // namespace

CPXFSetup::CPXFSetup(COrvelSimDesign* design, bool)
    : COrvelSimSetup(design, design ? design->GetSetupMgr() : nullptr)
{
    SetIconId(kIconId);
    SetType(kType);
}

MUndoableObject* CPXFSetup::Clone()
{
    return CloneKind(this);
}

void CPXFSetup::Assign(MUndoableObject* source)
{
    // Without a source that AssignKindBase accepts, the fields below stay as they were.
    auto* other = AssignKindBase<CPXFSetup>(source);
    if (!other)
        return;
    m_toneCount = other->m_toneCount;
    m_maxk = other->m_maxk;
    m_tones = other->m_tones;
    m_relHarmNums = other->m_relHarmNums;
    m_maxSidebands = other->m_maxSidebands;
    m_sidebands = other->m_sidebands;
    m_explicitSidebands = other->m_explicitSidebands;
    m_steadyState = other->m_steadyState;
    m_method = other->m_method;
    m_autoRefine = other->m_autoRefine;
    m_trimTolerance = other->m_trimTolerance;
    // A plain array cannot be assigned as a whole, so its texts are copied element by element.
    std::copy(std::begin(other->m_filterTexts), std::end(other->m_filterTexts), std::begin(m_filterTexts));
    m_harmonicsText = other->m_harmonicsText;
}

AString CPXFSetup::GetNoiseFilterText(int number)
{
    // Numbers start at 1 and the array at 0, so number 3 reads m_filterTexts[2]. The range check
    // keeps 0 or 4 from reaching outside the array.
    return number >= 1 && number <= 3 ? m_filterTexts[number - 1] : AString();
}

void CPXFSetup::SetNoiseFilterText(const AString& text, int number)
{
    if (number >= 1 && number <= 3)
        m_filterTexts[number - 1] = text;
}

int CPXFSetup::GetIntrinsicVariables(std::vector<Variable*>& variables)
{
    variables.push_back(Value::GetIntrinsicVariable(AString(val::kIntrinsicF)));
    variables.push_back(Value::GetIntrinsicVariable(AString(val::kIntrinsicTemp)));
    return static_cast<int>(variables.size());
}

void CPXFSetup::GetSidebandList(std::vector<AString>& sidebands) const
{
    // Explicit mode with an empty list appends nothing; it does not fall back to the maximum.
    if (m_explicitSidebands) {
        sidebands.insert(sidebands.end(), m_sidebands.begin(), m_sidebands.end());
        return;
    }
    if (m_maxSidebands.empty())
        return;
    // A stored maximum beyond any harmonic count cannot make a list past all memory.
    const long first = std::wcstol(m_maxSidebands.front().c_str(), nullptr, 10);
    // Clamping happens on the long, before the cast to int. "2" lists -2 to 2, "5000" is cut to
    // 1000 and lists 2001 entries, and "-7" becomes -1, for which the loop from 1 to -1 does not
    // run. Text that is no number reads as 0 and lists just "0".
    const int last = static_cast<int>(std::clamp<long>(first, -1, kMaxListedSideband));
    for (int sideband = -last; sideband <= last; ++sideband)
        sidebands.push_back(AString::Format(L"%d", sideband));
}

void CPXFSetup::GetNetlistText(AString& text)
{
    // The sweep lines go in first and the parameters are gathered apart, because
    // InsertBeforeSweepLine places them into a statement that already has its sweep part.
    AString statement = GetNetlistKeyword() + L"\n";
    GetSweepLines(statement);

    AString parameters;
    AString output;
    // A named probe takes precedence; the collected noise outputs are used when that name is
    // empty.
    if (!m_filterTexts[kDeviceNoiseOutputs - 1].IsEmpty())
        output = GetProbeNetlistName(m_filterTexts[kDeviceNoiseOutputs - 1]);
    else
        GetNoiseOutputList(output);
    if (!output.IsEmpty())
        parameters += L"+ PROBE=[" + output + L"] \n";
    parameters += SteadyStateToneLines(m_maxk, m_tones);
    parameters += RelativeHarmonicsLine(m_relHarmNums);
    // The explicit sidebands "-1", "0", "1" give "+ SIDEBANDS=[-1,0,1]". With the flag set and no
    // entries, neither line is written, even if maximums are stored.
    if (m_explicitSidebands && !m_sidebands.empty())
        parameters += L"+ SIDEBANDS=[" + JoinTexts(m_sidebands, L",") + L"] \n";
    else if (!m_explicitSidebands && !m_maxSidebands.empty())
        parameters += L"+ MAXSIDEBAND=[" + JoinTexts(m_maxSidebands, L",") + L"] \n";
    parameters += SteadyStateLines(m_steadyState, m_tones.size(), m_method, m_autoRefine, m_trimTolerance);
    parameters += L"+ PXF=1\n";
    InsertBeforeSweepLine(statement, parameters);
    text += statement;
    // This has to come last: the base puts its option lines in front of the whole text and its
    // alter sections behind it, so the statement must already be there.
    COrvelSimSetup::GetNetlistText(text);
}

void CPXFSetup::GetStatementTexts(std::vector<StatementText>& texts) const
{
    // GetStatementError sees a field's text just when it is handed over here, so another field
    // written raw into the statement needs its own entry.
    AddMaxkStatementTexts(texts, m_maxk);
    AddStatementText(texts, L"relative harmonic", m_relHarmNums);
    AddStatementText(texts, L"sideband", m_sidebands);
    AddStatementText(texts, L"highest sideband", m_maxSidebands);
    AddStatementText(texts, L"steady-state analysis", m_steadyState);
    AddSolverStatementTexts(texts, m_method, m_autoRefine);
    AddToneStatementTexts(texts, m_tones);
}

void CPXFSetup::GetSweepLines(AString& text)
{
    text += FrequencySweepLines(*this);
}

bool CPXFSetup::Write(io::CBlock& block)
{
    io::CBlock own = BeginKindBlock();
    io::CBlock_func data{AString(kData)};
    // These values carry no names and are read back by position. A new one belongs at the end,
    // where older blocks simply lack it; inserted earlier, it would shift the arguments after it.
    data << io::CBlock_value(m_toneCount) << io::CBlock_value(m_steadyState) << io::CBlock_value(m_explicitSidebands)
         << io::CBlock_value(m_method) << io::CBlock_value(m_autoRefine) << io::CBlock_value(m_trimTolerance);
    own << data;
    AppendMaxkItem(own, kMaxkValues, m_maxk);
    AppendListItem(own, kTonesValues, m_tones);
    AppendListItem(own, kRelHarmNums, m_relHarmNums);
    AppendListItem(own, kMaxSideband, m_maxSidebands);
    AppendListItem(own, kSideband, m_sidebands);
    own << io::CBlock_named_value(AString(kHarmonicsText), io::CBlock_value(m_harmonicsText));
    return EndKindBlock(own, block);
}

io::ReadError CPXFSetup::ReadFromBlock(const io::CBlock& block)
{
    ReadBaseItemsAndName(block);

    const io::CBlock_func* data = FindFunctionItem(block, AString(kData));
    if (!data)
        return io::kReadPartDropped;
    // Every argument present must read: a damaged one makes the block unusable, and the
    // manager keeps it as stored. Arguments missing from the end keep their defaults.
    const size_t size = data->Size();
    // A "PXFData" item without arguments counts as unreadable too.
    bool readOK = size > 0;
    size_t next = 0;
    // Takes the next argument in turn and stops for good at the first that fails. With four
    // arguments, the fields up to m_method are filled and the last two are left alone.
    auto read = [&](auto& field) {
        if (readOK && next < size)
            readOK = (*data)[next++].value.Query(field);
    };
    read(m_toneCount);
    read(m_steadyState);
    read(m_explicitSidebands);
    read(m_method);
    read(m_autoRefine);
    read(m_trimTolerance);

    // Emptied first, so entries held before the read do not mix with those of the block.
    m_maxk.clear();
    m_tones.clear();
    m_relHarmNums.clear();
    m_maxSidebands.clear();
    m_sidebands.clear();
    // A tone item of the wrong kind leaves the tone set empty: the block is unusable.
    if (ReadToneValues(block, AString(kMaxkValues), AString(kTonesValues), m_maxk, m_tones) != 0)
        readOK = false;
    ReadStringList(block, AString(kRelHarmNums), m_relHarmNums);
    ReadStringList(block, AString(kMaxSideband), m_maxSidebands);
    ReadStringList(block, AString(kSideband), m_sidebands);
    // This item is optional: without it the text keeps its value and the read still succeeds.
    if (const io::CBlock_named_value* text = block.FindValue(AString(kHarmonicsText)))
        text->Value().Query(m_harmonicsText);

    // Checked late, so a failed read has already changed fields; the sweeps are left unread in
    // that case.
    if (!readOK)
        return io::kReadPartDropped;
    ReadSweepDefinitions(block);
    return io::kReadOK;
}

IItem* CPXFSetup::CreateTreeItem(CCSCircuitItem* instance)
{
    return new COrvelSimSetupItem(instance, this);
}

void CPXFSetup::GetValueTexts(std::vector<ValueText>& texts) const
{
    texts.push_back({L"tone", m_tones, Units::kFrequency});
    texts.push_back(CountField(L"highest harmonic", MapValues(m_maxk), 1));
    // Entries of kind kCount are read as plain whole numbers by GetValueError, not as values with
    // a unit.
    texts.push_back({L"relative harmonic number", m_relHarmNums, Units::kNoUnit, FieldKind::kCount});
    texts.push_back({L"maximum sideband", m_maxSidebands, Units::kNoUnit, FieldKind::kCount});
    // The tolerance is held as a number: no name or expression.
    texts.push_back({L"trim tolerance", NumberText(m_trimTolerance), Units::kAnyUnit, FieldKind::kValue, false,
                     ValueNames::kNumberOnly});
    texts.push_back(ChoiceField(L"steady-state analysis", m_steadyState, {L"HB", L"OSC"}));
    AddSolverChoiceFields(texts, m_method, m_autoRefine);
}
