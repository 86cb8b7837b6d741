// Stands for the host's design-instance framework: the interfaces of a design instance
// (IDesignInstance) and of an instance of a hierarchical design (IHierarchyDesignInstance),
// the bases DesignInstanceBase and HierarchyDesignInstanceBase, and report items.
#pragma once

#include "platform/host/core/AString.h"
#include "platform/host/core/Block.h"
#include "platform/host/core/ScriptArgInfo.h"
#include "platform/host/design/Item.h"
#include "platform/host/design/Project.h"
#include "platform/host/design/ViewDoc.h"
#include "platform/host/schematic/Property.h"

#include <memory>
#include <vector>

class BrevixCommand;
class CCircuitInstance;
class CCmdTarget;
class CLayout;
class CMenu;
class DesignBase;
class IDesktop;
class IViewDoc;
class SimulationJob;
class SolutionVariationKey;
struct IUnknown;

// Interface ids a design instance answers through GetInterface (see also DesignBase.h).
enum : int {
    kIDesignInstanceItemId = 35512,  // the instance's IItem
};

// A design instance: one use of a design in the project, and its node in the tree.
class IDesignInstance {
public:
    virtual ~IDesignInstance() = default;
    virtual IDesign* GetIDesign() const = 0;
    virtual void* GetInterface(int /*kind*/) { return nullptr; }
    virtual AString GetInstanceName() const { return AString(); }
    // Whether the name may be given to the instance (problems are posted as messages).
    virtual bool IsInstanceNameValid(const AString& /*name*/) { return true; }
    virtual CCmdTarget* GetInstanceCmdTarget() { return nullptr; }
    // The instance's part of its design's block: Read takes the instance's own block;
    // Write appends it to the design's block.
    virtual io::ReadError Read(const io::CBlock& /*block*/) { return io::kReadOK; }
    virtual bool Write(io::CBlock& /*block*/, int /*readMethod*/) { return true; }
    virtual AString GetInstanceBlockName() const { return AString(); }
    virtual AString GetAltInstanceBlockName() const { return AString(); }
    // The host is about to delete the instance.
    virtual void OnDeleteInstance() {}
    virtual void PropertiesHaveChanged(BrevixCommand* /*command*/) {}
    virtual IDesktop* GetInstanceDesktop() { return nullptr; }
    // A view of the instance became the active one / stopped being it.
    virtual void EnableUI(IViewDoc* /*view*/) {}
    virtual void DisableUI(IViewDoc* /*view*/) {}
    // The instance's menu of a kind (1 its context menu, 5 a report view's, 6 the design's
    // main menu) built into `menu`, with the command targets that serve it added to
    // `targets`; false when it offers none. The host asks each time when the instance
    // says it does not cache.
    virtual bool GetMenu(int /*kind*/, CMenu& /*menu*/, std::vector<CCmdTarget*>& /*targets*/) { return false; }
    virtual bool GetSupportsNonCachingGetMenu() { return false; }
    // The instance's automation object, with one reference for the caller; null when none.
    virtual IUnknown* GetScriptObject() { return nullptr; }
    // Applies a design variation: the variables (each as its variable property, name and
    // value text) take their values in the design. False, nothing changed, when the
    // instance applies none.
    virtual bool ApplyDesignVariation(const std::vector<const Property*>& /*variables*/) { return false; }
};

// An instance of a hierarchical design: the instances of the sub-designs it places.
class IHierarchyDesignInstance {
public:
    virtual ~IHierarchyDesignInstance() = default;
    // Adds a sub-design instance (not owned) and shows it under this one.
    virtual void InsertSubDesignInstance(IDesignInstance* instance) = 0;
    // Appends the sub-design instances to `list`, in the order they were inserted.
    virtual void GetSubDesignInstances(std::vector<IDesignInstance*>& list) = 0;
    virtual void RemoveSubDesignInstance(IDesignInstance* instance) = 0;
    // The instance this one is a sub-design instance of, or null.
    virtual IDesignInstance* GetParentDesignInstance() const = 0;
    // The instance's netlist text with a netlist option (0: the instance's own netlist).
    virtual AString GetInstanceNetlistText(int /*option*/) { return AString(); }
    // The ids of the DC bias labels, in the groups the schematic shows together.
    virtual void GetBiasLabelGroups(std::vector<std::vector<int>>& groups) { groups.clear(); }
    // A new instance of a copy of the instance's design, into which the host copies the
    // design; null when the design makes none.
    virtual IDesignInstance* CreateCopyInstance() { return nullptr; }
};

// A report shown under the instance's "Results" folder, and its view (display type 2 a
// rectangular plot, 5 a Smith chart).
class CReportItem : public IItem, public IReport {
public:
    explicit CReportItem(const AString& name, int displayType = 2) : m_name(name), m_displayType(displayType) {}
    AString GetItemText() override { return m_name; }
    const AString& GetName() const { return m_name; }
    int GetDisplayType() const override { return m_displayType; }
    void* GetViewInterface(int id) override { return id == 4 ? static_cast<IReport*>(this) : nullptr; }
    using IItem::GetInterface;

private:
    AString m_name;
    int m_displayType;
};

class DesignInstanceBase : public virtual IDesignInstance, public virtual IItem, public IDesignEditorInstance {
public:
    // (design, instance name, second text, parent tree item, id); an empty name takes the
    // design's name.
    explicit DesignInstanceBase(IDesign* design, const AString& name = AString(), const AString& text = AString(),
                                IItem* parent = nullptr, int id = 0);
    ~DesignInstanceBase() override;
    DesignInstanceBase(const DesignInstanceBase&) = delete;
    DesignInstanceBase& operator=(const DesignInstanceBase&) = delete;

    IDesign* GetIDesign() const override { return m_design; }
    IDesignEditorInstance* GetIDesignEditorInstance() { return this; }
    DesignBase* GetDesignBase() const;
    IProject* GetIProject() const;
    // The host desktop (the one the design's factory was initialised with), or null.
    IDesktop* GetInstanceDesktop() override;
    void* GetInterface(int kind) override;

    AString GetInstanceName() const override { return m_name; }
    void SetInstanceName(const AString& name) { m_name = name; }
    const AString& GetSecondText() const { return m_text; }
    IItem* GetParentItem() const { return m_parentItem; }
    void SetParentItem(IItem* item) { m_parentItem = item; }
    int GetInstanceId() const { return m_id; }
    void SetInstanceId(int id) { m_id = id; }
    PropList& GetProps() { return m_props; }
    const PropList& GetProps() const { return m_props; }

    // IItem: the instance's name and tree icon.
    AString GetItemText() override { return m_name; }
    int GetItemIcon() override { return m_treeIcon; }
    void SetTreeIcon(int id) { m_treeIcon = id; }
    void SetContextMenuIds(int topLevel, int subDesign)
    {
        m_contextMenus[0] = topLevel;
        m_contextMenus[1] = subDesign;
    }
    int GetContextMenuId(bool subDesign) const { return m_contextMenus[subDesign ? 1 : 0]; }

    // Takes the instance (and what is under it) out of the tree.
    void OnDeleteInstance() override;
    void PropertiesHaveChanged(BrevixCommand* command) override;
    int GetPropertyChangeCount() const { return m_propertyChanges; }
    // The host's initialisation of a new instance (command may be null).
    void Initialize(BrevixCommand* command, bool flag);
    bool IsInitialized() const { return m_initialized; }
    // Frees what the host keeps for the instance (its reports).
    void DoCleanUp();

    // The host's menus: its items of a menu kind, and its tuning and optimisation-results
    // menus (all from the desktop); false when it offers none.
    bool GetMenu(int kind, CMenu& menu, std::vector<CCmdTarget*>& targets) override;
    bool GetTuningMenu(CMenu& menu);
    bool GetOptiResultsMenu(CMenu& menu);
    // The host's view bookkeeping: the views enabled and not disabled since.
    void EnableUI(IViewDoc* view) override;
    void DisableUI(IViewDoc* view) override;
    const std::vector<IViewDoc*>& GetEnabledViews() const { return m_enabledViews; }

    // The instance's reports (owned), shown under its "Results" folder.
    CReportItem* AddReport(const AString& name, int displayType = 2);
    bool DeleteReport(CReportItem* report);
    const std::vector<std::unique_ptr<CReportItem>>& GetReports() const { return m_reports; }

    // The host's instance data: the reports, as a sub-block "Reports". The traces are
    // those the solution manager offers (a report needs none of them to be read).
    io::ReadError ReadBaseInstanceData(const io::CBlock& block, const std::vector<AString>& traces);
    bool WriteBaseInstanceData(io::CBlock& block, int readMethod);

    // The circuit instance of the design's schematic, made on first use (null when the
    // design has no schematic).
    CCircuitInstance* GetCircuitInstance();
    // The instance's layout (made on first use; also answered as interface 11), and the
    // layout when it has been made, else null.
    CLayout& GetLayout();
    CLayout* FindLayout() const { return m_layout.get(); }

    // The host's run framework: the instance's runs go to the engine manager of the design's
    // factory (the jobs are the host's and may be null). A run that does not start is posted
    // as an error naming the instance and the reason; the answer says whether it started.
    bool SimulateAllSetups(SimulationJob* job);
    bool SimulateAllNominalSetups(SimulationJob* job);
    bool SimulateSingleNominalSetup(long setupId, SimulationJob* job, SimulationJob* parentJob);

    // The host's generic automation object of a module of the design (see
    // CHostModuleDispatch), with one reference for the caller; null when the design has no
    // module of that name.
    IUnknown* GetModuleIDispatch(const AString& name);

    // The host's report operations: a new report of a display type in the "Results" folder
    // (named from the base name with the first free number), and the removal of every report
    // (the items and the design's reports of the instance).
    CReportItem* DoCreateNewReport(IItem* resultsFolder, int displayType = 2,
                                   const AString& baseName = AString(L"Report"));
    void RemoveAllReports(IItem* resultsFolder);
    // Adds the item of a report and shows it under the folder (when the tree holds it).
    CReportItem* ListReport(IItem* resultsFolder, const AString& name, int displayType);
    // A report with its traces from a script's argument block, added to the design's reports
    // (and listed under the folder) by the undoable, recorded report command. The block:
    //   [ "@<report name>",
    //     "ReportType=", "Standard",       (optional; "Eye Diagram", "Constellation", "Load Pull")
    //     "DisplayType=", 1,               (optional; the report system's display types 1-7:
    //                                       1 rectangular plot, 5 Smith chart, ...)
    //     "Solution=", "SETUP",            ("SETUP : SOLUTION" for a solution other than the default)
    //     "Domain=", "Sweep",              (optional; a domain name or id, "Sweep" by default)
    //     [ "@Context",                    (optional: the settings items as the report dialog
    //       "page.10=", 1,                  keeps them: "page.P" a page and its domain, "item.N"
    //       "text.10.23=", "16", ... ],     and "unit.N" the report's items, "text.P.N",
    //                                       "flag.P.N" and "names.P.N" (a list) a page's items)
    //     [ "@Traces",
    //       [ "@Trace", "X=", "F", "Y=", "dB(S(2,1))",         (Y a quantity, a function of
    //                                                         one, or a list; "Z=" for 3-D)
    //         [ "@Sweeps", "F=", "All", "$w=", [1, 2] ] ], ... ] ]   (optional: per
    //                                       sweep "All" or the values chosen; others all)
    // 0: the report was made (the command done). -1: the block cannot be read; `code` and
    // `text` are its error (9 and why). 1: the report system refused (an unknown solution,
    // report type, display type, domain, quantity, function, sweep or item, a report of that
    // name under the instance, or the command refused); `text` says why.
    int DoCreateNewReportFromScript(IItem* resultsFolder, const ScriptArgInfo& args, long& code, AString& text);
    // Writes the traces of the instance's report of that name as a text table (format "csv"
    // or "tab", see ExportReportTable) after loading its point sets; false, with `error` set,
    // when there is no such report, no value, another format or the file cannot be written
    // (no part of a file is left then).
    bool ExportReport(const AString& report, const AString& file, const AString& format, AString& error);
    // The user's notes of the instance, edited in the desktop's text editor.
    void EditUserNotes();
    const AString& GetUserNotes() const { return m_userNotes; }
    void SetUserNotes(const AString& notes) { m_userNotes = notes; }
    // The host's property dialogs of the design definition and of the instance (page, item).
    void ShowDefinitionPropertyDialog(int page, int item);
    void ShowPropDialog(int page, int item);
    // The key text of the instance's current design variation (the values of the design's
    // variables; empty while it has none), as the host keeps it.
    const AString& GetCurrentVariationKey() const { return m_variationKey; }
    void SetCurrentVariationKey(const AString& key) { m_variationKey = key; }
    // The host's dialog of a display item (an index of the host's display item kinds) for
    // one solved variation, from which its data are shown and exported.
    void ShowDisplayItemsDlg(int itemIndex, const SolutionVariationKey& key);
    // The host's application of a design variation: every variable names a design or
    // local variable of the design's schematic and its text reads as a value there (in
    // the variable's unit, its names known to the schematic); then all of them take their
    // texts and the schematic's variables are read again. False, changing nothing, for an
    // unknown variable or a text that does not read.
    bool ApplyDesignVariation(const std::vector<const Property*>& variables) override;
    // The instance's editors: "schematic", "layout", or another editor's name; closing
    // them closes the instance's further views too.
    void OpenEditor(const AString& editor);
    void CloseAdditionalViews();
    // The editors opened for the instance and not closed since, in the order opened; and
    // closing them all (the desktop hears of each as "schematic editor of I").
    const std::vector<AString>& GetOpenEditors() const { return m_openEditors; }
    void CloseEditors();
    // What a finished run asks of the host: report accumulation over `count` reports
    // (0x7fff all of them, -1 the end of the pass), and the new data of a solution shown to
    // the instance's children (reports, viewers). Both noted as host actions.
    void AccumulateAllReports(bool on, int count);
    void NotifyChildrenOfNewSolutionData(long solutionId);
    // What the host did for the instance through the operations above, one line each
    // ("ShowPropDialog 29 -1", "OpenEditor layout", "ShowDisplayItemsDlg 0 <packed key>",
    // ...), oldest first.
    const std::vector<AString>& GetHostActions() const { return m_hostActions; }

protected:
    void NoteHostAction(const AString& action) { m_hostActions.push_back(action); }

private:
    bool SubmitRun(int kind, long setupId);

    IDesign* m_design;
    AString m_name;
    AString m_text;
    IItem* m_parentItem;
    int m_id;
    int m_treeIcon = 0;
    int m_contextMenus[2] = {0, 0};
    int m_propertyChanges = 0;
    bool m_initialized = false;
    PropList m_props;
    IDesktop* m_desktop = nullptr;
    std::vector<std::unique_ptr<CReportItem>> m_reports;
    std::unique_ptr<CCircuitInstance> m_circuitInstance;
    std::unique_ptr<CLayout> m_layout;
    std::vector<IViewDoc*> m_enabledViews;
    AString m_userNotes;
    AString m_variationKey;
    std::vector<AString> m_openEditors;
    std::vector<AString> m_hostActions;
};

class HierarchyDesignInstanceBase : public DesignInstanceBase, public IHierarchyDesignInstance {
public:
    using DesignInstanceBase::DesignInstanceBase;
    ~HierarchyDesignInstanceBase() override;

    void* GetInterface(int kind) override;

    void InsertSubDesignInstance(IDesignInstance* instance) override;
    void GetSubDesignInstances(std::vector<IDesignInstance*>& list) override;
    void RemoveSubDesignInstance(IDesignInstance* instance) override;
    IDesignInstance* GetParentDesignInstance() const override { return m_parentInstance; }

    // Inserts the sub-design instances into the tree under this one.
    void OnInsertItem() override;
    // The host brings the instance in step with its design (counted).
    void SynchronizeInstance(BrevixCommand* /*command*/) { ++m_synchronizations; }
    int GetSynchronizationCount() const { return m_synchronizations; }
    // The host's reaction of the instance to changed project variables (counted).
    void ProjectVariablesHaveChanged(BrevixCommand* /*command*/) { ++m_projectVariableChanges; }
    int GetProjectVariableChangeCount() const { return m_projectVariableChanges; }

    // The host's part of the instance block: "InstanceName", "ID", the parent's "ParentID"
    // (when a sub-design instance) and the instance's "Properties".
    io::ReadError Read(const io::CBlock& block) override;
    bool Write(io::CBlock& block, int readMethod) override;
    // The parent's id as read (0: a top-level instance); the project links them.
    int GetStoredParentId() const { return m_storedParentId; }

    // The sub-design instance of that name (ignoring case), or null; and the instance at
    // the end of a dotted path of such names ("U1.U3"), or null when a level is missing.
    IDesignInstance* FindSubDesignInstance(const AString& name);
    IDesignInstance* ResolveInstancePath(const AString& path);

protected:
    // The host's list without the product's additions.
    const std::vector<IDesignInstance*>& GetHostSubInstances() const { return m_subInstances; }
    // Records `parent` as the parent of `child` (when the child is a hierarchy instance).
    static void LinkParent(IDesignInstance* child, IDesignInstance* parent);

private:
    std::vector<IDesignInstance*> m_subInstances;  // not owned
    IDesignInstance* m_parentInstance = nullptr;
    int m_storedParentId = 0;
    int m_synchronizations = 0;
    int m_projectVariableChanges = 0;
};

// The hierarchy interface of an instance, or null.
IHierarchyDesignInstance* AsHierarchyInstance(IDesignInstance* instance);

// Whether `instance` placed under `parent` would nest a design inside itself: the placed
// design, or a design placed below any of its instances, is the parent's design or a design
// that any instance of the parent's design sits under. The routes that place a design (a
// sub-design, a placed or pasted instance) make no such placement; a damaged file read as it
// stands is left to the netlister's own guards.
bool WouldEncloseItself(IDesignInstance* parent, IDesignInstance* instance);
