/*
 * Runs the modal open or save dialog and turns the typed name into a path. The constructor splits
 * the filter into descriptions, which fill the type list, and patterns, from which ExtensionOf
 * takes the save form's extension. OnOK builds the path in a local variable and stores it only
 * once its checks have passed, so a cancelled run leaves the path empty.
 */
#include "platform/host/ui/FileDialog.h"

#include "platform/host/core/FileUtilities.h"
#include "platform/host/core/LongFileName.h"
#include "platform/host/ui/HostUiState.h"

CFileDialog::CFileDialog(BOOL openFileDialog, const AString& defaultExtension, const AString& fileName, DWORD flags,
                         const AString& filter, CWnd* parent)
    : CDialog(IDD, parent), m_defaultExtension(defaultExtension), m_fileName(fileName), m_flags(flags),
      m_open(openFileDialog != FALSE)
{
    // Descriptions are the odd fields of the filter, patterns the even ones.
    size_t start = 0;
    // "Library Files (*.lib)|*.lib|" gives one description and one pattern; the closing bar adds
    // no empty field. A filter that ends after a description leaves m_patterns shorter than
    // m_types, hence the size check in ExtensionOf.
    for (bool description = true; start < filter.size(); description = !description) {
        size_t end = filter.find(L'|', start);
        if (end == AString::npos) end = filter.size();
        if (description)
            m_types.emplace_back(filter.substr(start, end - start));
        else
            m_patterns.emplace_back(filter.substr(start, end - start));
        start = end + 1;
    }
}

AString CFileDialog::ExtensionOf(int type) const
{
    // The save form names a file of the type chosen: its pattern's extension, when the
    // pattern is one "*.ext".
    if (!m_open && type >= 0 && static_cast<size_t>(type) < m_patterns.size()) {
        // "*.lib" gives "lib", while "*.*" and "*.a;*.b" fall back to the default extension.
        const AString& pattern = m_patterns[static_cast<size_t>(type)];
        if (pattern.size() > 2 && pattern[0] == L'*' && pattern[1] == L'.' &&
            pattern.find_first_of(L"*?;. ", 2) == AString::npos)
            return AString(pattern.substr(2));
    }
    return m_defaultExtension;
}

INT_PTR CFileDialog::DoModal()
{
    AFX_MANAGE_STATE(HostUiModuleState());
    // The results are reset here so that a second run that is cancelled does not report the first
    // run's choice.
    m_path.clear();
    m_typeIndex = 0;
    return CDialog::DoModal();
}

BOOL CFileDialog::OnInitDialog()
{
    CDialog::OnInitDialog();
    if (!m_open) SetWindowText(AString(L"Save As"));
    SetDlgItemText(IDC_FOLDER, CFileUtilities::WithBackSlashes(m_initialDir));
    SetDlgItemText(IDC_FILE_NAME, m_fileName);
    if (auto* types = dynamic_cast<CComboBox*>(GetDlgItem(IDC_FILE_TYPE))) {
        for (const AString& t : m_types) types->AddString(t);
        types->SetCurSel(m_types.empty() ? -1 : 0);
    }
    return TRUE;
}

void CFileDialog::OnOK()
{
    const AString name = CFileUtilities::WithBackSlashes(GetDlgItemText(IDC_FILE_NAME).Trimmed());
    if (name.empty()) return;
    AString path = name;
    if (!CFileUtilities::IsRootedPath(name)) {
        AString folder = CFileUtilities::WithBackSlashes(m_initialDir);
        if (!folder.empty() && folder.back() != L'\\') folder += L'\\';
        path = folder + name;
    }
    const AString file = LongFileName(path).GetFileName();
    auto* types = dynamic_cast<CComboBox*>(GetDlgItem(IDC_FILE_TYPE));
    const int type = types ? types->GetCurSel() : -1;
    // Only the name part is searched for a dot, so a dot in a folder name does not count as an
    // extension.
    if (!m_defaultExtension.empty() && file.find(L'.') == AString::npos && !LongFileName(path).Exists())
        path += AString(L".") + ExtensionOf(type);
    if ((m_flags & OFN_FILEMUSTEXIST) && !LongFileName(path).Exists()) {
        MessageBox(path + AString(L"\nFile not found.\nCheck the file name and try again."), AString(L"Open"),
                   0x30 /* exclamation */);
        return;
    }
    if (!m_open && (m_flags & OFN_OVERWRITEPROMPT) && LongFileName(path).Exists() &&
        MessageBox(path + AString(L" already exists.\nDo you want to replace it?"), AString(L"Save As"), MB_YESNO) !=
            IDYES)
        return;
    // List positions start at 0 and the reported index at 1, so no selection (-1) becomes 0.
    if (types) m_typeIndex = type + 1;
    m_path = path;
    CDialog::OnOK();
}
