// The common part of the setup wizard's analysis pages: the setup the page edits, the
// wizard steps Back (applies the page) and Finish (the page's check, the cover page's name
// check, then the page applied to its setup). Each analysis kind's page derives from it.
#pragma once

#include "ui/setup/OrvelSimSetupWizardDlg.h"

#include <vector>

class COrvelSimSetup;
class IDesignInstance;

class OrvelSimSetupPP : public CWizardPage {
public:
    // (dialog id, design instance, whether the cover page created the setup in this run)
    OrvelSimSetupPP(UINT templateId, IDesignInstance* instance, bool newSetup)
        : CWizardPage(templateId), m_instance(instance), m_newSetup(newSetup)
    {
    }

    // The page's own check at Finish.
    virtual bool CheckPage() { return true; }
    // The wizard title the page shows; empty keeps the title.
    virtual AString GetTitleText() { return AString(); }
    virtual COrvelSimSetup* GetSetup() { return nullptr; }
    // Binds a setup of the page's kind (null for another kind); answers what it bound.
    virtual COrvelSimSetup* SetSetup(COrvelSimSetup*) { return nullptr; }
    // Writes the page into its setup: the kinds write the name, their fields and the
    // enabled flag.
    virtual void ApplyToSetup();
    virtual void GetMaxHarmonics(std::vector<int>&) {}

    IDesignInstance* GetInstance() const { return m_instance; }
    bool IsNewSetup() const { return m_newSetup; }
    // What a page made empty by its runtime class is constructed with: the design
    // instance and the new-setup flag (the setup is bound with SetSetup).
    void SetInstance(IDesignInstance* instance, bool newSetup)
    {
        m_instance = instance;
        m_newSetup = newSetup;
    }

    // A page nobody bound takes the name and enabled state of its setup; a bound page
    // keeps what it was given (a "Disable this analysis" chosen on the cover page before
    // the page was first shown is not lost).
    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    // Applies the page before going back.
    LRESULT OnWizardBack() override;
    BOOL OnWizardFinish() override;

protected:
    // The setup when one is bound, else the assertion "simSetup" and null.
    COrvelSimSetup* CheckedSetup();

private:
    IDesignInstance* m_instance;
    bool m_newSetup;
};
