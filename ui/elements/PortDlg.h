// The port dialog: the number, reference node, reference impedance and noise settings of
// one port, edited on the port's edit copy. On OK the entries are checked and written to
// the copy without a command, as pending changes that a commit applies.
#pragma once

#include "platform/host/core/AString.h"
#include "platform/mfc/Dialog.h"

class COrvelSimPort;

class CIPortDlg : public CDialog {
public:
    enum { IDD = 1155 };
    enum {
        IDC_PORT_NUMBER = 1401,
        IDC_REF_NODE = 1402,
        IDC_REAL_Z = 1403,
        IDC_IMAG_Z = 1404,
        IDC_NOISE = 1405,
        IDC_NOISE_TEMP = 1406,
    };

    CIPortDlg(COrvelSimPort* port, CWnd* parent = nullptr);

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void OnOK() override;

private:
    // The entries as the user left them; false (with the user told and the control
    // focused) when one cannot be used.
    bool CheckEntries();
    void Refuse(int control, const AString& text);

    COrvelSimPort* m_port;
    AString m_number;
    AString m_refNode;
    AString m_realZ;
    AString m_imagZ;
    bool m_noise = false;
    AString m_noiseTemp;
};
