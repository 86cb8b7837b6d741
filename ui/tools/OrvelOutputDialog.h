// The output dialog the setup pages open to choose a setup's output quantities or noise
// outputs: the chosen outputs listed by name, the filter check boxes and a find field whose
// text "Add" and "Add Custom" take. It hands back the nodes it was given (less those
// deleted from the list) and the nodes named through the find field; the output tree itself
// is not built here.
#pragma once

#include "engine/PrintNames.h"
#include "platform/mfc/DialogResizer.h"

#include <functional>
#include <memory>
#include <vector>

class CNode;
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

class COrvelOutputDialog : public CResizableDialog {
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
    // (design instance, setup page, hide in-outs, hide inputs, hide outputs, hide
    // sub-circuits, allow custom outputs, output kind, parent). The filter flags are read
    // from the desktop's option store.
    COrvelOutputDialog(IDesignInstance* instance, OrvelSimSetupPP* page, bool hideInOuts, bool hideInputs,
                       bool hideOutputs, bool hideSubCircuits, bool allowCustom, int outputKind,
                       CWnd* parent = nullptr);
    ~COrvelOutputDialog() override;

    // The preselection: copies of the nodes (the caller keeps its own).
    void SetSelectedNodes(const std::vector<CNode*>& nodes);
    // After OK, the chosen nodes; they belong to the dialog and die with it.
    void GetSelectedNodes(std::vector<CNode*>& nodes) const;
    int GetOutputKind() const { return m_outputKind; }
    // One selection only (the device noise outputs).
    bool IsSingleSelection() const { return m_outputKind == 3; }

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    // Writes the filter flags to the option store and collects the chosen nodes.
    void OnOK() override;
    void OnFilterChanged();
    void OnFindChanged();
    // The node named by the find text is chosen: a node of the dialog of that output name
    // (ignoring case), else a new one: "Q(x)" a net quantity, any other name a harmonic
    // output (kinds 0 and 2) or a noisy device (kinds 1 and 3).
    void OnAdd();
    // A typed-in output (node type "Custom") of the find text, unless a node has that name.
    void OnAddCustom();
    // The list's selected entry is no longer chosen.
    void OnDelete();
    DECLARE_MESSAGE_MAP()

private:
    // The section of the option store: the product's name and "\Output dialog setting".
    AString SettingsSection() const;
    CNode* FindNode(const AString& outputName) const;
    void Choose(CNode* node);
    void EnableAddButtons();

    IDesignInstance* m_instance;
    OrvelSimSetupPP* m_page;
    int m_outputKind;
    bool m_hide[4];  // in-outs, inputs, outputs, sub-circuits
    bool m_allowCustom;
    int m_show[4] = {1, 0, 1, 0};  // in-outs, inputs, outputs, sub-circuits
    AString m_find;
    COutputFindEdit m_findEdit;
    // The nodes of the dialog: the preselection's copies and the nodes made here, in order.
    std::vector<std::unique_ptr<CNode>> m_nodes;
    std::vector<CNode*> m_result;
};
