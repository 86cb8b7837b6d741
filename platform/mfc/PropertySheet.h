// Stands for MFC property pages and property sheets (CPropertyPage, CPropertySheet):
// pages are child dialogs that a sheet shows one at a time, each under its own tab, or,
// in wizard mode, one after the other behind Back, Next, Finish and Cancel.
#pragma once

#include "platform/mfc/Dialog.h"

#include <memory>
#include <vector>

class CPropertySheet;

// The wizard buttons a page offers (SetWizardButtons); the others are disabled.
constexpr DWORD PSWIZB_BACK = 0x1;
constexpr DWORD PSWIZB_NEXT = 0x2;
constexpr DWORD PSWIZB_FINISH = 0x4;
// The buttons of a wizard's frame, and the answer of its modal run after Finish.
constexpr int ID_WIZBACK = 12323;
constexpr int ID_WIZNEXT = 12324;
constexpr int ID_WIZFINISH = 12325;

class CPropertyPage : public CDialog {
public:
    explicit CPropertyPage(UINT templateId) : CDialog(templateId) {}
    // A page that goes before its sheet leaves the sheet first.
    ~CPropertyPage() override;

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

    // Wizard steps, asked while the page is shown. Back and Next answer 0 to move to the
    // page before or after this one (after a page this one may just have added), -1 to
    // stay, or the template id of the page to go to.
    virtual LRESULT OnWizardBack() { return 0; }
    virtual LRESULT OnWizardNext() { return 0; }
    // TRUE ends the wizard with Finish.
    virtual BOOL OnWizardFinish() { return TRUE; }
    // Cancel pressed while the page is shown: FALSE keeps the wizard running.
    virtual BOOL OnQueryCancel() { return TRUE; }
    // The sheet was cancelled: every page it holds hears of it.
    virtual void OnReset() { OnCancel(); }

    // The sheet that holds the page, or null.
    CPropertySheet* GetSheet() const { return m_sheet; }

private:
    bool m_modified = false;
    CPropertySheet* m_sheet = nullptr;

    friend class CPropertySheet;
};

class CPropertySheet : public CWnd {
public:
    CPropertySheet() = default;
    // The window goes with the sheet; the pages are not the sheet's.
    ~CPropertySheet() override;

    // Appends a page; the order of adding is the order of the tabs. A running sheet
    // creates its window when it is first shown.
    void AddPage(CPropertyPage* page);
    // Takes a page out (its window goes); the page shown next, when it was the one shown,
    // is the one that takes its place, else the one before it.
    void RemovePage(CPropertyPage* page);
    void RemovePage(int index);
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
    // In the page shown.
    CWnd* GetEmbeddedFocusedControl() const override;
    bool SelectTab(int index) override;

    // Wizard mode: no tabs; the pages are shown in order through the frame's buttons
    // ID_WIZBACK ("< Back"), ID_WIZNEXT ("Next >"), ID_WIZFINISH ("Finish") and IDCANCEL.
    void SetWizardMode() { m_wizard = true; }
    bool IsWizardMode() const { return m_wizard; }
    // The buttons that react (PSWIZB_*), kept until the next call.
    void SetWizardButtons(DWORD flags);
    DWORD GetWizardButtons() const { return m_buttons; }
    // The frame's caption.
    void SetTitle(const AString& title);
    const AString& GetTitle() const { return m_title; }
    // The frame of the modal run: the dialog template of that id when the current module
    // has one (it holds the four buttons and IDC of its page area), else a frame of the
    // platform's own under that id.
    void SetFrameTemplate(UINT templateId) { m_frameTemplate = templateId; }
    // Runs the sheet modally in its frame, showing the page SetActivePage chose (the
    // first by default): ID_WIZFINISH after Finish, IDOK or IDCANCEL otherwise, -1 without
    // pages. The pages lose their windows when it ends.
    virtual INT_PTR DoModal();
    // The frame dialog while the sheet runs modally, else null.
    CDialog* GetFrame() const { return m_frame.get(); }
    // The wizard steps the frame's buttons run (a UI driver presses the buttons).
    void OnWizardBack();
    void OnWizardNext();
    void OnWizardFinish();
    void OnWizardCancel();

private:
    void ApplyButtons();
    // Shows the page of that index or template id answered by a wizard step.
    void MoveTo(LRESULT answer, int step);

    std::vector<CPropertyPage*> m_pages;
    int m_active = -1;
    bool m_stackedTabs = true;
    bool m_wizard = false;
    DWORD m_buttons = PSWIZB_BACK | PSWIZB_NEXT;
    AString m_title;
    UINT m_frameTemplate = 0;
    std::unique_ptr<CDialog> m_frame;
    bool m_leftAsOpened = false;  // the last modal run's frame was left as it opened

    friend bool IsLeftAsOpened(const CPropertySheet& sheet);
};
