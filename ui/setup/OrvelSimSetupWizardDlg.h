// The setup wizard: a property sheet in wizard mode through which an analysis setup is
// created (cover page, then the page of the chosen kind) or edited (straight on the page
// of its kind). The pages belong to whoever added them; the setup the wizard works on is
// not the wizard's either.
#pragma once

#include "platform/host/core/AString.h"
#include "platform/mfc/PropertySheet.h"

class COrvelSimSetup;
class COrvelSimSetupWizardDlg;

// A page of the setup wizard: the setup name it shows and applies, whether the analysis
// is enabled, and whether its window has been initialised.
class CWizardPage : public CPropertyPage {
public:
    // Answers of OnWizardNext and OnWizardBack: move on, or stay on the page.
    static constexpr LRESULT kMove = 0;
    static constexpr LRESULT kStay = -1;

    explicit CWizardPage(UINT templateId) : CPropertyPage(templateId) {}

    // The cover page (or the edit flow) binds the page: what it sets here is what the page
    // shows and applies, also when its window is first made afterwards.
    void SetNameAndEnabled(const AString& name, bool enabled)
    {
        m_name = name;
        m_enabled = enabled;
        m_bound = true;
    }
    bool IsBound() const { return m_bound; }
    const AString& GetSetupName() const { return m_name; }
    bool IsAnalysisEnabled() const { return m_enabled; }
    bool IsInitialized() const { return m_initialized; }
    void SetInitialized(bool initialized) { m_initialized = initialized; }

    // The wizard that holds the page, or null.
    COrvelSimSetupWizardDlg* GetWizard() const;

    BOOL OnInitDialog() override;
    // Offers Back unless it is the first page, Next unless it is the last, and Finish on
    // the last page.
    BOOL OnSetActive() override;

protected:
    AString m_name;
    bool m_enabled = true;
    bool m_initialized = false;
    bool m_bound = false;
};

class COrvelSimSetupWizardDlg : public CPropertySheet {
public:
    // The frame of the wizard (page area 3023 and the four buttons).
    enum { IDD = 3010, IDC_PAGE_FRAME = 3023 };
    static constexpr int ID_WIZBACK = ::ID_WIZBACK;
    static constexpr int ID_WIZNEXT = ::ID_WIZNEXT;
    static constexpr int ID_WIZFINISH = ::ID_WIZFINISH;

    // (setup or none, parent window); the caption is empty until a page sets it.
    explicit COrvelSimSetupWizardDlg(COrvelSimSetup* setup, CWnd* parent = nullptr);

    COrvelSimSetup* GetSetup() const { return m_setup; }
    void SetSetup(COrvelSimSetup* setup) { m_setup = setup; }
    // The window the wizard was opened for (it has no say in the modal run here).
    CWnd* GetOwnerWindow() const { return m_parent; }

private:
    COrvelSimSetup* m_setup;
    CWnd* m_parent;
};
