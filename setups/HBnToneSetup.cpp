/*
 * Holds a harmonic-balance analysis as a tone list, a map from tone key to highest harmonic and
 * some solver fields, and carries it to and from netlist text, project blocks and host
 * definitions. GetNetlistText writes harmonics and solver lines, then lets GetSweepLines add tones
 * and sweeps before the base class completes the text. ReadFromBlock accepts two layouts; when the
 * tone list is absent it must read the sweeps first and then take the tones out of them. The tone
 * count is stored beside the list rather than derived from it, so code that sets one must keep the
 * other in step.
 */
#include "setups/HBnToneSetup.h"

#include <algorithm>
#include <cstdint>
#include <cwchar>

#include "module/OrvelSimDesign.h"
#include "platform/host/values/Value.h"
#include "setups/OrvelSetupUIItem.h"
#include "setups/TVNoiseSetup.h"  // FindFunctionItem

namespace {

const wchar_t* const kData = L"HBnTone";
const wchar_t* const kValues = L"HBnValues";
const wchar_t* const kHarmonicsText = L"HarmonicsText";
const wchar_t* const kDefinitionData = L"Data";
// The highest harmonic of a tone whose definition asks for none.
const wchar_t* const kDefaultMaxHarmonic = L"7";
// A damaged tone count of an older block gives no more tones than this.
constexpr int kMaxOlderTones = kMaxToneCount;

// The highest harmonic a definition's first argument gives every tone.
AString DefinitionMaxHarmonic(int harmonic)
{
    // A request of 5 gives "5"; 0 or a negative one gives "7". Applying and matching a definition
    // both go through here, so they agree on the text.
    return harmonic > 0 ? AString::Format(L"%d", harmonic) : AString(kDefaultMaxHarmonic);
}

// The tone number n of a sweep variable "F<n>" (either case) with 1 <= n <= count; 0 for
// any other name.
int ToneSweepNumber(const AString& name, int count)
{
    const std::wstring& text = name;
    // At most nine digits pass, so the value fits even a 32-bit long when wcstol converts it. With
    // a count of 2, "f2" gives 2, while "F3", "F0" and "F2x" give 0.
    if (text.size() < 2 || text.size() > 10 || (text[0] != L'F' && text[0] != L'f') ||
        text.find_first_not_of(L"0123456789", 1) != std::wstring::npos)
        return 0;
    const long number = std::wcstol(text.c_str() + 1, nullptr, 10);
    return number >= 1 && number <= count ? static_cast<int>(number) : 0;
}

}  // namespace

// A null design is accepted and leaves the setup without a manager.
CHBnToneSetup::CHBnToneSetup(COrvelSimDesign* design, bool)
    : COrvelSimSetup(design, design ? design->GetSetupMgr() : nullptr)
{
    SetIconId(kIconId);
    SetType(kType);
}

MUndoableObject* CHBnToneSetup::Clone()
{
    return CloneKind(this);
}

void CHBnToneSetup::Assign(MUndoableObject* source)
{
    // On a null result the copy ends before a field of this class changes.
    auto* other = AssignKindBase<CHBnToneSetup>(source);
    if (!other)
        return;
    m_toneCount = other->m_toneCount;
    m_maxk = other->m_maxk;
    m_tones = other->m_tones;
    m_harmonicsText = other->m_harmonicsText;
    m_method = other->m_method;
    m_autoRefine = other->m_autoRefine;
    m_trimTolerance = other->m_trimTolerance;
}

void CHBnToneSetup::GetNetlistText(AString& text)
{
    text += GetNetlistKeyword() + L" MAXK=[" + MaxkValuesText(m_maxk) + L"] \n";
    // The clamp matters because a negative count cast to size_t would become a huge number of
    // tones.
    text += SolverLines(static_cast<size_t>(std::max(m_toneCount, 0)), m_method, m_autoRefine, m_trimTolerance);
    GetSweepLines(text);
    COrvelSimSetup::GetNetlistText(text);
}

void CHBnToneSetup::GetStatementTexts(std::vector<StatementText>& texts) const
{
    AddMaxkStatementTexts(texts, m_maxk);
    AddSolverStatementTexts(texts, m_method, m_autoRefine);
    AddToneStatementTexts(texts, m_tones);
}

// The lines start with "+" because they continue the ".HB" statement, so they have to be added
// before the base class appends its own text. An empty tone list gives no "+ TONES" line at all.
void CHBnToneSetup::GetSweepLines(AString& text)
{
    const AString lines = COrvelSimSetup::GetSweepLines();
    if (!m_tones.empty())
        text += L"+ TONES=[" + TonesNetlistText(m_tones) + L"]\n";
    if (!lines.IsEmpty())
        text += L"+ SWEEP \n" + lines;
}

int CHBnToneSetup::GetIntrinsicVariables(std::vector<Variable*>& variables)
{
    variables.push_back(Value::GetIntrinsicVariable(val::kIntrinsicTemp));
    return static_cast<int>(variables.size());
}

bool CHBnToneSetup::Write(io::CBlock& block)
{
    io::CBlock own = BeginKindBlock();
    // ReadFromBlock takes these arguments by position: count, method, refinement, tolerance, then
    // key and harmonic pairs. Changing the order or the number of leading arguments breaks stored
    // blocks and the test that tells the layouts apart.
    io::CBlock_func data{AString(kData)};
    data << io::CBlock_value(m_toneCount) << io::CBlock_value(m_method) << io::CBlock_value(m_autoRefine)
         << io::CBlock_value(m_trimTolerance);
    for (const auto& [key, harmonic] : m_maxk)
        data << io::CBlock_value(key) << io::CBlock_value(harmonic);
    own << data;
    AppendListItem(own, kValues, m_tones);
    own << io::CBlock_named_value(AString(kHarmonicsText), io::CBlock_value(m_harmonicsText));
    return EndKindBlock(own, block);
}

io::ReadError CHBnToneSetup::ReadFromBlock(const io::CBlock& block)
{
    ReadBaseItemsAndName(block);

    const io::CBlock_func* data = FindFunctionItem(block, AString(kData));
    if (!data)
        return io::kReadPartDropped;
    // Cleared only once the data item is found, so a block without it leaves the held harmonics
    // and tones alone.
    m_maxk.clear();
    m_tones.clear();
    // Every argument present must read: a damaged one makes the block unusable, and the
    // manager keeps it as stored. Arguments missing from the end keep their defaults.
    const size_t size = data->Size();
    int count = 0;
    bool readOK = size > 0 && (*data)[0].value.Query(count);
    if (readOK)
        m_toneCount = count;
    size_t next = 1;
    // The older layout held the count and the pairs of the map only.
    const bool older = readOK && static_cast<std::int64_t>(size) == 2 * static_cast<std::int64_t>(count) + 1;
    // Write puts four arguments before the pairs, so its size is even and can't equal the odd 2 *
    // count + 1. Two tones give 5 arguments in the older layout and 8 in the current one. The
    // 64-bit arithmetic keeps a huge damaged count from overflowing.
    if (readOK && !older) {
        if (next < size)
            readOK = (*data)[next++].value.Query(m_method);
        if (readOK && next < size)
            readOK = (*data)[next++].value.Query(m_autoRefine);
        if (readOK && next < size)
            readOK = (*data)[next++].value.Query(m_trimTolerance);
    }
    // A key without its harmonic fails the read: with 7 arguments and a count of 2, the pair at 4
    // and 5 is taken and the lone key at 6 clears readOK.
    while (readOK && next < size) {
        AString key;
        AString harmonic;
        readOK = next + 1 < size && (*data)[next].value.Query(key) && (*data)[next + 1].value.Query(harmonic);
        if (readOK)
            m_maxk.emplace(key, harmonic);
        next += 2;
    }

    // Tells a missing item, which means the tones are still in the sweeps, from one that is there
    // but is no function item, which makes the block unusable.
    bool present = false;
    const io::CBlock_func* values = FindFunctionItem(block, AString(kValues), &present);
    if (present && !values)
        return io::kReadPartDropped;
    if (values)
        ReadStringList(block, AString(kValues), m_tones);

    // Optional: a missing or unreadable text does not change the result.
    if (const io::CBlock_named_value* text = block.FindValue(AString(kHarmonicsText)))
        text->Value().Query(m_harmonicsText);

    if (!readOK)
        return io::kReadPartDropped;
    // Has to come before TakeTonesFromSweeps, which searches the sweeps loaded here.
    ReadSweepDefinitions(block);
    if (!present)
        TakeTonesFromSweeps();
    return io::kReadOK;
}

void CHBnToneSetup::TakeTonesFromSweeps()
{
    const int count = std::clamp(m_toneCount, 0, kMaxOlderTones);
    // Sized up front so that each tone lands at its own number whatever the order of the sweeps; a
    // tone with no matching sweep stays empty.
    m_tones.resize(static_cast<size_t>(count));
    std::vector<SweepDefinition*> sweeps;
    GetSweepDefinitions(sweeps);
    std::vector<SweepDefinition*> kept;
    for (SweepDefinition* sweep : sweeps) {
        const int number = ToneSweepNumber(sweep->GetVariableName(), count);
        std::vector<SweepRange> ranges;
        // For other variables the ranges stay empty, which sends the sweep to the kept list below.
        if (number > 0)
            sweep->GetSweepDataInStruct(ranges);
        const auto single =
            std::find_if(ranges.begin(), ranges.end(), [](const SweepRange& r) { return r.type == SweepRange::kSingle; });
        // The tone found its place: the sweep that carried it goes. Without a single value
        // it stays an ordinary sweep, so that nothing stored is lost.
        if (single == ranges.end()) {
            kept.push_back(sweep);
            continue;
        }
        // Sweep numbers start at 1 and the list at 0: a single value of 2GHz on "F2" becomes
        // m_tones[1], and the sweep is not kept.
        m_tones[static_cast<size_t>(number - 1)] = single->start;
    }
    // The list is replaced only if at least one sweep gave up its tone.
    if (kept.size() != sweeps.size())
        SetSweepDefinitions(kept);
}

void CHBnToneSetup::ApplyDefinitionData(const io::CBlock& definition)
{
    const io::CBlock_func* data = FindFunctionItem(definition, AString(kDefinitionData));
    if (!data)
        return;
    int harmonic = 0;
    bool readOK = data->Size() > 0 && (*data)[0].value.Query(harmonic);
    const AString maxHarmonic = DefinitionMaxHarmonic(harmonic);
    if (readOK && data->Size() > 1) {
        AString options;
        readOK = (*data)[1].value.Query(options);
        // An unreadable options argument empties the options held, while a missing one leaves them
        // unchanged.
        SetAdditionalOptions(readOK ? options : AString());
    } else {
        readOK = false;
    }
    if (readOK) {
        for (size_t i = 2; i < data->Size(); ++i) {
            AString tone;
            if (!(*data)[i].value.Query(tone))
                return;
            // The old tones and harmonics go only when a first new tone has been read, so a
            // definition without tones keeps them.
            if (i == 2) {
                m_maxk.clear();
                m_tones.clear();
            }
            // Arguments 0 and 1 are the harmonic and the options, so argument 2 is tone 1. For the
            // arguments 5, options, "1GHz", "2GHz", tones 1 and 2 both get the harmonic "5".
            m_maxk.emplace(ToneKey(static_cast<int>(i - 1)), maxHarmonic);
            m_tones.push_back(tone);
        }
    }
    m_toneCount = static_cast<int>(m_tones.size());
}

bool CHBnToneSetup::MatchesDefinitionData(const io::CBlock& definition) const
{
    const io::CBlock_func* data = FindFunctionItem(definition, AString(kDefinitionData));
    int harmonic = 0;
    AString options;
    // Fewer than three arguments means no tone, which never matches.
    if (!data || data->Size() < 3 || !(*data)[0].value.Query(harmonic) || !(*data)[1].value.Query(options) ||
        options != GetAdditionalOptions())
        return false;
    const size_t tones = data->Size() - 2;
    // The sign is tested before the cast, and the last comparison keeps m_tones[i] in range when
    // the stored count exceeds the list.
    if (m_toneCount < 0 || tones != static_cast<size_t>(m_toneCount) || tones > m_tones.size())
        return false;
    // Compared with the harmonic ApplyDefinitionData gives, so that a setup made from a
    // definition matches it.
    const AString maxHarmonic = DefinitionMaxHarmonic(harmonic);
    for (size_t i = 0; i < tones; ++i) {
        AString tone;
        if (!(*data)[i + 2].value.Query(tone) || tone != m_tones[i])
            return false;
        const auto entry = m_maxk.find(ToneKey(static_cast<int>(i + 1)));
        // A tone without a map entry counts as an empty text, which differs from every harmonic
        // text the helper returns, so it is a mismatch.
        if ((entry == m_maxk.end() ? AString() : entry->second) != maxHarmonic)
            return false;
    }
    return true;
}

IItem* CHBnToneSetup::CreateTreeItem(CCSCircuitItem* instance)
{
    return new COrvelSimSetupItem(instance, this);
}

void CHBnToneSetup::GetValueTexts(std::vector<ValueText>& texts) const
{
    texts.push_back({L"tone", m_tones, Units::kFrequency});
    texts.push_back(CountField(L"highest harmonic", MapValues(m_maxk), 1));
    // The tolerance is held as a number: no name or expression.
    texts.push_back({L"trim tolerance", NumberText(m_trimTolerance), Units::kAnyUnit, FieldKind::kValue, false,
                     ValueNames::kNumberOnly});
    AddSolverChoiceFields(texts, m_method, m_autoRefine);
}
