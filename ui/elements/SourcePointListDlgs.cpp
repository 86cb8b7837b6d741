/*
 * Runs the dialogs in which the user either names a data file or types points into a grid, and the
 * file selection behind their Browse button. The base class owns the flow: OnInitDialog has the
 * derived class fill mode, path and grid from the input list, the button and grid handlers keep
 * the controls in step, and OnOK builds m_result from the path or the grid. Derived classes supply
 * the property names, the text form of their points and the design manager. The input list is only
 * read, so cancelling leaves the caller's data as it was.
 */
#include "ui/elements/SourcePointListDlgs.h"

#include "module/CSCircuit.h"
#include "netlist/CSSource.h"
#include "platform/host/core/Assert.h"
#include "platform/host/core/FileUtilities.h"
#include "platform/host/core/I18n.h"
#include "platform/host/core/LongFileName.h"
#include "platform/host/design/Desktop.h"
#include "platform/host/ui/FileDialog.h"
#include "platform/host/ui/FileSelect.h"
#include "platform/host/values/Units.h"
#include "setups/SetupMessageBox.h"
#include "module/FieldTable.h"

namespace {

AString TextOf(const PropList* list, const wchar_t* name)
{
    const Property* p = list ? list->Find(AString(name)) : nullptr;
    return p ? p->GetText() : AString();
}

}  // namespace

bool SelectSourceDataFile(CWnd* parent, IDesignMgr* designMgr, const AString& start, AString& chosen)
{
    AString path = start;
    // Each end is tested by itself, with a fresh empty check between: a text of one lone quote is
    // empty after the first step, and back() must not run on it.
    if (!path.IsEmpty() && path.front() == L'"') path = path.Mid(1);
    if (!path.IsEmpty() && path.back() == L'"') path = path.Left(path.GetLength() - 1);
    // Keeps the location prefix, which the split below removes from path; ConvertVariablesToPath
    // needs it to find the real folder.
    const AString stored = path;
    // A library prefix chooses the location; a file under the project folder is a path
    // relative to it.
    AString rest;
    int location = CFileSelect::SplitLocationPrefix(path, rest);
    path = rest;
    if (location == CFileSelect::kProjectDir) location = CFileSelect::kUsePath;

    CFileSelect select(parent, designMgr, AString(L"Select File"), AString(L"All Files (*.*)|*.*|"), AString(L"*"), 1);
    select.SetFileLocation(location);
    select.SetFilePath(path);
    AString folder, file;
    select.InitializeDirAndFile(folder, file);
    // The dialog opens in the folder of the file the name stands for, as the netlist finds it.
    AString problem;
    const LongFileName full(CFileSelect::ConvertVariablesToPath(designMgr, stored, &problem));
    if (problem.IsEmpty() && CFileUtilities::IsRootedPath(full.FilePath()) && !full.GetDirectory().empty())
        folder = full.GetDirectory();
    CFileDialog dialog(TRUE, AString(), file, OFN_HIDEREADONLY, AString(L"All Files (*.*)|*.*|"), parent);
    dialog.SetInitialDir(CFileUtilities::WithBackSlashes(folder));
    if (dialog.DoModal() != IDOK) return false;
    AString picked = dialog.GetPathName();
    AString inLocation;
    int ended = CFileSelect::kUsePath;
    // A file picked outside the location's folder fails GetNameInLocation, so ended stays kUsePath
    // and the path is kept whole instead of gaining a prefix that would point elsewhere.
    if (location != CFileSelect::kUsePath && select.GetNameInLocation(picked, inLocation)) {
        picked = inLocation;
        ended = location;
    }
    if (picked.Find(L':') < 0 && !picked.StartsWith(AString(L"/"))) picked = CFileSelect::GetLocationPrefix(ended) + picked;
    chosen = picked;
    return true;
}

// The family ---------------------------------------------------------------------------

CSourcePointListDlg::CSourcePointListDlg(const Controls& controls, const PropList* input, CWnd* parent)
    : CDialog(controls.templateId, parent), m_input(input), m_controls(controls)
{
}

// Works in both directions: m_mode follows the radio buttons on save and sets them on load.
// CheckRadioButton clears the other buttons in the id range it is given, so the file radio needs
// the lower id and no other radio button may lie between the two; the piecewise dialog has 1332
// and 1333.
void CSourcePointListDlg::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, m_controls.grid, m_grid);
    DDX_Text(dx, m_controls.fileEdit, m_path);
    if (dx->m_bSaveAndValidate) {
        m_mode = GetCheckedRadioButton(m_controls.fileRadio, m_controls.pointsRadio) == m_controls.pointsRadio
                     ? kEnterPoints
                     : kLinkToFile;
    } else {
        CheckRadioButton(m_controls.fileRadio, m_controls.pointsRadio,
                         m_mode == kEnterPoints ? m_controls.pointsRadio : m_controls.fileRadio);
    }
}

BOOL CSourcePointListDlg::OnInitDialog()
{
    // The base call runs the first data exchange, which binds m_grid to its control, so it must
    // precede the grid calls. LoadInput then changes m_mode and m_path, hence the second
    // UpdateData(FALSE), and ApplyEnabling comes last because it reads the final mode.
    CDialog::OnInitDialog();
    m_grid.SetEventHandler([this](int event, int row, int column) { OnGridEvent(event, row, column); });
    m_grid.DeleteAllRows();
    LoadInput();
    if (m_grid.GetRowCount() == 0 || IsRowComplete(m_grid.GetRowCount() - 1)) m_grid.AddRow();
    UpdateData(FALSE);
    ApplyEnabling();
    return TRUE;
}

void CSourcePointListDlg::ApplyEnabling()
{
    const bool points = m_mode == kEnterPoints;
    const auto enable = [this](int id, bool on) {
        if (CWnd* w = GetDlgItem(id)) w->EnableWindow(on ? TRUE : FALSE);
    };
    enable(m_controls.fileEdit, !points);
    enable(m_controls.browse, !points);
    m_grid.EnableWindow(points ? TRUE : FALSE);
    enable(m_controls.addRow, points);
    enable(m_controls.deleteRow, points && m_grid.GetSelectedRow() >= 0);
}

// The ids differ from dialog to dialog, so a static message map in the base could not name them;
// they are compared with m_controls at run time. TRUE ends the routing, and other commands go on
// to CDialog.
BOOL CSourcePointListDlg::OnCmdMsg(UINT id, int code, CCmdUI* ui)
{
    // The family's buttons, under the ids of each member.
    if (code == BN_CLICKED) {
        const int button = static_cast<int>(id);
        if (button == m_controls.fileRadio || button == m_controls.pointsRadio) {
            OnRadio();
            return TRUE;
        }
        if (button == m_controls.browse) {
            OnBrowse();
            return TRUE;
        }
        if (button == m_controls.deleteRow) {
            OnDeleteRow();
            return TRUE;
        }
        if (button == m_controls.addRow) return TRUE;
    }
    return CDialog::OnCmdMsg(id, code, ui);
}

void CSourcePointListDlg::OnRadio()
{
    // Saving first pulls the newly checked button into m_mode, which ApplyEnabling reads; without
    // it the controls would follow the previous mode.
    UpdateData(TRUE);
    ApplyEnabling();
}

void CSourcePointListDlg::OnGridEvent(int event, int row, int /*column*/)
{
    // An edit counts here if it is in the last row: with 4 rows, editing row 3 appends row 4,
    // while editing row 1 adds nothing.
    if (event == CBrevixGrid::kCellEditedEvent && row == m_grid.GetRowCount() - 1) {
        m_grid.AddRow();
    } else if (event == CBrevixGrid::kSelectionChangedEvent) {
        if (CWnd* w = GetDlgItem(m_controls.deleteRow)) w->EnableWindow(row >= 0 ? TRUE : FALSE);
    }
}

void CSourcePointListDlg::OnDeleteRow()
{
    const int row = m_grid.GetSelectedRow();
    if (row < 0) return;
    // One filled cell is enough to ask. IsRowComplete would not do: it is false for a half-typed
    // row, which would then vanish without a question.
    bool holdsText = false;
    for (int column = 0; column < m_grid.GetColumnCount(); ++column)
        holdsText = holdsText || !m_grid.GetCellText(row, column).IsEmpty();
    if (holdsText && ShowSetupMessage(this, IDS_REMOVE_ROW, MB_YESNO | MB_ICONQUESTION) != IDYES) return;
    m_grid.DeleteRow(row);
    if (CWnd* w = GetDlgItem(m_controls.deleteRow)) w->EnableWindow(FALSE);
}

void CSourcePointListDlg::OnBrowse()
{
    m_path = GetDlgItemText(m_controls.fileEdit);
    IDesignMgr* mgr = nullptr;
    if (!GetDesignMgr(mgr)) return;
    AString chosen;
    if (SelectSourceDataFile(this, mgr, m_path, chosen)) {
        m_path = chosen;
        SetDlgItemText(m_controls.fileEdit, chosen);
    }
}

bool CSourcePointListDlg::IsRowComplete(int row) const
{
    if (row < 0 || row >= m_grid.GetRowCount()) return false;
    for (int column = 0; column < m_grid.GetColumnCount(); ++column)
        if (m_grid.GetCellText(row, column).IsEmpty()) return false;
    return true;
}

void CSourcePointListDlg::SetRowCells(int row, const std::vector<AString>& cells)
{
    while (row >= m_grid.GetRowCount()) m_grid.AddRow();
    for (size_t column = 0; column < cells.size(); ++column) m_grid.SetCellText(row, static_cast<int>(column), cells[column]);
}

AString CSourcePointListDlg::ParsedText(const AString& text)
{
    Value parsed(Units::kNoUnit);
    if (!parsed.SetValueText(text, Units::kNoUnit)) return text;
    return parsed.GetValueText();
}

// Writes a constant as a plain number, so 1.50 becomes 1.5; an expression keeps its parsed text
// because it has no fixed number to print, and text that does not parse is returned as it is.
AString CSourcePointListDlg::NormalizeCell(const AString& text)
{
    Value parsed(Units::kNoUnit);
    if (!parsed.SetValueText(text, Units::kNoUnit)) return text;
    if (parsed.IsConstant()) return AString::Format(L"%.15g", parsed.GetValue());
    return parsed.GetValueText();
}

void CSourcePointListDlg::OnOK()
{
    if (!UpdateData(TRUE)) return;
    m_result.Clear();
    if (m_mode == kLinkToFile) {
        AString path = m_path.Trimmed();
        if (!path.IsEmpty() || WritesEmptyPath()) {
            // The stored path is quoted once: a.txt becomes "a.txt", while text that already
            // begins with a quote is left alone. An empty path, for a class that writes one,
            // becomes a pair of quotes with nothing between.
            if (path.IsEmpty() || path.front() != L'"') path = AString(L"\"") + path + AString(L"\"");
            m_result.AddText(GetFilePropertyName(), path);
        }
    } else {
        WritePoints();
    }
    // A result its field refuses is told; the dialog stays open with what the user typed.
    if (const AString why = CheckResult(); !why.IsEmpty()) {
        m_result.Clear();
        ShowSetupMessage(this, why, MB_OK | MB_ICONERROR);
        return;
    }
    CDialog::OnOK();
}

// Piecewise waveform --------------------------------------------------------------------

namespace {

// Initialised by position, so the order must be that of the Controls members: swapped control ids,
// all plain ints, would still compile and bind the wrong controls.
const CSourcePointListDlg::Controls kPieceControls = {
    CCSSourcePieceDlg::IDD,         CCSSourcePieceDlg::IDC_FILE_RADIO, CCSSourcePieceDlg::IDC_FILE,
    CCSSourcePieceDlg::IDC_BROWSE,  CCSSourcePieceDlg::IDC_POINTS_RADIO, CCSSourcePieceDlg::IDC_GRID,
    CCSSourcePieceDlg::IDC_ADD_ROW, CCSSourcePieceDlg::IDC_DELETE_ROW};
const CSourcePointListDlg::Controls kIQControls = {
    CSourceIQDataDlg::IDD,         CSourceIQDataDlg::IDC_FILE_RADIO,   CSourceIQDataDlg::IDC_FILE,
    CSourceIQDataDlg::IDC_BROWSE,  CSourceIQDataDlg::IDC_POINTS_RADIO, CSourceIQDataDlg::IDC_GRID,
    CSourceIQDataDlg::IDC_ADD_ROW, CSourceIQDataDlg::IDC_DELETE_ROW};
const CSourcePointListDlg::Controls kNoiseControls = {
    CSourceNoiseDlg::IDD,         CSourceNoiseDlg::IDC_FILE_RADIO,   CSourceNoiseDlg::IDC_FILE,
    CSourceNoiseDlg::IDC_BROWSE,  CSourceNoiseDlg::IDC_POINTS_RADIO, CSourceNoiseDlg::IDC_GRID,
    CSourceNoiseDlg::IDC_ADD_ROW, CSourceNoiseDlg::IDC_DELETE_ROW};

bool DesignMgrOf(CCSCircuit* design, IDesignMgr*& mgr)
{
    if (!design) return false;
    mgr = design->GetIDesignMgr();
    return true;
}

}  // namespace

CCSSourcePieceDlg::CCSSourcePieceDlg(const PropList* input, CCSSource* source, CWnd* parent)
    : CSourcePointListDlg(kPieceControls, input, parent), m_source(source)
{
}

bool CCSSourcePieceDlg::GetDesignMgr(IDesignMgr*& mgr) const
{
    if (!m_source) {
        brv::FailAssert("CSSourcePieceDlg", __LINE__, "m_source");
        mgr = nullptr;
        return true;
    }
    mgr = m_source->GetDesign() ? m_source->GetDesign()->GetIDesignMgr() : nullptr;
    return true;
}

// A file link wins over points in the same list. Otherwise each name gives its cell: t3 goes to
// row 2, column 0 and v3 to row 2, column 1, so the properties may come in any order and a missing
// one leaves its cell empty.
void CCSSourcePieceDlg::LoadInput()
{
    if (m_input && m_input->Find(AString(L"file"))) {
        m_mode = kLinkToFile;
        m_path = TextOf(m_input, L"file");
        return;
    }
    bool placed = false;
    // The loop walks a temporary list, empty when there is no input; the range-for keeps it alive
    // to the end.
    for (const auto& p : m_input ? *m_input : PropList()) {
        AString letters;
        long number = 0;
        // Numbers count from 1, and refusing less keeps number - 1 from becoming a negative row.
        if (!i18n::ParseName(p->PropertyName(), letters, number) || number < 1) continue;
        letters.MakeUpper();
        int column = -1;
        // All three value letters are read into the value column whatever the source's polarity,
        // though WritePoints writes v or i alone.
        if (letters == L"V" || letters == L"I" || letters == L"P") column = 1;
        if (letters == L"T") column = 0;
        if (column < 0) continue;
        while (m_grid.GetRowCount() < number) m_grid.AddRow();
        m_grid.SetCellText(static_cast<int>(number - 1), column, p->GetText());
        placed = true;
    }
    if (placed) m_mode = kEnterPoints;
}

void CCSSourcePieceDlg::WritePoints()
{
    AString letter(L"v");
    if (!m_source)
        brv::FailAssert("CSSourcePieceDlg", __LINE__, "m_source");
    else if (m_source->GetPolarity() == 2)
        letter = AString(L"i");
    int point = 0;
    // Points are numbered apart from rows: if rows 0 and 2 are complete and row 1 lacks a value,
    // they are written as t1, v1 and t2, v2, and row 1 is dropped.
    for (int row = 0; row < m_grid.GetRowCount(); ++row) {
        if (!IsRowComplete(row)) continue;
        ++point;
        for (const auto& [name, column] : {std::pair{AString::Format(L"t%d", point), 0},
                                           std::pair{AString::Format(L"%s%d", letter, point), 1}}) {
            auto prop = std::make_unique<ValueProp>(name, ParsedText(m_grid.GetCellText(row, column)), Units::kNoUnit);
            prop->SetPropFlag(2);
            m_result.Add(std::move(prop));
        }
    }
}

// IQ samples -----------------------------------------------------------------------------

CSourceIQDataDlg::CSourceIQDataDlg(const PropList* input, CCSCircuit* design, CWnd* parent)
    : CSourcePointListDlg(kIQControls, input, parent), m_design(design)
{
}

bool CSourceIQDataDlg::GetDesignMgr(IDesignMgr*& mgr) const { return DesignMgrOf(m_design, mgr); }

void CSourceIQDataDlg::LoadInput()
{
    for (int column = 0; column < m_grid.GetColumnCount(); ++column)
        m_grid.SetColumnWidth(column, m_grid.GetClientWidth() / 3);
    if (m_input && m_input->Find(AString(L"file"))) {
        m_mode = kLinkToFile;
        m_path = TextOf(m_input, L"file");
        return;
    }
    if (!m_input || !m_input->Find(AString(L"times")) || !m_input->Find(AString(L"I_t")) || !m_input->Find(AString(L"Q_t")))
        return;
    // Set before the lists are compared, so lists of unequal length open the points grid with no
    // samples loaded instead of pairing values from different samples.
    m_mode = kEnterPoints;
    std::vector<AString> times, is, qs;
    TextOf(m_input, L"times").TokenizeString(AString(L" "), times, AString::kSkipEmptyTokens);
    TextOf(m_input, L"I_t").TokenizeString(AString(L" "), is, AString::kSkipEmptyTokens);
    TextOf(m_input, L"Q_t").TokenizeString(AString(L" "), qs, AString::kSkipEmptyTokens);
    if (times.empty() || times.size() != is.size() || times.size() != qs.size()) return;
    for (size_t i = 0; i < times.size(); ++i) SetRowCells(static_cast<int>(i), {times[i], is[i], qs[i]});
}

// Builds the three lists side by side, so the entries at one position belong to one sample: rows
// 0, 1, 0 and 2, 0, 1 give times "0 2", I_t "1 0" and Q_t "0 1". With no complete row nothing is
// added.
void CSourceIQDataDlg::WritePoints()
{
    AString lists[3];
    bool any = false;
    for (int row = 0; row < m_grid.GetRowCount(); ++row) {
        if (!IsRowComplete(row)) continue;
        for (int column = 0; column < 3; ++column) {
            if (any) lists[column] += AString(L" ");
            lists[column] += NormalizeCell(m_grid.GetCellText(row, column));
        }
        any = true;
    }
    if (!any) return;
    m_result.AddText(AString(L"times"), lists[0]);
    m_result.AddText(AString(L"I_t"), lists[1]);
    m_result.AddText(AString(L"Q_t"), lists[2]);
}

// Noise spectral density -----------------------------------------------------------------

CSourceNoiseDlg::CSourceNoiseDlg(const PropList* input, CCSCircuit* design, CWnd* parent)
    : CSourcePointListDlg(kNoiseControls, input, parent), m_design(design)
{
}

bool CSourceNoiseDlg::GetDesignMgr(IDesignMgr*& mgr) const { return DesignMgrOf(m_design, mgr); }

void CSourceNoiseDlg::LoadInput()
{
    if (m_input && m_input->Find(AString(L"noisefile"))) {
        m_mode = kLinkToFile;
        m_path = TextOf(m_input, L"noisefile");
        return;
    }
    if (!m_input || !m_input->Find(AString(L"noisedata"))) return;
    m_mode = kEnterPoints;
    std::vector<AString> items;
    TextOf(m_input, L"noisedata").TokenizeString(AString(L","), items);
    // Items are taken in pairs, and the bound drops an odd one at the end: 1,10,2,20,3 fills row 0
    // with 1 and 10, row 1 with 2 and 20, and leaves out 3.
    for (size_t i = 0; i + 1 < items.size(); i += 2)
        SetRowCells(static_cast<int>(i / 2), {items[i].Trimmed(), items[i + 1].Trimmed()});
}

// Runs from OnOK after m_result is filled, so at most one of the two properties is there to check.
// The port's field entries serve for sources too, and a field with no entry is not checked.
AString CSourceNoiseDlg::CheckResult() const
{
    if (const Property* file = m_result.Find(AString(L"noisefile")))
        if (const FieldEntry* entry = FindFieldEntry(AString(L"port"), AString(L"noisefile")))
            return FieldFault(m_design, *entry, file->GetText());
    const FieldEntry* entry = FindFieldEntry(AString(L"port"), AString(L"noisedata"));
    if (!entry || !m_result.Find(AString(L"noisedata"))) return AString();
    // The cells as typed, before they are written as numbers: a density with a unit is none.
    std::vector<AString> cells;
    for (int row = 0; row < m_grid.GetRowCount(); ++row) {
        if (!IsRowComplete(row)) continue;
        for (int column = 0; column < 2; ++column) cells.push_back(m_grid.GetCellText(row, column).Trimmed());
    }
    return FieldListFault(m_design, *entry, cells);
}

// Joins the complete rows into the flat list that LoadInput splits again: rows 1, 10 and 2, 20
// become 1,10,2,20.
void CSourceNoiseDlg::WritePoints()
{
    AString data;
    for (int row = 0; row < m_grid.GetRowCount(); ++row) {
        if (!IsRowComplete(row)) continue;
        for (int column = 0; column < 2; ++column) {
            if (!data.IsEmpty()) data += AString(L",");
            data += NormalizeCell(m_grid.GetCellText(row, column));
        }
    }
    if (!data.IsEmpty()) m_result.AddText(AString(L"noisedata"), data);
}
