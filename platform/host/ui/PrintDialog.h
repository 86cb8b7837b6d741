// Stands for MFC's print dialog (CPrintDialog) and the printer device context it returns:
// a modal dialog run by the UI driver; printing draws into a document that is kept in a
// process-wide spool instead of going to paper.
#pragma once

#include "platform/mfc/Dialog.h"

#include <memory>
#include <vector>

constexpr DWORD PD_RETURNDC = 0x00000100;
constexpr DWORD PD_NOPAGENUMS = 0x00000008;
constexpr DWORD PD_NOSELECTION = 0x00000004;
constexpr DWORD PD_HIDEPRINTTOFILE = 0x00100000;

// DrawText formats.
constexpr UINT DT_LEFT = 0x0000;
constexpr UINT DT_TOP = 0x0000;
constexpr UINT DT_NOCLIP = 0x0100;

struct DOCINFO {
    const wchar_t* lpszDocName = nullptr;
};

// One printed document: its name and, per page, the texts drawn with their rectangles.
struct PrintedText {
    AString text;
    CRect rect;
    UINT format = 0;
};
struct PrintedDocument {
    AString name;
    std::vector<std::vector<PrintedText>> pages;
};

// A printer's device context: a document is started, pages are started and ended, and the
// document ends into the spool. Drawing outside a page is lost.
class CPrinterDC : public CDC {
public:
    int StartDoc(const DOCINFO* info);
    int StartPage();
    int DrawText(const AString& text, const CRect& rect, UINT format);
    int EndPage();
    int EndDoc();

private:
    std::unique_ptr<PrintedDocument> m_doc;
    bool m_inPage = false;
};

// The documents printed so far in this process, in order.
const std::vector<PrintedDocument>& GetPrintedDocuments();

class CPrintDialog : public CDialog {
public:
    enum { IDD = 30120, IDC_PRINTER = 1139 };

    CPrintDialog(BOOL printSetupOnly, DWORD flags, CWnd* parent = nullptr);

    // Runs with the host's own dialog template, whichever module is current.
    INT_PTR DoModal() override;
    // After OK with PD_RETURNDC: the printer's device context, which the dialog keeps; else
    // null.
    CPrinterDC* GetPrinterDC() const;
    DWORD GetFlags() const { return m_flags; }

private:
    DWORD m_flags;
    std::unique_ptr<CPrinterDC> m_dc;
};
