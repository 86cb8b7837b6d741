// Stands for MFC's file dialog (CFileDialog) as modules run it to open or save a file: a modal
// dialog with a file name field and the list of file types, run by the UI driver like any
// other dialog. A name typed without a folder is taken in the dialog's folder.
#pragma once

#include "platform/host/design/Desktop.h"
#include "platform/mfc/Dialog.h"

#include <vector>

constexpr DWORD OFN_HIDEREADONLY = 0x00000004;
constexpr DWORD OFN_FILEMUSTEXIST = 0x00001000;
constexpr DWORD OFN_OVERWRITEPROMPT = 0x00000002;


class CFileDialog : public CDialog {
public:
    enum { IDD = 30110, IDC_FOLDER = 1088, IDC_FILE_TYPE = 1136, IDC_FILE_NAME = 1152 };

    // `filter`: pairs of description and pattern, each ended by "|" ("Library Files
    // (*.lib)|*.lib|"). The open form (openFileDialog true) or the save form.
    CFileDialog(BOOL openFileDialog, const AString& defaultExtension, const AString& fileName, DWORD flags,
                const AString& filter, CWnd* parent = nullptr);

    // The folder the dialog opens in (any separators).
    void SetInitialDir(const AString& folder) { m_initialDir = folder; }
    const AString& GetInitialDir() const { return m_initialDir; }

    // Runs with the host's own dialog template, whichever module is current.
    INT_PTR DoModal() override;
    BOOL OnInitDialog() override;
    // The typed name as a path (back-slashes): itself when it is rooted or has a drive,
    // else in the dialog's folder; without an extension, when the dialog has a default
    // extension and the name alone names no file, an extension is added: in the save form
    // the chosen file type's (its pattern "*.ext"), else the default one. The overwrite
    // prompt asks about the name with that extension. With OFN_FILEMUSTEXIST a path without a file is refused
    // with a message and the dialog stays open; an empty name keeps it open.
    void OnOK() override;

    // The chosen path, whole (no length limit); empty until the dialog ended with OK.
    const AString& GetPathName() const { return m_path; }
    // The file type descriptions of the filter, in order.
    const std::vector<AString>& GetFileTypes() const { return m_types; }
    // The file type chosen when the dialog ended with OK, counted from 1 (0: none).
    int GetFileTypeIndex() const { return m_typeIndex; }

private:
    // The extension added to a name typed without one, for the file type at that position.
    AString ExtensionOf(int type) const;

    AString m_defaultExtension;
    AString m_fileName;
    DWORD m_flags;
    AString m_initialDir;
    std::vector<AString> m_types;
    std::vector<AString> m_patterns;
    AString m_path;
    bool m_open;
    int m_typeIndex = 0;
};
