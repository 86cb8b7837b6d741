#include "ui/setup/SetupKindPages.h"

#include "setups/OscResonantFrequencySetup.h"
#include "setups/OscillatorNtoneSetup.h"
#include "setups/OscillatorSetup.h"
#include "setups/PXFSetup.h"
#include "setups/TVNoiseSetup.h"

// (class, dialog id, wizard title)
#define TARVIC_KIND_SETUP_PAGE_IMPL(className, templateId, title)                                         \
    IMPLEMENT_DYNCREATE(className, OrvelSimSetupPP)                                                       \
    className::className(COrvelSimSetup* setup, IDesignInstance* instance, bool newSetup)                 \
        : TAnalysisSetupPage(setup, instance, newSetup, templateId, title)                                \
    {                                                                                                     \
    }                                                                                                     \
    className::~className() = default;

TARVIC_KIND_SETUP_PAGE_IMPL(CTVNoiseSetupDlg, 512, L"TV Noise Analysis")
TARVIC_KIND_SETUP_PAGE_IMPL(COscillatorSetupDlg, 513, L"Oscillator Analysis")
TARVIC_KIND_SETUP_PAGE_IMPL(COscillatorNtoneSetupDlg, 519, L"Oscillator N-Tone Analysis")
TARVIC_KIND_SETUP_PAGE_IMPL(COscResonantFrequencySetupDlg, 520, L"Oscillator Resonant Frequency Search")
TARVIC_KIND_SETUP_PAGE_IMPL(CPXFSetupDlg, 521, L"Periodic Transfer Function")

#undef TARVIC_KIND_SETUP_PAGE_IMPL
