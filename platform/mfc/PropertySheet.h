// Stands for MFC property pages and property sheets (CPropertyPage, CPropertySheet):
// pages are child dialogs that a sheet shows one at a time, each under its own tab.
#pragma once

#include "platform/mfc/Dialog.h"

#include <vector>

class CPropertySheet;

class CPropertyPage : public CDialog {
public:
    explicit CPropertyPage(UINT templateId) : CDialog(templateId) {}

    // The tab's text: the title of the page's template ("" when it has none).
    AString GetTitle() const;
    // The page becomes the one shown (its window exists by then).
    virtual BOOL OnSetActive() { return TRUE; }
    // The page is about to be left: its fields are read from the controls; FALSE (a field
    // that does not read) keeps it shown.
    virtual BOOL OnKillActive() { return UpdateData(TRUE); }
    // The sheet's OK reached the page: the platform's confirmation marks it unchanged.
    void OnOK() override { m_modified = false; }
    void OnCancel() override {}
    void SetModified(BOOL changed = TRUE) { m_modified = changed != FALSE; }
    bool IsModified() const { return m_modified; }

private:
    bool m_modified = false;
};

class CPropertySheet : public CWnd {
public:
    CPropertySheet() = default;
    // The window goes with the sheet; the pages are not the sheet's.
    ~CPropertySheet() override;

    // Appends a page; the order of adding is the order of the tabs.
    void AddPage(CPropertyPage* page);
    void RemoveAllPages();
    int GetPageCount() const { return static_cast<int>(m_pages.size()); }
    CPropertyPage* GetPage(int index) const;
    int GetPageIndex(const CPropertyPage* page) const;
    int GetActiveIndex() const { return m_active; }
    CPropertyPage* GetActivePage() const { return GetPage(m_active); }
    // Tabs in several rows (the default) or in one scrolling row.
    void EnableStackedTabs(BOOL stacked) { m_stackedTabs = stacked != FALSE; }
    bool HasStackedTabs() const { return m_stackedTabs; }

    // Creates the sheet as a window of parent (a child window with WS_CHILD) with the
    // given styles and shows its first page. FALSE without pages or when it has a window.
    virtual BOOL Create(CWnd* parent, DWORD style = WS_CHILD | WS_VISIBLE, DWORD exStyle = 0);
    // Shows a page, creating its window on its first activation. The page shown is asked
    // to let go first (OnKillActive); FALSE when it refuses or the index is out of range.
    // Before the sheet has a window it only picks the page shown first.
    BOOL SetActivePage(int index);
    BOOL SetActivePage(CPropertyPage* page) { return SetActivePage(GetPageIndex(page)); }
    // Destroys the pages' windows and the sheet's.
    BOOL DestroyWindow() override;

    CDialog* FindEmbeddedDialog(int id) const override;
    bool SelectTab(int index) override { return SetActivePage(index) != FALSE; }

private:
    std::vector<CPropertyPage*> m_pages;
    int m_active = -1;
    bool m_stackedTabs = true;
};
