// The netlist piece of an analysis setup: option lines, the kind's statement, ".alter"
// sections and the ".print" statement, and the sweep texts the kinds put into their
// statements.
#include <cmath>
#include <cstdio>
#include <cwchar>
#include <memory>
#include <set>

#include "engine/OrvelSimulationSetup.h"
#include "module/ModuleDesktop.h"
#include "setups/OrvelSimSetupMgr.h"
#include "netlist/IProductNetlist.h"
#include "platform/host/core/Assert.h"
#include "platform/host/core/Message.h"
#include "platform/host/core/MessageWindow.h"
#include "platform/host/values/Units.h"
#include "platform/host/values/Value.h"
#include "platform/host/values/ValueKind.h"
#include "module/CSCircuit.h"
#include "module/FieldTable.h"
#include "setups/AlterDataBlock.h"
#include "setups/NetlistWord.h"
#include "setups/OrvelSimAnalysisOptions.h"
#include "setups/OrvelSimSetup.h"

namespace {

const char* const kSource = "SetupNetlistText";
const wchar_t* const kEnd = L".end";

// The first block of the manager named `name` (ignoring case) that is of class T.
template <class T>
T* FindNamedBlock(COrvelSimSetupMgr* manager, const AString& name)
{
    // An empty name means that no block is chosen; without this test it would match a block whose
    // own name is empty.
    if (!manager || name.IsEmpty())
        return nullptr;
    // A block with the right name but another class is passed over and the search goes on, so an
    // options block and an alter block may share a name.
    for (CDataBlock* block : manager->GetDataBlocks())
        if (block && block->GetName().EqualsNoCase(name))
            if (auto* typed = dynamic_cast<T*>(block))
                return typed;
    return nullptr;
}

// The pieces of an output name split at "(" and ")", empty pieces kept.
std::vector<AString> SplitAtParentheses(const AString& name)
{
    // "I(R1)" gives "I", "R1" and an empty piece, so the callers take the inner name from
    // pieces[1]. A name without parentheses gives a single piece, which is why they test the size
    // first.
    std::vector<AString> pieces;
    name.TokenizeString(AString(L"()"), pieces);
    return pieces;
}

// The names the simulator knows of collected outputs (their result names), ascending.
std::set<AString> ResultNames(const QuantitySet& set)
{
    // The set merges entries with the same result name and sorts them, so the netlist text does
    // not depend on the order of collection.
    std::set<AString> names;
    for (const auto& entry : set) names.insert(entry.second);
    return names;
}

// The analysis name of the print statement.
AString PrintAnalysisName(int kind)
{
    // Several kinds print under the name of another analysis: a PXF setup, for one, writes ".print
    // HB" although its own statement has a different keyword.
    switch (kind) {
    case kAnalysisLNA:
        return AString(L"AC");
    case kAnalysisTVNoise:
    case kAnalysisPXF:
    case kAnalysisEnvelope:
        return AString(L"HB");
    default:
        return GetAnalysisKindName(kind);
    }
}

// Line breaks and every other control character become blanks: the text stays on the one
// line it is written on.
AString OnOneLine(AString text)
{
    // Each such character is replaced by one blank, so the length stays the same. A line break
    // left in would let the rest of the text start a netlist line of its own.
    for (wchar_t& c : text)
        if (IsControlCharacter(c))
            c = L' ';
    return text;
}

}  // namespace

AString COrvelSimSetup::GetStatementError() const
{
    // Answers the first fault found as a complete sentence naming design, setup and field; an
    // empty answer means that the texts can be written. Field texts come first, then sweep
    // variables, then custom noise outputs.
    std::vector<StatementText> texts;
    GetStatementTexts(texts);
    for (const StatementText& entry : texts) {
        // A quoted text may hold blanks and the like, so it is refused just for control
        // characters; an unquoted one must pass the full word check.
        const NetlistWordFault fault = !entry.quoted                       ? FindNetlistWordFault(entry.text)
                                       : HasControlCharacter(entry.text) ? NetlistWordFault::kControlChar
                                                                         : NetlistWordFault::kNone;
        if (fault == NetlistWordFault::kNone)
            continue;
        CCSCircuit* design = GetOwnerDesign();
        return AString(L"Design '") + (design ? design->GetName() : AString()) + L"', setup '" + GetName() +
               L"': the " + entry.field + L" text cannot be written into the statement: " +
               NetlistWordFaultText(fault);
    }
    // The names the statement writes: the sweeps' variables and the custom noise outputs
    // (blanks separate these). They follow the netlist's one rule for names.
    const auto refused = [this](const wchar_t* what, const AString& name) {
        CCSCircuit* design = GetOwnerDesign();
        return AString(L"Design '") + (design ? design->GetName() : AString()) + L"', setup '" + GetName() + L"': the " +
               what + L" '" + ShownText(name) + L"' cannot be written into the statement: " + NetlistNameFaultText();
    };
    for (const auto& definition : m_sweeps)
        if (!IsWritableNetlistName(definition->GetVariableName()))
            return refused(L"sweep variable", definition->GetVariableName());
    // Reading the filter text changes nothing.
    const AString custom = const_cast<COrvelSimSetup*>(this)->GetOutputFilterText(kCustomNoiseOutputs);
    // Split at blanks as in GetNoiseOutputList, so the names tested here are the ones written
    // there.
    for (const AString& piece : custom.Split(AString(L" ")))
        if (!IsWritableNetlistName(piece))
            return refused(L"custom noise output", piece);
    return AString();
}

AString COrvelSimSetup::GetNetlistRefusal() const
{
    // The checks run in turn and the first reason found is the one reported.
    AString why = GetStatementError();
    if (why.IsEmpty()) why = GetValueError();
    // The named options block adds its lines to this setup's netlist text, so its values count as
    // well. The test against this skips an options block that names itself, since its values were
    // checked just above.
    if (why.IsEmpty() && !m_optionName.IsEmpty())
        if (const auto* options = FindNamedBlock<COrvelSimAnalysisOptions>(m_manager, m_optionName);
            options && options != this)
            why = options->GetValueError();
    return why;
}

AString COrvelSimSetup::GetValueError() const
{
    // One value to check, whether it comes from a field or a sweep. The default of minus infinity
    // for least means no lower bound, which is what the sweep entries use.
    struct Entry {
        const wchar_t* field;
        AString text;
        int unitType;
        FieldKind kind;
        ValueNames names;
        double least = -HUGE_VAL;
        std::vector<const wchar_t*> choices = {};
    };
    // Works in two passes: fields and sweeps are first flattened into one list, then the entries
    // are checked in that order and the first fault ends the search.
    std::vector<Entry> entries;
    std::vector<ValueText> fields;
    GetValueTexts(fields);
    for (const ValueText& field : fields)
        for (const AString& text : field.texts)
            if (!(field.emptyAllowed && text.Trimmed().IsEmpty()))
                entries.push_back(
                    {field.field, text, field.unitType, field.kind, field.names, field.least, field.choices});
    // Each value of a sweep text (its range keywords aside): a frequency for the frequency
    // variables, a finite number of any kind for the others; a number, as the sweep editor
    // takes it.
    for (const auto& sweep : m_sweeps) {
        const AString& variable = sweep->GetVariableName();
        const bool frequency = variable.EqualsNoCase(val::kIntrinsicF) || variable.EqualsNoCase(val::kIntrinsicFreq) ||
                               variable.EqualsNoCase(val::kIntrinsicFrequency);
        for (const AString& token : SweepDefinition::SplitSweepText(sweep->GetSweepText()))
            if (SweepDefinition::GetSweepType(token) < 0)
                entries.push_back({L"sweep value", token, frequency ? Units::kFrequency : Units::kAnyUnit,
                                   FieldKind::kValue, ValueNames::kNumberOnly});
    }
    for (const Entry& entry : entries) {
        // A choice is compared with its list of words by the shared field rule, which supplies the
        // end of the message, so it never reaches the number checks below.
        if (entry.kind == FieldKind::kChoice) {
            FieldRule rule;
            rule.type = FieldType::kChoice;
            rule.choices = entry.choices;
            const AString why = FieldRuleFault(GetOwnerDesign(), rule, entry.text);
            if (why.IsEmpty()) continue;
            CCSCircuit* design = GetOwnerDesign();
            return AString(L"Design '") + (design ? design->GetName() : AString()) + L"', setup '" + GetName() +
                   L"': the " + entry.field + L" " + why;
        }
        ValueKindFault fault = ValueKindFault::kNone;
        // A count below the least its field takes (a number of steps of 0).
        bool below = false;
        if (entry.kind == FieldKind::kCount) {
            double n = 0;
            // The order of the tests picks the message: an empty text or a word for a non-finite
            // number would otherwise be reported as not being a whole number.
            fault = entry.text.Trimmed().IsEmpty()      ? ValueKindFault::kEmpty
                    : IsNonFiniteWord(entry.text)        ? ValueKindFault::kNotFinite
                    : !ReadDecimalCount(entry.text, n)   ? ValueKindFault::kUnreadable
                                                         : ValueKindFault::kNone;
            // The bound is compared only after a successful read, because n is still 0 otherwise.
            // With a least value of 1, the text "0" gives "'0' is below its least value 1."
            below = fault == ValueKindFault::kNone && n < entry.least;
        } else {
            fault = ReadDesignValue(entry.text, entry.unitType, Units::kNoUnit, entry.names);
        }
        if (fault == ValueKindFault::kNone && !below)
            continue;
        CCSCircuit* design = GetOwnerDesign();
        const AString head = AString(L"Design '") + (design ? design->GetName() : AString()) + L"', setup '" +
                             GetName() + L"': the " + entry.field;
        if (below)
            return head + L" '" + ShownText(entry.text) + AString::Format(L"' is below its least value %g.", entry.least);
        if (fault == ValueKindFault::kEmpty) return head + L" is empty.";
        // Caught before the general text below, which speaks of values with units and does not fit
        // a count.
        if (entry.kind == FieldKind::kCount && fault == ValueKindFault::kUnreadable)
            return head + L" '" + ShownText(entry.text) + L"' is not a whole number.";
        return head + L" " + ValueKindFaultText(fault, entry.text, entry.unitType, AString());
    }
    return AString();
}

std::vector<AString> COrvelSimSetup::CountText(int count) { return {AString::Format(L"%d", count)}; }

// 17 significant digits are enough for a double to read back as the same number; 0.1 becomes
// 0.10000000000000001.
std::vector<AString> COrvelSimSetup::NumberText(double number) { return {AString::Format(L"%.17g", number)}; }

void COrvelSimSetup::AddStatementText(std::vector<StatementText>& texts, const wchar_t* field, const AString& text)
{
    // An empty text puts nothing into the statement, so there is nothing to check.
    if (!text.IsEmpty())
        texts.push_back({field, text});
}

void COrvelSimSetup::AddStatementText(std::vector<StatementText>& texts, const wchar_t* field,
                                      const std::vector<AString>& entries)
{
    for (const AString& entry : entries)
        AddStatementText(texts, field, entry);
}

bool COrvelSimSetup::InsertIntoNetlist(AString& netlist)
{
    // An empty text is a netlist that was not built: no statement makes it one.
    if (netlist.IsEmpty())
        return false;
    // Asked before any text is built, so the netlist is untouched whenever the answer is false.
    // Callers have to look at the result: without a message window the refusal is not shown
    // anywhere.
    const AString error = GetNetlistRefusal();
    if (!error.IsEmpty()) {
        // The stored text stays as it is; the statement is not built with it nor without it.
        if (MessageWindow* window = GetDesktopMessageHandler()) {
            BrevixMessage message(BrevixMessage::kError, 0, 0, 0, 0);
            message.AddArgument(error);
            message.SetMessageText(error);
            window->Post(message);
        }
        return false;
    }
    AString piece;
    // The print statement is added after GetNetlistText, so it follows the statement and its alter
    // sections.
    GetNetlistText(piece);
    GetPrintStatement(piece);
    // The search runs from the back, so the piece goes in ahead of the last ".end". Without one it
    // is appended.
    const size_t end = netlist.rfind(kEnd);
    if (end == AString::npos)
        netlist += piece;
    else
        netlist.insert(end, piece);
    return true;
}

void COrvelSimSetup::GetNetlistText(AString& text)
{
    // The text arrives with the kind's statement already in it. The result is the named block's
    // options, the additional options, that text, the alter sections and a closing line break;
    // overrides therefore call this after writing their statement.
    AString head;
    if (auto* options = FindNamedBlock<COrvelSimAnalysisOptions>(m_manager, m_optionName))
        options->GetOptionsText(head, GetOptionGroup());
    if (!m_additionalOptions.IsEmpty()) {
        const AString additional = OnOneLine(m_additionalOptions);
        // Text that starts with a dot is taken as a complete statement: "abc=1" becomes ".OPTIONS
        // abc=1", while ".OPTIONS abc=1" stays as it is. Reading the first character is valid
        // because OnOneLine keeps the length and the text is not empty.
        if (additional[0] != L'.')
            head += L".OPTIONS ";
        head += additional;
        head += L"\n";
    }
    text.insert(0, head);
    GetAlterText(text);
    text += L"\n";
}

void COrvelSimSetup::GetAlterText(AString& text)
{
    if (auto* alter = FindNamedBlock<CAlterDataBlock>(m_manager, m_alterBlockName))
        alter->GetAlterText(text);
}

void COrvelSimSetup::GetPrintStatement(AString& text)
{
    OrvelSimulationSetup* host = GetSimulationSetup();
    if (!host)
        return;
    AString outputs;
    // A DC bias run prints its filter text as it stands; other runs list the voltages, currents
    // and named outputs collected by the simulation setup.
    if (IsDCBiasRun()) {
        outputs = m_filterText;
    } else {
        bool allVoltages = false;
        QuantitySet voltageSet;
        host->CollectVoltagePrintNames(voltageSet, allVoltages, true);
        const std::set<AString> voltages = ResultNames(voltageSet);
        // The wildcard is added to the individual names, not put in their place.
        if (allVoltages)
            outputs += L"\"V(*)\" ";
        for (const AString& name : voltages) {
            outputs += name;
            outputs += L" ";
        }
        QuantitySet currentSet;
        host->CollectCurrentPrintNames(currentSet, true);
        const std::set<AString> currents = ResultNames(currentSet);
        // Inner names already written. The names in currents differ as a whole but can share this
        // part: "I(R1)" and "i(R1)" lead to a single "I(R1)".
        std::set<AString> inner;
        for (const AString& name : currents) {
            const std::vector<AString> pieces = SplitAtParentheses(name);
            // A current name without parentheses has no pieces[1]; it trips the assertion and is
            // left out, and the others are still printed.
            if (!BRV_ASSERT_TEXT(kSource, pieces.size() > 1, "tokens.size() > 1"))
                continue;
            if (inner.insert(pieces[1]).second)
                outputs += L"I(" + pieces[1] + L") ";
        }
        QuantitySet namedSet;
        host->CollectNamedOutputPrintNames(namedSet, true);
        const std::set<AString> named = ResultNames(namedSet);
        for (const AString& name : named) {
            outputs += name;
            outputs += L" ";
        }
    }
    // With nothing to print, no ".print" line is written at all. Otherwise the leading line break
    // below starts the statement on its own line, whatever the text before it ends with.
    if (outputs.IsEmpty())
        return;
    text += L"\n.print " + PrintAnalysisName(GetAnalysisKind()) + L" " + outputs + L"\n";
}

void COrvelSimSetup::GetNoiseOutputList(AString& text)
{
    // Builds the list apart from text, each entry followed by a comma, so the last comma can be
    // cut without touching what the caller passed in. The collected names "I(R1)" and "V(out)"
    // with the custom text "n1 n2" give "i(R1),V(out),n1,n2". Without a simulation setup the
    // custom outputs are still listed.
    AString list;
    if (OrvelSimulationSetup* host = GetSimulationSetup()) {
        QuantitySet noiseSet;
        host->CollectNoiseOutputNames(noiseSet, true);
        const std::set<AString> names = ResultNames(noiseSet);
        std::set<AString> inner;
        for (const AString& name : names) {
            const std::vector<AString> pieces = SplitAtParentheses(name);
            if (pieces.size() < 2)
                continue;
            // Currents are rewritten with a small "i" and listed once per inner name; other names
            // are kept whole. The emptiness test protects the look at the first character, as a
            // name may begin with a parenthesis.
            if (!pieces[0].IsEmpty() && (pieces[0][0] == L'i' || pieces[0][0] == L'I')) {
                if (inner.insert(pieces[1]).second)
                    list += L"i(" + pieces[1] + L"),";
            } else {
                list += name + L",";
            }
        }
    }
    // Blanks separate the custom outputs; runs of blanks give no empty entries.
    for (const AString& piece : GetOutputFilterText(kCustomNoiseOutputs).Split(AString(L" "))) {
        if (!piece.IsEmpty())
            list += piece + L",";
    }
    // Removes the comma after the last entry; on an empty list there is none to remove.
    if (!list.IsEmpty())
        list.pop_back();
    text += list;
}

AString COrvelSimSetup::GetSweepLines()
{
    AString lines;
    for (const auto& definition : m_sweeps) {
        AString name = definition->GetVariableName();
        // A variable "$x" is written as "_$x"; names without the leading "$" are unchanged.
        if (name.StartsWith(AString(L"$")))
            name.insert(0, L"_");
        std::vector<SweepRange> ranges;
        definition->GetSweepDataInStruct(ranges);
        if (ranges.empty())
            continue;
        // A lone range keeps its compact form. A single value, or several ranges together, is
        // written out as a list of points instead.
        if (ranges.size() == 1 && ranges[0].type != SweepRange::kSingle) {
            lines += L"+ " + name + L" " + GetRangeSweepText(*definition, ranges[0]);
            continue;
        }
        AString points;
        // GetPointListText adds no line break, unlike GetRangeSweepText, so it is supplied here.
        // If the points cannot be made, this sweep is left out and the next one is still written.
        if (GetPointListText(*definition, name, points))
            lines += L"+ " + name + points + L"\n";
    }
    return lines;
}

void COrvelSimSetup::GetSweepText(AString& text)
{
    const AString lines = GetSweepLines();
    // The keyword is written only if at least one sweep produced a line, so a setup without sweeps
    // gets no empty SWEEP part.
    if (!lines.IsEmpty())
        text += L" SWEEP \n" + lines;
}

AString COrvelSimSetup::GetRangeSweepText(const SweepDefinition& definition, const SweepRange& range)
{
    const AString type = SweepDefinition::GetSweepTypeName(range.type);
    const AString start = ToneToNetlistText(range.start);
    const AString stop = ToneToNetlistText(range.stop);
    const AString third = ToneToNetlistText(range.step);
    // The unit of the start value alone decides between the compact form and the list of points.
    const FloatValue startValue(range.start, Units::kNoUnit);
    const int unit = startValue.GetExplicitUnits();
    const UnitDefinition* unitDef = unit == Units::kNoUnit ? nullptr : Units::GetUnitDef(unit);
    AString result;
    // The compact form converts just the ends and the step, which is right while even steps stay
    // even after conversion. That holds for a plain factor, and for Celsius because
    // ToneToNetlistText writes temperatures in Celsius. For other conversions, such as a
    // logarithmic one, the points are written out one by one.
    if (!unitDef || unitDef->HasSimpleFactorConversion() || unit == Units::kCelsius) {
        // The order of the numbers depends on the type. LIN from 1 to 5 in steps of 1 gives "1 5
        // 1" without a keyword; LINC with 5 as its third value gives "LIN 5 1 5", the third value
        // coming first. Other types keep their own name in front and use that second order.
        if (type.EqualsNoCase(AString(L"LIN")))
            result = start + L" " + stop + L" " + third;
        else
            result = (type.EqualsNoCase(AString(L"LINC")) ? AString(L"LIN") : type) + L" " + third + L" " + start +
                     L" " + stop;
    } else {
        // The caller has already written the variable's name; the argument serves only for the
        // error message.
        GetPointListText(definition, AString(), result);
    }
    result += L"\n";
    return result;
}

bool COrvelSimSetup::GetPointListText(const SweepDefinition& definition, const AString& variable, AString& text)
{
    // The sweep made here belongs to this method and is freed on every return path.
    std::unique_ptr<Sweep> sweep(definition.CreateSweep(nullptr, true));
    if (!sweep) {
        BRV_ASSERT_TEXT(kSource, false, "the_sweep");
        if (MessageWindow* window = GetDesktopMessageHandler()) {
            BrevixMessage message(BrevixMessage::kError, 24000, 2, 24001, 0);
            message.AddArgument(variable);
            window->Post(message);
        }
        return false;
    }
    std::vector<AString> values;
    sweep->GetValuesText(values);
    // No values is not a failure: the answer is true and text is left unchanged.
    if (values.empty())
        return true;
    // The number of points comes before the points, so the values 1, 2 and 5 give " POI 3 1 2 5".
    // They are collected apart and added to text at the end.
    AString points = AString::Format(L" POI %d", static_cast<int>(values.size()));
    for (const AString& value : values) {
        points += L" ";
        points += ToneToNetlistText(value);
    }
    text += points;
    return true;
}

AString COrvelSimSetup::ToneToNetlistText(const AString& value)
{
    const FloatValue parsed(value, Units::kNoUnit);
    double number = parsed.GetValue();
    // Values are written as bare numbers in SI units, so "2.5GHz" becomes 2500000000. Temperatures
    // are the exception and are turned from kelvin to Celsius: 300 K is written as 26.85.
    if (Units::ConvertToUnitType(parsed.GetUnits()) == Units::kTemperature)
        number = Units::ConvertFromSI(number, Units::kCelsius);
    char buffer[64];
    // 15 digits drop the rounding noise a conversion leaves in the last places. With sign, point
    // and exponent the text stays far below the 64 characters of the buffer.
    std::snprintf(buffer, sizeof buffer, "%.15g", number);
    return AString(buffer);
}

AString COrvelSimSetup::GetLoadPullParameterText(IProductNetlist* netlist)
{
    // Without load pull, or without a netlist to ask for its parameter keyword, there are no lines
    // to add.
    if (!IsLoadPullEnabled() || !netlist)
        return AString();
    const AString keyword = netlist->GetParameterKeyword();
    // Both forms describe the same starting point: real part 1 with imaginary part 0 is magnitude
    // 1 at angle 0. The load pull setting decides which pair of parameter names is declared.
    if (m_loadPull.IsGammaRealImag())
        return keyword + L" ZReal=1\n" + keyword + L" ZImag=0\n";
    return keyword + L" ZRho=1\n" + keyword + L" ZAng=0\n";
}
