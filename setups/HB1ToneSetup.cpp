/*
 * Writes, stores and reads back an analysis with one tone and one highest harmonic. The statement
 * carries the harmonic on its first line, then the optional solver lines, the tone and the sweeps.
 * Reading requires only the highest harmonic; a tone that does not read is looked for in a sweep
 * over F1 instead, so the sweeps must be read before that search.
 */
#include "setups/HB1ToneSetup.h"

#include "module/OrvelSimDesign.h"
#include "setups/MultiToneText.h"
#include "platform/host/values/Value.h"
#include "setups/OrvelSetupUIItem.h"

namespace {

const wchar_t* const kData = L"HB1ToneData";
const wchar_t* const kHarmonicsText = L"HarmonicsText";

}  // namespace

CHB1ToneSetup::CHB1ToneSetup(COrvelSimDesign* design, bool)
    : COrvelSimSetup(design, design ? design->GetSetupMgr() : nullptr)
{
    SetIconId(kIconId);
    SetType(kType);
}

MUndoableObject* CHB1ToneSetup::Clone()
{
    return CloneKind(this);
}

void CHB1ToneSetup::Assign(MUndoableObject* source)
{
    auto* other = AssignKindBase<CHB1ToneSetup>(source);
    if (!other)
        return;
    m_maxHarmonic = other->m_maxHarmonic;
    m_tone = other->m_tone;
    m_harmonicsText = other->m_harmonicsText;
    m_method = other->m_method;
    m_autoRefine = other->m_autoRefine;
}

void CHB1ToneSetup::GetNetlistText(AString& text)
{
    // The harmonic stands on the keyword's own line: a value of 7 gives " MAXK=7 " behind the
    // keyword.
    text += GetNetlistKeyword() + AString::Format(L" MAXK=%d \n", m_maxHarmonic);
    if (!m_method.IsEmpty())
        text += L"+ METHOD=" + m_method + L"\n";
    if (!m_autoRefine.IsEmpty())
        text += L"+ AUTO_REFINE_SOLUTION=" + m_autoRefine + L"\n";
    // This call also writes the tone, so it is needed even when the setup has no sweeps.
    GetSweepLines(text);
    COrvelSimSetup::GetNetlistText(text);
}

void CHB1ToneSetup::GetStatementTexts(std::vector<StatementText>& texts) const
{
    AddStatementText(texts, L"method", m_method);
    AddStatementText(texts, L"auto-refine", m_autoRefine);
    AddToneStatementTexts(texts, {m_tone});
}

AString CHB1ToneSetup::GetToneNetlistText() const
{
    return ToneNetlistText(m_tone);
}

// The TONES line is appended in either case; "+ SWEEP" follows only when the base class returns
// sweep lines, so the statement has no empty sweep section.
void CHB1ToneSetup::GetSweepLines(AString& text)
{
    const AString lines = COrvelSimSetup::GetSweepLines();
    text += L"+ TONES=" + GetToneNetlistText() + L"\n";
    if (!lines.IsEmpty())
        text += L"+ SWEEP \n" + lines;
}

int CHB1ToneSetup::GetIntrinsicVariables(std::vector<Variable*>& variables)
{
    variables.push_back(Value::GetIntrinsicVariable(val::kIntrinsicTemp));
    return static_cast<int>(variables.size());
}

bool CHB1ToneSetup::Write(io::CBlock& block)
{
    io::CBlock own = BeginKindBlock();
    io::CBlock_func data{AString(kData)};
    // ReadFromBlock takes these by position, 0 to 3, so their order must not change.
    data << io::CBlock_value(m_maxHarmonic) << io::CBlock_value(m_tone) << io::CBlock_value(m_method)
         << io::CBlock_value(m_autoRefine);
    own << data;
    own << io::CBlock_named_value(AString(kHarmonicsText), io::CBlock_value(m_harmonicsText));
    return EndKindBlock(own, block);
}

io::ReadError CHB1ToneSetup::ReadFromBlock(const io::CBlock& block)
{
    ReadBaseItemsAndName(block);

    const io::CBlock_item* item = block.FindItem(AString(kData));
    // The kind check makes the static_cast below valid: an item of this name but of another kind
    // is turned away here.
    if (!item || item->ItemKind() != io::CBlock_item::kFunc)
        return io::kReadPartDropped;
    const auto& data = static_cast<const io::CBlock_func&>(*item);
    int harmonic = 0;
    // Each argument is read into a local first, so that one that does not read leaves its field
    // unchanged.
    const bool harmonicRead = data.Size() > 0 && data[0].value.Query(harmonic);
    if (harmonicRead)
        m_maxHarmonic = harmonic;
    AString tone;
    const bool toneRead = data.Size() > 1 && data[1].value.Query(tone);
    if (toneRead)
        m_tone = tone;

    if (const io::CBlock_named_value* text = block.FindValue(AString(kHarmonicsText)))
        text->Value().Query(m_harmonicsText);

    if (!harmonicRead)
        return io::kReadPartDropped;
    ReadSweepDefinitions(block);
    if (!toneRead)
        TakeToneFromF1Sweep();
    AString method;
    // The method and the refinement are optional: a block with only the harmonic and the tone
    // keeps both fields as they were and still reads as kReadOK.
    if (data.Size() > 2 && data[2].value.Query(method))
        m_method = method;
    AString refine;
    if (data.Size() > 3 && data[3].value.Query(refine))
        m_autoRefine = refine;
    return io::kReadOK;
}

// Looks at the first sweep over F1, in upper or lower case, and takes the start of its first
// single value as the tone. With a sweep of F1 at the single value "1GHz" and another over a
// different variable, the tone becomes "1GHz" and only the other sweep remains.
void CHB1ToneSetup::TakeToneFromF1Sweep()
{
    std::vector<SweepDefinition*> sweeps;
    GetSweepDefinitions(sweeps);
    for (auto it = sweeps.begin(); it != sweeps.end(); ++it) {
        if (!(*it)->GetVariableName().EqualsNoCase(AString(L"F1")))
            continue;
        std::vector<SweepRange> ranges;
        (*it)->GetSweepDataInStruct(ranges);
        for (const SweepRange& range : ranges) {
            if (range.type != SweepRange::kSingle)
                continue;
            // The tone found its place: the sweep that carried it goes. Without a single
            // value it stays an ordinary sweep, so that nothing stored is lost.
            m_tone = range.start;
            // Erasing invalidates the loop's iterator, so the function must return without another
            // pass. The vector is local, and the shortened list takes effect only through
            // SetSweepDefinitions.
            sweeps.erase(it);
            SetSweepDefinitions(sweeps);
            return;
        }
        // Reached when the F1 sweep has no single value; later sweeps are not searched.
        return;
    }
}

IItem* CHB1ToneSetup::CreateTreeItem(CCSCircuitItem* instance)
{
    return new COrvelSimSetupItem(instance, this);
}

void CHB1ToneSetup::GetValueTexts(std::vector<ValueText>& texts) const
{
    texts.push_back({L"tone", {m_tone}, Units::kFrequency});
    // The harmonic is held as an integer, so it is turned into text here to fit the common field
    // form.
    texts.push_back(CountField(L"highest harmonic", CountText(m_maxHarmonic), 1));
    AddSolverChoiceFields(texts, m_method, m_autoRefine);
}
