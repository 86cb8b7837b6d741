/*
 * Runs two modal choosers, one for a font and one for a colour. In both, OnInitDialog writes the
 * starting value from the members into the controls, and OnOK reads the controls back. OnOK checks
 * its input before it changes a member, so refused input leaves the earlier value in place. Font
 * sizes pass between points and pixels through MulDiv at a fixed 96 pixels per inch.
 */
#include "platform/host/ui/ChooserDialogs.h"

#include "platform/host/design/Desktop.h"
#include "platform/host/ui/HostUiState.h"

#include <cmath>
#include <cwchar>
#include <iterator>

namespace {

constexpr int kScreenPixelsPerInch = 96;
// The screen fonts offered.
const wchar_t* const kFaces[] = {L"Arial", L"Courier New", L"Tahoma", L"Times New Roman", L"Verdana"};
constexpr int kLargestPointSize = 1638;

// The whole number the text holds within low..high, or false.
bool ReadWholeNumber(const AString& text, int low, int high, int& value)
{
    // value is written only on success, so a refused text leaves the caller's variable as it was.
    int number = 0;
    if (!text.Trimmed().IsNumber(number) || number < low || number > high) return false;
    value = number;
    return true;
}

}  // namespace

int CClientDC::GetDeviceCaps(int index) const
{
    return index == LOGPIXELSX || index == LOGPIXELSY ? kScreenPixelsPerInch : 0;
}

int MulDiv(int number, int numerator, int denominator)
{
    if (denominator == 0) return -1;
    // The product is formed as a double because two large ints would overflow when multiplied; 10
    // * 96 / 72 is 13.33 and gives 13.
    const double exact = static_cast<double>(number) * numerator / denominator;
    return static_cast<int>(std::lround(exact));
}

// ---------------------------------------------------------------------------------------
// CFontDialog

const wchar_t* const CFontDialog::kStyles[4] = {L"Regular", L"Italic", L"Bold", L"Bold Italic"};

CFontDialog::CFontDialog(const LOGFONT* initial, DWORD flags, CDC*, CWnd* parent)
    : CDialog(IDD, parent), m_flags(flags)
{
    if (initial) m_lf = *initial;
}

INT_PTR CFontDialog::DoModal()
{
    // MFC looks up templates in the current module state, so the host's is made current until this
    // function returns.
    AFX_MANAGE_STATE(HostUiModuleState());
    return CDialog::DoModal();
}

BOOL CFontDialog::OnInitDialog()
{
    CDialog::OnInitDialog();
    if (auto* faces = dynamic_cast<CComboBox*>(GetDlgItem(IDC_FACE))) {
        for (const wchar_t* f : kFaces) faces->AddString(f);
        const AString face = GetFaceName();
        // An empty face gives -1, which leaves nothing selected, and OnOK then refuses until a
        // face is picked.
        int at = face.empty() ? -1 : faces->FindStringExact(face);
        // A face the list lacks is offered as it is.
        if (at == CB_ERR && !face.empty()) at = faces->AddString(face);
        faces->SetCurSel(at);
    }
    AString style = m_strStyle;
    // The index into kStyles is 2 for bold plus 1 for italic: weight 700 with italic gives 3,
    // "Bold Italic".
    if (!(m_flags & CF_USESTYLE) || style.empty())
        style = kStyles[(m_lf.lfWeight >= FW_BOLD ? 2 : 0) + (m_lf.lfItalic ? 1 : 0)];
    if (auto* styles = dynamic_cast<CComboBox*>(GetDlgItem(IDC_STYLE))) {
        // OnOK uses the selected position as an index into kStyles, so the list must keep this
        // order.
        for (const wchar_t* s : kStyles) styles->AddString(s);
        styles->SetCurSel(styles->FindStringExact(style));
    }
    if (m_lf.lfHeight != 0) {
        // The sign is dropped first, so -13 and 13 both show 9.75 rounded to 10 points.
        const int points = MulDiv(m_lf.lfHeight < 0 ? -m_lf.lfHeight : m_lf.lfHeight, 72, kScreenPixelsPerInch);
        SetDlgItemText(IDC_SIZE, AString::Format(L"%d", points));
    }
    return TRUE;
}

void CFontDialog::OnOK()
{
    auto* faces = dynamic_cast<CComboBox*>(GetDlgItem(IDC_FACE));
    auto* styles = dynamic_cast<CComboBox*>(GetDlgItem(IDC_STYLE));
    int points = 0;
    if (!faces || faces->GetCurSel() == CB_ERR || !styles || styles->GetCurSel() == CB_ERR ||
        !ReadWholeNumber(GetDlgItemText(IDC_SIZE), 1, kLargestPointSize, points)) {
        MessageBox(AString(L"Choose a font, a style and a size from 1 to 1638 points."), AString(L"Font"), MB_OK);
        return;
    }
    AString face;
    faces->GetLBText(faces->GetCurSel(), face);
    // wcsncpy writes no terminator when the name fills the count, so the last element is set by
    // hand; longer names are cut to 31 characters.
    std::wcsncpy(m_lf.lfFaceName, face.c_str(), std::size(m_lf.lfFaceName) - 1);
    m_lf.lfFaceName[std::size(m_lf.lfFaceName) - 1] = L'\0';
    const int style = styles->GetCurSel();
    m_strStyle = kStyles[style];
    // This undoes the index sum in OnInitDialog: position 3 is at least 2 (bold) and odd (italic).
    m_lf.lfWeight = style >= 2 ? FW_BOLD : FW_NORMAL;
    m_lf.lfItalic = style % 2 == 1 ? 1 : 0;
    // The height is stored negative to mean character height: 12 points give -16.
    m_lf.lfHeight = -MulDiv(points, kScreenPixelsPerInch, 72);
    m_size = points * 10;
    CDialog::OnOK();
}

// ---------------------------------------------------------------------------------------
// CColorDialog

CColorDialog::CColorDialog(COLORREF initial, DWORD flags, CWnd* parent)
    : CDialog(IDD, parent), m_color(initial), m_flags(flags)
{
}

INT_PTR CColorDialog::DoModal()
{
    AFX_MANAGE_STATE(HostUiModuleState());
    return CDialog::DoModal();
}

BOOL CColorDialog::OnInitDialog()
{
    CDialog::OnInitDialog();
    const int ids[3] = {IDC_RED, IDC_GREEN, IDC_BLUE};
    // Each part is one byte, red lowest: 0x00FF80 shows red 128, green 255 and blue 0.
    for (int i = 0; i < 3; ++i) SetDlgItemText(ids[i], AString::Format(L"%u", (m_color >> (8 * i)) & 0xFFu));
    return TRUE;
}

void CColorDialog::OnOK()
{
    // The parts are gathered here first, so a bad blue cannot leave m_color half changed.
    int parts[3] = {};
    const int ids[3] = {IDC_RED, IDC_GREEN, IDC_BLUE};
    for (int i = 0; i < 3; ++i) {
        if (!ReadWholeNumber(GetDlgItemText(ids[i]), 0, 255, parts[i])) {
            MessageBox(AString(L"Red, green and blue each take a whole number from 0 to 255."), AString(L"Color"),
                       MB_OK);
            return;
        }
    }
    m_color = RGB(static_cast<unsigned>(parts[0]), static_cast<unsigned>(parts[1]), static_cast<unsigned>(parts[2]));
    CDialog::OnOK();
}
