#include "ui/tools/SmithTool.h"

#include "extract/OrvelSimDataExtractor.h"

#include <sstream>

BEGIN_MESSAGE_MAP(CSmithTool, CDialog)
ON_BN_CLICKED(CSmithTool::IDC_CLOSE, OnClose)
END_MESSAGE_MAP()

CSmithTool::CSmithTool(const std::vector<OrvelSimDataExtractor*>& extractors, IReport* report,
                       CCSCircuitItem* instance, CWnd* parent)
    : CDialog(IDD, parent),
      m_extractors(extractors),
      m_current(extractors.empty() ? nullptr : extractors.front()),
      m_report(report),
      m_instance(instance)
{
}

AString CSmithTool::QuoteCircuitName(const AString& name)
{
    std::wistringstream words{std::wstring(name)};
    std::wstring word;
    int count = 0;
    while (words >> word) ++count;
    return count > 1 ? AString::Format(L"\"%s\"", name) : name;
}

BOOL CSmithTool::OnInitDialog()
{
    CDialog::OnInitDialog();
    if (auto* solutions = dynamic_cast<CComboBox*>(GetDlgItem(IDC_SOLUTION))) {
        for (OrvelSimDataExtractor* e : m_extractors) solutions->AddString(e ? e->GetSolutionName() : AString());
        if (!m_extractors.empty()) solutions->SetCurSel(0);
    }
    if (CWnd* circuit = GetDlgItem(IDC_CIRCUIT)) circuit->EnableWindow(m_multiCircuit);
    SetDlgItemText(IDC_ZREF, AString::Format(L"ZRef: %g + j%g", m_zRef[0], m_zRef[1]));
    UpdateReadouts();
    return TRUE;
}

CTarvicSmithTool::CTarvicSmithTool(const std::vector<OrvelSimDataExtractor*>& extractors, IReport* report,
                                   CCSCircuitItem* instance, CWnd* parent)
    : CSmithTool(extractors, report, instance, parent)
{
    SetMultiCircuit(false);
}

BOOL CTarvicSmithTool::OnInitDialog()
{
    return CSmithTool::OnInitDialog();
}
