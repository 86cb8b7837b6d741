/*
 * Runs the print dialog and records printed documents in memory. After OK with PD_RETURNDC the
 * dialog owns a new CPrinterDC, on which the caller goes through StartDoc, StartPage, DrawText,
 * EndPage and EndDoc. Only EndDoc moves the document into the spool.
 */
#include "platform/host/ui/PrintDialog.h"

#include "platform/host/ui/HostUiState.h"

namespace {

std::vector<PrintedDocument>& Spool()
{
    static std::vector<PrintedDocument> spool;
    return spool;
}

}  // namespace

const std::vector<PrintedDocument>& GetPrintedDocuments() { return Spool(); }

int CPrinterDC::StartDoc(const DOCINFO* info)
{
    if (m_doc) return -1;
    m_doc = std::make_unique<PrintedDocument>();
    if (info && info->lpszDocName) m_doc->name = info->lpszDocName;
    return 1;
}

int CPrinterDC::StartPage()
{
    if (!m_doc || m_inPage) return -1;
    m_doc->pages.emplace_back();
    m_inPage = true;
    return 1;
}

int CPrinterDC::DrawText(const AString& text, const CRect& rect, UINT format)
{
    if (!m_doc || !m_inPage) return 0;
    m_doc->pages.back().push_back(PrintedText{text, rect, format});
    return 1;
}

int CPrinterDC::EndPage()
{
    if (!m_inPage) return -1;
    m_inPage = false;
    return 1;
}

int CPrinterDC::EndDoc()
{
    if (!m_doc) return -1;
    // Ends a page still open, so the next document starts outside a page.
    m_inPage = false;
    Spool().push_back(std::move(*m_doc));
    m_doc.reset();
    return 1;
}

CPrintDialog::CPrintDialog(BOOL, DWORD flags, CWnd* parent) : CDialog(IDD, parent), m_flags(flags) {}

INT_PTR CPrintDialog::DoModal()
{
    // Drops the device context of an earlier run: after Cancel, GetPrinterDC gives null and
    // pointers taken before are invalid.
    m_dc.reset();
    INT_PTR result;
    {
        AFX_MANAGE_STATE(HostUiModuleState());
        result = CDialog::DoModal();
    }
    if (result == IDOK && (m_flags & PD_RETURNDC)) m_dc = std::make_unique<CPrinterDC>();
    return result;
}

CPrinterDC* CPrintDialog::GetPrinterDC() const { return m_dc.get(); }
