// Stand-in for the host environment's sweeps (SweepDefinition, Sweep): the text of a
// variable's sweep ("LIN 1GHz 2GHz 0.1GHz 3GHz"), its segments and the points it gives.
#pragma once

#include <memory>
#include <vector>

#include "platform/host/core/AString.h"
#include "platform/host/core/Block.h"
#include "platform/host/values/Units.h"

class Variable;
class IVariableServer;

// One segment of a sweep text: a single value (type 0, the value in `start`) or a range
// of a sweep kind with start, stop and a third value (step for LIN, else a count).
struct SweepRange {
    enum Type { kSingle = 0, kLinearStep = 1, kLinearCount = 2, kDecade = 3, kOctave = 4, kExponential = 5 };
    int type = kSingle;
    AString start;
    AString stop;
    AString step;
    bool operator==(const SweepRange& o) const {
        return type == o.type && start == o.start && stop == o.stop && step == o.step;
    }
};

// Stands for the host's sweep base (SweepBase): the named points of a report axis, either a
// variable's sweep or a special sweep of a report domain (time, spectrum, index).
class SweepBase {
public:
    virtual ~SweepBase() = default;
    virtual const AString& GetName() const = 0;
    // The swept variable; null for a special sweep.
    virtual Variable* GetVariable() const = 0;
    virtual const std::vector<double>& GetValues() const = 0;
    virtual int GetUnits() const = 0;
    virtual int GetParameterType() const { return 1; }
    // True for the sweeps a report domain brings (no variable, values from the data).
    virtual bool IsSpecialSweep() const { return false; }
};

// One sweep of a report's point set: the variable's name, its values and the sweep.
struct Subsweep {
    AString name;
    std::vector<double> values;
    const SweepBase* sweep = nullptr;
};

// The points of one variable's sweep, in SI units; each point keeps the unit it was given in.
class Sweep : public SweepBase {
public:
    // Most points one sweep may have; longer sweeps are refused.
    static constexpr size_t kMaxPoints = 1000000;

    Sweep(Variable* variable, int units);
    Sweep(const AString& name, int units);

    Variable* GetVariable() const override { return variable_; }
    const AString& GetName() const override { return name_; }
    // The default unit of the sweep's texts (the variable's unit).
    int GetUnits() const override { return units_; }

    int GetCount() const { return static_cast<int>(values_.size()); }
    double GetValue(int index) const;
    const std::vector<double>& GetValues() const override { return values_; }
    // The point as a value text with its unit ("2GHz"); empty for a bad index.
    AString GetSingleValueText(int index) const;
    // All points as value texts, appended in order; returns the count.
    int GetValuesText(std::vector<AString>& texts) const;

    // The sweep as a sub-sweep of a point set (its name and values).
    Subsweep CreateSubsweep(bool withValues = true) const;

    void Clear();
    // Most points this sweep takes (kMaxPoints unless lowered).
    size_t GetMaxPoints() const { return maxPoints_; }
    void SetMaxPoints(size_t maxPoints) { maxPoints_ = maxPoints < kMaxPoints ? maxPoints : kMaxPoints; }
    // Appends a point; false (nothing added) when the sweep is full.
    bool AddValue(double siValue, int units);

private:
    Variable* variable_;
    AString name_;
    int units_;
    size_t maxPoints_ = kMaxPoints;
    std::vector<double> values_;
    std::vector<int> pointUnits_;
};

// The sweep of one variable as the user wrote it. The text is a list of tokens separated by
// blanks, tabs or commas: a keyword (LIN, LINC, DEC, OCT, ESTP, any case) takes the next
// three tokens; any other token is a single value. Values may carry units and use variables.
class SweepDefinition {
public:
    SweepDefinition() = default;
    SweepDefinition(const AString& variableName, const AString& sweepText, int syncNumber = 0);

    SweepDefinition* Clone() const { return new SweepDefinition(*this); }
    bool operator==(const SweepDefinition& o) const;
    bool operator!=(const SweepDefinition& o) const { return !(*this == o); }

    const AString& GetVariableName() const { return variable_; }
    void SetVariableName(const AString& name) { variable_ = name; }
    const AString& GetSweepText() const { return text_; }
    void SetSweepText(const AString& text) { text_ = text; }
    int GetSyncNumber() const { return sync_; }
    void SetSyncNumber(int sync) { sync_ = sync; }
    bool IsOffset() const { return offset_; }
    void SetOffset(bool offset) { offset_ = offset; }

    // Name of the block a definition is kept in ("SweepDefinition").
    static AString GetDataKeyword();
    // Keyword of a range type ("LIN" ...); empty for a single value or an unknown type.
    static AString GetSweepTypeName(int type);
    // Range type of a keyword (any case), -1 when the text is no keyword.
    static int GetSweepType(const AString& keyword);
    // Splits a sweep text into tokens (blanks, tabs and commas outside parentheses).
    static std::vector<AString> SplitSweepText(const AString& text);

    // Writes the definition's items into its block; reads them back. Read answers an
    // io::ReadError (kReadMissing without a variable name or data) kept by GetReadError.
    void Write(io::CBlock& block) const;
    int Read(const io::CBlock& block);
    int GetReadError() const { return readError_; }

    // The segments of the text, appended in order. False (nothing appended) when a
    // keyword has fewer than three values after it.
    bool GetSweepDataInStruct(std::vector<SweepRange>& ranges) const;

    // Computes the points into the sweep (emptied first when `replace`), values parsed in
    // the sweep's unit in the current variable scope. False, with the reason in
    // GetLastError, for a text that does not give points.
    bool ParseSweepData(Sweep& sweep, bool replace) const;
    // A new sweep of the definition's variable (looked up in `server`, then in the current
    // scope and among the intrinsic variables) with its points; null when the text does
    // not give points. The caller owns the sweep.
    Sweep* CreateSweep(const IVariableServer* server, bool replace = true) const;
    const AString& GetLastError() const { return error_; }

private:
    AString variable_;
    AString text_;
    int sync_ = 0;
    bool offset_ = false;
    int readError_ = 0;
    mutable AString error_;
};

// A sweep definition handed on with a label and a flag.
struct NamedSweepDefinition {
    AString label;
    std::shared_ptr<SweepDefinition> definition;
    int flag = 0;
};
