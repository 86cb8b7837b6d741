/*
 * Keeps the settings of one noise analysis, stores them in a design block and turns them into a
 * netlist statement. Write and ReadFromBlock share one layout: scalar settings are positional
 * arguments of a single function item, while the tone map, the lists and the harmonics text are
 * items of their own, so both methods must change together. Reading runs the base class items
 * first, then the scalars, then the tones and lists, and replaces the sweeps only if all of that
 * read. GetNetlistText builds the statement from the same fields, and GetStatementTexts and
 * GetValueTexts hand those fields out as labelled texts.
 */
#include "setups/TVNoiseSetup.h"

#include <algorithm>
#include <type_traits>

#include "module/OrvelSimDesign.h"
#include "platform/host/values/Value.h"
#include "setups/OrvelSetupUIItem.h"

namespace {

// These names are part of the stored format. A block saved under another data item name is
// reported as dropped, and a renamed list item would be read as absent.
const wchar_t* const kData = L"TVNoiseData";
const wchar_t* const kMaxkValues = L"TVNoiseMaxkValues";
const wchar_t* const kTonesValues = L"TVNoiseTonesValues";
const wchar_t* const kRelHarmNums = L"TVNoiseRelHarmNums";
const wchar_t* const kRefSideband = L"TVNoiseRefSideband";
const wchar_t* const kHarmonicsText = L"HarmonicsText";
// A damaged tone count gives no more default reference sidebands than this.
constexpr int kMaxDefaultSidebands = 1000;

}  // namespace

const io::CBlock_func* FindFunctionItem(const io::CBlock& block, const AString& name, bool* present)
{
    const io::CBlock_item* item = block.FindItem(name);
    if (present)
        *present = item != nullptr;
    // The kind test has to come before the cast, which checks nothing itself. A null result with
    // `present` set to true therefore means an item of another kind, which ReadToneValues treats
    // as an error, unlike a missing item.
    if (!item || item->ItemKind() != io::CBlock_item::kFunc)
        return nullptr;
    return static_cast<const io::CBlock_func*>(item);
}

int ReadToneValues(const io::CBlock& block, const AString& mapItem, const AString& listItem, MaxkMap& maxk,
                   std::vector<AString>& tones)
{
    bool present = false;
    const io::CBlock_func* map = FindFunctionItem(block, mapItem, &present);
    if (present && !map)
        return 1;
    if (map) {
        // Takes two arguments a step and needs both, so an unpaired last one is ignored: five
        // arguments give two pairs. Writing the bound as i + 1 also keeps an empty item from
        // wrapping the unsigned size.
        for (size_t i = 0; i + 1 < map->Size(); i += 2) {
            AString key;
            AString value;
            // Stops at the first pair that does not read as text. The pairs before it stay, and
            // the result is still 0.
            if (!(*map)[i].value.Query(key) || !(*map)[i + 1].value.Query(value))
                break;
            maxk.emplace(key, value);
        }
    }
    const io::CBlock_func* list = FindFunctionItem(block, listItem, &present);
    if (present && !list)
        return 1;
    // The kind was checked just above, so the result needs no test here.
    if (list)
        ReadStringList(block, listItem, tones);

    // A map of F1 and F2 without tones gives two "1GHz" entries. A list that has entries keeps its
    // own length.
    if (!maxk.empty() && tones.empty())
        tones.assign(maxk.size(), AString(L"1GHz"));
    // The default map has one entry, so the tones are brought to one as well: of "1GHz" and "2GHz"
    // only "1GHz" stays.
    if (maxk.empty()) {
        maxk.emplace(AString(L"F1"), AString(L"7"));
        if (tones.empty())
            tones.push_back(AString(L"1GHz"));
        else
            tones.resize(1);
    }
    return 0;
}

int ReadStringList(const io::CBlock& block, const AString& item, std::vector<AString>& list)
{
    const io::CBlock_func* func = FindFunctionItem(block, item);
    if (!func)
        return 1;
    // Arguments that do not read as text are skipped, so later ones move up: "1", an unreadable
    // one and "3" give "1" and "3". Entries are appended, so a caller that wants a replacement
    // clears the list first.
    for (size_t i = 0; i < func->Size(); ++i) {
        AString text;
        if ((*func)[i].value.Query(text))
            list.push_back(text);
    }
    return 0;
}

CTVNoiseSetup::CTVNoiseSetup(COrvelSimDesign* design, bool)
    : COrvelSimSetup(design, design ? design->GetSetupMgr() : nullptr)
{
    SetIconId(kIconId);
    SetType(kType);
}

MUndoableObject* CTVNoiseSetup::Clone()
{
    return CloneKind(this);
}

void CTVNoiseSetup::Assign(MUndoableObject* source)
{
    // With a null result this class's fields stay as they are. A new field has to be added to the
    // copies below, or an assigned setup keeps its old value.
    auto* other = AssignKindBase<CTVNoiseSetup>(source);
    if (!other)
        return;
    m_toneCount = other->m_toneCount;
    m_maxk = other->m_maxk;
    m_tones = other->m_tones;
    m_relHarmNums = other->m_relHarmNums;
    m_refSidebands = other->m_refSidebands;
    m_saveAllSidebands = other->m_saveAllSidebands;
    m_steadyState = other->m_steadyState;
    m_method = other->m_method;
    m_autoRefine = other->m_autoRefine;
    m_trimTolerance = other->m_trimTolerance;
    m_outputProbe = other->m_outputProbe;
    m_inputProbe = other->m_inputProbe;
    m_harmonicsText = other->m_harmonicsText;
    m_noiseFilterTexts = other->m_noiseFilterTexts;
    m_inputReferredProbe = other->m_inputReferredProbe;
}

void CTVNoiseSetup::GetInputProbeNames(AString& name, AString& netlistName, bool& isPort)
{
    name = m_inputProbe;
    netlistName = GetProbeNetlistName(m_inputProbe);
    isPort = IsPortName(m_inputProbe);
}

void CTVNoiseSetup::GetOutputProbeNames(AString& name, AString& netlistName)
{
    name = m_outputProbe;
    netlistName = GetProbeNetlistName(m_outputProbe);
}

int CTVNoiseSetup::GetIntrinsicVariables(std::vector<Variable*>& variables)
{
    variables.push_back(Value::GetIntrinsicVariable(AString(val::kIntrinsicF)));
    variables.push_back(Value::GetIntrinsicVariable(AString(val::kIntrinsicTemp)));
    return static_cast<int>(variables.size());
}

void CTVNoiseSetup::GetNetlistText(AString& text)
{
    // The statement is built apart from `text`, so the insertion further down works on this
    // statement alone and not on what the caller has already collected.
    AString statement = GetNetlistKeyword() + L"\n";
    GetSweepLines(statement);

    AString parameters;
    if (!m_inputProbe.IsEmpty())
        parameters += AString::Format(L"+ IPROBE=[%s] \n", GetProbeNetlistName(m_inputProbe).c_str());
    if (!m_outputProbe.IsEmpty())
        parameters += AString::Format(L"+ OPROBE=[%s] \n", GetProbeNetlistName(m_outputProbe).c_str());
    AString outputs;
    GetNoiseOutputList(outputs);
    if (!outputs.IsEmpty())
        parameters += L"+ NOISE_OUTPUT=[" + outputs + L"] \n";
    parameters += SteadyStateToneLines(m_maxk, m_tones);
    if (!m_refSidebands.empty())
        parameters += L"+ REFSIDEBAND=[" + JoinTexts(m_refSidebands, L",") + L"] \n";
    parameters += RelativeHarmonicsLine(m_relHarmNums);
    if (!m_inputReferredProbe.IsEmpty())
        parameters += AString::Format(L"+ INPUT_REFERRED_NOISE=[%s] \n",
                                      GetProbeNetlistName(m_inputReferredProbe).c_str());
    // Written for both states, while an empty probe or sideband list leaves its line out.
    parameters += AString(L"+ SAVEALLSIDEBANDS=") + (m_saveAllSidebands ? L"yes" : L"no") + L"\n";
    // The number of tones is the length of m_tones, not m_toneCount, which is set separately and
    // may differ.
    parameters += SteadyStateLines(m_steadyState, m_tones.size(), m_method, m_autoRefine, m_trimTolerance);
    InsertBeforeSweepLine(statement, parameters);
    text += statement;
    COrvelSimSetup::GetNetlistText(text);
}

void CTVNoiseSetup::GetStatementTexts(std::vector<StatementText>& texts) const
{
    AddMaxkStatementTexts(texts, m_maxk);
    AddStatementText(texts, L"reference sideband", m_refSidebands);
    AddStatementText(texts, L"relative harmonic", m_relHarmNums);
    AddStatementText(texts, L"steady-state analysis", m_steadyState);
    AddSolverStatementTexts(texts, m_method, m_autoRefine);
    AddToneStatementTexts(texts, m_tones);
}

void CTVNoiseSetup::GetSweepLines(AString& text)
{
    text += FrequencySweepLines(*this);
}

bool CTVNoiseSetup::Write(io::CBlock& block)
{
    io::CBlock own = BeginKindBlock();
    io::CBlock_func data{AString(kData)};
    // The order is the format: ReadFromBlock matches these ten arguments by position. The reserved
    // text holds the fourth place and must stay, and a new value belongs at the end, where older
    // blocks simply lack it.
    data << io::CBlock_value(m_toneCount) << io::CBlock_value(m_outputProbe) << io::CBlock_value(m_inputProbe)
         << io::CBlock_value(m_reserved) << io::CBlock_value(m_inputReferredProbe) << io::CBlock_value(m_steadyState)
         << io::CBlock_value(m_saveAllSidebands) << io::CBlock_value(m_method) << io::CBlock_value(m_autoRefine)
         << io::CBlock_value(m_trimTolerance);
    own << data;
    AppendMaxkItem(own, kMaxkValues, m_maxk);
    AppendListItem(own, kTonesValues, m_tones);
    AppendListItem(own, kRelHarmNums, m_relHarmNums);
    AppendListItem(own, kRefSideband, m_refSidebands);
    own << io::CBlock_named_value(AString(kHarmonicsText), io::CBlock_value(m_harmonicsText));
    return EndKindBlock(own, block);
}

io::ReadError CTVNoiseSetup::ReadFromBlock(const io::CBlock& block)
{
    // Runs before the data item is looked up, so the base items and the name have been read even
    // when the block is then reported as dropped.
    ReadBaseItemsAndName(block);

    const io::CBlock_func* data = FindFunctionItem(block, AString(kData));
    if (!data)
        return io::kReadPartDropped;
    // Every argument present must read: a damaged one makes the block unusable, not
    // just a damaged last one. Arguments missing from the end keep their defaults.
    bool readOK = data->Size() > 0;
    size_t next = 0;
    // Reads the next argument into `field`. With four arguments, the calls up to m_reserved take
    // one each and the remaining six leave their fields alone.
    auto read = [&](auto& field) {
        if (next >= data->Size())
            return;
        // Reads into a fresh local of the field's own type, so a failed read cannot disturb the
        // field. The position advances either way, which keeps later arguments matched to their
        // fields.
        std::remove_reference_t<decltype(field)> value{};
        if ((*data)[next++].value.Query(value))
            field = value;
        else
            readOK = false;
    };
    read(m_toneCount);
    read(m_outputProbe);
    read(m_inputProbe);
    read(m_reserved);
    read(m_inputReferredProbe);
    read(m_steadyState);
    read(m_saveAllSidebands);
    read(m_method);
    read(m_autoRefine);
    read(m_trimTolerance);

    // The block's tone set and lists replace those held.
    m_maxk.clear();
    m_tones.clear();
    m_relHarmNums.clear();
    m_refSidebands.clear();
    // A tone item of the wrong kind leaves the tone set empty: the block is unusable.
    if (ReadToneValues(block, AString(kMaxkValues), AString(kTonesValues), m_maxk, m_tones) != 0)
        readOK = false;
    ReadStringList(block, AString(kRelHarmNums), m_relHarmNums);
    // Only a missing item or one of another kind gets defaults; an empty function item leaves the
    // list empty. A tone count of 3 gives three "1" entries, -2 gives none and 5000 gives 1000.
    // The count must have been read by now.
    if (ReadStringList(block, AString(kRefSideband), m_refSidebands) != 0)
        m_refSidebands.assign(static_cast<size_t>(std::clamp(m_toneCount, 0, kMaxDefaultSidebands)), AString(L"1"));
    if (const io::CBlock_named_value* text = block.FindValue(AString(kHarmonicsText)))
        text->Value().Query(m_harmonicsText);

    // A failed read keeps the sweeps already held, though the fields and lists above have changed
    // by then. The caller has to go by the result and not expect the old state back.
    io::ReadError result = io::kReadPartDropped;
    if (readOK) {
        // The block's sweeps replace those held (a script edit reads into a copy).
        DeleteSweepDefinitions();
        ReadSweepDefinitions(block);
        result = io::kReadOK;
    }
    // A probe for input-referred noise means nothing without noise outputs.
    if (!m_inputReferredProbe.IsEmpty() && m_noiseFilterTexts.Empty())
        m_inputReferredProbe.clear();
    return result;
}

IItem* CTVNoiseSetup::CreateTreeItem(CCSCircuitItem* instance)
{
    return new COrvelSimSetupItem(instance, this);
}

void CTVNoiseSetup::GetValueTexts(std::vector<ValueText>& texts) const
{
    texts.push_back({L"tone", m_tones, Units::kFrequency});
    // Takes the values of the map only; its keys are not among these texts.
    texts.push_back(CountField(L"highest harmonic", MapValues(m_maxk), 1));
    texts.push_back({L"relative harmonic number", m_relHarmNums, Units::kNoUnit, FieldKind::kCount});
    texts.push_back({L"reference sideband", m_refSidebands, Units::kNoUnit, FieldKind::kCount});
    // The tolerance is held as a number: no name or expression.
    texts.push_back({L"trim tolerance", NumberText(m_trimTolerance), Units::kAnyUnit, FieldKind::kValue, false,
                     ValueNames::kNumberOnly});
    texts.push_back(ChoiceField(L"steady-state analysis", m_steadyState, {L"HB", L"OSC"}));
    AddSolverChoiceFields(texts, m_method, m_autoRefine);
}
