// One port of a circuit design: a view on the interface-port component the user placed on
// the design's schematic. Everything that defines the port lives in the component's
// properties; the port reads them and changes them, either at once through an undoable
// command or, without a command, on its edit copy with a list of pending changes.
#pragma once

#include "platform/host/core/AString.h"
#include "platform/host/core/Streamio.h"
#include "platform/host/schematic/Property.h"
#include "platform/host/schematic/Schematic.h"
#include "platform/host/values/Value.h"
#include "platform/host/values/ValueKind.h"
#include "netlist/CSSource.h"

#include <memory>
#include <utility>
#include <vector>

class BrevixCommand;
class CCSCircuit;
class CCSSource;
class CDataBlock;
class CIPortLPT;
class IDesignInstance;
class ScriptArgInfo;

class CCSPort : public io::CStreamio_block_object {
public:
    // Host property flags the port sets: 1 on every property it adds or changes, 22 on a
    // property whose deletion is pending (reads treat it as absent), 3 and 5 on the source
    // placeholders and "NSRC", 5 on a "PortSymbol" the port creates.
    enum : int { kFlagChanged = 1, kFlagSourceA = 3, kFlagSourceB = 5, kFlagPendingDelete = 22 };
    // The unit type of every impedance text a port reads.
    static constexpr int kImpedanceTextUnits = 90;

    // The "EditPort" button's client: forwards the button to its port while the port
    // lives. The callback does not own the port; one whose port is gone does nothing.
    class CBtnCallback : public IButtonPropClient {
    public:
        explicit CBtnCallback(CCSPort* port) : m_port(port) {}
        IButtonPropClient* Clone() const override { return new CBtnCallback(m_port); }
        AString GetClientKind() const override { return AString(L"Port"); }
        AString GetText() const override { return AString(); }
        void SetText(const AString&) override {}
        IButtonPropClient* OnClickButton(ButtonProp* button) override;
        AString GetButtonText(const ButtonProp* button) const override;
        CCSPort* GetPort() const { return m_port; }

    private:
        CCSPort* m_port;
    };

    // A pending data-block pair (as a source keeps them) and a pending source pair:
    // (none, new) adds, (current, edited copy) changes, (current, none) removes. The pair
    // owns its new block or source and its edited copy until the commit hands them on.
    using PendingBlock = CCSSource::PendingBlock;
    struct PendingSource {
        CCSSource* current = nullptr;
        std::unique_ptr<CCSSource> edited;
    };

    CCSPort(IComponent* component, CCSCircuit* design);
    ~CCSPort() override;
    CCSPort(const CCSPort&) = delete;
    CCSPort& operator=(const CCSPort&) = delete;

    // Whether a port object is alive (the button callbacks ask before they forward).
    static bool IsLivePort(const CCSPort* port);

    CCSCircuit* GetDesign() const { return m_design; }
    IComponent* GetComponent() const { return m_component; }
    bool IsEditing() const { return m_editing; }
    const PropList& GetEditCopy() const { return m_editCopy; }
    const std::vector<PropChange>& GetPendingChanges() const { return m_pending; }
    const AString& GetPendingTemplateName() const { return m_pendingTemplateName; }
    const AString& GetPendingTemplateText() const { return m_pendingTemplateText; }
    const std::vector<PendingBlock>& GetPendingBlockChanges() const { return m_pendingBlocks; }
    const std::vector<PendingSource>& GetPendingSourceChanges() const { return m_pendingSources; }

    // The port's name everywhere: its component's instance name.
    AString GetName() const;
    static AString GetComponentName(const IComponent* component);
    static int GetComponentPortNumber(const IComponent* component);
    static AString GetComponentRefNode(const IComponent* component);
    PropList* GetComponentProperties() const;

    // Reads: the edit copy while editing, else the component's properties. A property
    // whose deletion is pending counts as absent.
    Property* FindProperty(const AString& name) const;
    int GetPortNumber() const;
    AString GetRefNodeDisplay() const;
    AString GetTerm() const;
    AString GetRefImpedanceText() const;
    AString GetTunerName() const;
    AString GetSourceName(int i) const;
    int GetSourceCount() const;
    int GetPortSymbolFlag() const;
    bool GetImpedanceValues(Value& r, Value& x) const;
    bool GetImpedance(double& r, double& x) const;
    bool GetAdmittanceValues(Value& g, Value& b) const;
    bool GetAdmittance(double& g, double& b) const;
    virtual AString GetDisplayText() const;

    // The change primitives. With a command the change reaches the component at once as
    // one undoable step of the command; without one it is made on the edit copy and kept
    // as a pending change.
    // The kind of value the port property `name` takes: the impedance ("rz", "iz") a
    // resistance and the admittance ("ry", "iy") a conductance, in ohm and siemens; the
    // noise temperature as entered ("noisetemporig") in kelvin and as written ("noisetemp")
    // in degrees Celsius. False for a property of no known kind.
    static bool GetPropValueKind(const AString& name, int& unitType, int& defaultUnits);
    // The port's values of a kind are numbers, as its dialog takes them: no name, no expression.
    static constexpr ValueNames kPropValueNames = ValueNames::kNumberOnly;
    // Why the text cannot be the value of the property `name` (a value of its kind, read in
    // the design's variables; a name or number that tells the port apart and that another
    // item holds, CheckComponentNameText); empty when it can. The setters below refuse such a text
    // (GetValueError tells why, until the next script arguments are applied).
    AString CheckPropertyText(const AString& name, const AString& text) const;
    // The same for a port of the design: the kinds above, then the port's entries of the
    // field table (its number, reference node, noise table and noise file).
    // `unitKinds` false asks the field table's entries alone (a stored text the netlist
    // checks: a value of a unit kind is kept as stored there).
    static AString CheckPortPropertyText(const CCSCircuit* design, const AString& name, const AString& text,
                                         bool unitKinds = true);
    const AString& GetValueError() const { return m_valueError; }
    Property* AddTextProperty(const AString& name, const AString& text, BrevixCommand* command,
                              std::initializer_list<int> flags = {});
    Property* AddValueProperty(const AString& name, const Value& value, BrevixCommand* command);
    bool ChangeProperty(const AString& name, const AString& text, BrevixCommand* command);
    void DeleteProperty(const AString& name, BrevixCommand* command);

    void SetPortNumber(int number, BrevixCommand* command);
    void SetRefNode(const AString& text, BrevixCommand* command);
    void SetTerm(const AString& text, bool isTerm, BrevixCommand* command);
    void Rename(const AString& name, BrevixCommand* command);
    void SetPortSymbolFlag(int flag, BrevixCommand* command);
    void SetImpedance(const Value& r, const Value& x, BrevixCommand* command);
    void ClearImpedance(BrevixCommand* command);
    void SetAdmittance(const Value& g, const Value& b, BrevixCommand* command);
    void ClearAdmittance(BrevixCommand* command);
    void SetTunerName(const AString& name, BrevixCommand* command);
    // Links the tuner block the port's "tuner" names to this port, when there is one.
    void LinkTuner();
    void SetNetlistTemplate(const AString& propertyName, const AString& text, BrevixCommand* command);

    virtual void SetSourceName(int i, const AString& name, BrevixCommand* command);
    virtual void RemoveSource(int i, BrevixCommand* command);
    virtual void CompactSources(BrevixCommand* command);
    virtual bool MatchesSettings(double r, double x, const std::vector<AString>& sourceNames) const;
    virtual void ApplySettings(double r, double x, const std::vector<AString>& sourceNames);
    // A new edit copy of the port (owned by the caller).
    virtual CCSPort* Clone() const;
    virtual void SetNoiseSourceCount(int count, BrevixCommand* command);
    virtual void BuildNetlistTemplate(AString& out) const;

    // A data block or source that comes with the port's edit. With a command the change is
    // made at once (a block's new state recorded for undo, a new block inserted, a source's
    // edit copy committed, a removal made undoable); without one the pair is kept pending.
    // The port takes the replacement or edited source.
    void ApplyDataBlockEdit(CDataBlock* current, std::unique_ptr<CDataBlock> replacement, BrevixCommand* command);
    void ApplySourceEdit(CCSSource* current, std::unique_ptr<CCSSource> edited, BrevixCommand* command);
    // Applies every pending change (properties, template, data blocks, sources) as steps of
    // the command, chooses the symbol again and empties the pending lists; the object stays
    // an edit copy when told to keep editing. Whether anything was applied: false at once
    // for an object that is not an edit copy, and without a command.
    bool CommitEdit(BrevixCommand* command, bool keepEditing = false);
    // Drops every pending change of an edit copy: it is the port as stored again.
    void DiscardEdit();

    // The pending edit as one unnamed block ("Properties", "DataBlocks", "Sources",
    // "DisabledSources", "NetlistProperty"), and such a block played onto an edit copy
    // without a command (the design is the instance's, else the port's); false when a value
    // of the port or of one of its sources was refused (GetValueError tells which).
    void GetScriptArguments(std::vector<ScriptArgInfo>& out, BrevixCommand* command);
    bool ApplyScriptArguments(const ScriptArgInfo& arguments, IDesignInstance* instance);
    // The names a template's exclusion list "^(a,b,Name,...)" gives before the piece "Name".
    static std::vector<AString> GetDisabledSourceNames(const AString& templateText);
    // Whether a template property of that name may be set by a script: the product's
    // template property, "CircuitNetlist" or "SystemNetlist".
    static bool IsTemplatePropertyName(const AString& name);

    void AttachEditPortButton(BrevixCommand* command);
    void ConvertImpedanceTextsToValues(BrevixCommand* command);
    void UpdateSymbol(BrevixCommand* command);

    // The "EditPort" button.
    IButtonPropClient* OnClickButton(ButtonProp* button);
    AString GetButtonText(const ButtonProp* button) const;

    AString GetItemName() const override { return AString(L"Port"); }
    // The state is in the component: nothing is exchanged.
    io::ReadError DoDataExchange(io::CBlock& block, bool read) override;

protected:
    // Fills the edit copy from the component and marks the object an edit copy.
    void StartEditing();
    // Sets a property to a text: changed when present, added (with the flags) when absent;
    // on an edit copy a property whose deletion is pending is brought back instead.
    void SetOrAddText(const AString& name, const AString& text, BrevixCommand* command,
                      std::initializer_list<int> flags = {});

private:
    // One change in the making: the list it is made on and the records it gives.
    struct Change {
        PropList fresh;
        PropList* target = nullptr;
        std::vector<PropChange> records;
    };
    // False (reported) for a change without a command on an object that is not an edit copy.
    bool Begin(Change& change, BrevixCommand* command);
    void Finish(Change& change, BrevixCommand* command);
    // The property of that name in the change's list, hidden ones included.
    static Property* FindAny(const PropList& list, const AString& name);
    Property* AddProperty(Change& change, std::unique_ptr<Property> prop);
    bool GetValuePair(const wchar_t* first, const wchar_t* second, Value& a, Value& b) const;
    // Detaches the tuner block of that name from this port, when it is one.
    void ReleaseTuner(const AString& name);
    // The load-pull tuner block of that name in the design, or none.
    CIPortLPT* FindTunerBlock(const AString& name) const;
    // A new empty tuner or N-port block for the name a pending "tuner" or "term" gives, or null.
    CDataBlock* MakeReferencedBlock(const AString& name) const;
    void ApplyScriptProperties(const ScriptArgInfo& properties);
    void ApplyScriptSources(const ScriptArgInfo& sources, CCSCircuit* design, IDesignInstance* instance);
    void ApplyDisabledSources(const ScriptArgInfo& disabled, CCSCircuit* design);
    // The committed port of the same component (this one when the manager has none).
    CCSPort* GetCommittedPort();

    CCSCircuit* m_design;
    IComponent* m_component;
    bool m_editing = false;
    PropList m_editCopy;
    std::vector<PropChange> m_pending;
    AString m_valueError;
    AString m_pendingTemplateName;
    AString m_pendingTemplateText;
    std::vector<PendingBlock> m_pendingBlocks;
    std::vector<PendingSource> m_pendingSources;
    mutable PropList m_scratch;
};

// The product's port: noise settings, the sources attached to the port with a placeholder
// property each, and the port's netlist template in the product's dialect.
class COrvelSimPort : public CCSPort {
public:
    using CCSPort::CCSPort;

    // The template pieces (the port dialog uses them too).
    static AString GetPortTemplateNoSource();
    static AString GetPortStatementTemplate();
    static AString GetPortTemplateSeriesSources();
    static AString GetLastSeriesSourceFormat();
    static AString GetSeriesSourceFormat();
    static AString GetPortTemplateShuntSources();
    static AString GetShuntSourceFormat();
    static AString GetSourceKeyFormat();
    static AString GetSourceValueKeyFormat();
    static AString GetNoiseDataKey();
    static AString GetNoiseFileKey();
    static AString GetNoSourcePortTemplate();
    // The name of the product's template property.
    static AString GetTemplatePropertyName() { return AString(L"TarvicNetlist"); }
    // Whether a template holds the key "source<number>" as a whole word (so "source10"
    // does not hold "source1"): the template drives that source.
    static bool TemplateHoldsSourceKey(const AString& text, int number);
    // Whether the stored template drives some of the attached sources only, as the port
    // dialog writes it when sources are switched off: each source key it holds numbers an
    // attached source, fewer than all of them, and "NSRC" counts them. Such a template is
    // kept when the port is read; any other is built again from the sources.
    bool HasSourceChoiceTemplate() const;

    bool IsNoiseEnabled() const;
    void SetNoiseEnabled(bool on, BrevixCommand* command);
    AString GetNoiseTemperatureText() const;
    void SetNoiseTemperature(const AString& text, BrevixCommand* command);

    // The port's noise is one setting held by several properties: the switch ("noise", 0 or
    // 1), the temperature as entered ("noisetemporig", kelvin unless it names its unit) and
    // as the statement writes it ("noisetemp", a number of degrees Celsius made from the
    // entered one), the noise table ("noisedata" or "noisefile") and the noise part of the
    // template's first line. These keep them together on the component's list, whichever
    // of them a change names (the property editor, a step, a script, the dialog's commit).
    // The temperature the dialog shows a port that has none.
    static AString GetDefaultNoiseTemperature() { return AString(L"16.85cel"); }
    // The statement's temperature (degrees Celsius, a plain number) of an entered one.
    static AString StatementNoiseTemperature(const AString& entered);
    // Why `text` cannot be the switch "noise": it is 0 or 1. Empty when it can.
    static AString CheckNoiseSwitchText(const AString& text);
    // The template with the noise part of its first line as the settings give it: none
    // when noise is off, else the noise parameters and, with a noise table, its marker.
    // A template of another form comes back as it is.
    static AString TemplateWithNoisePart(const AString& text, bool on, bool table);
    // Completes changes about to be made to a port component's list (as it is before them):
    // a temperature given in one form sets the other from it, a switch turned on without a
    // temperature gets the dialog's, and the template's noise part follows the switch and
    // the table.
    static void FollowNoiseChanges(const PropList& list, std::vector<PropChange>& changes);
    bool HasNoiseData() const;
    void CopyNoiseDataTo(PropList& list) const;
    void ApplyNoiseProperty(const PropList& list, const AString& name, BrevixCommand* command);
    void CopyNoiseDataFrom(const PropList& list, BrevixCommand* command);

    void SetSourceName(int i, const AString& name, BrevixCommand* command) override;
    void RemoveSource(int i, BrevixCommand* command) override;
    void CompactSources(BrevixCommand* command) override;
    bool MatchesSettings(double r, double x, const std::vector<AString>& sourceNames) const override;
    void ApplySettings(double r, double x, const std::vector<AString>& sourceNames) override;
    CCSPort* Clone() const override;
    AString GetDisplayText() const override { return AString(); }
    void SetNoiseSourceCount(int count, BrevixCommand* command) override;
    void BuildNetlistTemplate(AString& out) const override;
    // Builds the template from the port's sources and noise settings and stores it.
    void UpdateNetlistTemplate(BrevixCommand* command);

private:
    // The source names attached to the port, source1 .. source<n>.
    std::vector<AString> AttachedSourceNames() const;
    // The names of the source<i> and sourcevalue<i> properties with i > n.
    std::vector<AString> PropertyNamesPast(int n) const;
};
