// The project-tree items of a circuit design's ports and sources, and the command target of
// the "Excitations" folder's menu.
#pragma once

#include "platform/host/design/Item.h"
#include "platform/mfc/CmdTarget.h"

class CCSCircuitItem;
class CCSPort;
class CCSSource;

// The command target of the excitation menu (insert current source, voltage source, port).
// The folder that contains it tells it its design instance.
class CCSExcitationCmdTarget : public CCmdTarget {
public:
    CCSExcitationCmdTarget() = default;
    void SetDesignInstance(CCSCircuitItem* instance) { m_instance = instance; }
    CCSCircuitItem* GetDesignInstance() const { return m_instance; }
    // The last excitation command received (0: none yet).
    UINT GetLastCommand() const { return m_lastCommand; }

protected:
    void OnInsertCurrentSource() { m_lastCommand = 38440; }
    void OnInsertVoltageSource() { m_lastCommand = 38441; }
    void OnInsertPort() { m_lastCommand = 38442; }

private:
    CCSCircuitItem* m_instance = nullptr;
    UINT m_lastCommand = 0;
    DECLARE_MESSAGE_MAP()
};

// Common part of the port and source items: the instance, the element's command target and
// the number of times the host's property editor was opened on the element.
class CCSElementItem : public IItem {
public:
    CCSElementItem(CCSCircuitItem* instance, CCmdTarget* target) : m_instance(instance), m_target(target) {}
    CCmdTarget* GetItemCmdTarget() override { return m_target; }
    void OnDoubleClickItem() override { EditProperties(); }
    // Opens the host's property editor on the element; without an editor (this build) it
    // is counted and nothing changes.
    virtual bool EditProperties()
    {
        ++m_edits;
        return false;
    }
    int GetEditCount() const { return m_edits; }
    CCSCircuitItem* GetDesignInstance() const { return m_instance; }

private:
    CCSCircuitItem* m_instance;
    CCmdTarget* m_target;
    int m_edits = 0;
};

class CCSPortItem : public CCSElementItem {
public:
    CCSPortItem(CCSCircuitItem* instance, CCSPort* port, CCmdTarget* target)
        : CCSElementItem(instance, target), m_port(port) {}
    AString GetItemText() override;
    int GetItemIcon() override { return 604; }
    CCSPort* GetPort() const { return m_port; }
    CCSPort* GetElement() const { return m_port; }

private:
    CCSPort* m_port;
};

class CCSSourceItem : public CCSElementItem {
public:
    CCSSourceItem(CCSCircuitItem* instance, CCSSource* source, CCmdTarget* target)
        : CCSElementItem(instance, target), m_source(source) {}
    AString GetItemText() override;
    int GetItemIcon() override { return 602; }
    CCSSource* GetSource() const { return m_source; }
    CCSSource* GetElement() const { return m_source; }

private:
    CCSSource* m_source;
};
