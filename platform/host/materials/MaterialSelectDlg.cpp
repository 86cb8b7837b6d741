/*
 * Runs a modal dialog in which the user picks a project material by name or types another one.
 * SelectProjectMaterial builds the dialog, OnInitDialog fills its combo box from the manager, and
 * OnOK stores the trimmed entry as the result. The caller's string is written only after the
 * dialog ended with OK, so a cancelled one leaves it as it was.
 */
#include "platform/host/materials/MaterialSelectDlg.h"

#include "platform/host/materials/Material.h"
#include "platform/mfc/Resources.h"

namespace {

const ControlResource kControls[] = {
    {-1, ControlKind::Static, L"Material:"},
    {CMaterialSelectDlg::IDC_MATERIAL, ControlKind::ComboBox, L""},
    {IDOK, ControlKind::DefPushButton, L"OK"},
    {IDCANCEL, ControlKind::PushButton, L"Cancel"},
};
const DialogResource kTemplate = {CMaterialSelectDlg::IDD, L"Select Material", kControls, TARVIC_COUNT(kControls)};

}  // namespace

CMaterialSelectDlg::CMaterialSelectDlg(const CMaterialDefMgr& materials, const AString& current, CWnd* parent)
    : CDialog(IDD, parent), m_materials(materials), m_current(current)
{
}

const DialogResource* CMaterialSelectDlg::FindTemplate(UINT templateId) const
{
    return templateId == IDD ? &kTemplate : nullptr;
}

BOOL CMaterialSelectDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_selected.clear();
    if (auto* list = dynamic_cast<CComboBox*>(GetDlgItem(IDC_MATERIAL))) {
        std::vector<AString> names;
        m_materials.GetMaterialNames(names);
        for (const AString& name : names) list->AddString(name);
        const int at = list->FindStringExact(m_current);
        // A current name the project does not have goes into the box as plain text, so that OK
        // without a new choice still returns it.
        if (at != CB_ERR)
            list->SetCurSel(at);
        else
            list->SetWindowText(m_current);
    }
    return TRUE;
}

void CMaterialSelectDlg::OnOK()
{
    const AString name = GetDlgItemText(IDC_MATERIAL).Trimmed();
    if (name.empty()) return;
    m_selected = name;
    CDialog::OnOK();
}

bool SelectProjectMaterial(const CMaterialDefMgr& materials, int, const AString& current, AString& chosen,
                           CWnd* parent)
{
    CMaterialSelectDlg dialog(materials, current, parent);
    if (dialog.DoModal() != IDOK) return false;
    chosen = dialog.GetSelectedName();
    return true;
}
