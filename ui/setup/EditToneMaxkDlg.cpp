/*
 * Edits a list of tones as grid rows whose number follows a count field. Opening builds the rows
 * from the caller's three lists; after that, a change of the count adds or deletes rows at once,
 * while cell edits are checked as the grid proposes them. OnOK copies the columns back into the
 * lists. Because the dialog also writes the count field itself, m_initialized and m_inCountChange
 * keep those writes from being handled as typing.
 */
#include "ui/setup/EditToneMaxkDlg.h"

#include <algorithm>
#include <unordered_set>

#include "platform/host/design/Desktop.h"
#include "platform/host/values/Value.h"
#include "setups/MultiToneText.h"
#include "setups/SetupMessageBox.h"
#include "ui/setup/ValueValidation.h"

const int CEditToneMaxkDlg::kMaxTones = kMaxToneCount;

namespace {

const wchar_t* const kDefaultCaption = L"Edit Tones/Max Harmonic number";
const wchar_t* const kDefaultNumberTitle = L"MaxK";
const wchar_t* const kNewToneValue = L"1Ghz";

using NameSet = std::unordered_set<AString, AStringHashNoCase, AStringEqualNoCase>;

}  // namespace

// Zero is settled before the sign, so negativeAllowed has no say in it: with zeroAllowed false and
// negativeAllowed true, "-3" passes and "0" does not.
bool IsEditorNumber(const AString& text, bool zeroAllowed, bool negativeAllowed)
{
    int number = 0;
    if (!text.IsNumber(number, 10)) return false;
    if (number == 0) return zeroAllowed;
    return number > 0 || negativeAllowed;
}

CEditToneMaxkDlg::CEditToneMaxkDlg(IValueDesign* design, const AString& caption, const AString& namePrefix,
                                   bool locked, const AString& numberTitle, int defaultNumber, bool zeroAllowed,
                                   bool negativeAllowed, CWnd* parent)
    : CDialog(IDD, parent), m_design(design), m_caption(caption), m_namePrefix(namePrefix), m_locked(locked),
      m_numberTitle(numberTitle), m_defaultNumber(defaultNumber), m_zeroAllowed(zeroAllowed),
      m_negativeAllowed(negativeAllowed)
{
    GivesBackWhenLeftAsOpened();
    m_countEdit.onChange = [this] { OnToneCountChange(); };
}

void CEditToneMaxkDlg::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_GRID, m_grid);
    DDX_Control(dx, IDC_TONE_COUNT, m_countEdit);
    DDX_Text(dx, IDC_TONE_COUNT, m_numTones);
}

AString CEditToneMaxkDlg::DefaultNumberText() const { return AString::Format(L"%d", m_defaultNumber); }

BOOL CEditToneMaxkDlg::OnInitDialog()
{
    // Cleared before the base call, whose data exchange writes the count field and can set off
    // OnToneCountChange while the grid is not yet set up.
    m_initialized = false;
    CDialog::OnInitDialog();
    SetWindowText(m_caption.IsEmpty() ? AString(kDefaultCaption) : m_caption);
    m_grid.SetEventHandler([this](int event, int row, int column) { OnGridEvent(event, row, column); });
    const int width = m_grid.GetClientWidth() / 3;
    for (int column = 0; column < 3; ++column) m_grid.SetColumnWidth(column, width);
    m_grid.SetColumnTitle(kNumberColumn, m_numberTitle.IsEmpty() ? AString(kDefaultNumberTitle) : m_numberTitle);
    m_grid.HideLeftMargin();
    // Names stay locked because DeleteToneRows finds its rows by them.
    m_grid.SetColumnLocked(kNameColumn, true);
    if (m_locked) {
        m_countEdit.EnableWindow(FALSE);
        m_grid.SetColumnLocked(kValueColumn, true);
    }
    // A count from a damaged setup makes no more rows than the editor takes.
    m_numTones = std::clamp(m_numTones, 0, kMaxTones);
    m_grid.DeleteAllRows();
    // The count decides the number of rows, not the lists, which may be shorter. With a count of 3
    // and two entries in each list, the third row gets an empty name, "1Ghz" and the default
    // number.
    for (int i = 0; i < m_numTones; ++i) {
        const auto index = static_cast<size_t>(i);
        const int row = m_grid.AddRow();
        m_grid.SetCellText(row, kNameColumn, index < m_names.size() ? m_names[index] : AString());
        m_grid.SetCellText(row, kValueColumn, index < m_values.size() ? m_values[index] : AString(kNewToneValue));
        m_grid.SetCellText(row, kNumberColumn, index < m_numbers.size() ? m_numbers[index] : DefaultNumberText());
    }
    // Shows the clamped count while m_initialized is still false, so that this write adds or
    // deletes no rows.
    UpdateData(FALSE);
    m_initialized = true;
    return TRUE;
}

void CEditToneMaxkDlg::OnToneCountChange()
{
    if (!m_initialized || m_inCountChange) return;
    m_inCountChange = true;
    // The exchange overwrites m_numTones, so the old count is kept for the comparison and for
    // putting it back.
    const int oldCount = m_numTones;
    // A text that is no integer is refused by the exchange and leaves the count.
    if (UpdateData(TRUE)) {
        const int newCount = m_numTones;
        if (newCount < 1 || newCount > kMaxTones) {
            ShowSetupMessage(this, IDS_INVALID_DATA, MB_OK);
            m_numTones = oldCount;
            // Rewriting the field reports another change; m_inCountChange makes that nested call
            // return at once.
            UpdateData(FALSE);
        } else if (newCount > oldCount) {
            AddToneRows(oldCount, newCount);
        } else if (newCount < oldCount) {
            DeleteToneRows(oldCount, newCount);
        }
    }
    m_inCountChange = false;
}

void CEditToneMaxkDlg::AddToneRows(int oldCount, int newCount)
{
    // Names are compared without regard to case, here and in DeleteToneRows, so "f3" counts as
    // "F3".
    NameSet names;
    for (int row = 0; row < m_grid.GetRowCount(); ++row) names.insert(m_grid.GetCellText(row, kNameColumn));
    // Tone numbers start at 1 and rows at 0, so tone k belongs in row k - 1. Going from 2 to 4
    // with the prefix "F" adds "F3" in row 2 and "F4" in row 3.
    for (int k = oldCount + 1; k <= newCount; ++k) {
        const AString name = AString::Format(L"%s%d", m_namePrefix.c_str(), k);
        if (!names.insert(name).second) continue;  // a row of that name stays where it is
        const int row = m_grid.AddRow();
        m_grid.SetCellText(row, kNameColumn, name);
        m_grid.SetCellText(row, kValueColumn, AString(kNewToneValue));
        m_grid.SetCellText(row, kNumberColumn, DefaultNumberText());
        if (row != k - 1) m_grid.MoveRow(row, k - 1);
    }
}

void CEditToneMaxkDlg::DeleteToneRows(int oldCount, int newCount)
{
    // Goes down from the highest tone: from 4 to 2 it removes "F4", then "F3". Rows are matched by
    // name rather than by position, and the search stops after one deletion per name.
    for (int k = oldCount; k > newCount; --k) {
        const AString name = AString::Format(L"%s%d", m_namePrefix.c_str(), k);
        // The rows of the highest tones are usually the last ones: search from the end.
        for (int row = m_grid.GetRowCount() - 1; row >= 0; --row) {
            if (m_grid.GetCellText(row, kNameColumn).EqualsNoCase(name)) {
                m_grid.DeleteRow(row);
                break;
            }
        }
    }
}

void CEditToneMaxkDlg::OnGridEvent(int event, int /*row*/, int column)
{
    // Other events need no answer here, since rows come and go through the count alone.
    if (event != CBrevixGrid::kValidateEvent) return;
    const unsigned refusal = CheckCell(column, m_grid.GetProposedText());
    if (refusal == 0) {
        m_grid.SetFireResult(1);
        return;
    }
    ShowSetupMessage(this, refusal, MB_OK);
    m_grid.SetFireResult(0);
}

unsigned CEditToneMaxkDlg::CheckCell(int column, const AString& text)
{
    // The number column holds a plain integer and needs no design; its rule is the one the matrix
    // editor uses.
    if (column == kNumberColumn) return IsEditorNumber(text, m_zeroAllowed, m_negativeAllowed) ? 0 : IDS_INVALID_DATA;
    if (column != kValueColumn) return 0;
    // A tone is a frequency: a value with a unit of another kind is refused, as the
    // one-tone pages refuse it.
    CValueValidation validation(m_design ? m_design : PlainNumberDesign());
    // A tone may be given through a variable of the design, so a text that is no literal number
    // can still pass.
    validation.m_bVariablesAllowed = true;
    validation.m_bShowMessages = true;
    return validation.CheckKind(text, Units::kFrequency);
}

void CEditToneMaxkDlg::OnOK()
{
    // The lists are rebuilt from the rows, which gives them equal lengths whatever they held
    // before.
    m_names.clear();
    m_values.clear();
    m_numbers.clear();
    for (int row = 0; row < m_grid.GetRowCount(); ++row) {
        m_names.push_back(m_grid.GetCellText(row, kNameColumn));
        m_values.push_back(m_grid.GetCellText(row, kValueColumn));
        m_numbers.push_back(m_grid.GetCellText(row, kNumberColumn));
    }
    // The base call reads the count field into m_numTones once more and ends the dialog, so the
    // grid is read before it.
    CDialog::OnOK();
}
