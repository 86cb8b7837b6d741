// The output dialog the setup pages open to choose a setup's output quantities or noise
// outputs: the chosen outputs listed by name above a check-box tree of every quantity the
// design offers, with filter check boxes, a find field that follows the tree and names
// quantities for "Add", and "Add Custom" for typed-in noise outputs.
#pragma once

#include "engine/PrintNames.h"
#include "platform/mfc/DialogResizer.h"
#include "platform/mfc/TreeCtrl.h"

#include <functional>
#include <memory>
#include <vector>

class CNode;
class COutputTreeCtrl;
class IDesignInstance;
class OrvelSimSetupPP;

// A deep copy of an output node (a product node stays one).
std::unique_ptr<CNode> CopyOutputNode(const CNode& node);

// The find field: each change of its text reaches the dialog.
class COutputFindEdit : public CEdit {
public:
    std::function<void()> onChange;
    void OnChange() override
    {
        if (onChange) onChange();
    }
};

// The generic dialog over the generic tree.
class COutputDialog : public CResizableDialog {
public:
    enum { IDD = 684 };
    enum {
        IDC_LIST = 1564,
        IDC_DELETE = 1570,
        IDC_TREE = 1568,
        IDC_SHOW_OUTPUTS = 1565,
        IDC_SHOW_INPUTS = 1566,
        IDC_SHOW_INOUTS = 1567,
        IDC_SUBCIRCUITS = 1569,
        IDC_FIND = 1580,
        IDC_FIND_LABEL = 1584,
        IDC_ADD = 1582,
        IDC_ADD_CUSTOM = 1585,
        IDC_LIST_GROUP = 1578,
        IDC_TREE_GROUP = 1579,
    };
    // The delete button's images (bitmap 1576): twelve in three rows of states.
    static constexpr UINT kDeleteBitmap = 1576;
    static constexpr int kDeleteImageCount = 12;

    // (design instance, hide in-outs, hide inputs, hide outputs, hide sub-circuits, allow
    // custom outputs, parent). The filter flags are read from the desktop's option store.
    COutputDialog(IDesignInstance* instance, bool hideInOuts, bool hideInputs, bool hideOutputs, bool hideSubCircuits,
                  bool allowCustom, CWnd* parent = nullptr);
    ~COutputDialog() override;

    // The preselection: copies of the nodes, all of them chosen (the caller keeps its own).
    void SetSelectedNodes(const std::vector<CNode*>& nodes);
    // After OK, the chosen nodes in key order; they belong to the dialog's tree and die
    // with the dialog.
    void GetSelectedNodes(std::vector<CNode*>& nodes) const;
    // The tree while the dialog runs (null before and after).
    COutputTreeCtrl* GetTree() const { return m_tree.get(); }
    // The image of the delete button: 1 normally, then the pushed and disabled rows.
    static int GetDeleteImage(bool pushed, bool disabled);

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    // Writes the filter flags to the option store and collects the chosen nodes.
    void OnOK() override;
    void OnFilterChanged();
    void OnFindChanged();
    // The node named by the find text is chosen, else every node whose output name begins
    // with it (wildcards "*" and "?" allowed; one in single selection).
    void OnAdd();
    // A typed-in output of the find text, unless a node has that name.
    void OnAddCustom();
    // The list's selected entry is no longer chosen (the delete button, or the Delete key
    // in the list).
    void OnDelete();
    BOOL PreTranslateMessage(MSG* msg) override;
    DECLARE_MESSAGE_MAP()

protected:
    virtual COutputTreeCtrl* CreateTree();
    // What the tree tells: a leaf was clicked (its key), or, from the list, a repaint.
    LRESULT OnTreeMessage(UINT message, WPARAM wParam, LPARAM lParam);
    void OnTreeSelChanged(HTREEITEM item);
    bool IsSingleSelection() const;

    IDesignInstance* m_instance;

private:
    // The section of the option store: the product's name and "\Output dialog setting".
    AString SettingsSection() const;
    void ApplyFilter();
    void SortNodeList();
    // The node whose output name equals the text ignoring case (bisection), or null.
    CNode* FindNode(const AString& outputName) const;
    // Whether a node's output name matches the text as a prefix pattern.
    static bool MatchesPattern(const CNode& node, const AString& text);
    void Choose(CNode* node);
    void EnableAddButtons(bool allowCustom);
    CComboBox* List() const;
    void RepaintTree();

    bool m_hide[4];  // in-outs, inputs, outputs, sub-circuits
    bool m_allowCustom;
    int m_show[4] = {1, 0, 1, 0};  // in-outs, inputs, outputs, sub-circuits
    AString m_find;
    COutputFindEdit m_findEdit;
    std::unique_ptr<COutputTreeCtrl> m_tree;
    // The preselection's copies on entry.
    std::vector<std::unique_ptr<CNode>> m_preselected;
    // The chosen nodes after OK.
    std::vector<CNode*> m_result;
    // Every node the tree shows, sorted by output name ignoring case.
    std::vector<CNode*> m_nodeList;
    bool m_findGuard = false;
};

// The product's dialog: the tree and the caption of its output kind (0 outputs, 1 noise
// outputs, 2 custom noise outputs, 3 one noisy device).
class COrvelOutputDialog : public COutputDialog {
public:
    // (design instance, setup page, hide in-outs, hide inputs, hide outputs, hide
    // sub-circuits, allow custom outputs, output kind, parent).
    COrvelOutputDialog(IDesignInstance* instance, OrvelSimSetupPP* page, bool hideInOuts, bool hideInputs,
                       bool hideOutputs, bool hideSubCircuits, bool allowCustom, int outputKind,
                       CWnd* parent = nullptr);
    int GetOutputKind() const { return m_outputKind; }

    BOOL OnInitDialog() override;

protected:
    COutputTreeCtrl* CreateTree() override;

private:
    OrvelSimSetupPP* m_page;
    int m_outputKind;
};
