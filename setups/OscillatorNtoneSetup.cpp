/*
 * Keeps the oscillator tones and the driven tones of one analysis as two separate sets and turns
 * them into netlist text, a stored block and back. In storage each set has its own map item and
 * list item, while the netlist joins them with the oscillator set in front. The free functions do
 * the tone work, and the noise and sweep lines come from helpers shared with the one-tone
 * oscillator setup. Write and ReadFromBlock must agree on item names and on the order of the data
 * arguments, which carry no names of their own.
 */
#include "setups/OscillatorNtoneSetup.h"

#include "module/OrvelSimDesign.h"
#include "setups/OrvelSetupUIItem.h"

namespace {

const wchar_t* const kData = L"OscillatorNtoneData";
const wchar_t* const kOscMaxk = L"OscMaxkValues";
const wchar_t* const kOscTones = L"OscTonesValues";
const wchar_t* const kDrivenMaxk = L"DrivenMaxkValues";
const wchar_t* const kDrivenTones = L"DrivenTonesValues";
const wchar_t* const kHarmonicsText = L"HarmonicsText";

// Whether the block holds the item as a function item with at least one argument.
bool HasStoredEntries(const io::CBlock& block, const AString& item)
{
    const io::CBlock_func* func = FindFunctionItem(block, item);
    return func && func->Size() > 0;
}

}  // namespace

// The map copied first wins: copying {a:7} and then {a:5, b:3} into an empty map gives {a:7, b:3}.
void CopyToneMaxkEntries(const MaxkMap& from, MaxkMap& to)
{
    for (const auto& entry : from)
        to.insert(entry);
}

int ReadStoredToneSet(const io::CBlock& block, const AString& mapItem, const AString& listItem, MaxkMap& maxk,
                      std::vector<AString>& tones)
{
    // One item with arguments is enough for the set to count as given. Both containers are then
    // emptied, so old tones do not survive beside a new map, nor old harmonics beside a new list.
    if (!HasStoredEntries(block, mapItem) && !HasStoredEntries(block, listItem))
        return 0;
    // A set the block gives replaces the one held (a script's edit reads into a copy).
    maxk.clear();
    tones.clear();
    return ReadToneValues(block, mapItem, listItem, maxk, tones);
}

AString OscillatorToneLines(const MaxkMap& maxk, const std::vector<AString>& tones)
{
    AString lines;
    if (!maxk.empty())
        lines += L"+ MAXK=[" + MaxkValuesText(maxk) + L"]\n";
    if (!tones.empty())
        lines += L"+ TONES=[" + TonesNetlistText(tones) + L"]\n";
    return lines;
}

void WriteToneSet(io::CBlock& block, const wchar_t* mapItem, const MaxkMap& maxk, const wchar_t* listItem,
                  const std::vector<AString>& tones)
{
    io::CBlock_func map{AString(mapItem)};
    // Key and harmonic become neighbouring arguments, so a map of two entries makes an item of
    // four.
    for (const auto& entry : maxk)
        map << io::CBlock_value(entry.first) << io::CBlock_value(entry.second);
    io::CBlock_func list{AString(listItem)};
    for (const AString& tone : tones)
        list << io::CBlock_value(tone);
    // Both items are written even when the set is empty. Without arguments they count as not given
    // when read, which is how an empty set stays empty in a new setup.
    block << map << list;
}

// Without a design the base class gets a null setup manager.
COscillatorNtoneSetup::COscillatorNtoneSetup(COrvelSimDesign* design, bool)
    : COrvelSimSetup(design, design ? design->GetSetupMgr() : nullptr)
{
    SetIconId(kIconId);
    SetType(kType);
}

MUndoableObject* COscillatorNtoneSetup::Clone()
{
    return CloneKind(this);
}

void COscillatorNtoneSetup::Assign(MUndoableObject* source)
{
    auto* other = AssignKindBase<COscillatorNtoneSetup>(source);
    // A null means the source cannot be taken as this kind of setup; the fields below then keep
    // their values.
    if (!other)
        return;
    m_oscToneCount = other->m_oscToneCount;
    m_oscMaxk = other->m_oscMaxk;
    m_oscTones = other->m_oscTones;
    m_drivenToneCount = other->m_drivenToneCount;
    m_drivenMaxk = other->m_drivenMaxk;
    m_drivenTones = other->m_drivenTones;
    m_harmonicNumber = other->m_harmonicNumber;
    m_noise = other->m_noise;
    m_harmonicsText = other->m_harmonicsText;
    m_noiseFilterTexts = other->m_noiseFilterTexts;
}

void COscillatorNtoneSetup::GetMaxHarmonics(std::vector<int>& harmonics)
{
    // GetToneTexts follows the same order, oscillator set first, so a position in one result
    // stands for the same tone in the other.
    AppendMaxHarmonics(m_oscMaxk, harmonics);
    AppendMaxHarmonics(m_drivenMaxk, harmonics);
}

void COscillatorNtoneSetup::GetToneTexts(std::vector<AString>& tones)
{
    std::vector<int> own;
    AppendMaxHarmonics(m_oscMaxk, own);
    // The oscillator tones get one empty text per harmonic entry, added behind whatever the
    // caller's vector holds. The counts come from the maps and not from the tone lists or the
    // stored tone counts. With two oscillator entries, three driven entries and the single driven
    // tone "1GHz", the texts added are "", "", "1GHz", "", "".
    tones.resize(tones.size() + own.size());
    std::vector<int> driven;
    AppendMaxHarmonics(m_drivenMaxk, driven);
    for (size_t i = 0; i < driven.size(); ++i) tones.push_back(i < m_drivenTones.size() ? m_drivenTones[i] : AString());
}

void COscillatorNtoneSetup::GetStatementTexts(std::vector<StatementText>& texts) const
{
    AddMaxkStatementTexts(texts, m_oscMaxk);
    AddMaxkStatementTexts(texts, m_drivenMaxk);
    AddToneStatementTexts(texts, m_oscTones);
    AddToneStatementTexts(texts, m_drivenTones);
}

void COscillatorNtoneSetup::GetNetlistText(AString& text)
{
    // A driven tone keyed like an oscillator tone gives no harmonic of its own.
    MaxkMap maxk;
    // The oscillator map has to be copied first: insertion keeps the value already there, so
    // swapping the two copies would let a driven harmonic replace the oscillator's under a shared
    // key.
    CopyToneMaxkEntries(m_oscMaxk, maxk);
    CopyToneMaxkEntries(m_drivenMaxk, maxk);
    std::vector<AString> tones = m_oscTones;
    tones.insert(tones.end(), m_drivenTones.begin(), m_drivenTones.end());

    text += GetNetlistKeyword() + L"\n";
    text += OscillatorToneLines(maxk, tones);
    text += OscillatorNoiseLines(*this, m_noise, m_harmonicNumber);
    GetSweepLines(text);
    // The base text comes last because the lines above starting with "+" continue the ".OSC"
    // statement; option lines in between would cut them off from it.
    COrvelSimSetup::GetNetlistText(text);
}

bool COscillatorNtoneSetup::Write(io::CBlock& block)
{
    io::CBlock own = BeginKindBlock();
    io::CBlock_func data{AString(kData)};
    // ReadFromBlock takes these arguments by position, so a change of order here needs the same
    // change there, and projects already stored would then read differently.
    data << io::CBlock_value(m_oscToneCount) << io::CBlock_value(m_drivenToneCount) << io::CBlock_value(m_noise)
         << io::CBlock_value(m_harmonicNumber);
    own << data;
    WriteToneSet(own, kOscMaxk, m_oscMaxk, kOscTones, m_oscTones);
    WriteToneSet(own, kDrivenMaxk, m_drivenMaxk, kDrivenTones, m_drivenTones);
    own << io::CBlock_named_value(AString(kHarmonicsText), io::CBlock_value(m_harmonicsText));
    return EndKindBlock(own, block);
}

io::ReadError COscillatorNtoneSetup::ReadFromBlock(const io::CBlock& block)
{
    // The base items and the name are read before the data item is looked for, so a failed read
    // can still have changed them.
    ReadBaseItemsAndName(block);

    const io::CBlock_func* data = FindFunctionItem(block, AString(kData));
    if (!data)
        return io::kReadPartDropped;
    // A set the block does not give keeps its tones, and so its count (a script's edit
    // reads into a copy; a new setup holds none).
    const int heldOscCount = m_oscToneCount;
    const int heldDrivenCount = m_drivenToneCount;
    ArgumentReader read(*data);
    read(m_oscToneCount);
    read(m_drivenToneCount);
    read(m_noise);
    read(m_harmonicNumber);

    const auto given = [&block](const wchar_t* map, const wchar_t* list) {
        return HasStoredEntries(block, AString(map)) || HasStoredEntries(block, AString(list));
    };
    // The count just read is put back only when the block gives no tones for the set and the setup
    // already holds some. With two tones held and a block that says 0 but has neither oscillator
    // item, the count returns to 2. A setup without tones takes the count from the block.
    if (!given(kOscMaxk, kOscTones) && !m_oscTones.empty()) m_oscToneCount = heldOscCount;
    if (!given(kDrivenMaxk, kDrivenTones) && !m_drivenTones.empty()) m_drivenToneCount = heldDrivenCount;
    ReadStoredToneSet(block, AString(kOscMaxk), AString(kOscTones), m_oscMaxk, m_oscTones);
    ReadStoredToneSet(block, AString(kDrivenMaxk), AString(kDrivenTones), m_drivenMaxk, m_drivenTones);
    if (const io::CBlock_named_value* text = block.FindValue(AString(kHarmonicsText)))
        text->Value().Query(m_harmonicsText);
    // This test comes after the tone sets and the harmonics text, so a damaged argument does not
    // stop those from being read; the sweep definitions are then left unread.
    if (!read.AllRead())
        return io::kReadPartDropped;
    ReadSweepDefinitions(block);
    return io::kReadOK;
}

IItem* COscillatorNtoneSetup::CreateTreeItem(CCSCircuitItem* instance)
{
    return new COrvelSimSetupItem(instance, this);
}

void COscillatorNtoneSetup::GetValueTexts(std::vector<ValueText>& texts) const
{
    texts.push_back({L"oscillator tone", m_oscTones, Units::kFrequency});
    texts.push_back(CountField(L"oscillator highest harmonic", MapValues(m_oscMaxk), 1));
    texts.push_back({L"driven tone", m_drivenTones, Units::kFrequency});
    texts.push_back({L"driven highest harmonic", MapValues(m_drivenMaxk), Units::kNoUnit, FieldKind::kCount});
    // The noise harmonic is listed even with noise off, although the netlist then leaves it out.
    texts.push_back({L"noise harmonic", CountText(m_harmonicNumber), Units::kNoUnit, FieldKind::kCount});
}
