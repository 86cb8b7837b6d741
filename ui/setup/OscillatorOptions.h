// The " Oscillator Options" page of the option sheet: the oscillator analyses' initial
// guess and nonlinear method. It holds no controls of its own yet and leaves its set as
// it is.
#pragma once

#include "ui/setup/AnalysisOptionsPage.h"

class COscillatorOptions : public CAnalysisOptionsPage {
public:
    enum { IDD = 514 };
    // The set is not owned.
    explicit COscillatorOptions(CAnalysisOptions* options) : CAnalysisOptionsPage(IDD), m_pOptions(options) {}
    void LoadFromOptions() override {}
    CAnalysisOptions* GetOptions() const { return m_pOptions; }

protected:
    void StoreOptions() override {}

private:
    CAnalysisOptions* m_pOptions;
};
