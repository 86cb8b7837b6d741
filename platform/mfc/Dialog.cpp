#include "platform/mfc/Dialog.h"

#include "platform/mfc/ModuleState.h"
#include "platform/mfc/UiDriver.h"

int CComboBox::SetCurSel(int index)
{
    if (index < 0 || index >= GetCount()) {
        m_sel = CB_ERR;
        return CB_ERR;
    }
    m_sel = index;
    m_text = m_items[static_cast<std::size_t>(index)];
    return index;
}

void CComboBox::GetLBText(int index, AString& text) const
{
    text = (index >= 0 && index < GetCount()) ? m_items[static_cast<std::size_t>(index)] : AString();
}

int CComboBox::FindStringExact(const AString& text) const
{
    for (std::size_t i = 0; i < m_items.size(); ++i)
        if (m_items[i].EqualsNoCase(text)) return static_cast<int>(i);
    return CB_ERR;
}

namespace {

CButton* AsButton(CWnd* w)
{
    if (!w) return nullptr;
    switch (w->GetKind()) {
    case ControlKind::PushButton:
    case ControlKind::DefPushButton:
    case ControlKind::CheckBox:
    case ControlKind::RadioButton:
    case ControlKind::GroupBox: return static_cast<CButton*>(w);
    default: return nullptr;
    }
}

CComboBox* AsCombo(CWnd* w)
{
    return (w && (w->GetKind() == ControlKind::ComboBox || w->GetKind() == ControlKind::DropList))
               ? static_cast<CComboBox*>(w)
               : nullptr;
}

} // namespace

void DDX_Check(CDataExchange* dx, int id, int& value)
{
    CButton* b = AsButton(dx->m_pDlgWnd->GetDlgItem(id));
    if (!b) {
        dx->Fail();
        return;
    }
    if (dx->m_bSaveAndValidate)
        value = b->GetCheck();
    else
        b->SetCheck(value);
}

void DDX_Check(CDataExchange* dx, int id, bool& value)
{
    int v = value ? BST_CHECKED : BST_UNCHECKED;
    DDX_Check(dx, id, v);
    if (dx->m_bSaveAndValidate && !dx->m_failed) value = v == BST_CHECKED;
}

void DDX_Text(CDataExchange* dx, int id, AString& value)
{
    CWnd* w = dx->m_pDlgWnd->GetDlgItem(id);
    if (!w) {
        dx->Fail();
        return;
    }
    if (dx->m_bSaveAndValidate)
        w->GetWindowText(value);
    else
        w->SetWindowText(value);
}

void DDX_CBString(CDataExchange* dx, int id, AString& value)
{
    CComboBox* c = AsCombo(dx->m_pDlgWnd->GetDlgItem(id));
    if (!c) {
        dx->Fail();
        return;
    }
    if (dx->m_bSaveAndValidate)
        c->GetWindowText(value);
    else
        c->TypeText(value);
}

void DDX_CBIndex(CDataExchange* dx, int id, int& index)
{
    CComboBox* c = AsCombo(dx->m_pDlgWnd->GetDlgItem(id));
    if (!c) {
        dx->Fail();
        return;
    }
    if (dx->m_bSaveAndValidate)
        index = c->GetCurSel();
    else
        c->SetCurSel(index);
}

void CDialog::CreateControls(const DialogResource& t)
{
    m_controls.clear();
    m_order.clear();
    SetWindowText(t.title ? t.title : L"");
    for (std::size_t i = 0; i < t.count; ++i) {
        const ControlResource& c = t.controls[i];
        std::unique_ptr<CWnd> w;
        switch (c.kind) {
        case ControlKind::PushButton:
        case ControlKind::DefPushButton:
        case ControlKind::CheckBox:
        case ControlKind::RadioButton:
        case ControlKind::GroupBox: w = std::make_unique<CButton>(c.id, c.kind); break;
        case ControlKind::Edit: w = std::make_unique<CEdit>(c.id, c.kind); break;
        case ControlKind::ComboBox:
        case ControlKind::DropList: w = std::make_unique<CComboBox>(c.id, c.kind); break;
        case ControlKind::Static: w = std::make_unique<CWnd>(c.id, c.kind); break;
        }
        w->SetWindowText(c.text ? c.text : L"");
        // Static texts may share an id (-1); only the first is reachable by id.
        if (m_controls.count(c.id)) continue;
        m_order.push_back(c.id);
        m_controls[c.id] = std::move(w);
    }
}

INT_PTR CDialog::DoModal()
{
    const DialogResource* t = AfxGetResources().FindDialog(m_nIDHelp);
    if (!t) return -1;
    CreateControls(*t);
    m_running = true;
    m_ended = false;
    m_result = IDCANCEL;
    OnInitDialog();
    if (!m_ended) {
        if (IUiDriver* driver = AfxGetUiDriver())
            driver->RunDialog(*this);
        else
            EndDialog(IDCANCEL);
    }
    if (!m_ended) OnCancel();
    if (!m_ended) EndDialog(IDCANCEL);
    m_running = false;
    m_controls.clear();
    m_order.clear();
    return m_result;
}

BOOL CDialog::OnInitDialog()
{
    UpdateData(FALSE);
    return TRUE;
}

void CDialog::OnOK()
{
    if (!UpdateData(TRUE)) return;
    EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

BOOL CDialog::UpdateData(BOOL saveAndValidate)
{
    CDataExchange dx(this, saveAndValidate);
    DoDataExchange(&dx);
    return dx.m_failed ? FALSE : TRUE;
}

void CDialog::EndDialog(int result)
{
    m_ended = true;
    m_result = result;
}

CWnd* CDialog::GetDlgItem(int id) const
{
    auto it = m_controls.find(id);
    return it == m_controls.end() ? nullptr : it->second.get();
}

void CDialog::CheckDlgButton(int id, int check)
{
    if (CButton* b = AsButton(GetDlgItem(id))) b->SetCheck(check);
}

int CDialog::IsDlgButtonChecked(int id) const
{
    CButton* b = AsButton(GetDlgItem(id));
    return b ? b->GetCheck() : BST_UNCHECKED;
}

void CDialog::SetDlgItemText(int id, const AString& text)
{
    if (CWnd* w = GetDlgItem(id)) w->SetWindowText(text);
}

AString CDialog::GetDlgItemText(int id) const
{
    CWnd* w = GetDlgItem(id);
    return w ? w->GetWindowText() : AString();
}

bool CDialog::IsUsable(int id) const
{
    CWnd* w = GetDlgItem(id);
    return m_running && !m_ended && w && w->IsWindowVisible() && w->IsWindowEnabled();
}

bool CDialog::ClickButton(int id)
{
    if (!IsUsable(id)) return false;
    CButton* b = AsButton(GetDlgItem(id));
    if (!b || b->GetKind() == ControlKind::GroupBox) return false;
    if (b->GetKind() == ControlKind::CheckBox) b->SetCheck(b->GetCheck() == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED);
    if (b->GetKind() == ControlKind::RadioButton) b->SetCheck(BST_CHECKED);
    if (OnCmdMsg(static_cast<UINT>(id), BN_CLICKED, nullptr)) return true;
    if (id == IDOK) {
        OnOK();
    } else if (id == IDCANCEL) {
        OnCancel();
    }
    return true;
}

bool CDialog::TypeText(int id, const AString& text)
{
    if (!IsUsable(id)) return false;
    CWnd* w = GetDlgItem(id);
    if (w->GetKind() == ControlKind::DropList || AsButton(w) || w->GetKind() == ControlKind::Static) return false;
    if (CComboBox* c = AsCombo(w))
        c->TypeText(text);
    else
        w->SetWindowText(text);
    return true;
}

bool CDialog::SetCheckState(int id, int check)
{
    if (!IsUsable(id)) return false;
    CButton* b = AsButton(GetDlgItem(id));
    if (!b || (b->GetKind() != ControlKind::CheckBox && b->GetKind() != ControlKind::RadioButton)) return false;
    if (b->GetCheck() != check) return ClickButton(id);
    return true;
}

bool CDialog::SelectItem(int id, const AString& text)
{
    if (!IsUsable(id)) return false;
    CComboBox* c = AsCombo(GetDlgItem(id));
    if (!c) return false;
    int index = c->FindStringExact(text);
    if (index == CB_ERR) return false;
    c->SetCurSel(index);
    return true;
}

namespace {

IUiDriver*& Driver()
{
    static IUiDriver* driver = nullptr;
    return driver;
}

} // namespace

IUiDriver* AfxSetUiDriver(IUiDriver* driver)
{
    IUiDriver* previous = Driver();
    Driver() = driver;
    return previous;
}

IUiDriver* AfxGetUiDriver() { return Driver(); }
