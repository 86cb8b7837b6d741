// Stand-in for the host environment's variation values (VariableValues, SolutionVariationKey,
// VariationKeyVariableServer): the values of variables that select one solved variation.
#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "platform/host/core/AString.h"
#include "platform/host/values/Value.h"
#include "platform/host/values/Variable.h"

// Variation-key texts list variables with their value texts: name='value' name2='value2'.
// A quote inside a value is written twice.
namespace varkey {
// Appends name='value' (with a separating blank when the text is not empty).
void AppendEntry(AString& key, const AString& name, const AString& valueText);
// Splits a key text into (name, value text) pairs; false for a malformed text.
bool Parse(const AString& key, std::vector<std::pair<AString, AString>>& entries);
}  // namespace varkey

// Values of a set of variables, in order: a variation of a design.
class VariableValues {
public:
    VariableValues() = default;
    // The current values of the variables, in their order.
    explicit VariableValues(const std::vector<Variable*>& variables);
    VariableValues(const VariableValues& other);
    VariableValues& operator=(const VariableValues& other);

    // Appends the variable with the value, or replaces the value when it is there already.
    void AddVariableValue(Variable* variable, const ValueBase& value);
    // Sets the value of a variable of the set; false when the set does not hold it.
    bool SetVariableValue(Variable* variable, const ValueBase& value);
    bool RemoveVariableValue(Variable* variable);
    const Value* GetVariableValue(const Variable* variable) const;
    const Value* GetVariableValue(const AString& name) const;
    size_t GetCount() const { return entries_.size(); }
    Variable* GetVariable(size_t index) const { return index < entries_.size() ? entries_[index].first : nullptr; }
    void Clear() { entries_.clear(); }

    // The key text of the values: name='value' for each variable in order. With `withUnits`
    // the value texts carry their units.
    AString GetVariationKey(bool withUnits = true) const;
    // The key text of the current values of the variables.
    static AString BuildVariationKey(const std::vector<Variable*>& variables);

    // Fills `values` from a key text: every name the key holds that `server` (then
    // `second`) resolves gets the key's value, parsed in the variable's unit. With
    // `addMissing`, variables of the servers that the key does not name are added with
    // their current values. False for a malformed key or a value that does not parse.
    static bool ResolveVariationKey(const AString& key, const IVariableServer* server, VariableValues& values,
                                    const IVariableServer* second, bool addMissing);

    // Orders sets by their key texts.
    bool operator<(const VariableValues& other) const { return GetVariationKey() < other.GetVariationKey(); }
    bool operator==(const VariableValues& other) const { return GetVariationKey() == other.GetVariationKey(); }

private:
    std::vector<std::pair<Variable*, Value>> entries_;
};

// A server of the variables a key text names, made from that text (each a variable of its own).
class VariationKeyVariableServer : public IVariableServer {
public:
    // `withValues`: the variables take the key's values (parsed without default unit).
    explicit VariationKeyVariableServer(const AString& key, int withValues = 1);
    Variable* ResolveVariable(const AString& name) const override { return list_.ResolveVariable(name); }
    void GetVariables(std::vector<Variable*>& variables) const override { list_.GetVariables(variables); }
    bool IsValid() const { return valid_; }

private:
    VariableServer list_;
    bool valid_ = true;
};

// Identifies one solved variation: the setup, the design variation (key text), the
// solution and its version.
class SolutionVariationKey {
public:
    static constexpr int kInvalidID = -1;

    SolutionVariationKey() = default;
    SolutionVariationKey(int setupID, const AString& designVariationKey, int solutionID = kInvalidID,
                         int version = kInvalidID)
        : setup_(setupID), key_(designVariationKey), solution_(solutionID), version_(version) {}

    int GetSimSetupKey() const { return setup_; }
    const AString& GetDesignVariationKey() const { return key_; }
    void SetDesignVariationKey(const AString& key) { key_ = key; }
    int GetSolutionKey() const { return solution_; }
    int GetVersion() const { return version_; }

    // The value text of a variable in the design variation key; false when not there.
    bool GetValueString(const AString& name, AString& value) const;
    // The same on a key text; `isComplex` tells whether the value is a complex number.
    static bool GetValueString(const AString& key, const AString& name, AString& value, bool& isComplex);
    // The key text completed with every variable that it does not name (current values),
    // in the variables' order, those it names first in its own order.
    static AString BuildCompleteVariationKey(const AString& key, const std::vector<Variable*>& variables);

    // One text holding the whole key, and back (false, key unchanged, for a bad text).
    AString Pack() const;
    bool Unpack(const AString& packed);

    bool operator==(const SolutionVariationKey& o) const {
        return setup_ == o.setup_ && key_ == o.key_ && solution_ == o.solution_ && version_ == o.version_;
    }
    bool operator!=(const SolutionVariationKey& o) const { return !(*this == o); }
    bool operator<(const SolutionVariationKey& o) const;

private:
    int setup_ = kInvalidID;
    AString key_;
    int solution_ = kInvalidID;
    int version_ = kInvalidID;
};
