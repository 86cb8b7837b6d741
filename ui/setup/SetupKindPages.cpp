/*
 * Generates the constructor, destructor and dynamic-creation code of a setup page from one macro
 * line. The setup class is included here because the header merely declares it.
 */
#include "ui/setup/SetupKindPages.h"

#include "setups/OscResonantFrequencySetup.h"

// (class, dialog id, wizard title)
#define TARVIC_KIND_SETUP_PAGE_IMPL(className, templateId, title)                                         \
    IMPLEMENT_DYNCREATE(className, OrvelSimSetupPP)                                                       \
    className::className(COrvelSimSetup* setup, IDesignInstance* instance, bool newSetup)                 \
        : TAnalysisSetupPage(setup, instance, newSetup, templateId, title)                                \
    {                                                                                                     \
    }                                                                                                     \
    className::~className() = default;

// The id and title go to the TAnalysisSetupPage constructor; the class needs a matching
// TARVIC_KIND_SETUP_PAGE line in the header.
TARVIC_KIND_SETUP_PAGE_IMPL(COscResonantFrequencySetupDlg, 520, L"Oscillator Resonant Frequency Search")

#undef TARVIC_KIND_SETUP_PAGE_IMPL
