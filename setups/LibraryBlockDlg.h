// The "Library/Include Reference" dialog of a library reference: its name, where its file
// is looked for (a path, a library folder or the project folder), the file name with a
// browse button, and whether it is a ".lib" reference with a section or an ".inc" one.
#pragma once

#include "platform/mfc/Dialog.h"
#include "setups/LibraryBlock.h"

class CLibraryBlockDlg : public CDialog {
public:
    enum {
        IDD = 515,
        IDC_USE_PATH = 2140,
        IDC_USERLIB = 2141,
        IDC_SYSLIB = 2142,
        IDC_NAME = 2143,
        IDC_FILE_NAME = 2144,
        IDC_BROWSE = 2145,
        IDC_PERSONALLIB = 2146,
        IDC_PROJECT = 2147,
        IDC_LIB_REFERENCE = 1200,
        IDC_INC_REFERENCE = 1201,
        IDC_SECTION = 1166,
    };
    enum {
        IDS_NAME_IN_USE = 38592,
        IDS_EMPTY_NAME = 38594,
        IDS_EMPTY_FILE_NAME = 38632,
        IDS_NO_SUCH_FILE = 55531,
        IDS_NO_SECTION = 55544,
    };

    // Edits `block` (a copy that the caller owns); its values fill the fields.
    CLibraryBlockDlg(CLibraryBlock* block, CWnd* parent = nullptr);

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    // Refuses, each with its message and the dialog kept open: an empty name, a name another
    // block of the design has, a ".lib" reference without section, an empty file name, a
    // file that is not there. Then the block takes the name, file name, location, full path
    // and section; an ".inc" reference takes no section.
    void OnOK() override;
    // A file dialog in the location's folder: a file chosen in that folder gives the name
    // relative to it, any other its whole path and the location "Use path".
    void OnBrowse();
    void OnUsePath() { SelectLocation(CFileSelect::kUsePath); }
    void OnPersonalLib() { SelectLocation(CFileSelect::kPersonalLib); }
    void OnUserLib() { SelectLocation(CFileSelect::kUserLib); }
    void OnSysLib() { SelectLocation(CFileSelect::kSysLib); }
    void OnProject() { SelectLocation(CFileSelect::kProjectDir); }
    // The reference type: the section edit is enabled for ".lib" only and keeps its text.
    void OnIncReference() { SelectReference(false); }
    void OnLibReference() { SelectReference(true); }

    int GetLocation() const { return m_location; }
    const AString& GetResolvedPath() const { return m_path; }

    DECLARE_MESSAGE_MAP()

private:
    void SelectLocation(int location);
    void SelectReference(bool library);
    IDesignMgr* DesignMgr() const;

    CLibraryBlock* m_block;
    AString m_name;
    AString m_section;
    AString m_fileName;
    int m_location = CFileSelect::kUsePath;
    AString m_path;
};
