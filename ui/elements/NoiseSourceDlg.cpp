/*
 * Lets the user edit a noise-source block's name and its data rows as plain text. OnInitDialog
 * joins the rows with line feeds; OnOK checks the name first, splits the text again and writes
 * both to the block.
 */
#include "ui/elements/NoiseSourceDlg.h"

#include "netlist/NoiseBlocks.h"
#include "platform/host/design/Desktop.h"
#include "ui/elements/ModulationSourceDlg.h"

#include <string>
#include <vector>

CNoiseSourceDlg::CNoiseSourceDlg(CNoiseSourceBlock* block, CWnd* parent) : CDialog(IDD, parent), m_block(block) {}

BOOL CNoiseSourceDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    if (!m_block) return TRUE;
    SetDlgItemText(IDC_NAME, m_block->GetName());
    AString rows;
    for (const AString& row : m_block->GetRows()) {
        if (!rows.IsEmpty()) rows += AString(L"\n");
        rows += row;
    }
    SetDlgItemText(IDC_ROWS, rows);
    return TRUE;
}

void CNoiseSourceDlg::OnOK()
{
    const AString name = GetDlgItemText(IDC_NAME);
    if (!CheckDataBlockDialogName(*this, m_block, name)) return;
    // One row a line; blank lines hold no row.
    std::vector<AString> rows;
    const std::wstring text(GetDlgItemText(IDC_ROWS).c_str());
    size_t start = 0;
    // The text "a", blank line, "b" has size 4: the passes start at 0, 2 and 3, the middle one is
    // dropped as blank, and start = 5 ends the loop.
    while (start <= text.size()) {
        size_t end = text.find(L'\n', start);
        if (end == std::wstring::npos) end = text.size();
        std::wstring row = text.substr(start, end - start);
        // An edit control may end its lines with CR LF, so the CR is taken off.
        if (!row.empty() && row.back() == L'\r') row.pop_back();
        if (row.find_first_not_of(L" \t") != std::wstring::npos) rows.emplace_back(row.c_str());
        start = end + 1;
    }
    if (m_block) {
        m_block->SetName(name);
        m_block->SetRows(std::move(rows));
    }
    CDialog::OnOK();
}
