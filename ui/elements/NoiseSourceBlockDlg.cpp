/*
 * Shows a noise block's data lines as a table and turns the table back into lines. The source type
 * picks a layout, the layout decides which column plays which role, and loading, saving and
 * editing address the columns by role. SetType therefore has to run before BuildColumns, and both
 * before rows are added or lines loaded. The block's lines are rewritten on OK only if a cell or
 * the type was changed, and then only after the block has accepted a trial set.
 */
#include "ui/elements/NoiseSourceBlockDlg.h"

#include "netlist/NoiseBlocks.h"
#include "platform/host/core/StringTable.h"
#include "platform/host/values/Units.h"
#include "platform/host/design/Desktop.h"
#include "setups/SetupMessageBox.h"
#include "ui/elements/BlockDialogName.h"

#include <algorithm>
#include <cwctype>

namespace {

// One layout: the string-table ids of its column titles and the keyword of each column
// ("" for a column without a line of its own), six places each.
struct Layout {
    // A 0 ends the layout, because SetType stops counting there; a title placed after it would not
    // be shown.
    unsigned titles[CNoiseSourceBlockDlg::kPlaces];
    const wchar_t* keywords[CNoiseSourceBlockDlg::kPlaces];
};
// These ids also tell the columns apart: SetType finds the sideband, magnitude and angle columns
// by them, so two columns with different roles cannot share an id.
enum : unsigned {
    kFreqTitle = 34414,
    kUnitsTitle = 34415,
    kLowerTitle = 34416,
    kUpperTitle = 34417,
    kMagnitudeTitle = 34418,
    kAngleTitle = 34419,
    kPhaseTitle = 34420,
    kAMTitle = 34421,
};
// Indexed by SourceType. Frequency and units must stay the first two columns in each layout, since
// Roles fixes them at 0 and 1 and SetType does not look for them. The columns without a keyword
// are saved with a neighbour: the unit joins the frequency, the angle follows the magnitude.
const Layout kLayouts[CNoiseSourceBlockDlg::kTypeCount] = {
    {{kFreqTitle, kUnitsTitle, kPhaseTitle, kAMTitle, 0, 0}, {L"FDEV", L"", L"PN", L"AN", L"", L""}},
    {{kFreqTitle, kUnitsTitle, kUpperTitle, kAMTitle, 0, 0}, {L"FDEV", L"", L"RFUP", L"AN", L"", L""}},
    {{kFreqTitle, kUnitsTitle, kUpperTitle, kLowerTitle, kMagnitudeTitle, kAngleTitle},
     {L"FDEV", L"", L"RFUP", L"RFLO", L"NCOR", L""}},
};

// The blank-separated pieces of a text, empty pieces left out.
std::vector<AString> Pieces(const AString& text)
{
    // Repeated or trailing blanks give no pieces, so "1 2 " yields two. SaveDataLines relies on
    // this, as it ends each entry with a blank.
    std::vector<AString> pieces;
    text.TokenizeString(AString(L" "), pieces, AString::kSkipEmptyTokens);
    return pieces;
}

}  // namespace

// The shared part ---------------------------------------------------------------------------

CNoiseBlockDlg::CNoiseBlockDlg(UINT templateId, CNoiseBlock* block, CWnd* parent)
    : CDialog(templateId, parent), m_block(block)
{
    // The call is virtual and happens only on a selection, when the derived dialog is fully built,
    // so its override is the one that runs.
    m_type.onSelChange = [this] { OnSourceTypeChanged(); };
}

void CNoiseBlockDlg::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_SOURCE_TYPE, m_type);
    DDX_Control(dx, IDC_GRID, m_grid);
}

// The noise-source dialog -------------------------------------------------------------------

CNoiseSourceBlockDlg::CNoiseSourceBlockDlg(CNoiseBlock* block, CWnd* parent) : CNoiseBlockDlg(IDD, block, parent)
{
    // The order of these choices matters: LoadDataLines picks a unit's text by its type index in
    // this list.
    Units::GetTypeChoices(Units::kFrequency, m_units);
}

const std::vector<AString>& CNoiseSourceBlockDlg::GetTypeTexts()
{
    static const std::vector<AString> texts = [] {
        std::vector<AString> loaded;
        // The ids must be consecutive: types 0, 1 and 2 load strings 34411, 34412 and 34413.
        for (unsigned i = 0; i < kTypeCount; ++i) loaded.push_back(LoadStringById(IDS_FIRST_TYPE + i));
        return loaded;
    }();
    return texts;
}

AString CNoiseSourceBlockDlg::GetKeyword(int column) const
{
    if (column < 0 || column >= kPlaces) return AString();
    return AString(kLayouts[m_current].keywords[column]);
}

// Looks through all layouts, not just the current one. An RFLO line left from the full correlation
// thus still counts as a table line after a change of type, and OK does not carry it over as an
// unknown one.
bool CNoiseSourceBlockDlg::IsNoiseKeywordLine(const AString& line)
{
    const size_t eq = line.find(L'=');
    if (eq == AString::npos) return false;
    const AString keyword = AString(line.substr(0, eq)).Trimmed();
    if (keyword.IsEmpty()) return false;
    for (const auto& layout : kLayouts)
        for (const wchar_t* known : layout.keywords)
            if (known && *known && keyword.EqualsNoCase(AString(known))) return true;
    return false;
}

int CNoiseSourceBlockDlg::FindKeywordColumn(const AString& keyword) const
{
    // The unit and angle columns have "" as keyword, so without this test a line such as "=5"
    // would be loaded into the unit column.
    if (keyword.IsEmpty()) return -1;
    for (int column = 0; column < kPlaces; ++column)
        if (keyword.EqualsNoCase(AString(kLayouts[m_current].keywords[column]))) return column;
    return -1;
}

// An unknown type becomes the full correlation. The roles start afresh, so none survives from the
// former layout: type 1 gives upper 2 and count 4, type 2 gives upper 2, lower 3, magnitude 4,
// angle 5 and count 6.
void CNoiseSourceBlockDlg::SetType(int type)
{
    m_current = type >= 0 && type < kTypeCount ? type : kFullCorrelation;
    m_roles = Roles();
    const Layout& layout = kLayouts[m_current];
    for (int column = 0; column < kPlaces; ++column) {
        if (layout.titles[column] == 0) break;
        m_roles.count = column + 1;
        switch (layout.titles[column]) {
        case kUpperTitle: m_roles.upper = column; break;
        case kLowerTitle: m_roles.lower = column; break;
        case kMagnitudeTitle: m_roles.magnitude = column; break;
        case kAngleTitle: m_roles.angle = column; break;
        default: break;
        }
    }
}

BOOL CNoiseSourceBlockDlg::OnInitDialog()
{
    CNoiseBlockDlg::OnInitDialog();
    m_grid.SetEventHandler([this](int event, int row, int column) { OnGridEvent(event, row, column); });
    m_type.ResetContent();
    for (const AString& text : GetTypeTexts()) m_type.AddString(text);
    if (m_block) {
        SetDlgItemText(IDC_NAME, m_block->GetName());
        SetType(m_block->GetSourceType());
    }
    // Uses m_current rather than the block's type, because SetType may have replaced a value out
    // of range.
    m_type.SetCurSel(m_current);
    BuildColumns();
    LoadDataLines();
    return TRUE;
}

int CNoiseSourceBlockDlg::AddRow()
{
    const int row = m_grid.AddRow();
    m_grid.SetCellType(row, m_roles.unit, CBrevixGrid::kDropDownCell);
    m_grid.SetCellChoices(row, m_roles.unit, AString::Join(m_units, AString(L",")));
    // A new row already has a unit, which is why IsRowEmpty must leave the unit column out.
    if (!m_units.empty()) m_grid.SetCellText(row, m_roles.unit, m_units.front());
    return row;
}

void CNoiseSourceBlockDlg::BuildColumns()
{
    const Layout& layout = kLayouts[m_current];
    std::vector<AString> titles;
    for (int column = 0; column < m_roles.count; ++column) titles.push_back(LoadStringById(layout.titles[column]));
    m_grid.SetColumns(titles);
    int total = 0;
    for (int column = 0; column < m_roles.count; ++column) {
        // A title of 9 characters gives 9 * 7 + 12 = 75; the unit column gets twice its width.
        int width = static_cast<int>(titles[static_cast<size_t>(column)].size()) * 7 + 12;
        if (column == m_roles.unit) {
            // Every row picks from the frequency units, the first one at first.
            for (int row = 0; row < m_grid.GetRowCount(); ++row) {
                m_grid.SetCellType(row, column, CBrevixGrid::kDropDownCell);
                m_grid.SetCellChoices(row, column, AString::Join(m_units, AString(L",")));
                if (!m_units.empty()) m_grid.SetCellText(row, column, m_units.front());
            }
            width *= 2;
        }
        m_grid.SetColumnWidth(column, width);
        total += width;
    }
    // The grid (and the dialog with it) grows to show every column.
    m_grid.SetClientWidth(std::max(m_grid.GetClientWidth(), total + m_grid.GetLeftMargin()));
}

// Each line fills one column from the top, one value a row. "FDEV=1 2" and "PN=-90 -100" give two
// rows, 1 with -90 and 2 with -100, plus the free row. A shorter line leaves its lower cells
// blank, and a second line with the same keyword overwrites the first.
void CNoiseSourceBlockDlg::LoadDataLines()
{
    m_grid.DeleteAllRows();
    const std::vector<AString> lines = m_block ? m_block->GetDataLines() : std::vector<AString>();
    for (const AString& line : lines) {
        const size_t eq = line.find(L'=');
        if (eq == AString::npos) continue;
        const int column = FindKeywordColumn(AString(line.substr(0, eq)).Trimmed());
        if (column < 0) continue;
        const std::vector<AString> values = Pieces(AString(line.substr(eq + 1)));
        // Counts rows while k counts values. They part in the magnitude column, where each row
        // takes two: "NCOR=0.5 30 0.4 20" fills row 0 with 0.5 and 30 and row 1 with 0.4 and 20.
        // An odd last value leaves its angle blank.
        int filled = 0;
        for (size_t k = 0; k < values.size(); ++k, ++filled) {
            const int row = filled;
            while (m_grid.GetRowCount() <= row) AddRow();
            const AString& value = values[k];
            if (column == m_roles.frequency) {
                double si = 0;
                Units::FullUnitType unit = Units::kNoUnit;
                // A frequency with a unit of another kind ("5ns") is no frequency: it stays
                // the text it is, as one that does not parse, and goes back so.
                if (Units::TextToFloat(value, si, Units::kHz, &unit) &&
                    (unit == Units::kNoUnit || Units::ConvertToUnitType(unit) == Units::kFrequency)) {
                    // A bare number gets Units::kHz, the same unit that was passed to TextToFloat,
                    // so number and unit cell agree.
                    if (unit == Units::kNoUnit) unit = Units::kHz;
                    m_grid.SetCellText(row, column, AString::Format(L"%g", Units::ConvertFromSI(si, unit)));
                    const int at = Units::GetTypeIndex(unit);
                    if (at >= 0 && at < static_cast<int>(m_units.size()))
                        m_grid.SetCellText(row, m_roles.unit, m_units[static_cast<size_t>(at)]);
                } else {
                    m_grid.SetCellText(row, column, value);
                }
            } else if (column == m_roles.magnitude) {
                // Magnitude and angle: two values a row.
                m_grid.SetCellText(row, column, value);
                if (k + 1 < values.size() && m_roles.angle >= 0) m_grid.SetCellText(row, m_roles.angle, values[++k]);
            } else {
                m_grid.SetCellText(row, column, value);
            }
        }
        while (m_grid.GetRowCount() < filled + 1) AddRow();
    }
    // One free row stays at the end.
    if (m_grid.GetRowCount() == 0 || !IsRowEmpty(m_grid.GetRowCount() - 1)) AddRow();
}

// Writes one line per column that has a keyword. Rows with 1 and 10 as frequency and kHz as unit
// give "FDEV=1kHz 10kHz " with a trailing blank, which reading ignores.
std::vector<AString> CNoiseSourceBlockDlg::SaveDataLines() const
{
    std::vector<AString> lines;
    for (int column = 0; column < m_roles.count; ++column) {
        const AString keyword = GetKeyword(column);
        if (keyword.IsEmpty()) continue;
        AString line = keyword + AString(L"=");
        for (int row = 0; row < m_grid.GetRowCount(); ++row) {
            // A row without a frequency is left out of all lines, so the free row at the end adds
            // nothing.
            if (m_grid.GetCellText(row, m_roles.frequency).IsEmpty()) continue;
            AString entry = m_grid.GetCellText(row, column);
            // A frequency that is no number stays the text it is, without a unit.
            if (column == m_roles.frequency && entry.IsNumber()) entry += m_grid.GetCellText(row, m_roles.unit);
            // The angle column has no line of its own, so its text goes out here, right after the
            // magnitude, in the order LoadDataLines reads the pair.
            if (column == m_roles.magnitude && m_roles.angle >= 0)
                entry += AString(L" ") + m_grid.GetCellText(row, m_roles.angle);
            line += entry + AString(L" ");
        }
        lines.push_back(line);
    }
    return lines;
}

bool CNoiseSourceBlockDlg::IsRowEmpty(int row) const
{
    for (int column = 0; column < m_grid.GetColumnCount(); ++column)
        if (column != m_roles.unit && !m_grid.GetCellText(row, column).IsEmpty()) return false;
    return true;
}

// An empty text passes, so that a cell can be cleared.
bool CNoiseSourceBlockDlg::IsCellTextAllowed(const AString& text)
{
    for (wchar_t c : text)
        if (std::iswspace(c) || std::iswcntrl(c) || c == L'=') return false;
    return true;
}

void CNoiseSourceBlockDlg::OnGridEvent(int event, int row, int column)
{
    if (event == CBrevixGrid::kValidateEvent) {
        // A blank or "=" in a value would split it, or its line, when the lines are read.
        if (column != m_roles.unit && !IsCellTextAllowed(m_grid.GetProposedText())) {
            // A result of 0 refuses the proposed text.
            m_grid.SetFireResult(0);
            MessageBeep(0);
        }
        return;
    }
    if (event != CBrevixGrid::kCellEditedEvent || row < 0 || row >= m_grid.GetRowCount()) return;
    m_tableEdited = true;
    // Keeps one free row at the end. Clearing a row's last value deletes it, and if that took the
    // free row away a new one is added; filling the last row adds the next.
    if (IsRowEmpty(row)) {
        m_grid.DeleteRow(row);
        if (m_grid.GetRowCount() == 0 || !IsRowEmpty(m_grid.GetRowCount() - 1)) AddRow();
    } else if (row == m_grid.GetRowCount() - 1) {
        AddRow();
    }
}

void CNoiseSourceBlockDlg::OnSourceTypeChanged()
{
    // Set before the early return, so that a type choice counts as an edit even if no further step
    // is taken.
    m_tableEdited = true;
    const int type = m_type.GetCurSel();
    if (type < 0 || !m_block) return;
    SetType(type);
    m_block->SetSourceType(m_current);
    m_grid.DeleteAllRows();
    BuildColumns();
    // The block's lines were written for its saved type, so only that type loads them and another
    // starts with one free row. Coming back to the saved type reads the lines again, and cells
    // typed in the meantime are gone.
    if (m_current == m_block->GetSavedType())
        LoadDataLines();
    else
        AddRow();
}

void CNoiseSourceBlockDlg::OnOK()
{
    if (!m_block) {
        CDialog::OnOK();
        return;
    }
    // The table's values read as the steps read them: an offset is a frequency, a level a
    // finite number. One that does not read keeps the dialog open and the block as it was.
    if (m_tableEdited) {
        // The block checks the lines it holds, so the new ones are put in for the check and the
        // former ones restored whatever the result. A rejected table thus leaves the block's lines
        // as they were.
        const std::vector<AString> before = m_block->GetDataLines();
        std::vector<AString> lines = SaveDataLines();
        for (const AString& line : before)
            if (!IsNoiseKeywordLine(line)) lines.push_back(line);
        m_block->SetDataLines(lines);
        const AString why = m_block->GetValueError();
        m_block->SetDataLines(before);
        if (!why.IsEmpty()) {
            ShowSetupMessage(this, why, MB_OK | MB_ICONERROR);
            return;
        }
    }
    // A blank name skips the whole step and the block keeps its name. A refused one returns before
    // the lines are written.
    const AString name = GetDlgItemText(IDC_NAME).Trimmed();
    if (!name.IsEmpty() && name != m_block->GetName()) {
        // The block's own name in other letters is its own; another block's is refused.
        if (!name.EqualsNoCase(m_block->GetName()) && !CheckBlockName(this, m_block, name)) return;
        m_block->SetName(name);
    }
    // The table left as it opened: the block keeps its lines as they are. Else lines no
    // layout shows (free rows of earlier builds, unknown keywords) stay after the table's.
    if (m_tableEdited) {
        // Built in full before SetDataLines, as the loop still needs the block's former lines to
        // pick out the unknown ones.
        std::vector<AString> lines = SaveDataLines();
        for (const AString& line : m_block->GetDataLines())
            if (!IsNoiseKeywordLine(line)) lines.push_back(line);
        m_block->SetDataLines(std::move(lines));
    }
    m_block->SetSourceType(m_current);
    // Records which layout the lines now belong to, which OnSourceTypeChanged compares with when
    // it decides whether to load them.
    m_block->SetSavedType(m_current);
    m_block->SetEditedFlag(true);
    CDialog::OnOK();
}
