/*
 * Describes a small-signal frequency analysis and writes it as one ".LNA" statement, with group
 * delay and noise as options. GetSweepLines puts the frequency points first and the other sweeps
 * under "+ SWEEP"; GetNetlistText then slips the parameter lines in between. Write and
 * ReadFromBlock share one positional argument list, and the sweeps held are replaced only after
 * those arguments have read. A host definition can be applied to the flags and the perturbation or
 * compared with them, without touching the sweeps.
 */
#include "setups/LNASetup.h"

#include "module/OrvelSimDesign.h"
#include "platform/host/values/Units.h"
#include "platform/host/values/Value.h"
#include "setups/OrvelSetupUIItem.h"

namespace {

const wchar_t* const kData = L"LinearFrequencyData";
const wchar_t* const kDefinitionData = L"Data";

}  // namespace

CLNASetup::CLNASetup(COrvelSimDesign* design, bool)
    : COrvelSimSetup(design, design ? design->GetSetupMgr() : nullptr)
{
    SetIconId(kIconId);
    SetType(kType);
}

MUndoableObject* CLNASetup::Clone()
{
    return CloneKind(this);
}

void CLNASetup::Assign(MUndoableObject* source)
{
    // On a null result nothing of this class's own fields is copied.
    auto* other = AssignKindBase<CLNASetup>(source);
    if (!other)
        return;
    m_groupDelay = other->m_groupDelay;
    m_perturbation = other->m_perturbation;
    m_noise = other->m_noise;
    m_noiseFilterTexts = other->m_noiseFilterTexts;
    m_inputProbe = other->m_inputProbe;
}

void CLNASetup::GetNetlistText(AString& text)
{
    // Built apart from the caller's text, so that the search for "+ SWEEP" below can't hit a
    // statement that text already holds.
    AString statement = GetNetlistKeyword() + L" ";
    GetSweepLines(statement);

    // The flag grows with the options: 'LNA' alone, 'LNAG' with group delay, 'LNAN' with noise and
    // 'LNAGN' with both.
    AString parameters = L"+ FLAG='LNA";
    if (m_groupDelay)
        parameters += L"G";
    if (m_noise)
        parameters += L"N";
    parameters += L"'\n";
    // The perturbation is held in percent and written as a fraction: the default 0.1 comes out as
    // 0.001.
    if (m_groupDelay)
        parameters += AString::Format(L"+ GROUP_DELAY_PERT=%g\n", m_perturbation * 0.01);
    if (m_noise) {
        AString outputs;
        GetNoiseOutputList(outputs);
        if (!outputs.IsEmpty())
            parameters += L"+ NOISE_OUTPUT=[" + outputs + L"] \n";
        if (!m_inputProbe.IsEmpty())
            parameters += AString::Format(L"+ IPROBE=[%s] \n", GetProbeNetlistName(m_inputProbe).c_str());
    }

    // Parameters belong after the frequency line and before the sweep section. With no other
    // sweeps there is no such section and they go at the end.
    const int sweep = statement.Find(AString(L"+ SWEEP"));
    if (sweep >= 0)
        statement.insert(static_cast<size_t>(sweep), parameters);
    else
        statement += parameters;
    text += statement;
    COrvelSimSetup::GetNetlistText(text);
}

void CLNASetup::GetSweepLines(AString& text)
{
    // The frequency points always open the statement, wherever the frequency sweep stands
    // in the list: the statement's first line is the frequency, the other sweeps follow
    // "+ SWEEP".
    AString frequency;
    AString others;
    std::vector<SweepDefinition*> sweeps;
    GetSweepDefinitions(sweeps);
    for (SweepDefinition* definition : sweeps) {
        // The frequency test uses the name as stored, before the prefix is added. A variable
        // "$len" is written as "_$len".
        AString name = definition->GetVariableName();
        const bool isFrequency = name.EqualsNoCase(AString(val::kIntrinsicF));
        if (name.StartsWith(AString(L"$")))
            name.insert(0, L"_");
        std::vector<SweepRange> ranges;
        definition->GetSweepDataInStruct(ranges);
        // A sweep without ranges adds nothing, not even its name.
        if (ranges.empty())
            continue;
        // One true range is written in its range form; a single value or several ranges go through
        // the point list below. The range text is added without a line break, whereas a point list
        // gets its break here.
        if (ranges.size() == 1 && ranges[0].type != SweepRange::kSingle) {
            const AString range = GetRangeSweepText(*definition, ranges[0]);
            if (isFrequency)
                frequency += range;
            else
                others += L"+ " + name + L" " + range;
            continue;
        }
        AString points;
        // A sweep whose points can't be listed is left out of the statement.
        if (!GetPointListText(*definition, name, points))
            continue;
        if (isFrequency)
            frequency += points + L"\n";
        else
            others += L"+ " + name + points + L"\n";
    }
    // Without a frequency line the keyword's line ends at once, so that no parameter or
    // sweep line shares it.
    text += frequency.IsEmpty() ? AString(L"\n") : frequency;
    if (!others.IsEmpty())
        text += L"+ SWEEP\n" + others;
}

int CLNASetup::GetIntrinsicVariables(std::vector<Variable*>& variables)
{
    // The same constant by which GetSweepLines recognises the frequency sweep.
    variables.push_back(Value::GetIntrinsicVariable(AString(val::kIntrinsicF)));
    variables.push_back(Value::GetIntrinsicVariable(AString(val::kIntrinsicTemp)));
    return static_cast<int>(variables.size());
}

bool CLNASetup::Write(io::CBlock& block)
{
    io::CBlock own = BeginKindBlock();
    io::CBlock_func data{AString(kData)};
    // The reader goes by position, so a new argument belongs at the end, where older blocks simply
    // lack it.
    data << io::CBlock_value(m_groupDelay) << io::CBlock_value(m_perturbation) << io::CBlock_value(m_noise)
         << io::CBlock_value(m_inputProbe);
    own << data;
    return EndKindBlock(own, block);
}

io::ReadError CLNASetup::ReadFromBlock(const io::CBlock& block)
{
    ReadBaseItemsAndName(block);

    // Stays the result unless the data item is found and every argument present reads.
    io::ReadError result = io::kReadPartDropped;
    if (const io::CBlock_func* data = FindFunctionItem(block, AString(kData))) {
        // Group delay, perturbation and noise, each only after the one before read; the
        // input probe after them. Any argument that does not read makes the block unusable.
        bool groupDelay = false;
        bool readOK = data->Size() > 0 && (*data)[0].value.Query(groupDelay);
        if (readOK)
            m_groupDelay = groupDelay;
        double perturbation = 0;
        // The assignment inside the condition runs only when the argument exists, so a short list
        // leaves readOK true and the later fields as they were. A block with two arguments sets
        // group delay and perturbation and keeps noise and probe. When an argument fails, the
        // fields set before it keep their new values.
        if (readOK && data->Size() > 1 && (readOK = (*data)[1].value.Query(perturbation)))
            m_perturbation = perturbation;
        bool noise = false;
        if (readOK && data->Size() > 2 && (readOK = (*data)[2].value.Query(noise)))
            m_noise = noise;
        AString probe;
        if (readOK && data->Size() > 3 && (readOK = (*data)[3].value.Query(probe)))
            m_inputProbe = probe;
        // The sweeps held are dropped only now, so a block with a damaged argument does not cost
        // the setup its sweeps.
        if (readOK) {
            // The block's sweeps replace those held (a script edit reads into a copy).
            DeleteSweepDefinitions();
            ReadSweepDefinitions(block);
            result = io::kReadOK;
        }
    }
    // A probe without noise outputs has nothing to refer the noise to.
    if (!m_inputProbe.IsEmpty() && m_noiseFilterTexts.Empty())
        m_inputProbe.clear();
    return result;
}

void CLNASetup::ApplyDefinitionData(const io::CBlock& definition)
{
    const io::CBlock_func* data = FindFunctionItem(definition, AString(kDefinitionData));
    if (!data)
        return;
    bool groupDelay = false;
    // Each field is stored as soon as it reads, so an unreadable perturbation still leaves the new
    // group delay in place and skips the noise flag.
    if (data->Size() < 1 || !(*data)[0].value.Query(groupDelay))
        return;
    m_groupDelay = groupDelay;
    double perturbation = 0;
    if (data->Size() < 2 || !(*data)[1].value.Query(perturbation))
        return;
    m_perturbation = perturbation;
    bool noise = false;
    if (data->Size() > 2 && (*data)[2].value.Query(noise))
        m_noise = noise;
}

bool CLNASetup::MatchesDefinitionData(const io::CBlock& definition) const
{
    const io::CBlock_func* data = FindFunctionItem(definition, AString(kDefinitionData));
    // All three arguments are required here, although ApplyDefinitionData also accepts fewer.
    if (!data || data->Size() < 3)
        return false;
    bool groupDelay = false;
    double perturbation = 0;
    bool noise = false;
    if (!(*data)[0].value.Query(groupDelay) || !(*data)[1].value.Query(perturbation) ||
        !(*data)[2].value.Query(noise))
        return false;
    if (groupDelay != m_groupDelay || noise != m_noise)
        return false;
    // With group delay off the perturbation has no effect on the statement, so 0.1 here matches 5
    // in the definition. With it on, the two numbers must be exactly equal.
    return !m_groupDelay || perturbation == m_perturbation;
}

IItem* CLNASetup::CreateTreeItem(CCSCircuitItem* instance)
{
    return new COrvelSimSetupItem(instance, this);
}

void CLNASetup::GetValueTexts(std::vector<ValueText>& texts) const
{
    // Offered whether or not group delay is on.
    texts.push_back({L"group delay perturbation", NumberText(m_perturbation), Units::kAnyUnit});
}
