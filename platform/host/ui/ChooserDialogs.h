// Stands for the common font and colour choosers as modules run them (MFC's CFontDialog and
// CColorDialog): modal dialogs of the host with their own templates, run by the UI driver
// like any other dialog. The font chooser offers a face, a style and a size in points; the
// colour chooser the red, green and blue parts of one colour.
#pragma once

#include "platform/mfc/Dialog.h"
#include "platform/mfc/Gdi.h"

#include <vector>

// Device capabilities asked of a screen's device context.
constexpr int LOGPIXELSX = 88;
constexpr int LOGPIXELSY = 90;

// A device context of a window on the screen (the screen's resolution, 96 pixels per inch).
class CClientDC : public CDC {
public:
    explicit CClientDC(CWnd* /*window*/) {}
    int GetDeviceCaps(int index) const;
};

// number * numerator / denominator rounded to the nearest integer (half away from zero);
// -1 for a denominator of 0.
int MulDiv(int number, int numerator, int denominator);

constexpr LONG FW_NORMAL = 400;
constexpr LONG FW_BOLD = 700;

// The font a chooser opens on and gives back: the height in logical units (negative: the
// character height), the weight, italic, and the face name.
struct LOGFONT {
    LONG lfHeight = 0;
    LONG lfWeight = FW_NORMAL;
    unsigned char lfItalic = 0;
    wchar_t lfFaceName[32] = {};
};

constexpr DWORD CF_SCREENFONTS = 0x00000001;
constexpr DWORD CF_INITTOLOGFONTSTRUCT = 0x00000040;
constexpr DWORD CF_USESTYLE = 0x00000080;

class CFontDialog : public CDialog {
public:
    enum { IDD = 30130, IDC_FACE = 1136, IDC_STYLE = 1137, IDC_SIZE = 1138 };
    // The styles offered, in order.
    static const wchar_t* const kStyles[4];  // "Regular", "Italic", "Bold", "Bold Italic"

    // Opens on `initial` (its face, and its size from the height at the screen's resolution);
    // with CF_USESTYLE on the style name in m_strStyle, else on the style of the weight and
    // italic.
    explicit CFontDialog(const LOGFONT* initial = nullptr, DWORD flags = CF_SCREENFONTS, CDC* printer = nullptr,
                         CWnd* parent = nullptr);

    INT_PTR DoModal() override;
    BOOL OnInitDialog() override;
    // Takes the face, the style and the size (a whole number of points from 1 to 1638);
    // another size is refused with a message and the dialog stays open.
    void OnOK() override;

    // After OK: the chosen face, style name and size in tenths of a point.
    AString GetFaceName() const { return AString(m_lf.lfFaceName); }
    AString GetStyleName() const { return m_strStyle; }
    int GetSize() const { return m_size; }
    bool IsBold() const { return m_lf.lfWeight >= FW_BOLD; }
    bool IsItalic() const { return m_lf.lfItalic != 0; }

    LOGFONT m_lf;
    DWORD m_flags;
    AString m_strStyle;

private:
    int m_size = 0;
};

constexpr DWORD CC_RGBINIT = 0x00000001;
constexpr DWORD CC_FULLOPEN = 0x00000002;

class CColorDialog : public CDialog {
public:
    enum { IDD = 30140, IDC_RED = 706, IDC_GREEN = 707, IDC_BLUE = 708 };

    // Opens on the colour (red in the low byte); CC_FULLOPEN shows the parts at once.
    explicit CColorDialog(COLORREF initial = 0, DWORD flags = 0, CWnd* parent = nullptr);

    INT_PTR DoModal() override;
    BOOL OnInitDialog() override;
    // Takes the three parts, each a whole number from 0 to 255; another text is refused
    // with a message and the dialog stays open.
    void OnOK() override;

    // The colour opened on, and after OK the chosen one.
    COLORREF GetColor() const { return m_color; }
    DWORD GetFlags() const { return m_flags; }

private:
    COLORREF m_color;
    DWORD m_flags;
};
