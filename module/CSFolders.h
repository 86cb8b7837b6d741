// The project-tree folders a circuit design instance shows besides the host's "Analysis"
// and "Results": "Data" (the control blocks), "Excitations" (the sources), "Ports" and "EM"
// (planar EM sub-design instances), and the command target of the folders' menus.
#pragma once

#include "module/DataBlockItem.h"
#include "netlist/CSElementItems.h"
#include "platform/host/design/Item.h"
#include "platform/mfc/CmdTarget.h"

#include <list>
#include <memory>
#include <unordered_map>
#include <vector>

class CCSCircuitItem;
class CDataBlock;
class CProjectTree;
class IDesignInstance;

// Common part: the instance, the tree and the folder's own tree operations.
class CCSFolderBase : public IItem {
public:
    explicit CCSFolderBase(CCSCircuitItem* instance) : m_instance(instance) {}
    int GetOrderNumber() override { return 10; }
    void* GetInterface(int id) override { return id == 0 || id == 1 ? this : nullptr; }
    CCSCircuitItem* GetDesignInstance() const { return m_instance; }
    // Inserts the folder into the tree under the instance.
    bool InsertIntoTree();

protected:
    CProjectTree* GetTree() const;
    // The desktop's selection of the instance.
    void SelectInstance();
    // Adds the entries of a menu resource of the instance's module to `menu`; false (and a
    // message box) when the menu cannot be loaded.
    bool AddMenuEntries(unsigned menuId, CMenu& menu);
    // Takes an item out of the tree (when it is there).
    void TakeOutOfTree(IItem* item);
    // Inserts an item into the tree under this folder.
    void PutIntoTree(IItem* item);

    CCSCircuitItem* m_instance;
};

class CCSDataBlockItemFolder : public CCSFolderBase {
public:
    explicit CCSDataBlockItemFolder(CCSCircuitItem* instance) : CCSFolderBase(instance) {}
    ~CCSDataBlockItemFolder() override;

    AString GetItemText() override { return m_name; }
    int GetItemIcon() override;
    void OnSelectItem() override { SelectInstance(); }
    void InsertRightClickMenuItems(CMenu& menu, std::vector<CCmdTarget*>& targets) override;

    // Paste of a clipboard object: data blocks only, never an N-port data block.
    bool CanPasteItem(MUndoableObject* object) override;
    void PasteItem(MUndoableObject* object) override;

    void SetMenuId(int id) { m_menuId = id; }
    int GetMenuId() const { return m_menuId; }
    void RemoveAllItems();
    CDataBlockItem* AddBlockItem(CDataBlock* block);
    void RemoveBlockItem(CDataBlock* block);
    // Brings the items in step with the design's block list: refreshes every item, removes
    // the items of blocks that have gone and appends items for new blocks in list order.
    // Linear in the number of blocks and items.
    void SyncBlockItems();
    const std::vector<std::unique_ptr<CDataBlockItem>>& GetItems() const { return m_items; }

private:
    AString m_name = AString(L"Data");
    int m_menuId = 608;
    std::vector<std::unique_ptr<CDataBlockItem>> m_items;
};

// The port and source folders keep one item per element, in the order added, with a map
// from element to item so that each sync is linear.
template <class Element, class ElementItem>
class CCSElementFolder : public CCSFolderBase {
public:
    using CCSFolderBase::CCSFolderBase;
    ~CCSElementFolder() override { RemoveAllItems(); }

    void RemoveAllItems();
    ElementItem* FindItem(const Element* element) const;
    ElementItem* AddItem(Element* element);
    void RemoveItem(const Element* element);
    // Opens the element's item; false when the folder has none for it.
    bool OpenItem(const Element* element);
    std::vector<ElementItem*> GetItemList() const;

protected:
    // The elements of the design's manager in order; false when the design has no manager.
    virtual bool GetElements(std::vector<Element*>& elements) const = 0;
    // One element: remove, refresh or add its item, as the manager holds it or not.
    void SyncOne(Element* element, bool held);
    void SyncAll();
    bool SyncSingle(Element* element, bool show);

private:
    std::list<std::unique_ptr<ElementItem>> m_items;
    std::unordered_map<const Element*, typename std::list<std::unique_ptr<ElementItem>>::iterator> m_index;
    int m_lastItemId = 0;  // the id of the item made last
};

class CCSPortItemFolder : public CCSElementFolder<CCSPort, CCSPortItem> {
public:
    using CCSElementFolder::CCSElementFolder;
    AString GetItemText() override;
    int GetItemIcon() override;
    CCmdTarget* GetItemCmdTarget() override;

    CCSPortItem* AddPortItem(CCSPort* port) { return AddItem(port); }
    void RemovePortItem(CCSPort* port) { RemoveItem(port); }
    bool SyncPortItem(CCSPort* port, bool show) { return SyncSingle(port, show); }
    void SyncPortItems() { SyncAll(); }
    bool OpenPortItem(CCSPort* port) { return OpenItem(port); }

protected:
    bool GetElements(std::vector<CCSPort*>& elements) const override;
};

class CCSExcitationItemFolder : public CCSElementFolder<CCSSource, CCSSourceItem> {
public:
    explicit CCSExcitationItemFolder(CCSCircuitItem* instance);
    AString GetItemText() override;
    int GetItemIcon() override;
    void OnSelectItem() override { SelectInstance(); }
    void InsertRightClickMenuItems(CMenu& menu, std::vector<CCmdTarget*>& targets) override;
    CCmdTarget* GetItemCmdTarget() override { return &m_target; }

    CCSSourceItem* AddSourceItem(CCSSource* source) { return AddItem(source); }
    void RemoveSourceItem(CCSSource* source) { RemoveItem(source); }
    bool SyncSourceItem(CCSSource* source, bool show) { return SyncSingle(source, show); }
    void SyncSourceItems() { SyncAll(); }
    bool OpenSourceItem(CCSSource* source) { return OpenItem(source); }

protected:
    bool GetElements(std::vector<CCSSource*>& elements) const override;

private:
    CCSExcitationCmdTarget m_target;
};

class CEmDesignFolder : public CCSFolderBase {
public:
    explicit CEmDesignFolder(CCSCircuitItem* instance) : CCSFolderBase(instance) {}
    ~CEmDesignFolder() override;
    AString GetItemText() override { return m_name; }
    int GetItemIcon() override;
    void OnSelectItem() override { SelectInstance(); }
    void OnInsertItem() override { m_inserted = true; }
    bool IsItemModified() override { return m_modified; }

    // Inserts the folder under the instance, then tells itself so.
    bool InsertIntoEmTree();
    // Appends the sub-instance unless listed; with the flag it also goes into the tree
    // under the folder (also when it was listed already).
    void AddInstance(IDesignInstance* instance, bool intoTree);
    // False when the folder does not hold it.
    bool RemoveInstance(IDesignInstance* instance, bool fromTree);
    bool Holds(const IDesignInstance* instance) const;
    const std::vector<IDesignInstance*>& GetInstances() const { return m_instances; }
    bool IsInserted() const { return m_inserted; }

private:
    AString m_name = AString(L"EM");
    bool m_modified = false;
    bool m_inserted = false;
    std::vector<IDesignInstance*> m_instances;  // not owned
};

// Routes the commands of the folders' menus to the instance's command target.
class CCSFolderCmdTarget : public CCmdTarget {
public:
    explicit CCSFolderCmdTarget(CCSCircuitItem* instance = nullptr) : m_instance(instance) {}
    CCSCircuitItem* GetDesignInstance() const { return m_instance; }

protected:
    void OnAddSolutionSetup();
    void OnAddSolutionOptions();
    void OnUpdateAddSolutionOptions(CCmdUI* ui);
    void OnReservedFolderHook();
    void OnAddSubstrateDefinition();
    void OnNoEffect() {}
    void OnAnalyze();

private:
    CCSCircuitItem* m_instance;
    DECLARE_MESSAGE_MAP()
    DECLARE_DYNCREATE(CCSFolderCmdTarget)
};
