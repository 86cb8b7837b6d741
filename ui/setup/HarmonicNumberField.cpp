/*
 * Keeps a page's harmonic number in step with its edit, and checks tone texts. The edit's
 * callbacks lead to OnChange, which takes over positive numbers during typing, and to OnLeave,
 * which holds the focus on a number below 1. Both read the whole page through UpdateData, so the
 * number arrives by way of Exchange.
 */
#include "ui/setup/HarmonicNumberField.h"

#include <climits>
#include <cwctype>
#include <memory>

#include "module/OrvelSimDesign.h"
#include "platform/host/design/Desktop.h"
#include "platform/host/values/Value.h"
#include "setups/OrvelSimSetup.h"
#include "setups/SetupMessageBox.h"
#include "ui/setup/AddEditSweepDlg.h"
#include "ui/setup/OrvelSimSetupWizardDlg.h"
#include "ui/setup/ValueValidation.h"

bool BeginsWithPositiveNumber(const AString& text)
{
    size_t i = 0;
    while (i < text.size() && std::iswspace(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == L'+' || text[i] == L'-')) negative = text[i++] == L'-';
    bool nonZero = false;
    // One non-zero digit settles it, so no value is computed and a long number cannot overflow.
    // "12abc" and "007" pass, "0", "-5" and "abc" do not.
    for (; i < text.size() && text[i] >= L'0' && text[i] <= L'9'; ++i) nonZero = nonZero || text[i] != L'0';
    return nonZero && !negative;
}

CHarmonicNumberField::CHarmonicNumberField(CWizardPage& page, int editId, int spinId, int& number)
    : m_page(page), m_editId(editId), m_spinId(spinId), m_number(number)
{
    // The callbacks capture this, and m_number refers to the page's int, so the field must stay in
    // place and the page must outlive it.
    m_edit.onLeave = [this](CWnd* newWnd) { OnLeave(newWnd); };
    m_edit.onChange = [this] { OnChange(); };
}

void CHarmonicNumberField::Exchange(CDataExchange* dx)
{
    DDX_Control(dx, m_editId, m_edit);
    DDX_Control(dx, m_spinId, m_spin);
    DDX_Text(dx, m_editId, m_number);
}

void CHarmonicNumberField::InitSpin()
{
    m_spin.SetRange(1, INT_MAX);
    m_spin.SetBuddy(&m_edit);
}

void CHarmonicNumberField::Enable(bool on)
{
    m_edit.EnableWindow(on ? TRUE : FALSE);
    m_spin.EnableWindow(on ? TRUE : FALSE);
}

bool CHarmonicNumberField::CheckAtFinish()
{
    // Tests the number as last exchanged; the controls are not read here.
    if (m_number >= 1) return true;
    ShowSetupMessage(&m_page, IDS_INVALID_DATA, MB_OK);
    m_page.GotoDlgCtrl(&m_edit);
    return false;
}

void CHarmonicNumberField::OnChange()
{
    if (!m_page.IsInitialized()) return;
    const AString text = m_edit.GetWindowText();
    // The field's own number shown again (the page loading its controls) is no edit.
    int shown = 0;
    // With 3 stored, the text "3" stops here and "37" makes the page read its controls. An emptied
    // edit or "0" gets past this test but not the next, so the 3 stays while the user types.
    if (text.IsNumber(shown) && shown == m_number) return;
    if (BeginsWithPositiveNumber(text)) m_page.UpdateData(TRUE);
}

void CHarmonicNumberField::OnLeave(CWnd* newWnd)
{
    if (!m_page.IsInitialized() || (newWnd && newWnd->GetDlgCtrlID() == IDCANCEL)) return;
    const bool read = m_page.UpdateData(TRUE) != FALSE;
    if (read && m_number > 0) return;
    // Only a number that was read and is below 1 gets this message; a failed read just returns the
    // focus.
    if (read) ShowSetupMessage(&m_page, IDS_INVALID_DATA, MB_OK);
    m_edit.SetFocus();
}

bool CheckToneText(COrvelSimSetup* setup, const AString& text, bool& running, unsigned& refusal)
{
    // Set first, so that the caller has a message id on every way out.
    refusal = IDS_VALUE_INVALID_DATA;
    if (!setup || running) return true;
    running = true;
    // Declared before the validation, so whatever DesignValueScope puts into it lives until the
    // check is over.
    std::unique_ptr<CCircuitValueScope> scope;
    IValueDesign* design = DesignValueScope(setup->GetDesign(), scope);
    CValueValidation validation(design ? design : PlainNumberDesign());
    validation.m_bVariablesAllowed = true;
    validation.m_bShowMessages = true;
    // A time or a length typed as a tone would reach the netlist as a bare number.
    const unsigned refused = validation.CheckKind(text, Units::kFrequency);
    if (refused) refusal = refused;
    running = false;
    return refused == 0;
}
