/*
 * Edits an alter block's name and alterations on a working copy, so that the block itself changes
 * only when OnOK accepts the input. The grid shows the copy, and a row number serves directly as
 * an index into m_alterData. Adding and deleting must therefore change both together. Grid events
 * arrive through one handler, which sends a proposed text to validation and a finished edit to the
 * working copy.
 */
#include "setups/AlterDataBlockDlg.h"

#include "module/CSDataBlockMgr.h"
#include "platform/host/core/Assert.h"
#include "platform/host/design/Desktop.h"
#include "platform/host/ui/NetlistStringDlg.h"
#include "setups/SetupMessageBox.h"

namespace {
const char* const kSource = "AlterDataBlockDlg";
}

BEGIN_MESSAGE_MAP(CAlterDataBlockDlg, CDialog)
ON_BN_CLICKED(CAlterDataBlockDlg::IDC_ADD, OnAdd)
ON_BN_CLICKED(CAlterDataBlockDlg::IDC_DELETE, OnDelete)
END_MESSAGE_MAP()

CAlterDataBlockDlg::CAlterDataBlockDlg(CAlterDataBlock* block, CWnd* parent) : CDialog(IDD, parent), m_block(block) {}

void CAlterDataBlockDlg::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_GRID, m_grid);
}

BOOL CAlterDataBlockDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    // The handler captures this, which is sound because the grid is a member of the dialog and is
    // destroyed with it.
    m_grid.SetEventHandler([this](int id, int row, int column) { OnGridEvent(id, row, column); });
    if (m_block)
        SetDlgItemText(IDC_NAME, m_block->GetName());
    m_grid.SetColumns({L"Name", L"Value"});
    const int width = m_grid.GetClientWidth() - m_grid.GetLeftMargin();
    m_grid.SetColumnWidth(0, width / 2);
    // The second column takes what the halving leaves over: a width of 301 is split into 150 and
    // 151, with no pixel lost.
    m_grid.SetColumnWidth(1, width - width / 2);
    m_alterData.clear();
    if (m_block)
        m_block->GetAlterations(m_alterData);
    m_grid.DeleteAllRows();
    for (const auto& [name, value] : m_alterData) {
        const int row = m_grid.AddRow();
        m_grid.SetCellText(row, 0, name);
        m_grid.SetCellText(row, 1, value);
    }
    return TRUE;
}

void CAlterDataBlockDlg::OnGridEvent(int dispatchId, int row, int column)
{
    if (dispatchId == CBrevixGrid::kCellEditedEvent)
        OnCellEdited(row, column);
    else if (dispatchId == CBrevixGrid::kValidateEvent)
        OnValidate(row, column);
}

void CAlterDataBlockDlg::OnCellEdited(int row, int column)
{
    // An event for a row that has no entry in the working copy is dropped before the row is used
    // as an index.
    if (!BRV_ASSERT_TEXT(kSource, row >= 0 && static_cast<size_t>(row) < m_alterData.size(), "row < m_AlterData.size()"))
        return;
    auto& alteration = m_alterData[row];
    if (column == 0) {
        alteration.first = m_grid.GetCellText(row, 0);
    } else if (column == 1) {
        NetlistStringDlg editor(alteration.second, this);
        if (editor.DoModal() == IDOK)
            alteration.second = editor.GetNetlistString();
        // The cell shows the alteration's text, also when the editor was cancelled.
        m_grid.SetCellText(row, 1, alteration.second);
    }
}

void CAlterDataBlockDlg::OnValidate(int row, int column)
{
    // Only names have to be unique; a text in column 1 is accepted as it is.
    if (column != 0) {
        m_grid.SetFireResult(1);
        return;
    }
    const AString& proposed = m_grid.GetProposedText();
    for (size_t i = 0; i < m_alterData.size(); ++i) {
        // The edited row's own name may be typed again (or in another letter case).
        if (static_cast<int>(i) != row && m_alterData[i].first.EqualsNoCase(proposed)) {
            ShowSetupMessage(this, IDS_NAME_IN_USE, MB_OK);
            // Result 0 turns the proposed name down, and 1 lets it through. One clash is enough,
            // so the search ends here with a single message.
            m_grid.SetFireResult(0);
            return;
        }
    }
    m_grid.SetFireResult(1);
}

void CAlterDataBlockDlg::OnAdd()
{
    // The first "AlterN" no alteration carries, ignoring case as the grid's check does.
    AString name;
    // Gaps are filled first: with Alter1 and alter3 in the list, n = 1 is taken and n = 2 is free,
    // giving Alter2. The loop ends because the list is finite.
    for (int n = 1;; ++n) {
        name = AString::Format(L"Alter%d", n);
        bool taken = false;
        for (const auto& alteration : m_alterData)
            taken = taken || alteration.first.EqualsNoCase(name);
        if (!taken)
            break;
    }
    const int row = m_grid.AddRow();
    m_grid.SetCellText(row, 0, name);
    // The new entry starts with empty text and is added along with its row, since later events
    // look it up by row number.
    m_alterData.emplace_back(name, AString());
}

void CAlterDataBlockDlg::OnDelete()
{
    const std::vector<int> oldsel = m_grid.GetSelectedRows();
    // Working from the back keeps the remaining row numbers valid, provided the selection is in
    // ascending order. With rows 1 and 3 selected, 3 goes first and 1 still means the same row;
    // the other way round, removing 1 would shift the old row 3 to 2. The test before the
    // decrement also makes an empty selection end at once.
    for (size_t iloop = oldsel.size(); iloop-- > 0;) {
        const int row = oldsel[iloop];
        if (!BRV_ASSERT_TEXT(kSource, row >= 0 && static_cast<size_t>(row) < m_alterData.size(),
                             "oldsel[iloop] < m_AlterData.size()"))
            continue;
        m_alterData.erase(m_alterData.begin() + row);
        m_grid.DeleteRow(row);
    }
}

void CAlterDataBlockDlg::OnOK()
{
    const AString name = GetDlgItemText(IDC_NAME);
    if (name.empty()) {
        ShowSetupMessage(this, IDS_EMPTY_NAME, MB_OK);
        // Returning without calling the base OnOK keeps the dialog open with the working copy
        // intact, so the user can correct the name.
        return;
    }
    // Without a block or a manager there is no list to check against, and any name that is not
    // empty is accepted.
    CCSDataBlockMgr* manager = m_block ? m_block->GetDataBlockMgr() : nullptr;
    // Another block's name is taken, and so is a reserved one (an imported item's) unless it
    // is the block's own already.
    if (manager && (!manager->IsNameAvailable(m_block, name) ||
                    (!name.EqualsNoCase(m_block->GetName()) && manager->IsNameReserved(name)))) {
        ShowSetupMessage(this, IDS_BAD_NAME, MB_OK);
        return;
    }
    if (m_block) {
        // The name is set only after all checks have passed, because SetName may also rename
        // references in the setups.
        m_block->SetName(name);
        m_block->SetAlterations(m_alterData);
    }
    CDialog::OnOK();
}
