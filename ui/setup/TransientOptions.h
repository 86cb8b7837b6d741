// The "Transient Options" page: transient tolerances, iteration settings, the
// integration method and convolution for S elements.
#pragma once

#include "ui/setup/AnalysisOptionsPage.h"

class CTransientOptions : public CAnalysisOptionsPage {
public:
    enum { IDD = 255 };
    enum {
        IDC_ABSTOL = 2071,
        IDC_VNTOL = 2072,
        IDC_RELTOL = 2073,
        IDC_TRTOL = 2074,
        IDC_MAX_ITER = 2075,
        IDC_JACOBIAN_PERIOD = 2076,
        IDC_METHOD = 2077,
        IDC_CONVOLUTION = 1246,
    };
    // The integration methods the list offers (it keeps them sorted).
    static constexpr int kMethodCount = 3;
    static const wchar_t* const kMethodNames[kMethodCount];

    // The set is not owned.
    explicit CTransientOptions(CAnalysisOptions* options) : CAnalysisOptionsPage(IDD), m_pOptions(options) {}

    // Fills the method list, then loads.
    BOOL OnInitDialog() override;
    void LoadFromOptions() override;
    void DoDataExchange(CDataExchange* dx) override;

    double m_abstol = 1e-09;
    double m_vntol = 5e-05;
    double m_reltol = 0.001;
    double m_trtol = 7.0;
    int m_maxIter = 10;
    int m_jacobianPeriod = 3;
    AString m_method = AString(L"trapezoidal");
    bool m_convolution = false;

protected:
    void StoreOptions() override;

private:
    CAnalysisOptions* m_pOptions;
};
