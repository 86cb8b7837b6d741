// Stands for the material selection dialog of the project's material manager: the user
// picks a material of the project by name (or types one) and closes with OK.
#pragma once

#include "platform/mfc/Dialog.h"

class CMaterialDefMgr;

class CMaterialSelectDlg : public CDialog {
public:
    enum { IDD = 30130, IDC_MATERIAL = 30131 };

    // The list offers the manager's materials; the current name is shown first.
    CMaterialSelectDlg(const CMaterialDefMgr& materials, const AString& current, CWnd* parent = nullptr);

    BOOL OnInitDialog() override;
    // The chosen name (trimmed) becomes the result; an empty choice keeps the dialog open.
    void OnOK() override;
    // Empty until the dialog ended with OK.
    const AString& GetSelectedName() const { return m_selected; }

protected:
    const DialogResource* FindTemplate(UINT templateId) const override;

private:
    const CMaterialDefMgr& m_materials;
    AString m_current;
    AString m_selected;
};

// The manager's selection as the host offers it: runs the dialog (mode and parent are
// the host's; the stand-in knows one mode). True with the chosen name when it ended
// with OK.
bool SelectProjectMaterial(const CMaterialDefMgr& materials, int mode, const AString& current, AString& chosen,
                           CWnd* parent = nullptr);
