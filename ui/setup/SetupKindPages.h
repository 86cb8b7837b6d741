// The setup wizard's pages of the analysis kinds whose own fields are still to come: each
// follows the page pattern with the common part only (it binds a setup of its kind, shows
// the kind's title, and applies the name, the sweeps and the enabled flag).
#pragma once

#include "ui/setup/AnalysisSetupPage.h"

class COscResonantFrequencySetup;

// (class, setup class); made and destroyed where the setup classes are known.
#define TARVIC_KIND_SETUP_PAGE(className, setupClass)                                \
    class className : public TAnalysisSetupPage<setupClass> {                         \
        DECLARE_DYNCREATE(className)                                                  \
    public:                                                                           \
        className(COrvelSimSetup* setup, IDesignInstance* instance, bool newSetup);   \
        className() : className(nullptr, nullptr, false) {}                         \
        ~className() override;                                                        \
    };

TARVIC_KIND_SETUP_PAGE(COscResonantFrequencySetupDlg, COscResonantFrequencySetup)

#undef TARVIC_KIND_SETUP_PAGE
