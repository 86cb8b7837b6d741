// The check-box trees of the output dialog: every quantity a setup could report, in folders
// of nets, components, sub-circuits, harmonics, noise devices and typed-in outputs, one leaf
// with a check box per quantity. The tree makes one output node per leaf and keeps them all
// by key, so that what the user ticked survives a refill of the tree.
#pragma once

#include "platform/mfc/TreeCtrl.h"
#include "ui/tools/Node.h"

#include <map>
#include <memory>
#include <set>
#include <vector>

class IComponent;
class ICircuit;
class IDesignInstance;
class OrvelSimSetupPP;
class Property;

// The generic tree: variables, the quantity properties of nets and components (by direction:
// inputs, outputs, in-outs) and sub-circuits. It draws and toggles the check boxes itself.
class COutputTreeCtrl : public CTreeCtrl {
public:
    using NodeList = std::vector<CNode*>;
    // The sections one level of a tree is filled with.
    enum Section { kSectionVariables, kSectionNets, kSectionComponents, kSectionHarmonics, kSectionSources, kSectionOthers };
    // The message the tree sends its parent after a click on a leaf (the platform's first
    // user message plus 1): the tree's control id and the leaf's data, its node's key.
    static constexpr UINT kClickMessage = 0x0400 + 1;
    // Images of the item image list (bitmap 1573).
    enum Image {
        kImageInOut = 0,
        kImageQuantity = 1,
        kImageInput = 2,
        kImageComponent = 7,
        kImageVariables = 10,
        kImageNets = 11,
        kImageNet = 12,
        kImageHarmonics = 14,
        kImageHarmonic = 15,
        kImageSubcircuit = 16,
        kImageOthers = 17,
        kImageCustom = 18,
        kImageDevices = 19,
    };

    COutputTreeCtrl();
    ~COutputTreeCtrl() override;

    // Both take effect at the next fill.
    void SetFilter(bool showInputs, bool showOutputs, bool showInOuts, bool showSubCircuits);
    void SetMode(bool bitmapMode, bool singleSelection);
    bool IsBitmapMode() const { return m_bitmapMode; }
    bool IsSingleSelection() const { return m_singleSelection; }

    // The first build for the design instance: every node shown goes to `nodes`; the
    // preselected nodes (the caller's) give their selection to the nodes of their keys.
    void Initialize(IDesignInstance* instance, NodeList& nodes, const std::vector<CNode*>& preselected);
    // A refill after a filter change, keeping selections and which folders are open.
    void Rebuild(NodeList& nodes);
    // Appends every selected node, in key order.
    void CollectSelected(std::vector<CNode*>& selected) const;
    // The node a leaf shows, or null (a folder).
    CNode* FindNode(HTREEITEM item) const;
    CNode* FindNodeByKey(const AString& key) const;
    // Every node the tree made, by key (the tree owns them).
    const std::map<AString, std::unique_ptr<CNode>>& GetNodeMap() const { return m_nodes; }
    // The leaf chosen last in single-selection mode (null: none).
    HTREEITEM GetCurrentItem() const { return m_current; }
    // Makes the node's leaf the current one of single selection (the node that was current
    // is no longer chosen).
    void MakeCurrent(CNode* node);
    // The text appended to every label.
    const AString& GetFiller() const { return m_filler; }

    // A typed-in output under the custom parent (nothing without a design, its circuit or a
    // custom parent).
    virtual void AddCustom(const AString& text, NodeList& nodes);
    virtual void FillLevel(int level, HTREEITEM parent, IDesignInstance* instance, NodeList& nodes);
    virtual void FillSection(int level, HTREEITEM parent, IDesignInstance* instance, NodeList& nodes, int section);
    virtual void AddNetQuantity(int level, HTREEITEM parent, IDesignInstance* instance, const AString& net,
                                const Property& quantity, NodeList& nodes);
    virtual void AddNode(int level, HTREEITEM parent, IDesignInstance* instance, const AString& quantityName,
                         NodeList& nodes, int nodeType, int unitType);
    virtual void AddComponentQuantity(int level, HTREEITEM parent, IDesignInstance* instance, IComponent& component,
                                      const Property& quantity, NodeList& nodes);
    virtual AString GetComponentLabel(const IComponent& component);
    virtual AString GetSubcircuitLabel(IDesignInstance* instance);

    // The tree is drawn again: each leaf's check image shows its node's selection.
    void Repaint();

protected:
    // A click on a leaf's check image toggles its node; every click on a leaf tells the
    // parent; the platform's own handling follows.
    void OnLButtonDown(HTREEITEM item, UINT hit) override;

    // The sections of one level, in order.
    virtual std::vector<int> GetSections() const;
    // Inserts the leaf of a node (the candidate is taken unless a node of its key exists)
    // when `show` is set and the level is the top or sub-circuits are shown; answers the
    // leaf, or null when it is not shown.
    HTREEITEM AddLeaf(int level, HTREEITEM parent, const AString& label, int image, std::unique_ptr<CNode> candidate,
                      NodeList& nodes, bool show);
    // A folder under parent (null while a hidden level is filled, or without a parent).
    HTREEITEM InsertFolder(HTREEITEM parent, const AString& label, int image);
    // The level a sub-circuit component places: a folder filled at the next level when
    // sub-circuits are shown; otherwise its nodes are made without items.
    void FillSubcircuit(int level, HTREEITEM parent, IDesignInstance* sub, NodeList& nodes);
    // The circuit of a level: the instance's design's, and below the top level only when
    // that design is of the same product as its parent's.
    ICircuit* CircuitOfLevel(int level, IDesignInstance* instance) const;
    // Tells the parent of a click on the leaf.
    void NotifyParent(HTREEITEM item);
    // The current leaf is no longer chosen, and none is current.
    void ClearCurrent();

    IDesignInstance* GetDesignInstance() const { return m_instance; }
    bool ShowsInputs() const { return m_showInputs; }
    bool ShowsOutputs() const { return m_showOutputs; }
    bool ShowsInOuts() const { return m_showInOuts; }
    bool ShowsSubCircuits() const { return m_showSubCircuits; }
    bool IsReusing() const { return m_reuse; }
    // Whether the fill that runs has shown a leaf of the key.
    bool IsShown(const AString& key) const { return m_shown.count(key) > 0; }
    void SetCustomParent(HTREEITEM parent) { m_customParent = parent; }
    HTREEITEM GetCustomParent() const { return m_customParent; }

private:
    // The item path the expansion map keeps: each label, trimmed, followed by ".".
    AString ItemPath(HTREEITEM item) const;
    void StoreExpansion(HTREEITEM first);
    void RestoreExpansion(HTREEITEM first);
    // Fills level 0 and recreates the typed-in outputs of the nodes.
    void Fill(NodeList& nodes, const std::vector<CNode*>& custom);

    int m_columnCount = 1;
    int m_checkWidth = 0;
    AString m_filler;
    bool m_singleSelection = false;
    bool m_bitmapMode = true;
    HTREEITEM m_current = nullptr;
    bool m_showInputs = false;
    bool m_showOutputs = true;
    bool m_showInOuts = true;
    bool m_showSubCircuits = false;
    bool m_reuse = false;
    std::map<AString, int> m_expansion;
    IDesignInstance* m_instance = nullptr;
    std::map<AString, std::unique_ptr<CNode>> m_nodes;
    // The keys shown by the fill that runs (a key gets one leaf).
    std::set<AString> m_shown;
    // Depth of hidden levels being filled, and the levels on the way down.
    int m_hidden = 0;
    std::set<IDesignInstance*> m_filling;
    HTREEITEM m_customParent = nullptr;
};

// The product's tree: net voltages, component currents (all component quantities for DC and
// transient setups), sub-circuits and the harmonics of the setup being edited.
class COrvelOutputTreeCtrl : public COutputTreeCtrl {
public:
    explicit COrvelOutputTreeCtrl(OrvelSimSetupPP* page) : m_page(page) {}

    void FillLevel(int level, HTREEITEM parent, IDesignInstance* instance, NodeList& nodes) override;
    void FillSection(int level, HTREEITEM parent, IDesignInstance* instance, NodeList& nodes, int section) override;
    void AddNode(int level, HTREEITEM parent, IDesignInstance* instance, const AString& quantityName, NodeList& nodes,
                 int nodeType, int unitType) override;
    void AddComponentQuantity(int level, HTREEITEM parent, IDesignInstance* instance, IComponent& component,
                              const Property& quantity, NodeList& nodes) override;
    AString GetComponentLabel(const IComponent& component) override;
    AString GetSubcircuitLabel(IDesignInstance* instance) override;
    // A product quantity leaf: a net's (node type Net) or a component's (CompInst) quantity,
    // `name` the net or the component's netlist name.
    virtual void AddQuantity(int level, HTREEITEM parent, IDesignInstance* instance, const AString& name,
                             const AString& quantityName, const AString& componentId, NodeList& nodes, int nodeType);
    // Whether nets that carry a voltage probe are listed.
    virtual bool ListsProbedNets() const { return false; }

protected:
    std::vector<int> GetSections() const override;
    void FillNets(int level, HTREEITEM parent, IDesignInstance* instance, NodeList& nodes);
    void FillComponents(int level, HTREEITEM parent, IDesignInstance* instance, NodeList& nodes);
    void FillHarmonics(int level, HTREEITEM parent, IDesignInstance* instance, NodeList& nodes);
    // A component's folder with its "I" leaf; answers the folder.
    HTREEITEM AddCurrentFolder(int level, HTREEITEM parent, IDesignInstance* instance, const AString& name,
                               const AString& componentId, NodeList& nodes);

    OrvelSimSetupPP* m_page;

private:
    HTREEITEM m_topNets = nullptr;
    IDesignInstance* m_topInstance = nullptr;
};

// The noise-output tree: net voltages (probed nets too), the currents of the sources, in
// device mode the noisy devices (one may be chosen), and the typed-in outputs under "Others".
class COrvelNoiseOutputTreeCtrl : public COrvelOutputTreeCtrl {
public:
    COrvelNoiseOutputTreeCtrl(OrvelSimSetupPP* page, bool deviceMode)
        : COrvelOutputTreeCtrl(page), m_deviceMode(deviceMode)
    {
    }
    void FillSection(int level, HTREEITEM parent, IDesignInstance* instance, NodeList& nodes, int section) override;
    bool ListsProbedNets() const override { return true; }
    bool IsDeviceMode() const { return m_deviceMode; }

protected:
    std::vector<int> GetSections() const override;

private:
    void FillSources(int level, HTREEITEM parent, IDesignInstance* instance, NodeList& nodes);

    bool m_deviceMode;
};
