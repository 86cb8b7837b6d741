// Stands for the host report system's output-variable functions that scripts call: they
// add, edit and delete the output variables a design's solution manager keeps, and give the
// value of one on a solved variation. Each answers 0 when done, else a refusal with its
// text; a refusal changes nothing.
#pragma once

#include <complex>
#include <memory>
#include <vector>

#include "platform/host/core/AString.h"

class BaseSolutionManager;
class IDesignInstance;

// The report system's refusal of an output-variable operation.
inline constexpr long kOutputVariableRefused = 516;

long DispAddOutputVariable(IDesignInstance* instance, BaseSolutionManager* manager, const AString& name,
                           const AString& expression, AString& error);
// The variable of `name` takes the new name and expression.
long DispEditOutputVariable(IDesignInstance* instance, BaseSolutionManager* manager, const AString& name,
                            const AString& newName, const AString& expression, AString& error);
long DispDeleteOutputVariable(IDesignInstance* instance, BaseSolutionManager* manager, const AString& name,
                              AString& error);

// An output variable's expression as the report system reads it: the quantities it refers
// to, and its value from theirs.
class IOutputExpression {
public:
    virtual ~IOutputExpression() = default;
    // The quantities, each once, in the order the values are given.
    virtual const std::vector<AString>& GetQuantities() const = 0;
    virtual std::complex<double> Evaluate(const std::vector<std::complex<double>>& values) const = 0;
};
// Reads an expression text; null, with `error` set, for a text that does not read.
using OutputExpressionReader = std::unique_ptr<IOutputExpression> (*)(const AString& text, AString& error);
// The expression reader the report system uses (the product installs its expression
// library); answers the one installed before.
OutputExpressionReader SetOutputExpressionReader(OutputExpressionReader reader);

// The value of the output variable `name` on a solved variation of the design instance:
//   `solution` names the setup ("Setup", or "Setup : anything" as solutions are shown);
//   `context` names the report domain ("Sweep", "Time", ...; empty: "Sweep");
//   `variation` holds name='value' entries (separated by blanks or commas; quotes optional):
//     those naming a sweep of the solution choose the point (a value with its unit, e.g.
//     F='2GHz'; a sweep not named is at its first value), the others choose the solved
//     variation among those of the solution (empty: the instance's current one).
// The expression's quantities are taken at that point and the expression evaluated; the
// value is a real number. Refused (516) when the variable, the solution, the variation or
// the point is missing, a quantity is not offered, or the expression has no real value there.
long DispGetOutputVariableValue(double& value, const AString& name, const AString& solution, const AString& context,
                                const AString& variation, BaseSolutionManager* manager, IDesignInstance* instance,
                                AString& error);
