// Stand-in for the host environment's expression values (Expression, SimpleVariableChanger).
// Arithmetic over numbers with units, variables and functions, parsed once and evaluated often.
#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <vector>

#include "platform/host/values/Value.h"

class IValueParser;
struct VariableAnchor;

class Expression : public ValueBase {
public:
    // Deepest nesting of parentheses, function calls and unary signs a text may have.
    static constexpr int kMaxDepth = 200;
    // Longest text the parser reads.
    static constexpr size_t kMaxLength = 100000;

    Expression() = default;
    Expression(const Expression& other);
    Expression& operator=(const Expression& other);
    ~Expression() override;

    // Parses `text` as an expression. Names are looked up in the current variable scope
    // (VariableNameSpace), then among the intrinsic variables and the global constants,
    // then through `resolver`. Null, with `error` set, for a text that does not parse.
    static std::unique_ptr<Expression> Parse(const AString& text, IValueParser* resolver, AString& error);

    ValueBase* Clone() const override { return new Expression(*this); }
    // The value in SI units: the result in the explicit unit when there is one; else a
    // result over variables or constants with units is SI already, and a plain result is
    // in the default unit.
    double GetValue() const override;
    // True when a constant has a unit or a variable has units of a kind (not unitless).
    bool HasUnitOperands() const;
    // The bare number of the arithmetic, before any unit.
    double Evaluate() const;
    // The kind of quantity the arithmetic gives, from the units of its constants (a bare
    // number is of no kind, and takes the kind of what it is added to): a unit type, or
    // Units::kUnitless for a plain number; Units::kNoUnitType for a product of kinds that no
    // unit type is (5ns*1V); Units::kInvalidUnitType when quantities of two kinds are added
    // or compared (5ns+1V); Units::kAnyUnit when it cannot be told (a variable's value).
    int GetResultUnitType() const;
    int GetUnits() const override;
    // "(text)unit" when an explicit unit is set and units are written, else the text.
    AString GetValueText() const override;
    bool IsConstant() const override;
    bool UsesVariable(const Variable* v) const override;

    const AString& GetText() const { return text_; }
    int GetExplicitUnits() const { return explicitUnits_; }
    void SetExplicitUnits(int units) { explicitUnits_ = units; }
    int GetDefaultUnits() const { return defaultUnits_; }
    void SetDefaultUnits(int units) { defaultUnits_ = units; }

    // Rebuilds the text from the parsed form (minimal parentheses, constants in their units).
    void RegenerateText();
    // Every constant with a unit becomes its plain SI number; returns whether any changed.
    bool RemoveUnitsFromConstants();
    // Replaces the variables of the set by constants holding their SI values and folds
    // what became constant. True when the whole expression is constant afterwards.
    bool ReplaceSomeVariablesWithConstants(const std::set<Variable*>& variables);
    static bool ReplaceSomeVariablesWithConstants(Expression& expression, const std::set<Variable*>& variables) {
        return expression.ReplaceSomeVariablesWithConstants(variables);
    }
    // Points every reference to `from` at `to`; returns the number replaced.
    int ReplaceVariable(const Variable* from, Variable* to);
    // The variables used, each once, in order of first use.
    void GetVariables(std::vector<Variable*>& variables) const;
    // When the whole expression is one call of a function with one argument, the
    // expression becomes that argument and `name` the function's name as written.
    bool StripFunction(AString& name);
    // The variable when the whole expression is one variable name, else null.
    Variable* GetSingleVariable() const;
    // True when a name the expression uses has no variable now (its variable ended or left
    // the scope that served it): the expression reads as one naming a variable that is not
    // defined (its value NaN). `name` gets the first such name as written.
    bool NamesMissingVariable(AString* name = nullptr) const;

private:
    enum class Op : uint8_t {
        Number, Var, Neg, Not, Add, Sub, Mul, Div, Pow, Lt, Le, Gt, Ge, Eq, Ne, And, Or, Call
    };
    struct Node {
        Op op = Op::Number;
        int a = -1;  // first operand; for a call, the first index into args_
        int b = -1;  // second operand; for a call, the number of arguments
        int func = -1;
        double number = 0;              // a constant, in its unit
        int units = Units::kNoUnit;     // the constant's unit
        AString text;                   // the constant as typed (without unit)
        std::shared_ptr<VariableAnchor> var;  // the variable named (through its anchor)
        AString name;                   // the variable's name as typed
    };
    struct Instr {
        Op op;
        uint8_t nargs;
        int16_t func;
        double number;
        const VariableAnchor* var;  // kept by the node
    };
    class Parser;
    struct Dimension;
    Dimension DimensionOf(int node, int depth) const;

    static int Precedence(Op op);
    static const wchar_t* OpText(Op op);
    void Compile() const;
    void Regenerate(int node, int parentPrecedence, bool rightSide, AString& out) const;
    int Fold(int node);

    std::vector<Node> nodes_;
    std::vector<int> args_;
    int root_ = -1;
    AString text_;
    int explicitUnits_ = Units::kNoUnit;
    int defaultUnits_ = Units::kNoUnit;
    mutable std::vector<Instr> program_;
    mutable int stackDepth_ = 0;
    mutable std::vector<const VariableAnchor*> anchors_;  // each once, in order of first use
    mutable bool constantsHaveUnits_ = false;
    mutable bool compiled_ = false;
};

// Replaces one variable by another in expressions.
class SimpleVariableChanger {
public:
    SimpleVariableChanger(const Variable* from, Variable* to) : from_(from), to_(to) {}
    int Apply(Expression& expression) const { return expression.ReplaceVariable(from_, to_); }

private:
    const Variable* from_;
    Variable* to_;
};
