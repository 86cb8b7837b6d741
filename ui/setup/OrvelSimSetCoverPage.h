// The setup wizard's cover page: the user names the analysis, picks its type and category
// from the table of analysis kinds and may disable it; Next puts the page of that kind
// behind the cover page. CSimSetCoverPage does this with pages alone; OrvelSimSetCoverPage,
// the one in use, also creates the setup of the chosen kind and checks the name against
// the design's setups. The cover page owns the pages it created, and the setup it created
// until Finish hands that over.
#pragma once

#include "ui/setup/OrvelSimSetupWizardDlg.h"

#include <functional>
#include <memory>
#include <vector>

class COrvelSimSetup;
class COrvelSimSetupMgr;
class IDesignInstance;
class OrvelSimSetupPP;

// One row of a table of analysis kinds: type, category (may be empty), the class of the
// page that edits the kind (created empty by it; null: none), the type name proposed for
// a new setup and the data-block type code of the kind.
struct AnalysisTypeRow {
    const wchar_t* type;
    const wchar_t* category;
    const CRuntimeClass* pageClass;
    const wchar_t* typeName;
    int blockType;
};
// The eleven analysis kinds of the product's wizard.
constexpr int kAnalysisTypeRowCount = 11;
extern const AnalysisTypeRow AnalysisTypeTable[kAnalysisTypeRowCount];

// A drop-down list that tells its page of the user's choice when the user leaves it.
class CCoverPageList : public CComboBox {
public:
    std::function<void()> onLeave;
    void OnKillFocus(CWnd*) override
    {
        if (onLeave) onLeave();
    }
};

class CSimSetCoverPage : public CWizardPage {
public:
    enum { IDD = 3011, IDC_DISABLE = 3006, IDC_TYPE = 3007, IDC_NAME = 3009, IDC_CATEGORY = 3013,
           IDC_CATEGORY_LABEL = 3022 };

    // (the design instance the wizard works for, the table of kinds and its row count)
    CSimSetCoverPage(IDesignInstance* owner, const AnalysisTypeRow* table, int rowCount);
    // Deletes the pages it created.
    ~CSimSetCoverPage() override;

    BOOL OnInitDialog() override;
    // Sets the title "Solution Setup" and offers only Next.
    BOOL OnSetActive() override;
    void DoDataExchange(CDataExchange* dx) override;
    // Puts the page of the chosen kind behind the cover page and moves on to it; stays on
    // an empty name (with a beep), a refused name or a kind without page.
    LRESULT OnWizardNext() override;
    // The user's choices in the two lists.
    void OnTypeSelected();
    void OnCategorySelected();

    // The page of the row's kind to show next: the current page when it is of the row's
    // class, else a page of that class created before, else a new one.
    virtual CWizardPage* GetPageForRow(const AnalysisTypeRow& row);
    // The name proposed for a new setup of a kind (the table's type name by default).
    virtual void ProposeName(AString& name) const { (void)name; }

    // The analysis page now behind the cover page, or null.
    CWizardPage* GetCurrentPage() const { return m_currentPage; }
    bool IsDisableChecked() const { return m_disabled == BST_CHECKED; }
    // The row of the page's class, or null.
    const AnalysisTypeRow* RowOfPage(const CWizardPage* page) const;

protected:
    // Next's checks of the name, after it was read and found not empty.
    virtual bool CheckNameForNext() { return true; }
    // The analysis page in the sheet gives way to another kind's: it leaves the sheet.
    virtual void ReleasePage(CWizardPage* page);
    // The table row of the selected type and category, or null.
    const AnalysisTypeRow* SelectedRow() const;
    bool BelongsToRow(const CWizardPage* page, const AnalysisTypeRow& row) const;
    // A page of that class this cover page created, or null.
    CWizardPage* FindCreatedPage(const CRuntimeClass* pageClass) const;
    // The cover page owns the page from now on.
    CWizardPage* AdoptPage(CWizardPage* page);
    IDesignInstance* GetOwner() const { return m_owner; }
    bool IsWindowCreated() const { return m_windowCreated; }
    // Deletes the created pages (a derived cover page may need them gone first).
    void DeleteCreatedPages() { m_createdPages.clear(); }

    CWizardPage* m_currentPage = nullptr;
    std::vector<std::unique_ptr<CWizardPage>> m_createdPages;

private:
    void SelectRowOf(const CWizardPage* page);

    int m_disabled = BST_UNCHECKED;
    CCoverPageList m_typeList;
    CCoverPageList m_categoryList;
    int m_selectedCategory = -1;
    int m_selectedType = -1;
    const AnalysisTypeRow* m_table;
    int m_rowCount;
    IDesignInstance* m_owner;
    bool m_windowCreated = false;
};

class OrvelSimSetCoverPage : public CSimSetCoverPage {
public:
    enum { IDS_NAME_USED = 34513 };

    // Bound to AnalysisTypeTable.
    explicit OrvelSimSetCoverPage(IDesignInstance* instance);
    // Deletes a setup it still owns (host-side setup included) and the pages it created.
    ~OrvelSimSetCoverPage() override;

    // The page of the setup's kind, bound to it with the setup's name and enabled state;
    // null for none or a kind without page. The caller adds it to the wizard.
    OrvelSimSetupPP* AddPageForSetup(COrvelSimSetup* setup);
    // A new page of the setup's kind bound to it; null for a kind without page.
    OrvelSimSetupPP* CreatePageForSetup(COrvelSimSetup* setup);
    // A new setup of that type named as the cover page says, with its host-side setup,
    // stored in the wizard; null when the design makes no setup of that type.
    COrvelSimSetup* CreateSetupOfKind(int type);
    // With `destroy`, the setup the cover page created goes (host-side setup included);
    // either way the cover page no longer owns it.
    void DiscardCreatedSetup(bool destroy);
    // The name made free of the setup manager's blocks and of the design's imported items.
    void ProposeName(AString& name) const override;
    // The name check at Finish (another block's or an imported item's name is taken, the
    // edited setup's own is not).
    bool FinishCheck();
    // At a Finish that passed every check: the setup the cover page created is no longer
    // its own (a Finish refused keeps it, so that Cancel takes it away).
    void HandOverCreatedSetup();
    bool OwnsCreatedSetup() const { return m_ownsCreatedSetup; }

    // The page for the row, bound to a new setup of the row's kind (the current page keeps
    // its setup); null when the design makes no setup of that kind.
    CWizardPage* GetPageForRow(const AnalysisTypeRow& row) override;
    // Cancel: the setup the cover page created goes.
    void OnReset() override { DiscardCreatedSetup(true); }

protected:
    bool CheckNameForNext() override;
    void ReleasePage(CWizardPage* page) override;

private:
    COrvelSimSetupMgr* GetSetupMgr() const;
    void ShowError(const AString& text);

    COrvelSimSetup* m_createdSetup = nullptr;
    bool m_ownsCreatedSetup = false;
};
