// The port dialog's sources grid: its rows (the committed and the edited source of each),
// adding, editing and deleting sources through the source dialog, the source type and its
// polarity rules, and the check boxes that choose the sources the port's template drives.
#include "ui/elements/PortDlg.h"

#include "module/CSCircuit.h"
#include "netlist/CSPort.h"
#include "netlist/CSSourceMgr.h"
#include "netlist/OrvelSimSource.h"
#include "platform/host/design/Desktop.h"
#include "setups/SetupMessageBox.h"

#include <algorithm>

namespace {

// The index of a polarity in the dialog's counts (power, voltage, current); -1 for none.
int CountIndex(int polarity)
{
    // The counts follow the combo's order, not the polarity codes: polarity 3 counts at index 0,
    // while 1 and 2 keep their own numbers.
    switch (polarity) {
    case 3: return CIPortDlg::kPower;
    case 1: return CIPortDlg::kVoltage;
    case 2: return CIPortDlg::kCurrent;
    default: return -1;
    }
}

// "Sinusoidal Voltage Source": the kind's display name, the polarity and "Source".
AString SourceTypeText(const CCSSource& source)
{
    AString text = COrvelSimSource::GetKindDisplayName(source.GetPrimitive());
    switch (source.GetPolarity()) {
    case 1: text += AString(L" Voltage"); break;
    case 2: text += AString(L" Current"); break;
    case 3: text += AString(L" Power"); break;
    default: break;
    }
    // A source whose polarity is none of the three gets no middle word, as in "Sinusoidal Source".
    return text + AString(L" Source");
}

// The netlist primitive a new source of each type of the combo gets.
const wchar_t* const kNewSourcePrimitives[] = {L"pssin", L"vssin", L"issin"};

}  // namespace

CIPortDlg::SourcePair* CIPortDlg::PairOf(int row) const
{
    // The cell holds a bare pointer; m_pairs owns the pair, so the result is good only while the
    // pair stays in that vector.
    return static_cast<SourcePair*>(m_sources.GetCellData(row, kEnableColumn));
}

int CIPortDlg::GetSourceType() const
{
    const int at = m_sourceType.GetCurSel();
    // With nothing selected the type reads as power, which keeps a negative index out of
    // kNewSourcePrimitives.
    return at < 0 ? kPower : at;
}

void CIPortDlg::Count(const CCSSource* source, int delta)
{
    // A null source or one without a known polarity leaves the counts alone, so adding and
    // removing it stay balanced.
    const int index = source ? CountIndex(source->GetPolarity()) : -1;
    if (index >= 0) m_counts[index] += delta;
}

int CIPortDlg::AppendRow(std::unique_ptr<SourcePair> pair, bool checked, bool userSet)
{
    const int row = m_sources.AddRow();
    m_sources.SetCellType(row, kEnableColumn, CBrevixGrid::kCheckBoxCell);
    // The pointer is taken before the move below empties `pair`. It stays valid when m_pairs
    // grows, because the vector moves only the unique_ptr and not the pair itself.
    m_sources.SetCellData(row, kEnableColumn, pair.get());
    m_pairs.push_back(std::move(pair));
    m_sources.SetCellCheck(row, kEnableColumn, checked);
    // This flag has to be set before WriteRow, which replaces the check of a row not marked as set
    // by the user.
    m_sources.SetCellUserSet(row, kEnableColumn, userSet);
    WriteRow(row, true);
    return row;
}

void CIPortDlg::WriteRow(int row, bool count)
{
    const SourcePair* pair = PairOf(row);
    const CCSSource* working = pair ? pair->Working() : nullptr;
    if (!working) return;
    // Until the user sets the box, it follows the port's stored template: checked when there is no
    // template or when the template holds the row's key. Keys count from 1, so row 0 looks for key
    // 1.
    if (!m_sources.IsCellUserSet(row, kEnableColumn)) {
        const Property* stored = m_port ? m_port->FindProperty(COrvelSimPort::GetTemplatePropertyName()) : nullptr;
        m_sources.SetCellCheck(row, kEnableColumn, !stored || COrvelSimPort::TemplateHoldsSourceKey(stored->GetText(), row + 1));
    }
    m_sources.SetCellText(row, kNameColumn, working->GetName());
    m_sources.SetCellText(row, kTypeColumn, SourceTypeText(*working));
    // Each column as wide as its widest text.
    for (int column = 0; column < m_sources.GetColumnCount(); ++column) {
        // The width is 7 per character plus 12, title included: a widest text of 10 characters
        // gives 82.
        size_t widest = m_sources.GetColumnTitle(column).size();
        for (int r = 0; r < m_sources.GetRowCount(); ++r) widest = std::max(widest, m_sources.GetCellText(r, column).size());
        m_sources.SetColumnWidth(column, static_cast<int>(widest) * 7 + 12);
    }
    // A row is counted once, when it is appended. Counting it again after an edit would leave a
    // remainder when OnDeleteSource takes one off, and OnSourceTypeChanged would go on refusing
    // types.
    if (count) Count(working, 1);
}

void CIPortDlg::OnSourceTypeChanged()
{
    // Current sources do not mix with power or voltage sources. With one voltage row, choosing
    // current finds 0 + 1 > 0, shows the message and sets the combo to power; with a current row,
    // either other type goes back to current.
    const int type = GetSourceType();
    if (type != kCurrent && m_counts[kCurrent] > 0) {
        ShowMessage(IDS_POWER_VOLTAGE_ONLY, MB_OK);
        m_sourceType.SetCurSel(kCurrent);
    } else if (type == kCurrent && m_counts[kPower] + m_counts[kVoltage] > 0) {
        ShowMessage(IDS_CURRENT_ONLY, MB_OK);
        m_sourceType.SetCurSel(kPower);
    }
}

void CIPortDlg::OnAddSource()
{
    CCSCircuit* design = GetDesign();
    CCSSourceMgr* sources = design ? design->GetSourceMgr() : nullptr;
    if (!sources || !m_port) return;
    std::unique_ptr<CCSSource> source(sources->CreatePortSource(AString(kNewSourcePrimitives[GetSourceType()])));
    if (!source) return;
    source->SetOwnerPort(m_port);
    if (sources->EditSource(source.get()) == IDOK) {
        // The move below empties `source`, so the bare pointer is kept for the row and the pending
        // list. Ownership goes to the port, which is why the pair's ownsEdited stays false. On
        // Cancel the unique_ptr deletes the new source.
        CCSSource* added = source.get();
        // The port keeps the new source until the edit is committed or discarded.
        m_port->ApplySourceEdit(nullptr, std::move(source), nullptr);
        auto pair = std::make_unique<SourcePair>();
        pair->edited = added;
        // The row starts as set by the user; otherwise WriteRow would take its check from a stored
        // template written before this source existed.
        AppendRow(std::move(pair), true, true);
        sources->AddPendingSource(added);
        ApplySourceButtonsEnabling();
    }
}

void CIPortDlg::OnEditSource()
{
    const std::vector<int> selected = m_sources.GetSelectedRows();
    CCSCircuit* design = GetDesign();
    CCSSourceMgr* sources = design ? design->GetSourceMgr() : nullptr;
    SourcePair* pair = selected.size() == 1 ? PairOf(selected.front()) : nullptr;
    if (!pair || !sources) return;
    std::unique_ptr<CCSSource> copy;
    // The first edit works on a clone, so the committed source stays untouched; later edits reuse
    // the source already in pair->edited.
    CCSSource* source = pair->edited;
    if (!source && pair->committed) {
        copy.reset(pair->committed->Clone());
        source = copy.get();
    }
    if (!source) return;
    if (sources->EditSource(source) == IDOK) {
        // Only a first edit has a copy to hand over. On Cancel it is deleted here and the row
        // keeps showing the committed source.
        if (copy) {
            pair->edited = copy.release();
            pair->ownsEdited = true;
        }
        WriteRow(selected.front(), false);
        ApplySourceButtonsEnabling();
    }
}

void CIPortDlg::OnDeleteSource()
{
    const std::vector<int> selected = m_sources.GetSelectedRows();
    if (selected.size() != 1) return;
    const int row = selected.front();
    SourcePair* pair = PairOf(row);
    // The port is told to remove the committed source when there is one, even if the row shows an
    // edited copy of it.
    CCSSource* removed = pair ? (pair->committed ? pair->committed : pair->edited) : nullptr;
    if (!removed || !m_port) return;
    // The count drops by the polarity of the source the row shows, read while the pair still
    // exists; the pair is erased last.
    Count(pair->Working(), -1);
    m_sources.DeleteRow(row);
    m_port->ApplySourceEdit(removed, nullptr, nullptr);
    CCSCircuit* design = GetDesign();
    if (CCSSourceMgr* sources = design ? design->GetSourceMgr() : nullptr) sources->RemovePendingSource(removed);
    const auto it = std::find_if(m_pairs.begin(), m_pairs.end(), [pair](const auto& p) { return p.get() == pair; });
    if (it != m_pairs.end()) m_pairs.erase(it);
    ApplySourceButtonsEnabling();
}

void CIPortDlg::OnGridEvent(int event, int row, int column)
{
    switch (event) {
    case CBrevixGrid::kBeforeClickEvent:
        // The selection is saved before the click can change it, so that the edit event can apply
        // the new check to all rows that were selected.
        if (column == kEnableColumn) m_remembered = m_sources.GetSelectedRows();
        break;
    case CBrevixGrid::kCellEditedEvent: {
        if (column != kEnableColumn || row < 0 || row >= m_sources.GetRowCount()) break;
        m_sources.SetCellUserSet(row, kEnableColumn, true);
        const bool keys = GetKeyState(VK_CONTROL) < 0 || GetKeyState(VK_SHIFT) < 0;
        const bool remembered = std::find(m_remembered.begin(), m_remembered.end(), row) != m_remembered.end();
        // With rows 0, 2 and 3 selected, clicking the box of row 2 gives all three its new state.
        // Clicking row 5 changes row 5 alone, unless Ctrl or Shift is down, when the three follow
        // it too.
        if (keys || remembered) {
            const bool checked = m_sources.GetCellCheck(row, kEnableColumn);
            std::vector<int> selection = m_sources.GetSelectedRows();
            for (int r : m_remembered) {
                // The remembered rows may date from before a deletion, so numbers past the end are
                // skipped.
                if (r < 0 || r >= m_sources.GetRowCount()) continue;
                selection.push_back(r);
                m_sources.SetCellCheck(r, kEnableColumn, checked);
                m_sources.SetCellUserSet(r, kEnableColumn, true);
            }
            // Sorting comes first because unique drops only neighbouring duplicates: 2, 0, 2, 3
            // becomes 0, 2, 3.
            std::sort(selection.begin(), selection.end());
            selection.erase(std::unique(selection.begin(), selection.end()), selection.end());
            m_sources.SelectRows(selection);
        }
        ApplySourceButtonsEnabling();
        break;
    }
    case CBrevixGrid::kDoubleClickEvent:
        if (row >= 0 && row < m_sources.GetRowCount()) {
            // OnEditSource works on the single selected row, so the clicked row has to be selected
            // first.
            m_sources.SelectRow(row);
            OnEditSource();
        }
        break;
    case CBrevixGrid::kSelectionChangedEvent: ApplySourceButtonsEnabling(); break;
    default: break;
    }
}
