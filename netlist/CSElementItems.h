// The project-tree items of a circuit design's ports and sources, the command target of the
// excitation menu, and the value parser the port and source dialogs run with.
#pragma once

#include "platform/host/design/Item.h"
#include "platform/host/schematic/Property.h"
#include "platform/host/values/Variable.h"
#include "platform/mfc/CmdTarget.h"

#include <initializer_list>
#include <vector>

class CCSCircuitItem;
class CCSPort;
class CCSSource;
class IDesignEditorInstance;
class IProject;

// The command target of the excitation menu: insert an in-circuit current source (38440) or
// voltage source (38441), a port with reference (38442, not available yet). Its owner tells
// it the design instance; every command is disabled without one.
class CCSExcitationCmdTarget : public CCmdTarget {
public:
    CCSExcitationCmdTarget() = default;
    void SetDesignInstance(CCSCircuitItem* instance) { m_instance = instance; }
    CCSCircuitItem* GetDesignInstance() const { return m_instance; }
    // The component names handed to the design editor's insertion, oldest first.
    const std::vector<AString>& GetInsertRequests() const { return m_inserts; }

protected:
    void OnInsertCurrentSource();
    void OnInsertVoltageSource();
    void OnInsertPort();
    void OnUpdateInsert(CCmdUI* ui);

private:
    void Insert(const wchar_t* componentName);

    CCSCircuitItem* m_instance = nullptr;
    std::vector<AString> m_inserts;
    DECLARE_MESSAGE_MAP()
    DECLARE_DYNCREATE(CCSExcitationCmdTarget)
};

// The value parser of the port and source dialogs: a name of one of the instance's
// properties, else of its design's, stands for that property's value; other texts are
// parsed as the host's auto-variable creator parses them.
class MyAutoVariableCreator : public AutoVariableCreator {
public:
    MyAutoVariableCreator(IProject* project, IDesignEditorInstance* instance, const AString& caption = AString());
    ValueBase* ParseText(const AString& text, int defaultUnits, AString& error) override;

private:
    IProject* m_project;
    IDesignEditorInstance* m_instance;
};

// Common part of the two items: the instance, the item id, the modified flag, and the
// editing of an element on an edit copy under the dialogs' value parser.
class CCSElementItem : public IItem {
public:
    CCSElementItem(CCSCircuitItem* instance, int id) : m_instance(instance), m_id(id) {}
    int GetOrderNumber() override { return 101; }
    bool IsItemModified() override { return m_modified; }
    void OnDeselectItem() override;
    bool CanDeleteItem() override { return true; }
    bool CanRenameItem() override { return true; }
    void OnDoubleClickItem() override;
    CCSCircuitItem* GetDesignInstance() const { return m_instance; }
    // Times the element's dialog was run from the item.
    int GetEditCount() const { return m_edits; }

protected:
    // The address the property editor knows the element by.
    virtual const void* GetPropertyOwner() const = 0;
    // Runs the element's dialog on a new edit copy and commits it on OK.
    virtual void EditElement() = 0;
    // Shows the property list in the desktop's property editor with tabs of the kinds.
    void ShowProperties(const PropList* properties, std::initializer_list<int> tabKinds);
    // The desktop's message box with a module string.
    int Ask(unsigned stringId, unsigned type);

    CCSCircuitItem* m_instance;
    int m_id;
    bool m_modified = false;

private:
    int m_edits = 0;
};

class CCSPortItem : public CCSElementItem {
public:
    CCSPortItem(CCSCircuitItem* instance, CCSPort* port, int id) : CCSElementItem(instance, id), m_port(port) {}
    AString GetItemText() override;
    int GetItemIcon() override;
    void OnSelectItem() override;
    void OnDeleteItem() override;
    bool OnRenameItem(const AString& name, bool flag) override;
    void* GetInterface(int id) override;
    int GetID() const { return m_id; }
    void SetID(int) {}
    // Fills the desktop's property editor with the port component's properties.
    bool EditProperties();
    CCSPort* GetPort() const { return m_port; }
    CCSPort* GetElement() const { return m_port; }

protected:
    const void* GetPropertyOwner() const override { return m_port; }
    void EditElement() override;

private:
    CCSPort* m_port;
};

class CCSSourceItem : public CCSElementItem {
public:
    CCSSourceItem(CCSCircuitItem* instance, CCSSource* source, int id) : CCSElementItem(instance, id), m_source(source) {}
    AString GetItemText() override;
    int GetItemIcon() override;
    void OnSelectItem() override;
    void OnDeleteItem() override;
    bool OnRenameItem(const AString& name, bool flag) override;
    // The excitation menu, served by the excitation folder's command target.
    void InsertRightClickMenuItems(CMenu& menu, std::vector<CCmdTarget*>& targets) override;
    void* GetInterface(int id) override { return id == 0 || id == 1 ? this : nullptr; }
    int GetID() const { return 0; }
    void SetID(int) {}
    bool EditProperties();
    CCSSource* GetSource() const { return m_source; }
    CCSSource* GetElement() const { return m_source; }

protected:
    const void* GetPropertyOwner() const override { return m_source; }
    void EditElement() override;

private:
    CCSSource* m_source;
};
