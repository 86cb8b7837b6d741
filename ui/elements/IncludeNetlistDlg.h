// The edit dialog of an include-netlist block: the block's name and the netlist file it
// includes, given as a name at a location (a path, one of the library folders or the project
// folder) and chosen through a file dialog. It edits the copy the block's edit cycle hands it
// and writes into it only when every check has passed.
#pragma once

#include "platform/host/ui/FileSelect.h"
#include "platform/mfc/Dialog.h"

#include <memory>

class CIncludeNetlist;

class CIncludeNetlistDlg : public CDialog {
public:
    enum {
        IDD = 185,
        IDC_NAME = 2160,
        IDC_FILE_NAME = 2161,
        IDC_BROWSE = 2162,
        IDC_USE_PATH = 2163,
        IDC_PERSONALLIB = 2164,
        IDC_USERLIB = 2165,
        IDC_SYSLIB = 2166,
        IDC_PROJECT = 2167,
    };
    enum { IDS_EMPTY_FILE_NAME = 38632 };

    CIncludeNetlistDlg(CIncludeNetlist* block, CWnd* parent = nullptr);
    ~CIncludeNetlistDlg() override;

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    // Refuses, with the dialog kept open: an empty name, a name another block holds, an
    // empty file name. Then the block takes the name, the file name as given, its location
    // and the full path it resolves to.
    void OnOK() override;
    // A file dialog in the location's folder: a file chosen in that folder gives the name
    // relative to it, any other its whole path and the location "Use path".
    void OnBrowse();
    void OnUsePath() { SelectLocation(CFileSelect::kUsePath); }
    void OnPersonalLib() { SelectLocation(CFileSelect::kPersonalLib); }
    void OnUserLib() { SelectLocation(CFileSelect::kUserLib); }
    void OnSysLib() { SelectLocation(CFileSelect::kSysLib); }
    void OnProject() { SelectLocation(CFileSelect::kProjectDir); }

    // The file selector's filter and default extension for the browse dialog.
    const AString& GetFilter() const { return m_filter; }
    const AString& GetDefaultExtension() const { return m_extension; }

    DECLARE_MESSAGE_MAP()

private:
    void SelectLocation(int location);

    CIncludeNetlist* m_block;
    std::unique_ptr<CFileSelect> m_select;
    AString m_name;
    AString m_fileName;
    int m_location = CFileSelect::kUsePath;
    AString m_filter;
    AString m_extension;
};
