// Stands for the host's netlist-text editor (NetlistStringDlg): a modal dialog with one
// multi-line edit that shows a netlist text and gives back the text the user leaves in it.
#pragma once

#include "platform/mfc/Dialog.h"

class NetlistStringDlg : public CDialog {
public:
    enum { IDD = 30100, IDC_TEXT = 30101 };

    explicit NetlistStringDlg(const AString& text, CWnd* parent = nullptr);

    // Runs with the host's own dialog template, whichever module is current.
    INT_PTR DoModal() override;
    BOOL OnInitDialog() override;
    void OnOK() override;

    const AString& GetNetlistString() const { return m_text; }
    // The caption the dialog shows (empty: the template's).
    void SetCaption(const AString& caption) { m_caption = caption; }

private:
    AString m_text;
    AString m_caption;
};
