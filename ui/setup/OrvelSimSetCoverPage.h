// The setup wizard's cover page: the user names the analysis, picks its type and category
// from the table of analysis kinds and may disable it; Next creates the setup of that
// kind and the page that edits it. The cover page owns the pages it created, and the
// setup it created until Finish hands that over.
#pragma once

#include "ui/setup/OrvelSimSetupWizardDlg.h"

#include <functional>
#include <memory>
#include <vector>

class COrvelSimSetup;
class COrvelSimSetupMgr;
class IDesignInstance;
class OrvelSimSetupPP;

// One row of the table of analysis kinds: type, category (may be empty), the page that
// edits the kind (null while the kind has none), the type name and the block type code.
struct AnalysisTypeRow {
    const wchar_t* type;
    const wchar_t* category;
    OrvelSimSetupPP* (*createPage)(COrvelSimSetup* setup, IDesignInstance* instance, bool newSetup);
    const wchar_t* typeName;
    int blockType;
};
extern const AnalysisTypeRow AnalysisTypeTable[11];

// A drop-down list that tells its page of the user's choice when the user leaves it.
class CCoverPageList : public CComboBox {
public:
    std::function<void()> onLeave;
    void OnKillFocus(CWnd*) override
    {
        if (onLeave) onLeave();
    }
};

class OrvelSimSetCoverPage : public CWizardPage {
public:
    enum { IDD = 3011, IDC_DISABLE = 3006, IDC_TYPE = 3007, IDC_NAME = 3009, IDC_CATEGORY = 3013,
           IDC_CATEGORY_LABEL = 3022 };
    enum { IDS_NAME_USED = 34513 };

    explicit OrvelSimSetCoverPage(IDesignInstance* instance);
    // Deletes the pages it created and a setup it still owns.
    ~OrvelSimSetCoverPage() override;

    // The page of the setup's kind, bound to it with the setup's name; null for none or a
    // kind without page. The caller adds it to the wizard.
    OrvelSimSetupPP* AddPageForSetup(COrvelSimSetup* setup);
    OrvelSimSetupPP* CreatePageForSetup(COrvelSimSetup* setup);
    // A new setup of that type named as the cover page says, with its host-side setup,
    // stored in the wizard; null when the design makes no setup of that type.
    COrvelSimSetup* CreateSetupOfKind(int type);
    // With `destroy`, the setup the cover page created goes (host-side setup included);
    // either way the cover page no longer owns it.
    void DiscardCreatedSetup(bool destroy);
    // The name made unique among the setup manager's blocks.
    void ProposeName(AString& name) const;
    // The name check at Finish; hands a created setup over when it passes.
    bool FinishCheck();
    bool OwnsCreatedSetup() const { return m_ownsCreatedSetup; }

    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    void DoDataExchange(CDataExchange* dx) override;
    LRESULT OnWizardNext() override;
    void OnWizardCancel() override { DiscardCreatedSetup(true); }
    // The user's choices in the two lists.
    void OnTypeSelected();
    void OnCategorySelected();

private:
    COrvelSimSetupMgr* GetSetupMgr() const;
    // The table row of the selected type and category, or null.
    const AnalysisTypeRow* SelectedRow() const;
    void SelectRowOf(const OrvelSimSetupPP* page);
    void ShowError(const AString& text);

    IDesignInstance* m_instance;
    CCoverPageList m_typeList;
    CCoverPageList m_categoryList;
    int m_disabled = BST_UNCHECKED;
    int m_selectedType = -1;
    int m_selectedCategory = -1;
    OrvelSimSetupPP* m_currentPage = nullptr;
    std::vector<std::unique_ptr<OrvelSimSetupPP>> m_createdPages;
    COrvelSimSetup* m_createdSetup = nullptr;
    bool m_ownsCreatedSetup = false;
    bool m_windowCreated = false;
};
