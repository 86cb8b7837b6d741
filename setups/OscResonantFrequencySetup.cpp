/*
 * Holds the settings of an oscillator resonant-frequency search and converts them between stored
 * blocks, field texts and netlist lines. A search bound has two forms: the numeric value, and
 * beside it the text that value could not take. SetBound decides which of the two is updated.
 * Storage and the field checks prefer the kept text, while the netlist uses the number, so
 * GetValueError has to report a kept text before the setup is used; the add and edit commands call
 * it for that.
 */
#include "setups/OscResonantFrequencySetup.h"

#include <cmath>
#include <utility>

#include "module/OrvelSimDesign.h"
#include "platform/host/core/ControlCharacter.h"
#include "setups/OrvelSetupUIItem.h"
#include "setups/OscillatorNtoneSetup.h"

namespace {

// Write and ReadFromBlock share these spellings; changing one would leave the data of existing
// projects unfound.
const wchar_t* const kData = L"OscResonantFrequencyData";
const wchar_t* const kMaxk = L"OscMaxkValues";
const wchar_t* const kTones = L"OscTonesValues";

}  // namespace

// The bounds start as the plain numbers 1e9 and 5e9, which satisfy the constant rule of SetBound.
// A null design is allowed and gives a null manager; the bool is ignored.
COscResonantFrequencySetup::COscResonantFrequencySetup(COrvelSimDesign* design, bool)
    : COrvelSimSetup(design, design ? design->GetSetupMgr() : nullptr),
      m_start(1e9, Units::kNoUnit),
      m_stop(5e9, Units::kNoUnit)
{
    SetIconId(kIconId);
    SetType(kType);
}

MUndoableObject* COscResonantFrequencySetup::Clone()
{
    return CloneKind(this);
}

void COscResonantFrequencySetup::Assign(MUndoableObject* source)
{
    // Null means the source gave no object of this kind, and the fields below stay as they were.
    auto* other = AssignKindBase<COscResonantFrequencySetup>(source);
    if (!other)
        return;
    m_toneCount = other->m_toneCount;
    m_maxk = other->m_maxk;
    m_tones = other->m_tones;
    m_steps = other->m_steps;
    m_start = other->m_start;
    m_stop = other->m_stop;
    m_addReport = other->m_addReport;
    // The refused texts go along with the numbers. Without them an edited copy would pass
    // GetValueError and store the older number in place of the text.
    m_unreadStart = other->m_unreadStart;
    m_unreadStop = other->m_unreadStop;
}

bool COscResonantFrequencySetup::SetBound(Value& bound, std::optional<AString>& refused, const AString& text)
{
    // Parsed into a local, so a refused text leaves the bound untouched: with a bound of 1e9 and
    // the variable name "f0", `refused` becomes "f0" and the bound stays 1e9. The constant test
    // comes before GetValue, and isfinite turns away infinity and NaN.
    Value given(Units::kNoUnit);
    if (!given.SetValueText(text, Units::kNoUnit) || !given.IsConstant() || !std::isfinite(given.GetValue())) {
        refused = text;
        return false;
    }
    bound = std::move(given);
    // An accepted text also ends an earlier refusal; otherwise the old text would still be
    // reported and written.
    refused.reset();
    return true;
}

AString COscResonantFrequencySetup::GetValueError() const
{
    // A text of no value, or of another kind, is told as for every field; one that is a
    // frequency only through the design's variables is told here.
    if (AString why = COrvelSimSetup::GetValueError(); !why.IsEmpty()) return why;
    const std::pair<const wchar_t*, const std::optional<AString>*> bounds[] = {{L"start frequency", &m_unreadStart},
                                                                              {L"stop frequency", &m_unreadStop}};
    // Stops at the first refused bound, so with both refused the start is reported and the stop
    // shows up once the start is mended.
    for (const auto& [field, text] : bounds) {
        if (!*text) continue;
        CCSCircuit* design = GetOwnerDesign();
        return AString(L"Design '") + (design ? design->GetName() : AString()) + L"', setup '" + GetName() +
               L"': the " + field + L" '" + ShownText(**text) +
               L"' is not a number: a search bound is a frequency written as a number (a unit allowed); "
               L"names and expressions over names are refused.";
    }
    return AString();
}

void COscResonantFrequencySetup::GetStatementTexts(std::vector<StatementText>& texts) const
{
    AddMaxkStatementTexts(texts, m_maxk);
    AddToneStatementTexts(texts, m_tones);
}

void COscResonantFrequencySetup::GetNetlistText(AString& text)
{
    text += L"\n.OPTIONS osc.initial_guess=freq_sweep osc.initial_guess.freq_sweep.start=" +
            NetlistNumber(m_start.GetValue()) + L" osc.initial_guess.freq_sweep.stop=" +
            NetlistNumber(m_stop.GetValue()) + AString::Format(L" osc.initial_guess.freq_sweep.num_steps=%d\n", m_steps);
    // The lines beginning with + continue the statement this keyword opens, so the tone, guess and
    // sweep lines have to follow it with no other statement between.
    text += GetNetlistKeyword() + L"\n";
    text += OscillatorToneLines(m_maxk, m_tones);
    text += L"+ INITIAL_GUESS_ONLY=YES\n";
    GetSweepLines(text);
    COrvelSimSetup::GetNetlistText(text);
}

void COscResonantFrequencySetup::GetSweepLines(AString& text)
{
    const AString lines = COrvelSimSetup::GetSweepLines();
    // The keyword is written only when there are sweep lines, so no bare SWEEP is left in the
    // statement.
    if (!lines.IsEmpty())
        text += L"+ SWEEP\n" + lines;
}

int COscResonantFrequencySetup::GetIntrinsicVariables(std::vector<Variable*>& variables)
{
    variables.push_back(Value::GetIntrinsicVariable(AString(val::kIntrinsicTemp)));
    // Counts the whole vector, including variables the caller had put in before.
    return static_cast<int>(variables.size());
}

bool COscResonantFrequencySetup::Write(io::CBlock& block)
{
    io::CBlock own = BeginKindBlock();
    io::CBlock_func data{AString(kData)};
    // A bound stored as a text the value could not take is written back as stored.
    data << io::CBlock_value(m_steps) << io::CBlock_value(m_unreadStart.value_or(GetFrequencyStart()))
         << io::CBlock_value(m_unreadStop.value_or(GetFrequencyStop())) << io::CBlock_value(m_addReport);
    own << data;
    WriteToneSet(own, kMaxk, m_maxk, kTones, m_tones);
    return EndKindBlock(own, block);
}

io::ReadError COscResonantFrequencySetup::ReadFromBlock(const io::CBlock& block)
{
    ReadBaseItemsAndName(block);

    // By now the base items and the name have been read. ReadSetups drops a block whose read
    // result is nonzero and keeps its stored form.
    const io::CBlock_func* data = FindFunctionItem(block, AString(kData));
    if (!data)
        return io::kReadPartDropped;
    ArgumentReader read(*data);
    AString start;
    AString stop;
    // Cleared first, so a text refused in an earlier read does not outlive it.
    m_unreadStart.reset();
    m_unreadStop.reset();
    // Reading stops at the first argument that fails, and later fields keep their values: data
    // with just steps and a start leaves a new setup's stop at 5e9. A bound text the setter
    // refuses does not fail the read.
    if (read(m_steps) && read(start)) {
        SetFrequencyStart(start);
        if (read(stop)) {
            SetFrequencyStop(stop);
            read(m_addReport);
        }
    }
    ReadStoredToneSet(block, AString(kMaxk), AString(kTones), m_maxk, m_tones);
    ReadSweepDefinitions(block);
    return io::kReadOK;
}

IItem* COscResonantFrequencySetup::CreateTreeItem(CCSCircuitItem* instance)
{
    return new COrvelSimSetupItem(instance, this);
}

void COscResonantFrequencySetup::GetValueTexts(std::vector<ValueText>& texts) const
{
    texts.push_back({L"tone", m_tones, Units::kFrequency});
    texts.push_back(CountField(L"highest harmonic", MapValues(m_maxk), 1));
    // A bound the value could not take is checked as given.
    // A bound is a constant: no name, an expression of numbers allowed (the search's setter).
    texts.push_back({L"start frequency", {m_unreadStart.value_or(GetFrequencyStart())}, Units::kFrequency,
                     FieldKind::kValue, false, ValueNames::kConstantExpressions});
    texts.push_back({L"stop frequency", {m_unreadStop.value_or(GetFrequencyStop())}, Units::kFrequency,
                     FieldKind::kValue, false, ValueNames::kConstantExpressions});
    texts.push_back(CountField(L"number of steps", CountText(m_steps), 1));
}
