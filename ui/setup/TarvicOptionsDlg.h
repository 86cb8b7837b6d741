// The circuit options dialog: the four product settings of a circuit design (S-parameter
// definition, run ERC, integration method, dynamic-link output variables).
#pragma once

#include "platform/host/core/AString.h"
#include "platform/mfc/Dialog.h"

class CTarvicOptionsDlg : public CDialog {
public:
    enum { IDD = 516 };
    enum { IDC_SPARAM_DEF = 1176, IDC_INTEGRATION = 1179, IDC_RUN_ERC = 1180, IDC_DYNLINK = 1313 };

    explicit CTarvicOptionsDlg(CWnd* parent = nullptr) : CDialog(IDD, parent) {}

    void SetSparamDefinition(bool value) { m_sparamDef = value; }
    void GetSparamDefinition(bool& value) const { value = m_sparamDef; }
    void SetRunERC(bool value) { m_runERC = value; }
    void GetRunERC(bool& value) const { value = m_runERC; }
    void SetUseDynLinkOutputVars(bool value) { m_dynLink = value; }
    void GetUseDynLinkOutputVars(bool& value) const { value = m_dynLink; }
    // 0 "Fourier Integration", 1 "FFT"; another index leaves the text empty.
    void SetIntegrationMethod(int index);
    // The index of the text in the name table ignoring case; any other text gives 1.
    void GetIntegrationMethod(int& index) const;

    // Shown in the title after " : " when not empty (the design's name or "Global Defaults").
    AString m_contextText;

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;

    static const wchar_t* const kIntegrationNames[2];

private:
    bool m_sparamDef = false;
    bool m_runERC = false;
    bool m_dynLink = false;
    AString m_integration;
};
