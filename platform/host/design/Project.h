// Stands for the host's project objects as the factory sees them: a project (also an
// item of the project tree), its designs and its active design instance.
#pragma once

#include "platform/host/core/AString.h"

#include <memory>
#include <vector>

class IDesign {
public:
    virtual ~IDesign() = default;
    virtual AString GetName() const = 0;
    // The design's interface of an interface id (see DesignBase.h), or null.
    virtual void* GetInterface(int /*kind*/) { return nullptr; }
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
};

// The stand-in host's project: a name, its designs and the active design instance (not owned).
class CProject : public IProject, public IProjectTreeItem {
public:
    explicit CProject(const AString& name) : m_name(name) {}
    AString GetProjectName() const override { return m_name; }
    AString GetTreeItemName() const override { return m_name; }
    IDesignEditorInstance* GetActiveDesignInstance() const override { return m_active; }
    void SetActiveDesignInstance(IDesignEditorInstance* instance) { m_active = instance; }
    void AddDesign(IDesign* design) override
    {
        if (design) m_designs.emplace_back(design);
    }
    const std::vector<std::unique_ptr<IDesign>>& GetDesigns() const { return m_designs; }

private:
    AString m_name;
    IDesignEditorInstance* m_active = nullptr;
    std::vector<std::unique_ptr<IDesign>> m_designs;
};
