// Stands for the host's project objects as the factory sees them: a project (also an
// item of the project tree), its designs and its active design instance.
#pragma once

#include "platform/host/core/AString.h"
#include "platform/host/core/LongFileName.h"
#include "platform/host/design/DesignMgr.h"
#include "platform/host/design/Item.h"
#include "platform/host/materials/Material.h"
#include "platform/host/values/Variable.h"

#include <memory>
#include <vector>

class BrevixCommand;
class IDesignInstance;
class IProject;

class IDesign {
public:
    virtual ~IDesign() = default;
    virtual AString GetName() const = 0;
    // The project that holds the design, or null.
    virtual IProject* GetIProject() const { return nullptr; }
    // The design's interface of an interface id (see DesignBase.h), or null.
    virtual void* GetInterface(int /*kind*/) { return nullptr; }
    // A new instance of the design under a tree item (null: the project's item); the two
    // numbers are the host's. Null when the design makes no instance.
    virtual IDesignInstance* CreateDesignInstance(BrevixCommand* /*command*/, IItem* /*parent*/, int /*a*/,
                                                  int /*b*/)
    {
        return nullptr;
    }
    // The host calls the design back after every command it executed; false refuses the
    // command's outcome (the host takes the command back).
    virtual bool Synchronize(BrevixCommand* /*command*/) { return true; }
    // The project's variables changed under the command.
    virtual void OnProjectVariablesChanged(BrevixCommand* /*command*/) {}
    // Closes every window the design has open.
    virtual void CloseAllWindows() {}
    // The host asks the design to make its editor depend on it (once, when the design
    // joins its project), so that the editor follows the design's changes.
    virtual void AttachEditorDependency() {}
};

class IDesignEditorInstance {
public:
    virtual ~IDesignEditorInstance() = default;
    virtual IDesign* GetIDesign() const = 0;
};

class IProjectTreeItem {
public:
    virtual ~IProjectTreeItem() = default;
    virtual AString GetTreeItemName() const = 0;
};

class IProject {
public:
    virtual ~IProject() = default;
    virtual AString GetProjectName() const = 0;
    // The design instance the user works on, or null.
    virtual IDesignEditorInstance* GetActiveDesignInstance() const = 0;
    // Takes ownership of a design inserted into the project.
    virtual void AddDesign(IDesign* design) = 0;
    // The project's name check: true when the project reports the name (it may not be
    // given to a new object of the project).
    virtual bool IsNameReported(const AString& /*name*/) const { return false; }
    // The project's tree item of a kind (1: the project's own item), or null.
    virtual IItem* GetProjectItem(int /*kind*/) { return nullptr; }
    // A number no design instance of the project has yet (1, 2, ...).
    virtual int NewInstanceId() { return 0; }
    // Makes sure later NewInstanceId calls answer more than `id` (after reading a project).
    virtual void ReserveInstanceId(int /*id*/) {}
    // Inserts a new design of a design type (a product's kind name) under a design
    // instance; false with `failed` set and `message` saying why when the project cannot.
    // The stand-in project knows no product that makes such designs.
    virtual bool InsertNewDesign(const AString& type, const AString& name, const AString& text,
                                 IDesignInstance* parent, bool& failed, AString& message);
    // The project's design manager (its folders), or null.
    virtual IDesignMgr* GetDesignMgr() { return nullptr; }
    // The project's variables ('$' names), or null when it has none.
    virtual IVariableServer* GetProjectVariables() { return nullptr; }
    // The host's hold state of the project (while on hold, editors are not brought in step).
    virtual bool IsOnHold() const { return false; }
    // The project's material definitions (its material list and library), or null.
    virtual CMaterialDefMgr* GetMaterialManager() { return nullptr; }

    // The project file; the empty name while the project has never been saved.
    virtual LongFileName GetFileName() const { return LongFileName(); }
    // A design's solutions were written to its solution file at the end of a save
    // (`complete`: all of them); the stand-in project counts the calls.
    virtual void OnSolutionsSaved(bool /*complete*/) {}
    // Whether other live processes may work on the project's results while this one has it
    // open (the host opened it to read, sharing it): its designs then leave their temp
    // folders as they find them, neither emptied when the designs are read nor removed when
    // they close. False: this process holds the project alone.
    virtual bool AreResultsShared() const { return false; }
    // Whether the host opened the project only to read it (a report, a netlist): its designs
    // then make no folder and write nothing into their results folder, which may be one this
    // process cannot write.
    virtual bool IsOpenedToRead() const { return false; }
    // The folder of the project's results: the project file's path without its extension,
    // followed by ".results/" ("/p/amp.tvp" gives "/p/amp.results/"); the empty name while
    // the project has no file.
    virtual LongFileName GetResultsFolder() const;
};

// The stand-in host's project: a name, its designs and the active design instance (not owned).
class CProject : public IProject, public IProjectTreeItem, public IItem {
public:
    explicit CProject(const AString& name) : m_name(name) { m_designMgr.SetDesigns(&m_designs); }
    CProject(const CProject&) = delete;
    CProject& operator=(const CProject&) = delete;
    ~CProject() override
    {
        // The project closes: every design closes its windows first, then the designs go in
        // reverse order (a later design may refer to an earlier one).
        for (const auto& design : m_designs) design->CloseAllWindows();
        while (!m_designs.empty()) m_designs.pop_back();
    }
    // Takes the design out of the project and destroys it; every design of the project
    // closes its windows first (a window of another design may show the one removed).
    // False when the project does not hold the design.
    bool RemoveDesign(IDesign* design);
    AString GetProjectName() const override { return m_name; }
    AString GetTreeItemName() const override { return m_name; }
    AString GetItemText() override { return m_name; }
    IItem* GetProjectItem(int kind) override { return kind == 1 ? this : nullptr; }
    int NewInstanceId() override { return ++m_lastInstanceId; }
    void ReserveInstanceId(int id) override
    {
        if (id > m_lastInstanceId) m_lastInstanceId = id;
    }
    // Names the project reports (compared ignoring case).
    void AddReportedName(const AString& name) { m_reported.push_back(name); }
    bool IsNameReported(const AString& name) const override
    {
        for (const AString& n : m_reported)
            if (n.EqualsNoCase(name)) return true;
        return false;
    }
    IDesignEditorInstance* GetActiveDesignInstance() const override { return m_active; }
    void SetActiveDesignInstance(IDesignEditorInstance* instance) { m_active = instance; }
    // The design's editor is made to depend on it.
    void AddDesign(IDesign* design) override
    {
        if (!design) return;
        m_designs.emplace_back(design);
        design->AttachEditorDependency();
    }
    const std::vector<std::unique_ptr<IDesign>>& GetDesigns() const { return m_designs; }
    IDesignMgr* GetDesignMgr() override { return &m_designMgr; }
    CDesignMgr& DesignMgr() { return m_designMgr; }
    IVariableServer* GetProjectVariables() override { return &m_variables; }
    VariableServer& ProjectVariables() { return m_variables; }
    const VariableServer& ProjectVariables() const { return m_variables; }
    bool IsOnHold() const override { return m_onHold; }
    void SetOnHold(bool on) { m_onHold = on; }
    CMaterialDefMgr* GetMaterialManager() override { return &m_materials; }
    const CMaterialDefMgr& Materials() const { return m_materials; }

    LongFileName GetFileName() const override { return m_file; }
    // The host sets it when the project is read from a file or saved to one.
    void SetFileName(const LongFileName& file) { m_file = file; }
    void OnSolutionsSaved(bool complete) override
    {
        ++m_solutionSaves;
        m_lastSaveComplete = complete;
    }
    int GetSolutionSaveCount() const { return m_solutionSaves; }
    bool AreResultsShared() const override { return m_resultsShared; }
    void SetResultsShared(bool shared) { m_resultsShared = shared; }
    bool IsOpenedToRead() const override { return m_openedToRead; }
    void SetOpenedToRead(bool toRead) { m_openedToRead = toRead; }
    bool GetLastSolutionSaveComplete() const { return m_lastSaveComplete; }

private:
    AString m_name;
    LongFileName m_file;
    int m_solutionSaves = 0;
    bool m_lastSaveComplete = false;
    bool m_resultsShared = false;
    bool m_openedToRead = false;
    CDesignMgr m_designMgr;
    VariableServer m_variables;
    CMaterialDefMgr m_materials;
    IDesignEditorInstance* m_active = nullptr;
    bool m_onHold = false;
    int m_lastInstanceId = 0;
    std::vector<AString> m_reported;
    std::vector<std::unique_ptr<IDesign>> m_designs;
};
