// The circuit-generic part of a circuit design: the data-block manager with the
// project-file blocks of the control blocks, their edit dialogs and block lookups that
// also search the enclosing designs.
#pragma once

#include "platform/host/design/DesignBase.h"
#include "platform/host/design/SweepExporter.h"
#include "platform/host/solution/VariationIndex.h"
#include "platform/host/values/ValueKind.h"

#include <functional>
#include <memory>
#include <set>
#include <utility>
#include <vector>

class CCSDataBlockMgr;
class CDataBlock;
class CDialog;
class CComboBox;
class CCSPort;
class CCSPortMgr;
class CCSSource;
class CCSSourceMgr;
class ICircuitMgr;
class CSubstrateDef;
class I3DLayoutEditor;
struct SLayerColor;
class CDataBlkCompDelta;
class CNoiseDeviceBlock;
class CCSCircuitItem;
class IComponent;
class Property;
class PropList;
class CNportDataObject;
class CDynamicNportDataObject;
class BrevixCommand;
class IComponentDef;
class IDesignEditorInstance;
class BaseSolution;
class OrvelBaseSolution;

class CCSCircuit : public HierarchyDesignBase, public IHierarchyDesign, public IDesignExport, public ICircuitTranslate {
public:
    CCSCircuit(FactoryBase* factory, IProject* project, const AString& name);
    ~CCSCircuit() override;

    // What the design that builds on this one provides: the bitmaps of its commands in the
    // host's list, and a new substrate definition made interactively for an instance.
    virtual void LoadDesignBitmaps() = 0;
    virtual CSubstrateDef* NewSubstrateDefinition(IDesignInstance* instance, const AString& baseName) = 0;
    // Every circuit instance closes its netlist viewers (an instance of another kind is
    // reported), then the host closes the design's other windows.
    void CloseAllWindows() override;
    // The design's editor, when it offers a dependency object (interface 24), takes the
    // design's own dependency object as a parent, so that it follows the design's changes;
    // nothing otherwise (no editor, or one without a dependency object).
    void AttachEditorDependency() override;
    // ICircuitTranslate: the host's translation; a failure is reported and answered.
    bool Translate(IDesign* target) override;

    void* GetInterface(int kind) override;
    // A change of a material (definition kind 1) clears the undo history; other kinds as
    // the host answers.
    bool WillDefChangeClearUndo(int kind, const AString& name, bool flag) override;
    // 0x218 for setup kinds 1 and 5, 0x21F for kind 2, 0x21D for every other kind.
    int GetSetupCapabilities(int kind) const override;
    // Empties the design before it goes: its managers are deleted.
    virtual void DestroyAppData();

    CCSDataBlockMgr* GetDataBlockMgr() const { return m_dataBlocks.get(); }
    // Brings the "Data" and "Analysis" folders of every instance of the design in step
    // with the block lists.
    void SyncDataBlockFolders();
    // Every command of the history, whatever kind: the "Ports", "Excitations" and "Data"
    // folders follow the managers, so no item keeps an element a command took out.
    void OnHistorySettled() override;
    // The design's source and port managers, made by the product's design; owned here.
    CCSSourceMgr* GetSourceMgr() const { return m_sourceMgr.get(); }
    CCSPortMgr* GetPortMgr() const { return m_portMgr.get(); }
    // The names of the design's ports in port-number order (the order of the ".subckt" line
    // and of the pins of its instance lines); true while the design has a port manager.
    bool GetPortNamesByNumber(std::vector<AString>& names) const override;
    void SetSourceMgr(CCSSourceMgr* manager);
    void SetPortMgr(CCSPortMgr* manager);
    // Where the design's schematic definitions (symbols) are found by name: the library
    // its schematic reads with, null when there is none.
    virtual const ICircuitMgr* GetComponentLibrary();
    // Opens the editor of the port through the first instance whose "Ports" folder shows
    // it; nothing when none does (an instance of another kind is reported).
    void EditPortItem(CCSPort* port);
    // Opens the editor of the source through the first instance whose excitation folder
    // shows it; nothing when none does (an instance of another kind is reported).
    void EditSourceItem(CCSSource* source);
    const std::vector<CDataBlock*>& GetDataBlocks() const;
    bool IsDataBlockNameUnique(const AString& name) const;

    // The data-block factory (null here), the edit dialog of a block by the block's class:
    // include netlist, substrate definition, temperature, noise source, noise device,
    // modulation source and N-port data blocks have one; null for any other block (the
    // caller owns the dialog).
    virtual CDataBlock* CreateDataBlock(int type);
    virtual CDialog* CreateEditDialog(CDataBlock* block);
    // Interactive creation: unique name, factory, edit dialog, undoable add.
    virtual CDataBlock* AddNewDataBlock(IDesignInstance* instance, int type, const AString& baseName);
    // Reads every item called `itemName` of `block` as a block of `type`; true when a
    // block read with changes or was unusable.
    virtual bool ReadDataBlocks(const io::CBlock& block, int type, const AString& itemName);
    // The block the reader makes for a stored item: the factory's block of `type` here;
    // a design makes kinds the factory does not know by their item name.
    virtual CDataBlock* CreateStoredDataBlock(int type, const AString& itemName);
    // Sub-block "ControlBlocks": every block of the list, then the items kept unread.
    virtual bool WriteControlBlocks(io::CBlock& block);
    virtual int GetSubstrateTypeCode() const { return 0; }
    // Adds the names of the blocks of a type code to the combo box, in list order.
    virtual void FillDataBlockCombo(CComboBox* combo, int type);
    // Design stationery: the substrate definitions in a block "CommonMrlBnc".
    virtual bool WriteAppStationery(io::CBlock& block);
    virtual bool ReadAppStationery(const io::CBlock& block);
    // Definitions (kind 1 materials, kind 8 N-port data) that the design's blocks use.
    virtual bool IsDefinitionInUseInDesign(int kind, const AString& name);
    virtual void GetDefinitionsInUseInDesign(int kind, std::vector<AString>& names);
    // Every instance's "Analysis" folder follows the imported data.
    void OnImportedDataChanged() override;
    // Puts the items of a written "ControlBlocks" in the order the reader makes them in.
    virtual void OrderControlItems(io::CBlock&) {}
    // Where the reader of "ControlBlocks" puts a block of this kind in the list: the
    // design's blocks are kept grouped so, as a reopened design lists them (none here).
    virtual int GetDataBlockReadRank(const CDataBlock*) const { return 0; }
    virtual void CreateDisplayItems() override;

    bool GetUseCircuitSparamDefinition() const { return m_useCircuitSparamDef; }
    void SetUseCircuitSparamDefinition(bool on) { m_useCircuitSparamDef = on; }
    // Which generic netlist kind the design writes (the template property "CircuitNetlist"
    // or "SystemNetlist"); neither for the designs of this module.
    virtual bool IsCircuitNetlistDesign() const { return false; }
    virtual bool IsSystemNetlistDesign() const { return false; }
    bool GetRunERCBeforeSimulation() const { return m_runERC; }
    void SetRunERCBeforeSimulation(bool on) { m_runERC = on; }

    // N-port components. The netlist line of a component linked to N-port data:
    // "S@ID %0 .. %n FQMODEL="<the data>" Zo=50" (n the data's port count; no "Zo=50" for
    // held data of the files that carry their own reference impedances). False, with nothing
    // composed, without data or for a dynamic link (which writes its own line). The netlister
    // writes a component of N-port data by this line, made from its data as they are then; it
    // changes nothing of the component.
    bool ComposeNportNetlistLine(const CNportDataObject* object, AString& line) const;
    // That line written into the component as its template (what placing a component of
    // N-port data and editing its data do). A dynamic link is answered and nothing is
    // written; otherwise the template is written and null answered.
    CDynamicNportDataObject* GetNportNetlistLine(IComponent* component, CNportDataObject* object);
    // The "nport" template of a component of N-port data (or of none: the definition's
    // ports): "nport:@ID", a pin per port, the reference pins (one common pin, or one per
    // port), "np=N", then where the data comes from (a data file, or the component's "Data")
    // with the data's DC, interpolation and extrapolation options. A field-solver link is
    // answered and nothing is written; otherwise null. The product's design writes its own.
    virtual CDynamicNportDataObject* UpdateNportNetlistTemplate(IComponent* component, CNportDataObject* object);
    // The text of that template.
    AString MakeNportTemplate(const IComponent* component, const CNportDataObject* object) const;
    // A component placed with a "Data" property gets a linked N-port block with the command
    // (none when a block of the data's name exists) and the template of its N-port data.
    // False when the component has no "Data" property.
    bool AddNportDataBlockOfComponent(BrevixCommand* command, IComponent* component);
    // Places a new component of the definition into the design's schematic as one undoable
    // command of the editor instance; the component is the design's from then on. Null when
    // the design has no schematic or no definition is given.
    IComponent* PlaceNportComponent(const IComponentDef* def, IDesignEditorInstance* editor);
    // The name of the template property the product's netlist writer reads.
    AString GetNportTemplatePropertyName() const;
    // Sets the component's template property to `line`; a component without one gets a
    // button property of that name with its definition's template client.
    void SetNportTemplate(IComponent* component, const AString& line) const;

    // Lookups by name ignoring case; the hierarchy forms also search the enclosing designs.
    CDataBlock* FindDataBlockByName(const AString& name) const;
    CDataBlock* FindDataBlockInHierarchy(const AString& name) const;

    // Solutions and export (CSCircuitSolutions.cpp). The variation texts of a stored
    // solution, each once, with the design variables it sweeps expanded into one variation
    // key per combination (version id::invalidID: the solution's own).
    void GetSolutionVariations(BaseSolution* solution, const StoredVariations& stored, std::vector<AString>& list,
                               long version);
    // One variation key per combination of the variables' value texts (the last variable
    // changing fastest) over the design variables, appended to `list`; at most
    // kMaxExpandedVariations keys are listed (a warning says when more were asked for).
    // The sink form hands each key over instead and stops when the sink answers false;
    // it keeps one key at a time.
    static constexpr size_t kMaxExpandedVariations = 100000;
    using VariableValueTexts = std::vector<std::pair<Variable*, std::vector<AString>>>;
    void ExpandVariations(const VariableValueTexts& values, const std::vector<Variable*>& designVariables,
                          std::vector<AString>& list);
    static size_t ExpandVariations(const VariableValueTexts& values, const std::vector<Variable*>& designVariables,
                                   const std::function<bool(const AString&)>& sink);
    // The assignments of the named parameters in a blank-separated text, as "name=value"
    // joined by ","; quotes around a value are dropped, a "//A;B//C" name is listed as "C:B".
    static AString FilterParameterAssignments(const AString& text, const std::vector<AString>& names);
    // Adds a design variable of that name (value in SI units) under the command, unless the
    // name is a variable of the design or the project already; nothing without a command.
    virtual void EnsureDesignVariable(const AString& name, double value, int units, BrevixCommand* command);
    void ValidateSparamDisplayItem();
    void UpdateSparamDisplayData(OrvelBaseSolution* solution, const AString& variation);
    // IDesignExport: the sub-designs of the instance's schematic export in turn; the base
    // ExportSweeps hands the frequency sweeps of the solution manager's setups to the
    // exporter first (flag set).
    void PropagateExport(DesignExportArgument* argument, IDesignInstance* instance, bool flag) override;
    void ExportSweeps(ISweepExporter* exporter, IDesignInstance* instance, bool flag) override;

    // Items of "ControlBlocks" that no block of this build could take: kept as read and
    // written back, so a project loses nothing.
    void KeepUnreadControlItem(const io::CBlock& item) { m_unreadControl.push_back(std::make_shared<io::CBlock>(item)); }
    void KeepUnreadControlItem(const std::shared_ptr<io::CBlock_item>& item) { m_unreadControl.push_back(io::OwnedItem(item)); }
    const std::vector<std::shared_ptr<io::CBlock_item>>& GetUnreadControlItems() const { return m_unreadControl; }

    // Component bindings and schematic notifications ---------------------------------
    // (CSCircuitBindings.cpp) Components name blocks of the design in their "sub",
    // "noise", "file" and "VComp" properties; the design equips them with button clients
    // and keeps the bindings in step with the blocks.
    CCSCircuitItem* GetFirstCircuitItem() const;
    // The substrate definition of that name (ignoring case) in this design; in this design,
    // then in each enclosing design in turn; the noise-device block likewise up the chain.
    CSubstrateDef* FindSubstrateDef(const AString& name) const;
    CSubstrateDef* FindSubstrateDefInHierarchy(const AString& name) const;
    CNoiseDeviceBlock* FindNoiseDeviceBlock(const AString& name) const;
    // Why the text cannot be a value of the kind (a unit type; a bare number is in
    // `defaultUnits`) read in this design's variables, naming the field `what` ("v: '5ns'
    // is not a voltage.", "The value of v is empty."); empty when it reads as one.
    AString CheckValueOfKind(const AString& text, int unitType, int defaultUnits, const AString& what,
                             ValueNames names = ValueNames::kDefinedNames) const;
    // The kind of value the property `name` of a component's list takes, and whether it takes
    // names: a source's model parameter (CCSSource::GetPropValueKind), a port's impedance or
    // noise temperature (CCSPort::GetPropValueKind, numbers only). False for a property of no
    // known kind.
    bool GetComponentPropValueKind(const IComponent* component, const PropList& list, const AString& name,
                                   int& unitType, int& defaultUnits, ValueNames& names) const;
    // Why the text cannot be the value of the property `name` of a component's list: a
    // source's parameter (CCSSource::CheckSourcePropertyText) or a port's property
    // (CCSPort::CheckPortPropertyText), each read as its table says; empty when it can, and
    // for a property of no known kind.
    AString CheckComponentPropText(const IComponent* component, const PropList& list, const AString& name,
                                   const AString& text, bool unitKinds = true) const;
    // Equips a component's "sub", "noise", "file" and "VComp" properties (those its
    // definition has) with their button clients, bound to this design; its list checks
    // the values of the kinds above when they are set.
    void SetUpComponentProperties(PropList& props, IComponent* component) override;
    AString CheckNewComponentName(const AString& id) const override;
    void SetUpSubstrateProperty(PropList& props, IComponent* component, PropList* definitionList, Property* definition,
                                Property* instance);
    void SetUpNoiseProperty(PropList& props, IComponent* component, PropList* definitionList, Property* definition,
                            Property* instance);
    void SetUpFileProperty(PropList& props, IComponent* component, PropList* definitionList, Property* definition,
                           Property* instance);
    void SetUpVendorProperty(PropList& props, IComponent* component, PropList* definitionList, Property* definition,
                             Property* instance);
    // The component's "sub" follows a substrate command's change (remembered in the delta
    // when its binding changes); true when the component changed.
    bool UpdateSubstrateProperty(IComponent* component, CDataBlkCompDelta& delta);
    // Binds the component's "sub" to the substrate of that name up the chain.
    bool RebindSubstrateProperty(IComponent* component, const AString& name);
    // After a data-block command on a substrate definition was done, undone or redone.
    bool UpdateSubstratePropertiesForCommand(BrevixCommand* command);
    void OnComponentAdded(IComponent* component, BrevixCommand* command) override;
    void OnComponentRemoved(IComponent* component, BrevixCommand* command) override;
    void OnComponentEdited(IComponent* component, BrevixCommand* command) override;
    void OnPortAdded(IComponent* component, BrevixCommand* command) override;
    void OnPortRemoved(IComponent* component, BrevixCommand* command) override;
    void OnPortRestored(IComponent* component, BrevixCommand* command) override;
    void OnSchematicChanged(BrevixCommand* command) override;
    // The variables and parameters set outside a command (a design variation applied, a
    // list set directly) leave nothing undone to redo over them.
    void OnVariablesChanged() override { NoteChangeOutsideHistory(); }
    // A property edit of an instance: an edit of a port's properties invalidates the solutions.
    virtual void OnPropertyChange(BrevixCommand* command, IDesignInstance* instance);

    // Synchronisation and paste ---------------------------------------------------------
    // (CSCircuitSync.cpp) After every command of the host: a rename of the design is
    // checked (a name with a disallowed character is refused: false) and passed on to the
    // blocks, the ports' reference impedances and the enclosing designs; the instances'
    // folders, the substrate bindings and the derived data follow the command.
    bool Synchronize(BrevixCommand* command) override;
    void OnProjectVariablesChanged(BrevixCommand* command) override;
    // Adds the circuit designs that enclose this one, and theirs in turn; true when any.
    bool GatherEnclosingCircuits(std::set<CCSCircuit*>& circuits) const;
    // The design's name changed (nothing here).
    virtual void OnDesignRenamed(const AString& /*oldName*/, const AString& /*newName*/) {}
    // (CSCircuitPaste.cpp) The host's paste: the ports' sources with their noise and
    // modulation blocks and the ports' N-port data go with the copied ports. To: copies
    // keeping their names in the receiving design; From: into this design under free names.
    void CloneElementsToDesign(CloneContext* context) override;
    void CloneElementsFromDesign(CloneContext* context) override;

    // Transmission-line substrates (CSCircuitSubstrate.cpp). The first substrate definition
    // of the dielectric kind (kAnySubstrateKind: of any kind) in list order, in this design,
    // then in each enclosing design in turn; null when none has one.
    CSubstrateDef* FindSubstrateDefByKind(int kind) const;
    // A placed component whose "sub" is bound to nothing and names nothing gets the first
    // definition of the kind its definition name asks for when it is a transmission line
    // ("trl"), else of any kind; it stays unbound when the chain has none.
    void AssignDefaultSubstrate(IComponent* component);
    // The layers of the stack of the named substrate (up the chain) in the layout of `owner`
    // (interface 11), bottom first, as "layer_0", "layer_1", ...: a layer the layout has
    // takes the material and thickness; a new one is added with `ownerId`, its elevation,
    // the next default pattern and colour. False without the substrate or the layout.
    bool CreateLayoutLayers(IDesignInstance* owner, const AString& substrate, const AString& ownerId) override;
    // The design's 3-D layout editor, made on first request; null (reported) when the host
    // has none. FindEditor3D answers it only once made.
    I3DLayoutEditor* GetEditor3D();
    I3DLayoutEditor* FindEditor3D() const { return m_editor3D; }

protected:
    std::unique_ptr<CCSSourceMgr> m_sourceMgr;
    std::unique_ptr<CCSPortMgr> m_portMgr;
    std::unique_ptr<CCSDataBlockMgr> m_dataBlocks;

private:
    // The design's folder in the project's results folder, removed when it is empty.
    void RemoveEmptyResultsFolder() const;
    bool m_useCircuitSparamDef = false;
    bool m_runERC = false;
    std::vector<std::shared_ptr<io::CBlock_item>> m_unreadControl;
    I3DLayoutEditor* m_editor3D = nullptr;  // the host's, not owned
};

// The dielectric kind a transmission-line component's definition name asks for (ignoring
// case): 0 microstrip, 1 stripline, 2 offset stripline, 3 coplanar, 4 grounded coplanar;
// kAnySubstrateKind for any other name.
constexpr int kAnySubstrateKind = 11;
int SubstrateKindOfComponent(const AString& definitionName);
// Default layout-layer colours (8 bits a channel) and fill patterns: an index of 0 or more
// picks from the palette of 20 colours (patterns: 21, where 0 and 1 give 4); a negative one
// takes the next of the module's rotating counters. A pattern is drawn on every call, also
// for a given index. Tests start the counters again with ResetDefaultLayerCounters.
SLayerColor DefaultLayerColor(int index);
int DefaultLayerPattern(int index);
void ResetDefaultLayerCounters();

// The sub-design instances of a design instance whose design and instance are known, with
// the export interface of their designs (null for a design that has none).
std::vector<std::pair<IDesignExport*, IDesignInstance*>> GetExportingSubInstances(IDesignInstance* instance);

// The enclosing circuit design of a circuit, or null.
CCSCircuit* GetParentCircuit(const CCSCircuit* circuit);
// The circuit, then each enclosing design in turn, each once (a cycle of parents ends).
std::vector<CCSCircuit*> GetCircuitChain(const CCSCircuit* circuit);
