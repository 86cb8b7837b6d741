// Stands for the host's property lists and properties (PropList, Property, TextProp, ValueProp,
// ButtonProp, IButtonPropClient, FileNameButtonPropClient): the named state of a schematic component.
#pragma once

#include <initializer_list>
#include <memory>
#include <vector>

#include "platform/host/core/AString.h"
#include "platform/host/core/ControlCharacter.h"
#include "platform/host/core/Block.h"
#include "platform/host/core/ScriptArgInfo.h"
#include "platform/host/values/Value.h"
#include "platform/host/values/Variable.h"

class BrevixCommand;
class ButtonProp;

class PropClientFactory;
class PropList;
class Property;
struct PropChange;

// What the owner of a property list knows of the kinds of value its properties take (a
// source's parameters, a port's impedance): the list's setters ask it before a text becomes
// a property's value, so every route that sets the property passes the same check.
class IPropValueKinds {
public:
    virtual ~IPropValueKinds() = default;
    // Why the text cannot be the value of the property `name` of `list`: a text naming the
    // value. Empty when it can, and for a property of no kind the owner knows.
    virtual AString CheckPropText(const PropList& list, const AString& name, const AString& text) const = 0;
};

// What the owner of a property list knows of how its properties go together, beyond their
// kinds of value: the kind a property takes when a text adds it, the texts a property of its
// own refuses (a switch that is on or off, a file the netlist opens), and the properties that
// follow from a change (several properties that stand for one setting are set together,
// whichever of them a change names). The list's setters ask it, so every route that changes
// the list (the property editor, a step, a script, an edit copy's commit) keeps one rule.
class IPropChangeRules {
public:
    virtual ~IPropChangeRules() = default;
    // The property a text adds under `name`, of the kind the owner knows it has; null for
    // a text property.
    virtual std::unique_ptr<Property> MakeProp(const PropList& list, const AString& name, const AString& text) const = 0;
    // Why the text cannot be the value of the property `name` of `list`; empty when it can.
    virtual AString CheckPropText(const PropList& list, const AString& name, const AString& text) const = 0;
    // Completes the changes about to be made to `list` (as it is before them): a change may
    // be replaced by the one the owner makes of it, and the changes of the properties that
    // follow from them are appended.
    virtual void FollowChanges(const PropList& list, std::vector<PropChange>& changes) const = 0;
};

// What a button property does when pressed; the client also holds the button's value.
class IButtonPropClient {
public:
    virtual ~IButtonPropClient() = default;
    virtual IButtonPropClient* Clone() const = 0;
    // The client kind as the project file names it ("FileName").
    virtual AString GetClientKind() const = 0;
    // The button's value as text, and back.
    virtual AString GetText() const = 0;
    virtual void SetText(const AString& text) = 0;
    // The user pressed the button: the client acts (a client that replaces itself
    // answers the new one, else null); and the text the button shows.
    virtual IButtonPropClient* OnClickButton(ButtonProp* /*button*/) { return nullptr; }
    virtual AString GetButtonText(const ButtonProp* /*button*/) const { return AString(); }
    // Whether the host records the client's changes with its undo history.
    virtual bool SupportsUndoRedo() const { return false; }
    // Called before the property is written (the client may reset the button's text).
    virtual void PrepareToWriteButtonProp(ButtonProp* /*button*/) {}
    // Script recording and playback of what the button holds.
    virtual void GetScriptArguments(const ButtonProp* /*button*/, std::vector<ScriptArgInfo>& /*arguments*/) const {}
    virtual bool AssignFromScriptArguments(ButtonProp* /*button*/, const std::vector<ScriptArgInfo>& /*arguments*/)
    {
        return false;
    }
};

// The client of a button read from a project whose kind no client of this build has: it
// keeps the kind and the value, so the button is written back as it was read, until its
// owner binds a client of its own to it.
class StoredButtonPropClient : public IButtonPropClient {
public:
    StoredButtonPropClient(const AString& kind, const AString& text) : m_kind(kind), m_text(text) {}
    IButtonPropClient* Clone() const override { return new StoredButtonPropClient(*this); }
    AString GetClientKind() const override { return m_kind; }
    AString GetText() const override { return m_text; }
    void SetText(const AString& text) override { m_text = text; }

private:
    AString m_kind;
    AString m_text;
};

// A button that chooses a file: its value is the file's full path.
class FileNameButtonPropClient : public IButtonPropClient {
public:
    FileNameButtonPropClient() = default;
    explicit FileNameButtonPropClient(const AString& path) : m_path(path) {}
    // A button of the file dialog with that title, filter and default extension.
    FileNameButtonPropClient(const AString& title, const AString& filter, const AString& extension,
                             const AString& path = AString())
        : m_path(path), m_title(title), m_filter(filter), m_extension(extension) {}
    IButtonPropClient* Clone() const override { return new FileNameButtonPropClient(*this); }
    AString GetClientKind() const override { return L"FileName"; }
    AString GetText() const override { return m_path; }
    void SetText(const AString& text) override { m_path = text; }
    const AString& GetFullPath() const { return m_path; }
    void SetFullPath(const AString& path) { m_path = path; }
    const AString& GetTitle() const { return m_title; }
    const AString& GetFilter() const { return m_filter; }
    const AString& GetExtension() const { return m_extension; }

private:
    AString m_path;
    AString m_title;
    AString m_filter;
    AString m_extension;
};

// One named property. The kind says how its text is read: 0 text, 3 a value, 8 a variable
// (a value that names a design variable), 9 a button. Flags are host bits 0..31 whose meaning
// belongs to the owner of the list (the netlist writers test bits 1 and 6).
class Property {
public:
    enum Kind { kText = 0, kValue = 3, kVariable = 8, kButton = 9 };

    Property(const AString& name, int kind, const AString& text) : m_name(name), m_kind(kind), m_text(text) {}
    virtual ~Property() = default;
    virtual Property* Clone() const { return new Property(*this); }

    // The name the property is found by.
    const AString& PropertyName() const { return m_name; }
    // The name of the variable a property stands for (the property name unless set).
    const AString& GetName() const { return m_varName.IsEmpty() ? m_name : m_varName; }
    void SetVariableName(const AString& name) { m_varName = name; }
    int GetKind() const { return m_kind; }

    // The text as entered.
    const AString& GetText() const { return m_text; }
    virtual void SetText(const AString& text) { m_text = text; }
    // The parsed value (a FloatValue or ComplexValue constant, a Variable or an
    // Expression), or null for texts, buttons and value texts that do not parse.
    virtual const ValueBase* GetValueObject() const { return nullptr; }
    // The optimisation variable a variable property stands for, or null.
    virtual const OptiVariable* GetOptiVariable() const { return nullptr; }
    virtual IButtonPropClient* GetButtonClient() const { return nullptr; }

    // True for design parameters (written as parameter lines).
    bool IsParameter() const { return m_parameter; }
    void SetParameter(bool on) { m_parameter = on; }
    // True for properties written as assignments of a sub-circuit instance.
    bool IsAssignment() const { return m_assignment; }
    void SetAssignment(bool on) { m_assignment = on; }

    bool TestPropFlag(int bit) const { return bit >= 0 && bit < 32 && (m_flags >> bit) & 1u; }
    void SetPropFlag(int bit, bool on = true);
    // Sets each flag bit of the list (others stay as they are).
    void SetPropFlags(std::initializer_list<int> bits)
    {
        for (int bit : bits) SetPropFlag(bit);
    }
    uint32_t GetFlags() const { return m_flags; }
    void SetFlags(uint32_t flags) { m_flags = flags; }
    // How the host's property editor shows the property (0: the default way).
    int GetDisplayStyle() const { return m_displayStyle; }
    void SetDisplayStyle(int style) { m_displayStyle = style; }

protected:
    Property(const Property&) = default;
    Property& operator=(const Property&) = default;

private:
    AString m_name;
    AString m_varName;
    int m_kind;
    AString m_text;
    uint32_t m_flags = 0;
    int m_displayStyle = 0;
    bool m_parameter = false;
    bool m_assignment = false;
};

class TextProp : public Property {
public:
    TextProp(const AString& name, const AString& text) : Property(name, kText, text) {}
    Property* Clone() const override { return new TextProp(*this); }
};

// A value or variable property: the text is parsed with a default unit in the variable
// scope in force when it is set.
class ValueProp : public Property {
public:
    ValueProp(const AString& name, const AString& text, int defaultUnits = Units::kNoUnit, int kind = kValue);
    ValueProp(const ValueProp& other);
    Property* Clone() const override { return new ValueProp(*this); }

    void SetText(const AString& text) override;
    const ValueBase* GetValueObject() const override;
    int GetDefaultUnits() const { return m_value.GetDefaultUnits(); }
    const OptiVariable* GetOptiVariable() const override { return m_opti.get(); }
    // The optimisation variable of the property (made on first use, named GetName()).
    OptiVariable* GetOptiVariableForEdit();

private:
    Value m_value;
    std::unique_ptr<OptiVariable> m_opti;
};

class ButtonProp : public Property {
public:
    ButtonProp(const AString& name, std::unique_ptr<IButtonPropClient> client);
    ButtonProp(const ButtonProp& other);
    Property* Clone() const override { return new ButtonProp(*this); }
    void SetText(const AString& text) override;
    IButtonPropClient* GetButtonClient() const override { return m_client.get(); }
    // Binds another client to the button (the button owns it; the old one goes). With
    // `takeText` the property's text becomes the client's; otherwise the client is given
    // the property's text.
    void SetIButtonPropClient(std::unique_ptr<IButtonPropClient> client, bool takeText);
    // The button's second text: a value the client has not taken up yet (a name it could
    // not resolve); written and read with the property.
    const AString& GetExtraText() const { return m_extraText; }
    void SetExtraText(const AString& text) { m_extraText = text; }
    // The property's text becomes the text the client shows (GetButtonText); the client
    // is not told.
    void ResetButtonText();

private:
    std::unique_ptr<IButtonPropClient> m_client;
    AString m_extraText;
};

// One change of a property list, as the host's property editor and the list's owners
// hand them over: the property's name, the property as it is after the change (a copy,
// null for a deletion) and what happened to it.
struct PropChange {
    enum : uint32_t {
        kValueChanged = 0x8000,
        kButtonChanged = 0x80000,
        kAdded = 0x200000,
        kDeleted = 0x400000,
        kChangedWithClient = 0x48000,
    };
    AString name;
    std::shared_ptr<const Property> prop;
    uint32_t flags = 0;

    PropChange(const AString& n, const Property* p, uint32_t f)
        : name(n), prop(p ? std::shared_ptr<const Property>(p->Clone()) : nullptr), flags(f) {}
};

// An ordered list of properties, owned; lookups by name ignore case. Its variable properties
// serve as variables (a report's own variables are such a list).
class PropList : public IVariableServer {
public:
    PropList() = default;
    PropList(const PropList& other);
    PropList& operator=(const PropList& other);
    PropList(PropList&&) noexcept = default;
    PropList& operator=(PropList&&) noexcept = default;

    size_t Size() const { return m_props.size(); }
    bool Empty() const { return m_props.empty(); }
    Property* At(size_t i) const { return m_props[i].get(); }
    auto begin() const { return m_props.begin(); }
    auto end() const { return m_props.end(); }

    // Appends; a property of the same name is replaced in its place. Returns the property.
    Property* Add(std::unique_ptr<Property> prop);
    Property* AddText(const AString& name, const AString& text, uint32_t flags = 0);
    Property* AddValue(const AString& name, const AString& text, int defaultUnits = Units::kNoUnit, uint32_t flags = 0);
    Property* Find(const AString& name) const;
    bool Remove(const AString& name);
    void Clear() { m_props.clear(); }

    // The properties the component's definition gives it, kept beside the instance
    // properties above (a component's list only; null for other lists). Lookups of the list
    // itself never reach them: they are what a netlist template falls back on and what the
    // component's own set-up may trim without touching an instance property of the same name.
    PropList* GetDefinitionProps() { return m_definition.get(); }
    const PropList* GetDefinitionProps() const { return m_definition.get(); }
    // Replaces the definition properties (null: the list has none).
    void SetDefinitionProps(std::unique_ptr<PropList> props) { m_definition = std::move(props); }

    // Sets the text of the property of that name; false when there is none.
    bool ChangeProp(const AString& name, const AString& text);
    // The owner's kinds of value (null: none known). A copy of the list is a plain list and
    // knows none; the owner sets them on its own list.
    void SetValueKinds(std::shared_ptr<const IPropValueKinds> kinds) { m_kinds = std::move(kinds); }
    // The owner's rules of change (null: none). Like the kinds, a copy knows none.
    void SetChangeRules(std::shared_ptr<const IPropChangeRules> rules) { m_rules = std::move(rules); }
    const IPropChangeRules* GetChangeRules() const { return m_rules.get(); }
    // Why the text cannot be the value of the property of that name (IPropValueKinds, then
    // IPropChangeRules); empty when it can.
    AString CheckText(const AString& name, const AString& text) const;
    // The checked setter: the text becomes the value of the property of that name, which
    // keeps its kind (a property of the kind the owner knows is added when there is none,
    // else a text property), unless CheckText refuses it; then nothing changes and `error`
    // names the value. What follows from the change (IPropChangeRules) changes with it.
    bool SetPropText(const AString& name, const AString& text, AString& error);
    // Appends a copy of every property to `out` (a property of the same name there is
    // replaced).
    void GetAllProps(PropList& out) const;
    // Applies the changes in order: an added property is appended (replacing one of its
    // name), a changed one replaces the property of its name (or is appended when the
    // list has none), a deleted one is removed. A change that hands a plain text for a
    // property (the property editor's texts) sets the text of the property, which keeps its
    // kind, unit, flags and button client; an added plain text takes the kind the owner
    // knows for its name. The owner's rules complete the changes first (FollowChanges).
    // With a command the whole call is one undoable step of it; without one the list just
    // changes. `mode` is the host's apply mode (1: the changes come from the list's owner);
    // it is passed on, not used.
    void ChangeAllProps(const std::vector<PropChange>& changes, BrevixCommand* command, int mode = 1);
    // A plain copy of the list (no owner's kinds or rules) with the changes made as
    // ChangeAllProps makes them, without completing them: what the list would hold.
    PropList WithChanges(const std::vector<PropChange>& changes) const;

    // Passing the parameters hands the list's values to what the component links to (a
    // linked design reads them while they are passed); every pass is undone by one unpass.
    void PassParameters() { ++m_passed; }
    void UnpassParameters()
    {
        if (m_passed > 0) --m_passed;
    }
    int GetPassCount() const { return m_passed; }

    // Each property as one function item of the block:
    //   Prop('name', 'Text'|'Value'|'Variable'|'Button', 'text', Flags=n [, Units='nH']
    //        [, Variable='v'] [, Parameter=true] [, Assignment=true] [, Client='FileName']
    //        [, Style=n] [, Extra='text'])
    void WriteToBlock(io::CBlock& block) const;
    // Replaces the list by the Prop items of the block, in their stored order (the
    // definition properties stay). False, with the list unchanged and `error` naming the
    // item, when an item is malformed.
    // Button clients are made by `factory` (the plain clients without one).
    bool ReadFromBlock(const io::CBlock& block, AString& error, const PropClientFactory* factory = nullptr);

    // Appends a variable property of the variable's name, value text and unit (replacing a
    // property of that name); its variable is what ResolveVariable answers. `flags` are the
    // property's flag bits.
    Property* AddVariableProp(const Variable& variable, uint32_t flags = 0);
    // The variable of a variable property (name ignoring case), or null.
    Variable* ResolveVariable(const AString& name) const override;
    // The variables of the variable properties, in list order.
    void GetVariables(std::vector<Variable*>& variables) const override;

private:
    std::vector<std::unique_ptr<Property>> m_props;
    std::unique_ptr<PropList> m_definition;
    // Makes one change (ChangeAllProps without the owner's rules and the undo record).
    void ApplyChange(const PropChange& change);

    std::shared_ptr<const IPropValueKinds> m_kinds;  // the owner's; a copy has none
    std::shared_ptr<const IPropChangeRules> m_rules;  // the owner's; a copy has none
    int m_passed = 0;  // a copy starts unpassed
};

// Passes a property list's parameters for as long as it lives.
class PassedParameters {
public:
    explicit PassedParameters(PropList& list) : m_list(list) { m_list.PassParameters(); }
    ~PassedParameters() { m_list.UnpassParameters(); }
    PassedParameters(const PassedParameters&) = delete;
    PassedParameters& operator=(const PassedParameters&) = delete;

private:
    PropList& m_list;
};
