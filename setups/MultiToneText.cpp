#include "setups/MultiToneText.h"

#include <cstdio>
#include <cwchar>
#include <string_view>

#include "module/ModuleDesktop.h"
#include "platform/host/core/Message.h"
#include "platform/host/core/MessageWindow.h"
#include "platform/host/values/Units.h"
#include "platform/host/values/Value.h"
#include "setups/OrvelSimSetup.h"

namespace {

// A tone key split up: letters followed by the tone's number ("F1", the driven tones'
// "RF12"). Rank 0 for the "F" keys, 1 for keys of other letters, 2 for any other key; the
// number's digits without their leading zeros.
struct ToneKeyParts {
    int rank = 2;
    std::wstring_view letters;
    std::wstring_view digits;
};

ToneKeyParts SplitToneKey(const AString& key)
{
    const std::wstring_view text(key.c_str(), key.size());
    const auto isLetter = [](wchar_t c) { return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z'); };
    size_t letters = 0;
    while (letters < text.size() && isLetter(text[letters])) ++letters;
    if (letters == 0 || letters == text.size() ||
        text.find_first_not_of(L"0123456789", letters) != std::wstring_view::npos)
        return {};
    ToneKeyParts parts;
    parts.letters = text.substr(0, letters);
    parts.rank = parts.letters == L"F" ? 0 : 1;
    parts.digits = text.substr(letters);
    const size_t first = parts.digits.find_first_not_of(L'0');
    parts.digits = first == std::wstring_view::npos ? std::wstring_view() : parts.digits.substr(first);
    return parts;
}

// Warns that the analysis has no frequency sweep: message 20 names the variable whose
// single point stands in for it, message 21 the fixed frequency. A missing frequency sweep is
// no error (the statement stands in its one point and is written whole), so it is posted as a
// warning: as an error it would fail every netlist, listing and run of a setup the user was
// let store, though nothing of it fails.
void PostMissingFrequencySweep(int index, const std::vector<AString>& arguments)
{
    MessageWindow* window = GetDesktopMessageHandler();
    if (!window)
        return;
    BrevixMessage message(BrevixMessage::kWarning, 24000, index + 1, 24000 + index, 0);
    for (const AString& argument : arguments)
        message.AddArgument(argument);
    window->Post(message);
}

}  // namespace

bool ToneKeyLess::operator()(const AString& a, const AString& b) const
{
    const ToneKeyParts pa = SplitToneKey(a);
    const ToneKeyParts pb = SplitToneKey(b);
    if (pa.rank != pb.rank)
        return pa.rank < pb.rank;
    if (pa.rank < 2 && pa.letters != pb.letters)
        return pa.letters < pb.letters;
    if (pa.rank < 2 && pa.digits != pb.digits)
        return pa.digits.size() != pb.digits.size() ? pa.digits.size() < pb.digits.size() : pa.digits < pb.digits;
    return a < b;
}

AString ToneKey(int number)
{
    return AString::Format(L"F%d", number);
}

void AddToneStatementTexts(std::vector<COrvelSimSetup::StatementText>& texts, const std::vector<AString>& tones)
{
    for (const AString& tone : tones)
        if (!tone.IsEmpty())
            texts.push_back({L"tone", tone, true});
}

AString JoinTexts(const std::vector<AString>& items, const wchar_t* separator)
{
    AString text;
    for (size_t i = 0; i < items.size(); ++i) {
        if (i)
            text += separator;
        text += items[i];
    }
    return text;
}

void AddMaxkStatementTexts(std::vector<COrvelSimSetup::StatementText>& texts, const MaxkMap& maxk)
{
    for (const auto& entry : maxk)
        COrvelSimSetup::AddStatementText(texts, L"highest harmonic", entry.second);
}

void AddSolverStatementTexts(std::vector<COrvelSimSetup::StatementText>& texts, const AString& method,
                             const AString& autoRefine)
{
    COrvelSimSetup::AddStatementText(texts, L"method", method);
    COrvelSimSetup::AddStatementText(texts, L"auto-refine", autoRefine);
}

AString ToneNetlistText(const AString& tone)
{
    double value = 0;
    if (Units::TextToFloat(tone, value, Units::GetDefaultUnits(Units::kFrequency)))
        return COrvelSimSetup::ToneToNetlistText(tone);
    // A quote inside would end the expression early: it does not reach the netlist. A
    // control character would start a netlist line of its own: a tone holding one is
    // refused before any statement is written (AddToneStatementTexts).
    AString expression = tone;
    expression.Remove(L'\'');
    return L"'" + expression + L"'";
}

AString TonesNetlistText(const std::vector<AString>& tones)
{
    std::vector<AString> texts;
    for (const AString& tone : tones)
        texts.push_back(ToneNetlistText(tone));
    return JoinTexts(texts, L" ");
}

AString MaxkValuesText(const MaxkMap& maxk)
{
    std::vector<AString> values;
    for (const auto& entry : maxk)
        values.push_back(entry.second);
    return JoinTexts(values, L",");
}

void AppendMaxHarmonics(const MaxkMap& maxk, std::vector<int>& harmonics)
{
    for (const auto& entry : maxk)
        harmonics.push_back(static_cast<int>(std::wcstol(entry.second.c_str(), nullptr, 10)));
}

AString NetlistNumber(double value)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.15g", value);
    return AString(buffer);
}

AString SolverLines(size_t tones, const AString& method, const AString& autoRefine, double trimTolerance)
{
    AString lines;
    if (tones == 1 && !method.IsEmpty())
        lines += L"+ METHOD=" + method + L"\n";
    if (!autoRefine.IsEmpty())
        lines += L"+ AUTO_REFINE_SOLUTION=" + autoRefine + L"\n";
    if (tones > 2)
        lines += L"+ TRIM_TOL=" + NetlistNumber(trimTolerance) + L"\n";
    return lines;
}

AString SteadyStateToneLines(const MaxkMap& maxk, const std::vector<AString>& tones)
{
    AString lines;
    if (!maxk.empty())
        lines += L"+ SS_MAXK=[" + MaxkValuesText(maxk) + L"] \n";
    if (!tones.empty())
        lines += L"+ SS_TONES=[" + TonesNetlistText(tones) + L"] \n";
    return lines;
}

AString RelativeHarmonicsLine(const std::vector<AString>& numbers)
{
    if (numbers.empty())
        return AString();
    return AString(numbers.size() == 1 ? L"+ RELHARMNUM=[" : L"+ RELHARMVEC=[") + JoinTexts(numbers, L",") + L"] \n";
}

AString SteadyStateLines(const AString& steadyState, size_t tones, const AString& method, const AString& autoRefine,
                         double trimTolerance)
{
    AString lines;
    if (!steadyState.IsEmpty())
        lines += L"+ SS_ANALYSIS=" + steadyState + L"\n";
    // The solver settings belong to a harmonic-balance steady state only.
    if (steadyState.IsEmpty() || steadyState.EqualsNoCase(AString(L"HB")))
        lines += SolverLines(tones, method, autoRefine, trimTolerance);
    return lines;
}

void InsertBeforeSweepLine(AString& statement, const AString& parameters)
{
    const int sweep = statement.Find(AString(L"+ SWEEP"));
    if (sweep >= 0)
        statement.insert(static_cast<size_t>(sweep), parameters);
    else
        statement += parameters;
}

AString FrequencySweepLines(COrvelSimSetup& setup)
{
    AString lines;
    AString frequency;
    AString firstOther;
    bool hasFrequency = false;
    bool hasOther = false;
    std::vector<SweepDefinition*> sweeps;
    setup.GetSweepDefinitions(sweeps);
    for (SweepDefinition* definition : sweeps) {
        AString name = definition->GetVariableName();
        const bool isFrequency = name.EqualsNoCase(AString(val::kIntrinsicF));
        if (!isFrequency && !hasOther) {
            hasOther = true;
            firstOther = name;
        }
        hasFrequency = hasFrequency || isFrequency;
        if (name.StartsWith(AString(L"$")))
            name.insert(0, L"_");
        std::vector<SweepRange> ranges;
        definition->GetSweepDataInStruct(ranges);
        if (ranges.empty())
            continue;
        AString line;
        if (ranges.size() == 1 && ranges[0].type != SweepRange::kSingle) {
            line = setup.GetRangeSweepText(*definition, ranges[0]);
            line.insert(0, isFrequency ? AString(L"+ ") : L"+ " + name + L" ");
        } else {
            AString points;
            if (!setup.GetPointListText(*definition, name, points))
                continue;
            line = (isFrequency ? AString(L"+") : L"+ " + name) + points + L"\n";
        }
        if (isFrequency) {
            frequency += line;
            continue;
        }
        if (lines.IsEmpty())
            lines = L"+ SWEEP\n";
        lines += line;
    }
    if (!hasFrequency) {
        if (hasOther) {
            // The point names the variable as the netlist does (a "$" name with its "_"),
            // so that it is the variable the sweep line below sweeps; the warning names
            // it as the user knows it.
            AString point = firstOther;
            if (point.StartsWith(AString(L"$")))
                point.insert(0, L"_");
            frequency = L"+ POI 1 " + point + L"\n";
            PostMissingFrequencySweep(20, {firstOther, setup.GetName()});
        } else {
            frequency = L"+ LIN 1 0 0\n";
            PostMissingFrequencySweep(21, {setup.GetName()});
        }
    }
    return frequency + lines;
}

void AppendMaxkItem(io::CBlock& block, const wchar_t* name, const MaxkMap& maxk)
{
    io::CBlock_func item{AString(name)};
    for (const auto& [key, harmonic] : maxk)
        item << io::CBlock_value(key) << io::CBlock_value(harmonic);
    block << item;
}

void AppendListItem(io::CBlock& block, const wchar_t* name, const std::vector<AString>& texts)
{
    io::CBlock_func item{AString(name)};
    for (const AString& text : texts)
        item << io::CBlock_value(text);
    block << item;
}
