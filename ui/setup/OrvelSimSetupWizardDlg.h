// The setup wizard: a sheet of pages shown one at a time with Back, Next, Finish and
// Cancel, through which an analysis setup is created (cover page, then the page of the
// chosen kind) or edited (straight on the page of its kind). The pages belong to whoever
// added them; the setup the wizard works on is not the wizard's either.
#pragma once

#include "platform/host/core/AString.h"
#include "platform/mfc/PropertySheet.h"

class CCSCircuit;
class COrvelSimSetup;
class COrvelSimSetupWizardDlg;

// Which wizard buttons a page offers (the others are disabled).
constexpr unsigned PSWIZB_BACK = 0x1;
constexpr unsigned PSWIZB_NEXT = 0x2;
constexpr unsigned PSWIZB_FINISH = 0x4;

// A page of the setup wizard: the setup name it shows and applies, whether the analysis
// is enabled, and whether its window has been initialised.
class CWizardPage : public CPropertyPage {
public:
    // Answers of OnWizardNext and OnWizardBack: move on, or stay on the page.
    static constexpr LRESULT kMove = 0;
    static constexpr LRESULT kStay = -1;

    explicit CWizardPage(UINT templateId) : CPropertyPage(templateId) {}

    void SetNameAndEnabled(const AString& name, bool enabled)
    {
        m_name = name;
        m_enabled = enabled;
    }
    const AString& GetSetupName() const { return m_name; }
    bool IsAnalysisEnabled() const { return m_enabled; }
    bool IsInitialized() const { return m_initialized; }
    void SetInitialized(bool initialized) { m_initialized = initialized; }

    COrvelSimSetupWizardDlg* GetWizard() const { return m_wizard; }
    void SetWizard(COrvelSimSetupWizardDlg* wizard) { m_wizard = wizard; }

    BOOL OnInitDialog() override;
    // Offers Back unless it is the first page, Next unless it is the last, and Finish on
    // the last page.
    BOOL OnSetActive() override;
    // The wizard's buttons on this page.
    virtual LRESULT OnWizardNext() { return kMove; }
    virtual LRESULT OnWizardBack() { return kMove; }
    // TRUE ends the wizard with Finish.
    virtual BOOL OnWizardFinish() { return TRUE; }
    // The wizard was cancelled (or ended without Finish).
    virtual void OnWizardCancel() {}

protected:
    AString m_name;
    bool m_enabled = true;
    bool m_initialized = false;

private:
    COrvelSimSetupWizardDlg* m_wizard = nullptr;
};

class COrvelSimSetupWizardDlg : public CDialog {
public:
    enum { IDD = 3010, IDC_PAGE_FRAME = 3023 };
    enum { ID_WIZBACK = 12323, ID_WIZNEXT = 12324, ID_WIZFINISH = 12325 };

    // (setup or none, the design, parent window)
    COrvelSimSetupWizardDlg(COrvelSimSetup* setup, CCSCircuit* design, CWnd* parent = nullptr);
    ~COrvelSimSetupWizardDlg() override;

    COrvelSimSetup* GetSetup() const { return m_setup; }
    void SetSetup(COrvelSimSetup* setup) { m_setup = setup; }
    CCSCircuit* GetDesign() const { return m_design; }

    // Pages in the order they are added; before the run, SetActivePage picks the page the
    // wizard opens on (the first one by default).
    void AddPage(CPropertyPage* page);
    int GetPageCount() const { return m_sheet.GetPageCount(); }
    CPropertyPage* GetPage(int index) const { return m_sheet.GetPage(index); }
    int GetPageIndex(const CPropertyPage* page) const { return m_sheet.GetPageIndex(page); }
    CPropertyPage* GetActivePage() const { return m_sheet.GetActivePage(); }
    BOOL SetActivePage(CPropertyPage* page) { return m_sheet.SetActivePage(page); }

    void SetWizardButtons(unsigned flags);
    unsigned GetWizardButtons() const { return m_buttons; }
    void SetTitle(const AString& title);
    const AString& GetTitle() const { return m_title; }

    // Answers ID_WIZFINISH when the user finished, IDCANCEL otherwise (-1 without the
    // wizard's template). The pages lose their windows when it ends.
    INT_PTR DoModal() override;
    BOOL OnInitDialog() override;
    void OnCancel() override;
    void OnOK() override {}
    void OnBack();
    void OnNext();
    void OnFinish();

    DECLARE_MESSAGE_MAP()

private:
    CWizardPage* ActiveWizardPage() const;
    void ApplyButtons();

    CPropertySheet m_sheet;
    COrvelSimSetup* m_setup;
    CCSCircuit* m_design;
    unsigned m_buttons = PSWIZB_NEXT;
    AString m_title;
};
