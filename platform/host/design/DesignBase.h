// Stands for the host's design framework as circuit designs use it: the design and
// design-instance interfaces with their interface ids, the design bases DesignBase and
// HierarchyDesignBase and the display-items manager. The solution-manager base is in
// platform/host/solution/BaseSolutionManager.h.
#pragma once

#include "platform/host/core/AString.h"
#include "platform/host/core/Block.h"
#include "platform/host/core/CommandProcessor.h"
#include "platform/host/core/DependencyObject.h"
#include "platform/host/design/DesignInstance.h"
#include "platform/host/design/Project.h"
#include "platform/host/schematic/Schematic.h"
#include "platform/host/values/VariableValues.h"

#include <memory>
#include <vector>
#include <utility>

class BaseSolutionManager;
class CAdditionalEditor;
class DesignDerivedDataManager;
class DesignMessageHandler;
class IEngineManager;
class FactoryBase;
class BrevixCommand;
class IDesktop;
class ISolution;
class IPellarin;
struct IUnknown;

// Interface ids a design or design instance answers through GetInterface.
enum : int {
    kICircuitInterfaceId = 10,             // the circuit interface of the schematic
    kIDependencyHolderId = 24,             // IDependencyHolder of a design editor
    kIHierarchyDesignId = 35510,           // IHierarchyDesign of a design
    kIHierarchyDesignInstanceId = 35511,   // IHierarchyDesignInstance of a design instance
    kICircuitInstanceId = 40502,           // the circuit instance of a design editor instance
};

// Stands for the host's interface of a hierarchical design (one with sub-designs); its
// schematic slots are what the design's schematic tells it (ISchematicNotify).
class IHierarchyDesign : public ISchematicNotify {
public:
    ~IHierarchyDesign() override = default;
    // The empty design into which the host copies this one; null when none can be made.
    virtual IDesign* CreateDesignCopy() { return nullptr; }
    // The host's paste of schematic components: called on the design the components come
    // from when their copies keep their names (ToDesign), and on the receiving design when
    // the copies were given names of their own (FromDesign).
    virtual void CloneElementsToDesign(CloneContext* /*context*/) {}
    virtual void CloneElementsFromDesign(CloneContext* /*context*/) {}
    // The host's layout asks for the layers of a substrate's stack in the layout of `owner`
    // (an instance answering interface 11), the new layers marked with `ownerId`; false when
    // the design makes none.
    virtual bool CreateLayoutLayers(IDesignInstance* /*owner*/, const AString& /*substrate*/,
                                    const AString& /*ownerId*/)
    {
        return false;
    }
};

// Stands for the host's translation of a circuit design into another design.
class ICircuitTranslate {
public:
    virtual ~ICircuitTranslate() = default;
    // Translates the design into `target`; false when it cannot.
    virtual bool Translate(IDesign* target) = 0;
};

// One object selected in an editor's view: its name there and the schematic component it
// belongs to (null for an object that is no component, such as a net).
struct SelectedObject {
    AString name;
    IComponent* component = nullptr;
};

// Stands for the host's design editor: one editor of a design, known by its name, with one
// view per design instance of the design; the view opened last is its current one.
class IDesignEditor {
public:
    virtual ~IDesignEditor() = default;
    virtual AString GetEditorName() const = 0;
    // Opens (or brings up) the view of the instance: it becomes the editor's current view
    // and the instance the desktop's active design instance. False for an instance of
    // another design.
    virtual bool OpenInstanceView(IDesignInstance* instance) = 0;
    // The instance of the current view; null while no view is open.
    virtual IDesignInstance* GetCurrentInstance() const = 0;
    // The instance goes: its view closes (the desktop's active instance is cleared when it
    // was that one).
    virtual void CloseInstanceView(IDesignInstance* instance) = 0;
    // The editor's scripting object for the instance, with one reference for the caller;
    // null when the editor has none.
    virtual IUnknown* GetScriptObject(IDesignInstance* /*instance*/) { return nullptr; }
    // The editor's interface of an interface id (see above), or null.
    virtual void* GetInterface(int /*kind*/) { return nullptr; }
};

// Stands for the host's hierarchical (circuit) design editor: the schematic it edits, its
// components by identifier, and the selection of its current view.
class IHierarchicalDesignEditor {
public:
    virtual ~IHierarchicalDesignEditor() = default;
    virtual ICircuit* GetEditedCircuit() const = 0;
    // The component whose identifier (its name, ignoring case) is `id`, or null.
    virtual IComponent* FindComponentById(const AString& id) const = 0;
    // The selection of the current view: emptied, one component added (false without a
    // current view or for a component of another schematic), listed in selection order.
    virtual void ClearSelection() = 0;
    virtual bool SelectComponent(IComponent* component) = 0;
    virtual std::vector<SelectedObject> GetSelection() const = 0;
};

// Stands for the host's display items (result views a design offers) and their manager.
class DisplayItem {
public:
    virtual ~DisplayItem() = default;
};
class SparamMatrixDisplayItem : public DisplayItem {
public:
    SparamMatrixDisplayItem(int index, const AString& name, bool flag) : m_index(index), m_name(name), m_flag(flag) {}
    // The host's index of the S-parameter matrix among its display item kinds.
    static int GetItemIndex() { return 0; }
    int GetIndex() const { return m_index; }
    const AString& GetName() const { return m_name; }
    bool GetFlag() const { return m_flag; }

private:
    int m_index;
    AString m_name;
    bool m_flag;
};
class DisplayItemsManager {
public:
    // Takes ownership; null is ignored.
    void InsertItem(DisplayItem* item)
    {
        if (item) m_items.emplace_back(item);
    }
    size_t Size() const { return m_items.size(); }
    DisplayItem* At(size_t i) const { return i < m_items.size() ? m_items[i].get() : nullptr; }

    // The host's refresh of the items: validation of the items of a kind, their data for
    // one solved variation (kind -1: every item), their user interface. The stand-in notes
    // each call: "Validate 0", "UpdateData -1 <packed key> -1", "UpdateUI 1".
    void Validate(int itemIndex) { m_actions.push_back(AString::Format(L"Validate %d", itemIndex)); }
    void UpdateData(int itemIndex, const SolutionVariationKey& key, int flag)
    {
        m_actions.push_back(AString::Format(L"UpdateData %d %s %d", itemIndex, key.Pack(), flag));
    }
    void UpdateUI(bool flag) { m_actions.push_back(AString::Format(L"UpdateUI %d", flag ? 1 : 0)); }
    const std::vector<AString>& GetActions() const { return m_actions; }

private:
    std::vector<std::unique_ptr<DisplayItem>> m_items;
    std::vector<AString> m_actions;
};

// Stands for the host's script module object of a design (what automation reaches
// under a module name such as "DataBlock"): runs one script command with its arguments.
class IScriptModule {
public:
    virtual ~IScriptModule() = default;
    // Runs the command; false with `error` set when it is unknown or refused.
    virtual bool RunScriptCommand(const AString& command, const std::vector<ScriptArgInfo>& arguments,
                                  AString& output, AString& error) = 0;
};

// Stands for the host's design base: a named design of a project with its command
// processing (ExecCommand with undo and redo), its design instances, solution manager,
// display items and its part of the project file.
class DesignBase : public virtual IDesign {
public:
    DesignBase(FactoryBase* factory, IProject* project, const AString& name);
    ~DesignBase() override;
    DesignBase(const DesignBase&) = delete;
    DesignBase& operator=(const DesignBase&) = delete;

    AString GetName() const override { return m_name; }
    void SetName(const AString& name) { m_name = name; }
    IProject* GetIProject() const override { return m_project; }
    // The design manager of the design's project (its folders), or null.
    IDesignMgr* GetIDesignMgr() const { return m_project ? m_project->GetDesignMgr() : nullptr; }
    FactoryBase* GetFactory() const { return m_factory; }
    void* GetInterface(int kind) override;

    // Runs the command through the design's command processor (which owns it from now).
    bool ExecCommand(BrevixCommand* command) { return m_commands.ExecCommand(command); }
    bool Undo() { return m_commands.Undo(); }
    bool Redo() { return m_commands.Redo(); }
    CommandProcessor& GetCommandProcessor() { return m_commands; }
    // The design was changed without a command of its history: what was undone can no
    // longer be redone (see CommandProcessor::NoteChangeOutside). Every change of the design
    // that is no command reports itself here.
    void NoteChangeOutsideHistory() { m_commands.NoteChangeOutside(); }

    // The solution manager; the design owns it once set (a replaced one is destroyed).
    virtual BaseSolutionManager* GetISolutionMgr() const { return m_solutionMgr.get(); }
    void SetSolutionManager(BaseSolutionManager* manager);
    // The design's derived-data manager (made on first use).
    DesignDerivedDataManager* GetDerivedDataManager();

    // Design instances (owned), in the order added. A hierarchy instance without an id
    // gets a new one of the project.
    void AddDesignInstance(IDesignInstance* instance, BrevixCommand* command = nullptr);
    const std::vector<std::unique_ptr<IDesignInstance>>& GetDesignInstances() const { return m_instances; }
    // A new instance of the design, registered with it; null when the design makes none.
    IDesignInstance* CreateDesignInstance(BrevixCommand* command, IItem* parent, int a, int b) override;
    // Tells the instance it goes (OnDeleteInstance), then destroys it; false when it is
    // not an instance of this design.
    bool DeleteDesignInstance(IDesignInstance* instance);
    // Destroys every instance (newest first); a design calls it before its own parts go.
    void DestroyDesignInstances();

    // The host desktop: the one the design's factory was initialised with, else the one set.
    IDesktop* GetDesktop() const;
    void SetDesktop(IDesktop* desktop) { m_desktop = desktop; }
    // The design's own properties.
    PropList& GetDesignProps() { return m_props; }
    // The name of the design's type: its factory's design kind, else the one set.
    AString GetDesignTypeName() const;
    void SetDesignTypeName(const AString& name) { m_typeName = name; }
    // The design's schematic, or null when the design has none.
    virtual ICircuit* GetICircuit() { return nullptr; }

    DisplayItemsManager& GetDisplayItemsManager() { return m_displayItems; }
    DisplayItemsManager* GetDisplayItemsMgr() { return &m_displayItems; }
    virtual void CreateDisplayItems() {}
    // Whether changing a project definition (the host's definition kind and name; `flag`
    // is the host's) clears the design's undo history: the host keeps it.
    virtual bool WillDefChangeClearUndo(int /*kind*/, const AString& /*name*/, bool /*flag*/) { return false; }
    // The bit mask of what setups of a kind may do in the design (the host's bits); the
    // host offers none.
    virtual int GetSetupCapabilities(int /*kind*/) const { return 0; }
    // The host's solution browser shows the design's solutions again (counted).
    void UpdateSolutionBrowser() { ++m_browserUpdates; }
    int GetSolutionBrowserUpdates() const { return m_browserUpdates; }
    // The host's parametric and optimisation object of the design (none in the stand-in).
    IPellarin* GetIPellarin() const { return nullptr; }
    // The design's variables (those of its schematic's scope); `flag` is the host's.
    void GetVariables(std::vector<Variable*>& variables, bool flag);

    // The host's list of (command id, bitmap resource) pairs of the design's commands: made
    // with the factory's first and insert command ids, without bitmaps (0).
    std::vector<std::pair<unsigned, unsigned>>& GetCommandBitmaps() { return m_commandBitmaps; }
    // Closes every editor's view of each instance of the design, and the editors the
    // host opened for it (OpenEditor).
    void CloseAllWindows() override;

    void SetMenuIds(int designMenu, int subDesignMenu, int insertMenu, int subInsertMenu);
    int GetMenuId(int i) const { return i >= 0 && i < 4 ? m_menuIds[i] : 0; }
    void Initialize() { m_initialized = true; }
    bool IsInitialized() const { return m_initialized; }

    // The design's block of the project file: the base part is the item "name".
    virtual bool WriteItem(io::CBlock& block, bool flag, int readMethod);
    virtual io::ReadError ReadItem(const io::CBlock& block, int readMethod, CloneContext* context);
    // Called once every design of a project file has been read and linked.
    virtual void OnProjectLoaded() {}
    // The imported data of the design's solution manager changed: an imported-data command
    // was done, undone or redone.
    virtual void OnImportedDataChanged() {}
    // A command of the design's history was done, refused, undone or redone: what the design
    // shows of its lists follows them (before the history drops anything it held).
    virtual void OnHistorySettled() {}
    bool WriteLibraries(io::CBlock&) { return true; }
    bool ReadLibraries(const io::CBlock&) { return true; }
    bool WriteModuleItem(io::CBlock&, int /*readMethod*/) { return true; }
    io::ReadError ReadModuleItem(const io::CBlock&, int /*readMethod*/, CloneContext*) { return io::kReadOK; }

    // Script module objects by module name; null when the design has none of that name.
    virtual IScriptModule* GetScriptModule(const AString& /*name*/) { return nullptr; }
    // The host's own automation object of a named module for an instance, with one
    // reference for the caller (the stand-in host has none: null); and the host's module of
    // a name (the design's script module of that name, or null).
    virtual IUnknown* GetScriptModuleIDispatch(const AString& /*name*/, IDesignInstance* /*instance*/)
    {
        return nullptr;
    }
    IScriptModule* GetIModuleByName(const AString& name) { return GetScriptModule(name); }

    // Destroys the undo and redo histories (commands refer to the design's lists, so a
    // design calls this before its lists go).
    void ClearCommandHistory() { m_commands.ClearHistory(); }

    // Report accumulation: whether new results add traces to the reports instead of
    // replacing them, and the host's pass over every report after the mode changed.
    bool GetAccumulateMode() const { return m_accumulate; }
    void SetAccumulateMode(bool on) { m_accumulate = on; }
    void AccumulateAllReports(bool on);
    // Host operations of the design's commands (the stand-in notes each in the journal):
    // the variable name space of a report pass, closing the design's editors for an
    // instance, importing a network solution, the output-variables dialog.
    void SetupVariableNameSpace(int a, int b, int c, bool flag);
    void DoCloseEditors(IDesignEditorInstance* instance);
    void CreateOutputVarsAndGetDlgInfo(int kind, BaseSolutionManager* solutions, IDesignEditorInstance* instance);
    // What the host did for the design through the operations above, one line each.
    const std::vector<AString>& GetHostActions() const { return m_hostActions; }
    // The design's message handler (made on first use), shown on the design's desktop.
    DesignMessageHandler* GetIMessageHandler();
    // The engine manager that runs the design's setups (its factory's), or null.
    IEngineManager* GetIEngineManager() const;
    // The design's additional editor of a kind, made on first request and kept with the
    // design; the host knows the kind "layout3d" (the 3-D layout editor) only: null for another.
    CAdditionalEditor* InitializeAdditionalEditor(const AString& kind);
    // The design's editors (owned), in the order added: the one of that name (ignoring
    // case) or null, and the design's own editor (the first one; a hierarchical design's is
    // its schematic editor), or null when it has none.
    IDesignEditor* GetEditorByName(const AString& name) const;
    IDesignEditor* GetDesignEditor() const { return m_editors.empty() ? nullptr : m_editors.front().get(); }
    void AddEditor(std::unique_ptr<IDesignEditor> editor);
    // Takes the editor of that name out of the design (its views close first); false when
    // the design has none.
    bool RemoveEditor(const AString& name);
    // The design's own dependency object: it changes after every command of the design
    // done, undone or redone, and when the host applies a design variation to an instance.
    DependencyObject& GetDependencyObject() { return m_dependency; }
    // The editor the user works in (null: none yet); one of the design's editors.
    IDesignEditor* GetCurrentEditor() const { return m_currentEditor; }
    void SetCurrentEditor(IDesignEditor* editor) { m_currentEditor = editor; }

protected:
    void NoteHostAction(const AString& action) { m_hostActions.push_back(action); }

private:
    FactoryBase* m_factory;
    IProject* m_project;
    AString m_name;
    DependencyObject m_dependency;
    CommandProcessor m_commands;
    std::unique_ptr<BaseSolutionManager> m_solutionMgr;
    std::unique_ptr<DesignDerivedDataManager> m_derivedData;
    std::vector<std::unique_ptr<IDesignInstance>> m_instances;
    DisplayItemsManager m_displayItems;
    IDesktop* m_desktop = nullptr;
    PropList m_props;
    AString m_typeName;
    int m_menuIds[4] = {0, 0, 0, 0};
    bool m_initialized = false;
    bool m_accumulate = false;
    int m_browserUpdates = 0;
    std::vector<AString> m_hostActions;
    std::unique_ptr<DesignMessageHandler> m_messageHandler;
    std::vector<std::unique_ptr<CAdditionalEditor>> m_additionalEditors;
    std::vector<std::pair<unsigned, unsigned>> m_commandBitmaps;
    std::vector<std::unique_ptr<IDesignEditor>> m_editors;
    IDesignEditor* m_currentEditor = nullptr;
};

// Stands for the host's hierarchical design base: a design that may be placed in
// another design. Answers IHierarchyDesign (id 35510) when the design implements it.
// Its part of the design block is the schematic (a block "Circuit") and one block per
// design instance, named by the factory's instance-block name (the alternative name is
// read as well). As a design that components place it is an ISchematicDesign: its symbol
// has one pin per port of the design.
class HierarchyDesignBase : public DesignBase, public ISchematicDesign {
public:
    // The design starts with its schematic editor ("SchematicEditor").
    HierarchyDesignBase(FactoryBase* factory, IProject* project, const AString& name);
    ~HierarchyDesignBase() override;
    void* GetInterface(int kind) override;

    // ISchematicDesign: the design's name, its factory's product (the one set when it has
    // no factory), its schematic's parameters; the port names of a generic design are not
    // known by number (false).
    AString GetName() const override { return DesignBase::GetName(); }
    AString GetProductName() const override;
    void SetProductName(const AString& name) { m_productName = name; }
    const PropList* GetParameters() const override { return m_schematic.GetDesignParameters(); }
    bool GetPortNamesByNumber(std::vector<AString>& /*names*/) const override { return false; }
    // The symbol of the design as components placing it have it (owned by the design, its
    // definition design is this design): one pin per port, named after the port, in
    // port-number order (a generic design: the schematic's port set in placing order).
    // The pins follow the ports each time it is asked for.
    const CComponentDef* GetPlacementSymbol();

    // "name", the schematic, then the instances' blocks.
    bool WriteItem(io::CBlock& block, bool flag, int readMethod) override;
    // "name", the schematic and the instances. A schematic that cannot be read is kept as
    // it stands (and written back unchanged); the design then has an empty schematic.
    io::ReadError ReadItem(const io::CBlock& block, int readMethod, CloneContext* context) override;
    // Whether a design-block item is one this class reads (the schematic, the instances).
    bool IsHierarchyDesignItem(const AString& name) const;
    // The block name of the design's instances (the alternative one is also read): the
    // factory's, else the names set.
    AString GetInstanceBlockNameOf(bool alternative) const;
    void SetDefaultInstanceBlockNames(const AString& name, const AString& alternative)
    {
        m_instanceBlockNames[0] = name;
        m_instanceBlockNames[1] = alternative;
    }

    ICircuit* GetICircuit() override { return &m_schematic; }
    CCircuit& GetSchematic() { return m_schematic; }
    // The reason the stored schematic could not be read (empty when it was read).
    const AString& GetSchematicError() const { return m_schematicError; }
    // Whether the stored schematic was kept as read because it could not be read.
    bool HasUnreadSchematic() const { return m_unreadSchematic != nullptr; }

    // The enclosing design of a sub-design, or null for a top-level design.
    HierarchyDesignBase* GetParentDesign() const { return m_parent; }
    void SetParentDesign(HierarchyDesignBase* parent) { m_parent = parent; }
    // The host's part of the call-back after a command (counted); true.
    bool Synchronize(BrevixCommand* command) override;
    int GetSynchronizeCount() const { return m_synchronizeCount; }
    void DestroyHierarchicalData() {}
    // The host's import of a network solution into the design (noted in the journal).
    void OnInsertNetworkSolutionData();
    // The host's translation: the target (another hierarchical design) takes a copy of the
    // design's schematic; false for any other target or a schematic it cannot take.
    bool Translate(IDesign* target);

private:
    HierarchyDesignBase* m_parent = nullptr;
    AString m_productName;
    std::unique_ptr<CComponentDef> m_symbol;
    int m_synchronizeCount = 0;
    AString m_instanceBlockNames[2];
    CCircuit m_schematic;
    bool m_hasSchematic = false;
    std::shared_ptr<io::CBlock> m_unreadSchematic;
    AString m_schematicError;
};
