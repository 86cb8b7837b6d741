// Output nodes: one quantity an analysis setup is asked to report (a net voltage, a
// component quantity, a variable, a harmonic, a typed-in noise output or a noisy device),
// stored as a "Quantity" block and named in lists, trees and the netlist.
#pragma once

#include "platform/host/core/AString.h"
#include "platform/host/core/Block.h"
#include "platform/host/core/Streamio.h"

class IDesignInstance;

// The kind of a node; stored by name ("Unknown", "CompInst", ...).
enum NodeType : int {
    kNodeUnknown = 0,
    kNodeCompInst = 1,
    kNodeVariable = 2,
    kNodeNet = 3,
    kNodeHarmonics = 4,
    kNodeCustom = 5,
    kNodeOwner = 6,
};
inline constexpr int kNodeTypeCount = 7;
extern const wchar_t* const kNodeTypeNames[kNodeTypeCount];

class CNode : public virtual io::CStreamio_block_object {
public:
    // An empty node (type Unknown, no unit type) of the design instance (may be null).
    explicit CNode(IDesignInstance* design);
    // A component quantity (CompInst).
    CNode(IDesignInstance* design, const AString& compName, const AString& compId, const AString& quantity,
          int unitType);
    // A net quantity (Net): CompName is the net's name.
    CNode(IDesignInstance* design, const AString& netName, const AString& quantity, int unitType);
    // Any other kind: a quantity name alone.
    CNode(IDesignInstance* design, const AString& quantity, int nodeType, int unitType);
    CNode(const CNode&) = default;
    CNode& operator=(const CNode&) = default;
    ~CNode() override = default;

    // Reads the items of a node from its "Quantity" block; absent items leave their
    // fields as they are. Always 0.
    virtual io::ReadError ReadFromBlock(const io::CBlock& block);
    // The name shown in lists and written into the netlist.
    virtual AString GetOutputName() const;
    // The name that identifies the node within one output tree; empty without a design.
    virtual AString GetKey() const;
    // The path of a design instance below the top level (empty for the top level).
    virtual AString GetInstancePath(IDesignInstance* instance) const;

    AString GetItemName() const override { return AString(L"Quantity"); }
    io::ReadError DoDataExchange(io::CBlock& block, bool read) override;
    io::ReadError Read(const io::CBlock& block) override { return ReadFromBlock(block); }
    // Appends the node's "Quantity" block to `block`.
    bool Write(io::CBlock& block) override;

    IDesignInstance* GetDesign() const { return m_design; }
    void SetDesign(IDesignInstance* design) { m_design = design; }
    const AString& GetCompID() const { return m_compId; }
    const AString& GetCompName() const { return m_compName; }
    AString GetQuantityName() const { return m_quantityName; }
    bool IsSelected() const { return m_selected; }
    void SetSelected(bool selected) { m_selected = selected; }
    int GetGroup() const { return m_group; }
    void SetGroup(int group) { m_group = group; }
    int GetNodeType() const { return m_nodeType; }
    void* GetTreeItem() const { return m_treeItem; }
    void SetTreeItem(void* item) { m_treeItem = item; }
    int GetUnitType() const { return m_unitType; }

protected:
    // The six base items, in stored order.
    void WriteBaseItems(io::CBlock& block) const;
    // Whether the design is set and is not the top-level instance.
    bool IsBelowTopLevel() const;
    // The name of the node's design instance (keys).
    AString GetDesignInstanceName() const;

    IDesignInstance* m_design;
    AString m_compId;
    AString m_compName;
    AString m_quantityName;
    bool m_selected = false;
    int m_group = 1;
    int m_nodeType;
    void* m_treeItem = nullptr;
    int m_unitType;
};
