// Stands for MFC windows, dialog controls and modal dialogs (CWnd, CButton, CEdit,
// CComboBox, CDialog, DDX). Nothing is drawn: controls are plain state objects that a
// UI driver reads and changes as a user would.
#pragma once

#include "platform/host/core/AString.h"
#include "platform/mfc/CmdTarget.h"
#include "platform/mfc/Resources.h"

#include <map>
#include <memory>
#include <vector>

using INT_PTR = long;

constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int BST_UNCHECKED = 0;
constexpr int BST_CHECKED = 1;
constexpr int SW_HIDE = 0;
constexpr int SW_SHOW = 5;
constexpr int CB_ERR = -1;

class CWnd : public CCmdTarget {
public:
    CWnd() = default;
    explicit CWnd(int id, ControlKind kind = ControlKind::Static) : m_id(id), m_kind(kind) {}

    void SetWindowText(const AString& text) { m_text = text; }
    void GetWindowText(AString& text) const { text = m_text; }
    AString GetWindowText() const { return m_text; }
    BOOL ShowWindow(int cmd)
    {
        bool was = m_visible;
        m_visible = cmd != SW_HIDE;
        return was;
    }
    BOOL EnableWindow(BOOL enable = TRUE)
    {
        bool was = !m_enabled;
        m_enabled = enable != FALSE;
        return was;
    }
    bool IsWindowVisible() const { return m_visible; }
    bool IsWindowEnabled() const { return m_enabled; }
    int GetDlgCtrlID() const { return m_id; }
    ControlKind GetKind() const { return m_kind; }

protected:
    int m_id = 0;
    ControlKind m_kind = ControlKind::Static;
    AString m_text;
    bool m_visible = true;
    bool m_enabled = true;
};

class CButton : public CWnd {
public:
    using CWnd::CWnd;
    int GetCheck() const { return m_check; }
    void SetCheck(int check) { m_check = check; }

private:
    int m_check = BST_UNCHECKED;
};

class CEdit : public CWnd {
public:
    using CWnd::CWnd;
};

// A combo box: a list of strings and, for the editable kind, the edit text.
class CComboBox : public CWnd {
public:
    using CWnd::CWnd;
    int AddString(const AString& s)
    {
        m_items.push_back(s);
        return static_cast<int>(m_items.size()) - 1;
    }
    void ResetContent()
    {
        m_items.clear();
        m_sel = CB_ERR;
    }
    int GetCount() const { return static_cast<int>(m_items.size()); }
    int GetCurSel() const { return m_sel; }
    // Selects an item and shows its text; CB_ERR (and no selection) when out of range.
    int SetCurSel(int index);
    void GetLBText(int index, AString& text) const;
    // The index of the item equal to text ignoring case, or CB_ERR.
    int FindStringExact(const AString& text) const;
    const std::vector<AString>& Items() const { return m_items; }
    // Typing into the edit part clears the selection.
    void TypeText(const AString& text)
    {
        m_text = text;
        m_sel = FindStringExact(text);
    }

private:
    std::vector<AString> m_items;
    int m_sel = CB_ERR;
};

class CDialog;

// Moves data between a dialog's controls and its fields (DoDataExchange).
class CDataExchange {
public:
    CDataExchange(CDialog* dlg, BOOL save) : m_pDlgWnd(dlg), m_bSaveAndValidate(save != FALSE) {}
    // A field did not validate: the exchange stops with failure.
    void Fail() { m_failed = true; }
    CDialog* m_pDlgWnd;
    bool m_bSaveAndValidate;
    bool m_failed = false;
};

void DDX_Check(CDataExchange* dx, int id, int& value);
void DDX_Check(CDataExchange* dx, int id, bool& value);
void DDX_Text(CDataExchange* dx, int id, AString& value);
// The edit text of a combo box.
void DDX_CBString(CDataExchange* dx, int id, AString& value);
// The selected index of a combo box.
void DDX_CBIndex(CDataExchange* dx, int id, int& index);

class CDialog : public CWnd {
public:
    explicit CDialog(UINT templateId, CWnd* parent = nullptr) : m_nIDHelp(templateId), m_pParentWnd(parent) {}

    // Builds the controls from the dialog template of the current module state, runs
    // OnInitDialog and hands the dialog to the UI driver; answers how it ended (IDOK,
    // IDCANCEL, ...) or -1 when the template is not found.
    virtual INT_PTR DoModal();
    virtual BOOL OnInitDialog();
    virtual void OnOK();
    virtual void OnCancel();
    virtual void DoDataExchange(CDataExchange*) {}
    BOOL UpdateData(BOOL saveAndValidate = TRUE);
    void EndDialog(int result);

    CWnd* GetDlgItem(int id) const;
    void CheckDlgButton(int id, int check);
    int IsDlgButtonChecked(int id) const;
    void SetDlgItemText(int id, const AString& text);
    AString GetDlgItemText(int id) const;

    UINT GetTemplateId() const { return m_nIDHelp; }
    bool IsRunning() const { return m_running; }
    bool HasEnded() const { return m_ended; }
    int GetResult() const { return m_result; }
    // The ids of the controls in template order.
    const std::vector<int>& ControlIds() const { return m_order; }

    // What a user does (for UI drivers). A hidden or disabled control does not react (false).
    // A click on a check box toggles it; IDOK and IDCANCEL run OnOK and OnCancel; other
    // buttons go to their BN_CLICKED handler.
    bool ClickButton(int id);
    bool TypeText(int id, const AString& text);
    bool SetCheckState(int id, int check);
    bool SelectItem(int id, const AString& text);

protected:
    UINT m_nIDHelp;
    CWnd* m_pParentWnd;

private:
    void CreateControls(const DialogResource& t);
    bool IsUsable(int id) const;

    std::map<int, std::unique_ptr<CWnd>> m_controls;
    std::vector<int> m_order;
    bool m_running = false;
    bool m_ended = false;
    int m_result = IDCANCEL;
};

// Plays the user of a modal dialog: reads and sets controls, clicks, ends the dialog.
class IUiDriver {
public:
    virtual ~IUiDriver() = default;
    virtual void RunDialog(CDialog& dlg) = 0;
};

// Installs the driver every DoModal hands its dialog to (null: the batch default, which
// ends every dialog with Cancel); answers the previous one.
IUiDriver* AfxSetUiDriver(IUiDriver* driver);
IUiDriver* AfxGetUiDriver();
