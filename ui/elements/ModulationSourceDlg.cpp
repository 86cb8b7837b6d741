#include "ui/elements/ModulationSourceDlg.h"

#include "module/CSDataBlockMgr.h"
#include "netlist/ModulationSource.h"
#include "platform/host/design/Desktop.h"

#include <sstream>
#include <string>
#include <vector>

bool CheckDataBlockDialogName(CDialog& dialog, CDataBlock* block, const AString& name)
{
    if (name.Trimmed().empty()) {
        dialog.MessageBox(AString(L"The name must not be empty."), AString(), MB_OK);
        return false;
    }
    CCSDataBlockMgr* manager = block ? block->GetDataBlockMgr() : nullptr;
    if (manager && !manager->IsNameAvailable(block, name)) {
        dialog.MessageBox(AString(L"A data block named '") + name + AString(L"' exists."), AString(), MB_OK);
        return false;
    }
    return true;
}

CModulationSourceDlg::CModulationSourceDlg(CModulationSource* block, CWnd* parent)
    : CDialog(IDD, parent), m_block(block)
{
}

BOOL CModulationSourceDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    if (!m_block) return TRUE;
    SetDlgItemText(IDC_NAME, m_block->GetName());
    SetDlgItemText(IDC_TYPE, CModulationSource::GetTypeName(m_block->GetModulationType()));
    SetDlgItemText(IDC_FILTER, CModulationSource::GetFilterName(m_block->GetFilter()));
    AString values;
    for (const AString& v : m_block->GetValues()) {
        if (!values.IsEmpty()) values += AString(L" ");
        values += v;
    }
    SetDlgItemText(IDC_VALUES, values);
    return TRUE;
}

void CModulationSourceDlg::OnOK()
{
    const AString name = GetDlgItemText(IDC_NAME);
    if (!CheckDataBlockDialogName(*this, m_block, name)) return;
    const int type = CModulationSource::FindType(GetDlgItemText(IDC_TYPE).Trimmed());
    const int filter = CModulationSource::FindFilter(GetDlgItemText(IDC_FILTER).Trimmed());
    if (type < 0 || filter < 0) {
        MessageBox(AString(type < 0 ? L"Unknown modulation type." : L"Unknown filter."), AString(), MB_OK);
        return;
    }
    std::vector<AString> values;
    std::wistringstream words(std::wstring(GetDlgItemText(IDC_VALUES).c_str()));
    for (std::wstring word; words >> word;) values.emplace_back(word.c_str());
    if (m_block) {
        m_block->SetName(name);
        m_block->SetModulationType(type);
        m_block->SetFilter(filter);
        m_block->SetValues(std::move(values));
    }
    CDialog::OnOK();
}
