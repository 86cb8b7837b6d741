/*
 * Holds the field list and delimiters of a bill of materials, keeps them in the desktop's option
 * store and lets the user edit them in a grid. `m_fields` gives the order, and `m_settings` holds
 * width and exclusion under the same names, compared without case. The constructor adds the fixed
 * fields and AddPropertyFields those of the components found; both then call LoadSettings, which
 * reads options only for names already in `m_fields`. OnInitDialog copies the model into the
 * controls, and OnOK copies it back and saves it.
 */
#include "ui/elements/BillOfMaterialsFormatDlg.h"

#include "module/ModuleDesktop.h"
#include "platform/host/design/Desktop.h"
#include "platform/host/schematic/Schematic.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cwchar>

namespace {

struct FixedField {
    const wchar_t* name;
    int length;
};
// Table order becomes field order, since the constructor appends these first and property fields
// follow them.
const FixedField kFixedFields[] = {{L"CompName", 15}, {L"Description", 30}, {L"Quantity", 6}, {L"Refdes", 25}};
constexpr int kPropertyFieldLength = 10;

// A whole decimal integer (an optional sign, digits, nothing else).
bool ReadInteger(const AString& text, int& value)
{
    // Trimming first lets " 15 " pass. The empty test is needed because wcstol converts nothing
    // from an empty string and leaves `end` on the terminator, which would otherwise read as a
    // valid 0.
    const AString t = text.Trimmed();
    if (t.empty()) return false;
    wchar_t* end = nullptr;
    errno = 0;
    const long v = std::wcstol(t.c_str(), &end, 10);
    // `*end` rejects trailing text, so "12a" fails although wcstol returns 12. `errno` catches
    // what overflows a long, and the range test covers platforms where long is wider than 32 bits.
    // `value` is untouched on failure.
    if (errno || !end || *end || v < INT32_MIN || v > INT32_MAX) return false;
    value = static_cast<int>(v);
    return true;
}

}  // namespace

const wchar_t* const CBillOfMaterialsFormatDlg::kSection = L"Circuit\\BillOfMaterials";

// Any text other than exactly "1", an empty cell included, counts as not ticked.
bool IsBomCellTicked(const CBrevixGrid& grid, int row, int column) { return grid.GetCellText(row, column) == L"1"; }

void SetBomCellCheck(CBrevixGrid& grid, int row, int column, bool ticked)
{
    grid.SetCellType(row, column, CBrevixGrid::kDropDownCell);
    grid.SetCellChoices(row, column, AString(L"0,1"));
    grid.SetCellText(row, column, AString(ticked ? L"1" : L"0"));
}

BEGIN_MESSAGE_MAP(CBillOfMaterialsFormatDlg, CDialog)
ON_BN_CLICKED(CBillOfMaterialsFormatDlg::IDC_SPREADSHEET_FORMAT, OnSpreadsheetFormat)
END_MESSAGE_MAP()

CBillOfMaterialsFormatDlg::CBillOfMaterialsFormatDlg(CWnd* owner, IDesktop* desktop)
    : CDialog(IDD, owner), m_desktop(desktop ? desktop : GetDesktop())
{
    // The fields must exist before LoadSettings, which walks `m_fields`; their table lengths then
    // act as the defaults for options not stored yet.
    for (const FixedField& f : kFixedFields) AddField(f.name, f.length, false);
    LoadSettings();
    m_editRefdes = m_refdesDelimiter;
    m_editSpreadsheet = m_spreadsheetDelimiter;
    m_editFormat = m_spreadsheetFormat;
}

// Appends without looking for a duplicate, so callers must pass a name not yet in `m_fields`. A
// repeated name would be listed twice while sharing one settings entry.
void CBillOfMaterialsFormatDlg::AddField(const AString& name, int length, bool excluded)
{
    m_fields.push_back(name);
    m_settings[name] = BomFieldSettings{length, excluded};
}

const BomFieldSettings* CBillOfMaterialsFormatDlg::FindFieldSettings(const AString& name) const
{
    auto it = m_settings.find(name);
    return it == m_settings.end() ? nullptr : &it->second;
}

std::vector<AString> CBillOfMaterialsFormatDlg::GetListedPropertyNames(const IComponent* component)
{
    std::vector<AString> names;
    if (!component) return names;
    // Buttons hold no value of the part: only text, value and variable properties.
    for (const auto& p : component->GetProps())
        if (p->GetKind() != Property::kButton) names.push_back(p->PropertyName());
    return names;
}

// Works in two passes: the first gathers distinct names in group order, the second appends those
// that are not fields yet. Calling it again with the same groups therefore adds nothing.
void CBillOfMaterialsFormatDlg::AddPropertyFields(const BomGroups& groups)
{
    std::vector<AString> names;
    for (const auto& [key, occurrences] : groups) {
        // front() on an empty vector is undefined, so a group without occurrences is passed over.
        if (occurrences.empty()) continue;
        for (const AString& name : GetListedPropertyNames(occurrences.front().component)) {
            bool known = false;
            // Ignores case to match the ordering of `m_settings`: "Value" and "VALUE" share one
            // settings entry and so must be one field.
            for (const AString& n : names) known = known || n.CompareNoCase(name) == 0;
            if (!known) names.push_back(name);
        }
    }
    for (const AString& name : names) {
        bool known = false;
        for (const AString& f : m_fields) known = known || f.CompareNoCase(name) == 0;
        if (!known) AddField(name, kPropertyFieldLength, true);
    }
    // The new fields hold only defaults until this call. It reads every option again, so a stored
    // value also replaces an unsaved change to an older field.
    LoadSettings();
}

void CBillOfMaterialsFormatDlg::LoadSettings()
{
    if (!m_desktop) return;
    for (const AString& name : m_fields) {
        BomFieldSettings& s = GetFieldSettings(name);
        // The current settings, written in the stored form, serve as the default, so a field with
        // no entry parses back to what it already has. Length 10 and excluded gives "10 1".
        const AString current = AString::Format(L"%d %d", s.length, s.excluded ? 1 : 0);
        const AString text = m_desktop->GetRegistryString(0, kSection, name, current);
        std::vector<AString> tokens;
        text.TokenizeString(AString(L" "), tokens, AString::kSkipEmptyTokens);
        // A damaged entry keeps the current settings.
        int length = 0;
        // "25 0" sets length 25 and shows the field. "25" has too few tokens and "x 1" no integer,
        // so both leave length and flag alone.
        if (tokens.size() < 2 || !ReadInteger(tokens[0], length)) continue;
        s.length = length;
        // Any second token but "0" excludes the field.
        s.excluded = tokens[1] != L"0";
    }
    m_spreadsheetDelimiter = m_desktop->GetRegistryString(0, kSection, L"SpreadSheetDelim", m_spreadsheetDelimiter);
    m_refdesDelimiter = m_desktop->GetRegistryString(0, kSection, L"RefdesDelim", m_refdesDelimiter);
    m_spreadsheetFormat = m_desktop->GetRegistryInt(0, kSection, L"SpreadSheetFormat", m_spreadsheetFormat ? 1 : 0) != 0;
}

void CBillOfMaterialsFormatDlg::SaveSettings() const
{
    if (!m_desktop) return;
    for (const AString& name : m_fields) {
        const BomFieldSettings* s = FindFieldSettings(name);
        const BomFieldSettings value = s ? *s : BomFieldSettings{};
        m_desktop->SetRegistryString(0, kSection, name, AString::Format(L"%d %d", value.length, value.excluded ? 1 : 0));
    }
    m_desktop->SetRegistryString(0, kSection, L"SpreadSheetDelim", m_spreadsheetDelimiter);
    m_desktop->SetRegistryString(0, kSection, L"RefdesDelim", m_refdesDelimiter);
    m_desktop->SetRegistryInt(0, kSection, L"SpreadSheetFormat", m_spreadsheetFormat ? 1 : 0);
}

void CBillOfMaterialsFormatDlg::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_GRID, m_grid);
    DDX_Text(dx, IDC_REFDES_DELIMITER, m_editRefdes);
    DDX_Text(dx, IDC_SPREADSHEET_DELIMITER, m_editSpreadsheet);
    DDX_Check(dx, IDC_SPREADSHEET_FORMAT, m_editFormat);
}

BOOL CBillOfMaterialsFormatDlg::OnInitDialog()
{
    // The dialog always starts from the stored options.
    LoadSettings();
    // The edit copies are set before the base call because CDialog::OnInitDialog runs
    // DoDataExchange, which writes them to the controls and attaches `m_grid`. The grid can be
    // filled only after that.
    m_editRefdes = m_refdesDelimiter;
    m_editSpreadsheet = m_spreadsheetDelimiter;
    m_editFormat = m_spreadsheetFormat;
    CDialog::OnInitDialog();
    m_grid.DeleteAllRows();
    // The name is only a label: OnOK finds the field by row number, so rows must stay in
    // `m_fields` order.
    m_grid.SetColumnLocked(kNameColumn, true);
    for (size_t i = 0; i < m_fields.size(); ++i) {
        const int row = m_grid.AddRow();
        const BomFieldSettings* s = FindFieldSettings(m_fields[i]);
        SetBomCellCheck(m_grid, row, kExcludeColumn, !s || s->excluded);
        m_grid.SetCellText(row, kNameColumn, m_fields[i]);
        m_grid.SetCellText(row, kLengthColumn, AString::Format(L"%d", s ? s->length : 0));
    }
    EnableSpreadsheetDelimiter();
    return TRUE;
}

void CBillOfMaterialsFormatDlg::EnableSpreadsheetDelimiter()
{
    // Reads the check box itself, so it needs the controls to exist and hold their state.
    const bool on = IsDlgButtonChecked(IDC_SPREADSHEET_FORMAT) == BST_CHECKED;
    for (int id : {IDC_SPREADSHEET_LABEL, IDC_SPREADSHEET_DELIMITER})
        if (CWnd* w = GetDlgItem(id)) w->EnableWindow(on);
}

void CBillOfMaterialsFormatDlg::OnSpreadsheetFormat()
{
    m_editFormat = IsDlgButtonChecked(IDC_SPREADSHEET_FORMAT) == BST_CHECKED;
    EnableSpreadsheetDelimiter();
}

void CBillOfMaterialsFormatDlg::OnOK()
{
    // The disabled spreadsheet delimiter is read as well: its text is kept.
    m_editRefdes = GetDlgItemText(IDC_REFDES_DELIMITER);
    m_editSpreadsheet = GetDlgItemText(IDC_SPREADSHEET_DELIMITER);
    m_editFormat = IsDlgButtonChecked(IDC_SPREADSHEET_FORMAT) == BST_CHECKED;
    m_refdesDelimiter = m_editRefdes;
    m_spreadsheetDelimiter = m_editSpreadsheet;
    m_spreadsheetFormat = m_editFormat;
    // Row n belongs to `m_fields[n]`; the second condition keeps the index within the fields if
    // the grid has more rows.
    for (int row = 0; row < m_grid.GetRowCount() && static_cast<size_t>(row) < m_fields.size(); ++row) {
        int length = 0;
        // A row whose length is not an integer is skipped whole: its exclude tick is ignored too,
        // and the field keeps both earlier settings.
        if (!ReadInteger(m_grid.GetCellText(row, kLengthColumn), length)) continue;
        BomFieldSettings& s = GetFieldSettings(m_fields[static_cast<size_t>(row)]);
        s.length = length;
        s.excluded = IsBomCellTicked(m_grid, row, kExcludeColumn);
    }
    // Saving comes after the model has been updated, because SaveSettings writes the model and not
    // the controls.
    SaveSettings();
    EndDialog(IDOK);
}
