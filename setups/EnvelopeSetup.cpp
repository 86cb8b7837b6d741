/*
 * Turns the fields of an envelope analysis into a netlist statement and a project block, and reads
 * that block back. The block holds one function item with arguments by position, beside separate
 * items for the highest harmonics, the tones and the harmonics text, so Write and ReadFromBlock
 * must agree on the order. For the netlist, the keyword and sweep lines are built first, the
 * parameter lines are inserted before the sweep, and the base class adds its part last. Times are
 * held as text and become numbers only in the netlist.
 */
#include "setups/EnvelopeSetup.h"

#include <algorithm>

#include "module/OrvelSimDesign.h"
#include "platform/host/values/Units.h"
#include "platform/host/values/Value.h"
#include "setups/OrvelSetupUIItem.h"
#include "setups/TVNoiseSetup.h"  // FindFunctionItem, ReadToneValues

namespace {

const wchar_t* const kData = L"EnvelopeData";
const wchar_t* const kMaxkValues = L"EnvelopeMaxkValues";
const wchar_t* const kTonesValues = L"EnvelopeTonesValues";
const wchar_t* const kHarmonicsText = L"HarmonicsText";

// The number of a time text, read as a value without unit.
double TimeValue(const AString& text)
{
    return Value(text, Units::kNoUnit).GetValue();
}

}  // namespace

CEnvelopeSetup::CEnvelopeSetup(COrvelSimDesign* design, bool)
    : COrvelSimSetup(design, design ? design->GetSetupMgr() : nullptr)
{
    SetIconId(kIconId);
    SetType(kType);
}

MUndoableObject* CEnvelopeSetup::Clone()
{
    return CloneKind(this);
}

void CEnvelopeSetup::Assign(MUndoableObject* source)
{
    // Without an envelope setup to copy from, the fields below stay as they are.
    auto* other = AssignKindBase<CEnvelopeSetup>(source);
    if (!other)
        return;
    m_toneCount = other->m_toneCount;
    m_maxk = other->m_maxk;
    m_tones = other->m_tones;
    m_harmonicsText = other->m_harmonicsText;
    m_timeStart = other->m_timeStart;
    m_timeStop = other->m_timeStop;
    m_timeStep = other->m_timeStep;
    m_modulationBandwidth = other->m_modulationBandwidth;
    m_envelopeMethod = other->m_envelopeMethod;
    m_method = other->m_method;
    m_autoRefine = other->m_autoRefine;
    m_trimTolerance = other->m_trimTolerance;
}

void CEnvelopeSetup::GetNetlistText(AString& text)
{
    // Built apart from the caller's text, so that InsertBeforeSweepLine works on this statement
    // alone and not on what was collected before.
    AString statement = GetNetlistKeyword() + L"\n";
    GetSweepLines(statement);

    AString parameters;
    if (!m_maxk.empty())
        parameters += L"+ MAXK=[" + MaxkValuesText(m_maxk) + L"] \n";
    if (!m_tones.empty())
        parameters += L"+ TONES=[" + TonesNetlistText(m_tones) + L"] \n";
    // The start time is kept for the page only: the envelope always starts at zero.
    parameters += L"+ STOP=" + NetlistNumber(TimeValue(m_timeStop)) + L"\n";
    // With the default fields, the stop time "1e-8" gives a STOP line, while the empty step and
    // bandwidth give no line at all.
    if (!m_timeStep.IsEmpty())
        parameters += L"+ STEP=" + NetlistNumber(TimeValue(m_timeStep)) + L"\n";
    // The bandwidth is written as typed, not as a number like the times, which is why
    // GetStatementTexts lists it.
    if (!m_modulationBandwidth.IsEmpty())
        parameters += L"+ MODULATIONBW=" + m_modulationBandwidth + L"\n";
    parameters += L"+ ENVMETHOD=" + m_envelopeMethod + L"\n";
    // A negative tone count is raised to zero before the cast, since -1 as size_t would become a
    // huge count.
    parameters += SolverLines(static_cast<size_t>(std::max(m_toneCount, 0)), m_method, m_autoRefine, m_trimTolerance);
    InsertBeforeSweepLine(statement, parameters);
    text += statement;
    COrvelSimSetup::GetNetlistText(text);
}

// The times are left out because GetNetlistText converts them to numbers, and the trim tolerance
// is held as a number anyway.
void CEnvelopeSetup::GetStatementTexts(std::vector<StatementText>& texts) const
{
    AddMaxkStatementTexts(texts, m_maxk);
    AddStatementText(texts, L"modulation bandwidth", m_modulationBandwidth);
    AddStatementText(texts, L"envelope method", m_envelopeMethod);
    AddSolverStatementTexts(texts, m_method, m_autoRefine);
    AddToneStatementTexts(texts, m_tones);
}

void CEnvelopeSetup::GetSweepLines(AString& text)
{
    const AString lines = COrvelSimSetup::GetSweepLines();
    if (!lines.IsEmpty())
        text += L"+ SWEEP\n" + lines;
}

int CEnvelopeSetup::GetIntrinsicVariables(std::vector<Variable*>& variables)
{
    variables.push_back(Value::GetIntrinsicVariable(val::kIntrinsicTemp));
    // The result includes entries the caller had already collected: with two in the vector before
    // the call it is 3.
    return static_cast<int>(variables.size());
}

bool CEnvelopeSetup::Write(io::CBlock& block)
{
    io::CBlock own = BeginKindBlock();
    io::CBlock_func data{AString(kData)};
    // The order of these nine arguments is the stored format. ReadFromBlock takes them by
    // position, so a further one belongs at the end, where blocks stored without it still read.
    data << io::CBlock_value(m_toneCount) << io::CBlock_value(m_timeStart) << io::CBlock_value(m_timeStop)
         << io::CBlock_value(m_timeStep) << io::CBlock_value(m_modulationBandwidth)
         << io::CBlock_value(m_envelopeMethod) << io::CBlock_value(m_method) << io::CBlock_value(m_autoRefine)
         << io::CBlock_value(m_trimTolerance);
    own << data;
    AppendMaxkItem(own, kMaxkValues, m_maxk);
    AppendListItem(own, kTonesValues, m_tones);
    own << io::CBlock_named_value(AString(kHarmonicsText), io::CBlock_value(m_harmonicsText));
    return EndKindBlock(own, block);
}

io::ReadError CEnvelopeSetup::ReadFromBlock(const io::CBlock& block)
{
    ReadBaseItemsAndName(block);

    const io::CBlock_func* data = FindFunctionItem(block, AString(kData));
    if (!data)
        return io::kReadPartDropped;
    // Every argument present must read: a damaged one makes the block unusable, and the
    // manager keeps it as stored. Arguments missing from the end keep their defaults.
    const size_t size = data->Size();
    // The tone count is the one argument that must be present: an item without arguments fails
    // here.
    bool readOK = size > 0 && (*data)[0].value.Query(m_toneCount);
    size_t next = 1;
    // After a failure readOK stays false and the later calls do nothing, so the remaining fields
    // keep their values. Running out of arguments is no failure: with four stored, the count,
    // start, stop and step are read, and the fields from the bandwidth on stay unchanged.
    auto read = [&](auto& field) {
        if (readOK && next < size)
            readOK = (*data)[next++].value.Query(field);
    };
    // Older projects stored the start and stop times as numbers.
    auto readTime = [&](AString& field) {
        if (!readOK || next >= size)
            return;
        const io::CBlock_value& value = (*data)[next++].value;
        double number = 0;
        // The text form is tried first and taken as it stands; only when that fails is the
        // argument read as a number, so 0.5 becomes the text "0.5".
        if (value.Query(field))
            return;
        readOK = value.Query(number);
        if (readOK)
            field = AString::Format(L"%g", number);
    };
    readTime(m_timeStart);
    readTime(m_timeStop);
    read(m_timeStep);
    read(m_modulationBandwidth);
    read(m_envelopeMethod);
    read(m_method);
    read(m_autoRefine);
    read(m_trimTolerance);

    // The tone items are read even after an argument has failed; their result can turn readOK to
    // false but not back to true.
    m_maxk.clear();
    m_tones.clear();
    // A tone item of the wrong kind leaves the tone set empty: the block is unusable.
    if (ReadToneValues(block, AString(kMaxkValues), AString(kTonesValues), m_maxk, m_tones) != 0)
        readOK = false;
    // The result of this query is ignored, so a missing or unreadable harmonics text does not make
    // the block unusable.
    if (const io::CBlock_named_value* text = block.FindValue(AString(kHarmonicsText)))
        text->Value().Query(m_harmonicsText);

    // The sweeps are taken only from a block whose arguments and tones have read.
    if (!readOK)
        return io::kReadPartDropped;
    ReadSweepDefinitions(block);
    return io::kReadOK;
}

IItem* CEnvelopeSetup::CreateTreeItem(CCSCircuitItem* instance)
{
    return new COrvelSimSetupItem(instance, this);
}

void CEnvelopeSetup::GetValueTexts(std::vector<ValueText>& texts) const
{
    texts.push_back({L"tone", m_tones, Units::kFrequency});
    texts.push_back(CountField(L"highest harmonic", MapValues(m_maxk), 1));
    // The times are numbers, as the page's time fields take them.
    texts.push_back({L"start time", {m_timeStart}, Units::kTime, FieldKind::kValue, false, ValueNames::kNumberOnly});
    texts.push_back({L"stop time", {m_timeStop}, Units::kTime, FieldKind::kValue, false, ValueNames::kNumberOnly});
    // An empty maximum step or modulation bandwidth states none.
    texts.push_back({L"maximum time step", {m_timeStep}, Units::kTime, FieldKind::kValue, true, ValueNames::kNumberOnly});
    texts.push_back({L"modulation bandwidth", {m_modulationBandwidth}, Units::kFrequency, FieldKind::kValue, true});
    // The tolerance is held as a number: no name or expression.
    texts.push_back({L"trim tolerance", NumberText(m_trimTolerance), Units::kAnyUnit, FieldKind::kValue, false,
                     ValueNames::kNumberOnly});
    // A new setup starts with "trap", so the field holds one of these choices from the beginning.
    texts.push_back(ChoiceField(L"envelope method", m_envelopeMethod, {L"trap", L"bdf2"}));
    AddSolverChoiceFields(texts, m_method, m_autoRefine);
}
