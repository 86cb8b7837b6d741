// Stand-in for the host environment's variables and variable scopes (Variable, OptiVariable,
// IVariableServer, VariableNameSpace, AutoVariableCreator): named values that expressions use.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "platform/host/core/AString.h"
#include "platform/host/values/Value.h"

// Asks a variable for the owners (properties, components, designs) that use it.
struct ReferencingOwnersMsg {
    std::vector<const void*> owners;
};

// What a value holds of a variable it names: the variable while it serves the name, null
// once it ended or left the scope that served it. Values never hold a variable's address
// itself, so a variable may end while values name it; a variable of the same name that the
// scope takes up later serves the anchors the old one left (VariableServer::AddVariable).
struct VariableAnchor {
    Variable* variable = nullptr;
};

// A named value. Values refer to it through its anchors (VariableAnchor).
class Variable : public ValueBase {
public:
    Variable(const AString& name, double siValue, int units = Units::kNoUnit);
    // The text is parsed with `units` as its default unit; a bad text leaves the value empty (0).
    Variable(const AString& name, const AString& valueText, int units = Units::kNoUnit);
    Variable(const AString& name, const Value& value);
    // A copy is another variable: values that named the original do not name it.
    Variable(const Variable& other);
    Variable& operator=(const Variable& other);
    ~Variable() override;

    ValueBase* Clone() const override { return new Variable(*this); }
    val::ParameterType GetParameterType() const override { return value_.GetParameterType(); }
    // The current value in SI units; NaN when variables refer to each other in a circle.
    double GetValue() const override;
    std::complex<double> GetComplexValue() const override;
    int GetUnits() const override { return value_.GetUnits(); }
    AString GetValueText() const override { return value_.GetValueText(); }
    bool IsConstant() const override { return false; }
    bool UsesVariable(const Variable* v) const override { return v == this; }

    const AString& GetName() const { return name_; }
    void SetName(const AString& name) { name_ = name; }
    const Value& GetVariableValue() const { return value_; }
    void SetValue(const ValueBase& value);
    void SetValue(double siValue) { value_.SetValue(siValue); }
    bool SetValueText(const AString& text) { return value_.SetValueText(text); }
    bool SetValueText(const AString& text, int units) { return value_.SetValueText(text, units); }

    // Owners that use the variable register themselves; the message collects them.
    void AddReferencingOwner(const void* owner);
    void RemoveReferencingOwner(const void* owner);
    void SendMessage(ReferencingOwnersMsg& message) const;

    // The anchor that values parsed now take for the variable.
    const std::shared_ptr<VariableAnchor>& GetAnchor() const { return anchors_.front(); }
    // Appends the anchors the variable serves.
    void GetAnchors(std::vector<std::weak_ptr<VariableAnchor>>& anchors) const;
    // The variable stops serving its anchors: values that name it read the name as not
    // defined. It keeps them, and serves again those nobody took up (Attach).
    void Detach();
    // The variable serves its own anchors that nobody else serves, and takes up `adopted`
    // (anchors no variable serves) as its own.
    void Attach(const std::vector<std::shared_ptr<VariableAnchor>>& adopted = {});

protected:
    AString name_;
    Value value_;
    std::vector<const void*> owners_;

private:
    // The first is the variable's own; the others were left by variables of its name.
    std::vector<std::shared_ptr<VariableAnchor>> anchors_;
};

// Optimisation, tuning and statistics settings of a variable for one experiment kind.
class VariableAttributes {
public:
    bool IsIncluded() const { return included_; }
    void SetIncluded(bool included) { included_ = included; }
    // Numbered attribute texts (nominal, minimum, maximum, tolerance ...).
    AString GetAttributeValue(int index) const;
    void SetAttributeValue(int index, const AString& text) { values_[index] = text; }

private:
    bool included_ = false;
    std::map<int, AString> values_;
};

// A design variable that optimisation, tuning and statistics may vary.
class OptiVariable : public Variable {
public:
    using Variable::Variable;
    ValueBase* Clone() const override { return new OptiVariable(*this); }
    // The attributes of an experiment kind, null when none were set.
    const VariableAttributes* GetAttributes(int experimentKind) const;
    // The attributes of an experiment kind for editing, made when missing.
    VariableAttributes* GetAttributesForEdit(int experimentKind) { return &attributes_[experimentKind]; }

private:
    std::map<int, VariableAttributes> attributes_;
};

// Something that knows variables by name (a design, a project, a property list).
class IVariableServer {
public:
    virtual ~IVariableServer() = default;
    // The variable of that name (exact spelling first, then ignoring case), or null.
    virtual Variable* ResolveVariable(const AString& name) const = 0;
    // All variables, in the server's order.
    virtual void GetVariables(std::vector<Variable*>& variables) const = 0;
};

// An ordered list of variables that it owns; serves them by name. A variable that leaves
// the list (taken out, removed, or ended with the list) stops serving the values that name
// it; the list remembers their anchors by name, and a variable of that name added later
// serves them: a value names a variable of the list by its name, never by a dead object.
class VariableServer : public IVariableServer {
public:
    VariableServer() = default;
    VariableServer(const VariableServer&) = delete;
    VariableServer& operator=(const VariableServer&) = delete;

    Variable* ResolveVariable(const AString& name) const override;
    void GetVariables(std::vector<Variable*>& variables) const override;

    // Adds a variable (replacing none); returns it. Null when the name is taken.
    Variable* AddVariable(std::unique_ptr<Variable> variable);
    Variable* AddVariable(const AString& name, const AString& valueText, int units = Units::kNoUnit);
    Variable* AddVariable(const AString& name, double siValue, int units = Units::kNoUnit);
    bool RemoveVariable(const AString& name);
    // Takes the variable of that name out of the list and hands it over (null: none). Until
    // it is added again, the values that name it read the name as not defined.
    std::unique_ptr<Variable> TakeVariable(const AString& name);
    size_t GetCount() const { return variables_.size(); }
    // The list follows `previous` as the same scope: the anchors `previous` remembers, and
    // those its variables serve now, are remembered here by name, so that a variable added
    // here serves the values that named one of `previous` that is gone by then.
    void Succeed(VariableServer& previous);

private:
    void Remember(const AString& name, std::vector<std::weak_ptr<VariableAnchor>>& anchors);
    // The anchors of that name that no variable serves now (dropped from the memory).
    std::vector<std::shared_ptr<VariableAnchor>> TakeVacantAnchors(const AString& name);

    std::vector<std::unique_ptr<Variable>> variables_;
    // Anchors of names that variables of the list served, by name.
    std::vector<std::pair<AString, std::weak_ptr<VariableAnchor>>> left_;
};

// The variable scope in force for parsing: a stack of name spaces, one per thread. Each
// holds servers, searched in the order they were added; an inner name space may also see
// the one around it.
class VariableNameSpace {
public:
    // `inheritOuter`: names of the enclosing name space are seen too; `intrinsics`: the
    // intrinsic variables ("F", "Temp" ...) are seen; `reserved` is kept for callers.
    explicit VariableNameSpace(int inheritOuter = 1, int intrinsics = 1, int reserved = 0);
    VariableNameSpace(IVariableServer* server, int inheritOuter, int intrinsics);
    ~VariableNameSpace();
    VariableNameSpace(const VariableNameSpace&) = delete;
    VariableNameSpace& operator=(const VariableNameSpace&) = delete;

    // Adds a server (null is accepted and skipped).
    void AddVariableServer(IVariableServer* server);
    const std::vector<IVariableServer*>& GetServers() const { return servers_; }
    // The variable of that name in this scope, or null.
    Variable* ResolveVariable(const AString& name) const;
    // Every variable of this scope's servers (not of enclosing ones), first one per name.
    void GetVariables(std::vector<Variable*>& variables) const;

    // The innermost name space of this thread, null when none is open.
    static VariableNameSpace* Current();
    // Looks a name up in the current scope, then among intrinsics and constants.
    static Variable* Resolve(const AString& name);

private:
    std::vector<IVariableServer*> servers_;
    VariableNameSpace* outer_;
    bool inherit_;
    bool intrinsics_;
};

// A value parser that makes a variable for each name that no scope knows, with the value 0
// and no unit: names beginning with '$' in the project's list, the others in the design's.
class AutoVariableCreator : public IValueParser {
public:
    AutoVariableCreator(VariableServer* designVariables, VariableServer* projectVariables, const AString& caption = AString());

    Variable* ResolveUnknownName(const AString& name) override;
    // Names of the variables made, in order.
    const std::vector<AString>& GetCreatedNames() const { return created_; }
    const AString& GetCaption() const { return caption_; }

private:
    VariableServer* design_;
    VariableServer* project_;
    AString caption_;
    std::vector<AString> created_;
};
