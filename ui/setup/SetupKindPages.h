// The setup wizard's pages of the analysis kinds that have no page of their own yet: each
// binds a setup of its kind, takes the name and enabled state the cover page gives it,
// shows the kind's title, and applies the name and the enabled flag at Back and Finish.
#pragma once

#include "ui/setup/OrvelSimSetupPP.h"

class CKindSetupPage : public OrvelSimSetupPP {
public:
    // (dialog id, the data-block type code of the kind, the wizard title)
    CKindSetupPage(UINT templateId, int blockType, const wchar_t* title);

    COrvelSimSetup* GetSetup() override { return m_setup; }
    // Binds a setup whose type code is the kind's; null for any other.
    COrvelSimSetup* SetSetup(COrvelSimSetup* setup) override;
    // The common part, then the name (when not empty) and the enabled flag.
    void ApplyToSetup() override;
    BOOL OnSetActive() override;
    int GetBlockType() const { return m_blockType; }

private:
    COrvelSimSetup* m_setup = nullptr;
    int m_blockType;
    const wchar_t* m_title;
};

#define TARVIC_KIND_SETUP_PAGE(className)   \
    class className : public CKindSetupPage { \
        DECLARE_DYNCREATE(className)          \
    public:                                   \
        className();                          \
    };

TARVIC_KIND_SETUP_PAGE(CTransientSetupDlg)
TARVIC_KIND_SETUP_PAGE(CDCSetupDlg)
TARVIC_KIND_SETUP_PAGE(CLNASetupDlg)
TARVIC_KIND_SETUP_PAGE(CHBnToneSetupDlg)
TARVIC_KIND_SETUP_PAGE(CTVNoiseSetupDlg)
TARVIC_KIND_SETUP_PAGE(COscillatorSetupDlg)
TARVIC_KIND_SETUP_PAGE(COscillatorNtoneSetupDlg)
TARVIC_KIND_SETUP_PAGE(COscResonantFrequencySetupDlg)
TARVIC_KIND_SETUP_PAGE(CPXFSetupDlg)
TARVIC_KIND_SETUP_PAGE(CEnvelopeSetupDlg)

#undef TARVIC_KIND_SETUP_PAGE
