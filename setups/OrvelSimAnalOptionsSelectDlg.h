// The "Select Solution Options" dialog: lists the design's options blocks after
// "(Default Options)", creates, edits, clones and removes them, and on OK applies the
// changes to the design as undoable commands and answers the chosen name.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "platform/mfc/Dialog.h"

class COrvelSimAnalysisOptions;
class COrvelSimSetupMgr;
class CCSCircuit;
class IDesignInstance;

// A list box that tells its dialog of the user's selection when the user leaves it (or
// types into it).
class COptionsBlockList : public CComboBox {
public:
    std::function<void()> onSelChange;
    void OnKillFocus(CWnd* newWnd) override;
    void OnChar(UINT ch, UINT repeat, UINT flags) override;
};

class COrvelSimAnalOptionsSelectDlg : public CDialog {
public:
    enum { IDD = 3148, IDC_LIST = 1006, IDC_NEW = 3, IDC_EDIT = 4, IDC_CLONE = 6, IDC_REMOVE = 7 };
    enum { IDS_IN_USE = 38635 };
    static const wchar_t* const kDefaultOptions;  // "(Default Options)"

    COrvelSimAnalOptionsSelectDlg(IDesignInstance* instance, const AString& currentName, int analysisKind,
                                  CWnd* parent = nullptr);
    ~COrvelSimAnalOptionsSelectDlg() override;

    // After OK: the chosen entry's text.
    const AString& GetOptionName() const { return m_optionName; }

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void OnOK() override;
    void OnSelChange();
    void OnNew();
    void OnEdit();
    void OnClone();
    void OnRemove();

    DECLARE_MESSAGE_MAP()

private:
    COrvelSimSetupMgr* GetSetupMgr() const;
    CCSCircuit* GetDesign() const;
    int GetSelection() const;
    AString GetEntry(int index) const;
    // Inserts the name at its sorted place and selects it.
    void AddAndSelect(const AString& name);
    // The block behind an entry: a new block, an edited copy or the design's block.
    COrvelSimAnalysisOptions* FindBlock(const AString& name) const;
    bool IsNameFree(const AString& name) const;
    void MakeUniqueName(AString& name) const;
    std::vector<AString> NamesInUse() const;
    // Runs the options dialog on the block; true on OK.
    bool RunOptionsDialog(COrvelSimAnalysisOptions* block, bool viewOnly);

    COptionsBlockList m_list;
    IDesignInstance* m_instance;
    int m_selected = -1;
    AString m_optionName;
    int m_analysisKind;
    std::vector<std::unique_ptr<COrvelSimAnalysisOptions>> m_newBlocks;
    std::vector<COrvelSimAnalysisOptions*> m_removedBlocks;
    std::vector<std::pair<COrvelSimAnalysisOptions*, std::unique_ptr<COrvelSimAnalysisOptions>>> m_edited;
};
