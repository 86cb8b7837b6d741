// One independent source of a circuit design. A component source is a view on the source
// symbol placed on the schematic: its state is in the component's properties. A port
// source belongs to a port and keeps a property list of its own. Either form changes its
// properties at once through an undoable command or, without one, on its edit copy with
// lists of pending changes that one command commits later.
#pragma once

#include "platform/host/core/AString.h"
#include "platform/host/core/Streamio.h"
#include "platform/host/schematic/Property.h"

#include <initializer_list>
#include <memory>
#include <vector>

class BrevixCommand;
class CCSCircuit;
class CCSPort;
class CCSSourceMgr;
class CDataBlock;
class IComponent;
class IDesignInstance;
class ScriptArgInfo;

// Source kinds, by the model keyword: 1 DC, 2 sinusoid, 3 exponential, 4 single-frequency FM,
// 5 pulse (time), 6 pulse (duty), 7 triangle, 8 sawtooth, 9 piecewise linear, 10 PRBS,
// 11 multitone sinusoid, 12 I/Q (the product's only); 0 names no source kind.
using SourceKind = int;
// 1 voltage, 2 current, 3 power.
using SourcePolarity = int;

// The kind of a model keyword ("vsin" 2, "idc" 1, "vsinmt" 11, "xdc" 0).
SourceKind GetSourceKindCode(const AString& keyword);
// Whether the text, lower-cased and without a leading "mh", names a source kind.
bool IsSourceKindName(const AString& text);
// The display name of the keyword's kind ("Sinusoidal"), the keyword itself for none.
AString GetSourceKindDisplayName(const AString& keyword);
// The property of that name of the component, or null.
Property* FindComponentProperty(IComponent* component, const AString& name);

class CCSSource : public io::CStreamio_block_object {
public:
    // Property flags: 1 on what the source changes and on model defaults (only such
    // properties can be deleted), 22 on a property whose deletion is pending.
    enum : int { kFlagChanged = 1, kFlagPendingDelete = 22 };

    // The "EditSource" button's client: forwards the button to its source while the source
    // lives. It does not own the source; one whose source is gone does nothing.
    class CBtnCallback : public IButtonPropClient {
    public:
        explicit CBtnCallback(CCSSource* source) : m_source(source) {}
        IButtonPropClient* Clone() const override { return new CBtnCallback(m_source); }
        AString GetClientKind() const override { return AString(L"Source"); }
        AString GetText() const override { return AString(); }
        void SetText(const AString&) override {}
        IButtonPropClient* OnClickButton(ButtonProp* button) override;
        AString GetButtonText(const ButtonProp* button) const override;
        CCSSource* GetSource() const { return m_source; }
        void SetSource(CCSSource* source) { m_source = source; }

    private:
        CCSSource* m_source;
    };

    // A pending data-block change: (none, new) adds a block, (current, replacement) gives
    // the current block the replacement's name and state, (current, none) removes it. The
    // replacement belongs to the source until the commit hands it on.
    struct PendingBlock {
        CDataBlock* current = nullptr;
        std::unique_ptr<CDataBlock> replacement;
    };

    // A component source; of the component only its definition properties change (their
    // "V" goes; the defaults of its model come with AddModelDefaults, under the command
    // that adds the source). A null component
    // gives a port source with an empty committed list, not being edited.
    CCSSource(IComponent* component, CCSCircuit* design);
    // A new port source being edited: "primitive" is its one pending change.
    CCSSource(const AString& primitive, CCSCircuit* design);
    // Copies the form, the owner port and the committed own list; nothing pending.
    CCSSource(const CCSSource& other);
    CCSSource& operator=(const CCSSource&) = delete;
    ~CCSSource() override;

    // Whether a source object is alive (the button callbacks ask before they forward).
    static bool IsLiveSource(const CCSSource* source);
    // Whether a component is a source symbol: its "primitive", else its definition name,
    // names a source kind.
    static bool IsSourceComponent(const IComponent* component);

    CCSCircuit* GetDesign() const { return m_design; }
    IComponent* GetComponent() const { return m_component; }
    CCSPort* GetOwnerPort() const { return m_ownerPort; }
    void SetOwnerPort(CCSPort* port) { m_ownerPort = port; }
    // A clone pasted into another design becomes that design's: a port source's values are
    // read again in that design's variables.
    void SetDesign(CCSCircuit* design);
    bool IsEditing() const { return m_editing; }
    const PropList& GetEditCopy() const { return m_editCopy; }
    const std::vector<PropChange>& GetPendingChanges() const { return m_pending; }
    const AString& GetPendingTemplateName() const { return m_pendingTemplateName; }
    const AString& GetPendingTemplateText() const { return m_pendingTemplateText; }
    const std::vector<PendingBlock>& GetPendingBlockChanges() const { return m_pendingBlocks; }

    // The edit copy while editing, else the committed list.
    PropList* GetEditProperties() const;
    // The committed list: the component's properties, or the port source's own list.
    PropList* GetProperties() const;
    CCSSourceMgr* GetSourceMgr() const;
    // The property of that name in GetEditProperties(); one whose deletion is pending is absent.
    Property* FindProperty(const AString& name) const;

    AString GetName() const;
    AString GetNoiseBlockName() const;
    AString GetModulationName() const;
    // The model keyword; "vsin" when the source has none.
    AString GetPrimitive() const;
    // The name as committed (before an edit is committed).
    AString GetCommittedName() const;
    AString GetComponentName() const;
    // By the primitive's first letter, else its last ("v" 1, "i" 2, "p" 3); 1 otherwise.
    SourcePolarity GetPolarity() const;
    // The position of this source among the owner port's sources (1-based), 0 for none.
    int GetPortSourceIndex() const;
    // Gives a component source the schematic definition of its kind and polarity.
    void UpdateComponentDefinition(BrevixCommand* command);
    // Gives the source the model's required parameters it lacks (and a component source
    // without "primitive" its definition name as that) as steps of the command.
    void AddModelDefaults(BrevixCommand* command);

    // "portsrc_" and the name: the sub-block the port source is stored in.
    AString GetItemName() const override;
    // The properties of GetEditProperties() as a "Properties" block.
    io::ReadError DoDataExchange(io::CBlock& block, bool read) override;
    // "MurrelNetlist" becomes "CircuitNetlist" and "BrannicNetlist" "SystemNetlist"; a
    // property of the newer name keeps its text.
    static void ConvertLegacyNetlistKinds(PropList& list);

    virtual SourceKind GetKind() const;
    // An edit copy of the source (owned by the caller); it shares a port source's list.
    virtual CCSSource* Clone() const;
    // The source's netlist template for the model keyword `key`.
    virtual void GetNetlistTemplate(const AString& key, AString& out, const PropList* properties) const;
    virtual void ResetNetlistTemplate(BrevixCommand*) {}

    // The "EditSource" button: opens the source's tree item for editing.
    IButtonPropClient* OnClickButton(ButtonProp* button);
    AString GetButtonText(const ButtonProp* button) const;

    // The kind of value the source parameter `name` of the model `primitive` takes
    // (GetSourceParamValueKind); false for a property of no known kind.
    static bool GetPropValueKind(const AString& primitive, const AString& name, int& unitType, int& defaultUnits);
    // Why the text cannot be the value of the property `name`: a parameter of the source's
    // model whose unit kind is known takes only a value of that kind, read in the design's
    // variables; "ID" is no parameter (the statement's name is the component's ID, or the
    // source's name) and is refused unless it stays as it is. Empty when it can.
    AString CheckPropertyText(const AString& name, const AString& text) const;
    // The same for a source of the model `primitive` in the design: a parameter of a unit
    // kind (GetPropValueKind), then one the field table knows (a harmonic number).
    // `unitKinds` false asks the field table alone (CCSPort::CheckPortPropertyText).
    static AString CheckSourcePropertyText(const CCSCircuit* design, const AString& primitive, const AString& name,
                                           const AString& text, bool unitKinds = true);
    // Why the last change was refused by CheckPropertyText (empty when none was since the
    // last script arguments were applied).
    const AString& GetValueError() const { return m_valueError; }

    // The change primitives. Without a command the change goes to the edit copy and the
    // pending lists; a source that is not an edit copy refuses it (nothing is recorded). A
    // text CheckPropertyText refuses is refused as well (GetValueError tells why).
    Property* AddProperty(const Property& property, BrevixCommand* command);
    Property* AddTextProperty(const AString& name, const AString& text, BrevixCommand* command,
                              std::initializer_list<int> flags = {});
    bool ChangeProperty(const AString& name, const AString& text, BrevixCommand* command);
    // Only a property carrying flag 1 is deleted.
    void DeleteProperty(const AString& name, BrevixCommand* command);
    void ApplyProperties(const PropList& list, BrevixCommand* command);
    void DeleteProperties(const PropList& list, BrevixCommand* command);

    void SetName(const AString& name, BrevixCommand* command);
    // An empty name takes the reference away, flag 1 or not.
    void SetNoiseBlockName(const AString& name, BrevixCommand* command);
    void SetModulationName(const AString& name, BrevixCommand* command);
    // With a command: the owner port's entry that held the old name gets the current one.
    void RenameInPort(BrevixCommand* command, const AString& oldName);
    void SetNetlistTemplate(const AString& propertyName, const AString& text, BrevixCommand* command);
    void SetNetlistTemplateProperty(BrevixCommand* command, const AString& propertyName, const AString& text);
    void EnsureEditSourceButton(BrevixCommand* command);
    // The source takes the replacement (null for a removal).
    void ApplyDataBlockChange(CDataBlock* current, std::unique_ptr<CDataBlock> replacement, BrevixCommand* command);
    // Applies the pending lists as steps of the command and empties them. Whether anything
    // was applied: false when nothing was pending, the source is not an edit copy or there
    // is no command.
    bool CommitEdit(BrevixCommand* command, bool keepEditing = false);

    // The pending state as a "Source" argument, and back onto an edit copy (false when a
    // value was refused: GetValueError tells which).
    void GetScriptArguments(std::vector<ScriptArgInfo>& out, BrevixCommand* command);
    bool ApplyScriptArguments(const ScriptArgInfo& arguments, IDesignInstance* instance);

protected:
    // Makes this new object an edit copy of `source`: it edits the source's own list (or
    // component), keeps its owner port and has nothing pending (the pending "primitive"
    // of a new port source referred to the list that is dropped here).
    void BecomeEditCopyOf(const CCSSource& source);

private:
    // One change in the making: the list it is made on and the records it gives.
    struct Change {
        PropList fresh;
        PropList* target = nullptr;
        std::vector<PropChange> records;
    };
    bool Begin(Change& change, BrevixCommand* command);
    void Finish(Change& change, BrevixCommand* command);
    void StartEditing();
    void SetOrAddText(const AString& name, const AString& text, BrevixCommand* command);
    // Deletes the property whatever its flags.
    void RemoveProperty(const AString& name, BrevixCommand* command);
    // A new empty block for the name that a pending "mod" or "noise" change gives, or null.
    CDataBlock* MakeReferencedBlock(const AString& name) const;
    void ApplyScriptProperties(const ScriptArgInfo& properties);
    void ApplyScriptDataBlocks(const ScriptArgInfo& blocks, IDesignInstance* instance);

    CCSCircuit* m_design;
    IComponent* m_component;
    std::unique_ptr<PropList> m_ownedProperties;  // a port source's own list
    PropList* m_ownProperties = nullptr;           // that list, or the one an edit copy shares
    CCSPort* m_ownerPort = nullptr;
    bool m_editing = false;
    PropList m_editCopy;
    std::vector<PropChange> m_pending;
    AString m_valueError;
    AString m_pendingTemplateName;
    AString m_pendingTemplateText;
    std::vector<PendingBlock> m_pendingBlocks;
};
