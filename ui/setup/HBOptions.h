// The "HB Options" page of the option sheet: harmonic-balance tolerances and solver
// settings. It holds no controls of its own yet and leaves its set as it is.
#pragma once

#include "ui/setup/AnalysisOptionsPage.h"

class CHBOptions : public CAnalysisOptionsPage {
public:
    enum { IDD = 254 };
    // The set is not owned.
    explicit CHBOptions(CAnalysisOptions* options) : CAnalysisOptionsPage(IDD), m_pOptions(options) {}
    void LoadFromOptions() override {}
    CAnalysisOptions* GetOptions() const { return m_pOptions; }

protected:
    void StoreOptions() override {}

private:
    CAnalysisOptions* m_pOptions;
};
