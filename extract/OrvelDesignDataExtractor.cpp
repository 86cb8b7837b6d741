/*
 * Answers report questions for an analysis setup without reading any results. Names are first
 * looked up as output variables of the solution manager, whose expressions are parsed on demand;
 * other text falls back to a plain unitless state. Setup and manager are borrowed pointers and may
 * be null, so the methods test them and return an empty or negative answer. m_context supplies the
 * domain for the calls that take none.
 */
#include "extract/OrvelDesignDataExtractor.h"

#include <memory>

#include "engine/OrvelBaseSimulationSetup.h"
#include "engine/OrvelBaseSolution.h"
#include "platform/host/core/Assert.h"
#include "platform/host/core/IDServer.h"
#include "platform/host/solution/BaseSolution.h"
#include "platform/host/solution/BaseSolutionManager.h"
#include "platform/host/values/Units.h"

namespace {
const char* const kSource = "OrvelDesignDataExtractor";
}  // namespace

OrvelDesignDataExtractor::OrvelDesignDataExtractor(BaseSolutionManager* manager, OrvelBaseSimulationSetup* setup)
    : m_manager(manager), mSimulationSetup(setup), m_context(3, 0, 2, 0, 1.0, 1.0)
{
}

OrvelDesignDataExtractor::~OrvelDesignDataExtractor() = default;

ValueState OrvelDesignDataExtractor::PlainValueState()
{
    return ValueState(Units::GetDefaultUnits(Units::kUnitless), Units::kUnitless, val::kDB20, val::kUnknownParam);
}

AString OrvelDesignDataExtractor::GetSolutionDisplayName() const
{
    // The assertion reports a missing setup, but the code does not count on it to stop: the
    // pointer is tested again below.
    BRV_ASSERT_TEXT(kSource, mSimulationSetup, "mSimulationSetup");
    const BaseSolution* solution = mSimulationSetup ? mSimulationSetup->GetSolution() : nullptr;
    return solution ? solution->GetGlobalSolutionName() : AString();
}

int OrvelDesignDataExtractor::GetFunctionNames(std::vector<AString>& names, const ValueState& state, int,
                                               int displayType) const
{
    // Function 0 stands for using the value unconverted. It is offered only where the value's own
    // type already suits the display.
    const AString none = rep::GetFunctionName(0);
    switch (displayType) {
    case 1:
    // These display types need a real number, so the unconverted entry appears only for a double
    // state, and conversions are those that yield a double.
    case 3:
    case 6:
    case 7:
        if (state.GetParameterType() == val::kDoubleParam) names.push_back(none);
        return Value::GetConversionFunctionNames(state, val::kDoubleParam, names);
    // The opposite case: a double is not offered unconverted, and conversions to the non-double
    // types are gathered one type after another.
    case 2:
    case 5:
        if (state.GetParameterType() != val::kDoubleParam) names.push_back(none);
        for (int type : {int(val::kComplexParam), 4, int(val::kCircleParam), int(val::kRegionParam)})
            Value::GetConversionFunctionNames(state, type, names);
        // This is the length of the whole list, so names the caller had already put in are counted
        // as well.
        return static_cast<int>(names.size());
    // This display type takes values of either sort, so the unconverted entry is unconditional and
    // double joins the conversion targets.
    case 4:
        names.push_back(none);
        for (int type : {int(val::kDoubleParam), int(val::kComplexParam), 4, int(val::kCircleParam), int(val::kRegionParam)})
            Value::GetConversionFunctionNames(state, type, names);
        return static_cast<int>(names.size());
    default:
        return 0;
    }
}

bool OrvelDesignDataExtractor::GetQuantityValueStateInContext(const AString&, const SimValueContext&,
                                                              ValueState& state)
{
    BRV_ASSERT_TEXT(kSource, mSimulationSetup, "mSimulationSetup");
    // The text is not examined: any name, even an unknown one, gets this state and true.
    state = PlainValueState();
    return true;
}

int OrvelDesignDataExtractor::GetSweepVariables(std::vector<Variable*>& variables, int reportType,
                                                const SimValueContext*)
{
    if (!BRV_ASSERT_TEXT(kSource, mSimulationSetup, "mSimulationSetup")) return 0;
    return mSimulationSetup->GetVariables(variables, reportType, 0);
}

long OrvelDesignDataExtractor::GetContextID(const AString&) const { return id::invalidID; }

bool OrvelDesignDataExtractor::IsExpressionAffectedByMinorEdits(BrevixCommand*, const AString& text) const
{
    // Without a manager nothing counts as affected. The command is not used.
    return m_manager && m_manager->IsExpressionAffectedByMinorEdits(text);
}

bool OrvelDesignDataExtractor::IsSimContextDataAffectedByMinorEdits(BrevixCommand*, const SimValueContext& context,
                                                                    int) const
{
    // The manager is asked by domain name, so of the context only its domain id matters.
    return m_manager && m_manager->IsSimContextDataAffectedByMinorEdits(rep::GetDomainName(context.GetDomainID()));
}

int OrvelDesignDataExtractor::GetQuantityNamesInOwnContext(std::vector<AString>& names, const AString& category,
                                                           int reportType) const
{
    const SimValueContext context(m_context);
    GetQuantityNames(reportType, rep::GetDomainName(context.GetDomainID()), category, names);
    return static_cast<int>(names.size());
}

ValueBase* OrvelDesignDataExtractor::ParseText(const AString& text, int defaultUnits, AString& error)
{
    // The whole text must name an output variable; an expression that merely contains one is not
    // taken apart here.
    const OutputVariable* variable = m_manager ? m_manager->FindOutputVariable(text) : nullptr;
    if (!variable) {
        if (!mSimulationSetup) BRV_ASSERT_TEXT(kSource, false, "mSimulationSetup");
        error = AString(L"'") + text + AString(L"' is no output variable");
        return nullptr;
    }
    // The expression is parsed without this parser, so that a variable naming itself
    // cannot recurse.
    return ParseValueText(variable->expression, defaultUnits, nullptr, error);
}

// Three sources are tried in order: an output variable, the state of the text in m_context, then
// the plain state. An output variable therefore wins over a quantity of the same name.
bool OrvelDesignDataExtractor::GetValueStateFromText(const AString& text, ValueState& state)
{
    if (const OutputVariable* variable = m_manager ? m_manager->FindOutputVariable(text) : nullptr) {
        AString error;
        // The parsed value is needed only for its type and is freed at the end of the block; the
        // parse error is dropped.
        std::unique_ptr<ValueBase> value(ParseValueText(variable->expression, Units::kNoUnit, nullptr, error));
        state = PlainValueState();
        // Only the parameter type is taken from the expression; units stay unitless. An expression
        // that does not parse is reported as a double.
        state.SetParameterType(value ? value->GetParameterType() : val::kDoubleParam);
        return true;
    }
    ValueState own;
    // This class's own GetQuantityValueStateInContext gives kUnknownParam, so the test fails and
    // the plain state below is used. The branch takes effect when an override supplies a known
    // type.
    if (GetQuantityValueStateInContext(text, m_context, own) && own.GetParameterType() != val::kUnknownParam) {
        state = own;
        return true;
    }
    state = PlainValueState();
    return true;
}
