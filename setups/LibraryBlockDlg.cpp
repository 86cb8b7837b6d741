/*
 * Edits one library reference through a dialog that works on its own copies of the block's values.
 * The constructor and OnInitDialog load them, the buttons and edits change them, and OnOK checks
 * them in turn and writes them to the block only when the checks pass, so cancelling leaves the
 * block as it was. The location lives in m_location and the buttons show it, whereas the reference
 * type is held by its buttons alone and read back in OnOK. OnBrowse and OnOK both set up a file
 * selector with the current location to relate names to paths.
 */
#include "setups/LibraryBlockDlg.h"

#include "module/CSCircuit.h"
#include "module/CSDataBlockMgr.h"
#include "platform/host/core/FileUtilities.h"
#include "platform/host/core/LongFileName.h"
#include "platform/host/design/Desktop.h"
#include "platform/host/ui/FileDialog.h"
#include "platform/host/ui/FileSelect.h"
#include "setups/SetupMessageBox.h"

namespace {

// The location buttons and the kind each one selects.
struct LocationButton {
    int id;
    int location;
};
// SelectLocation checks the button whose kind matches and clears the others, so a kind missing
// here would leave no button checked.
const LocationButton kLocationButtons[] = {
    {CLibraryBlockDlg::IDC_USE_PATH, CFileSelect::kUsePath},
    {CLibraryBlockDlg::IDC_PERSONALLIB, CFileSelect::kPersonalLib},
    {CLibraryBlockDlg::IDC_USERLIB, CFileSelect::kUserLib},
    {CLibraryBlockDlg::IDC_SYSLIB, CFileSelect::kSysLib},
    {CLibraryBlockDlg::IDC_PROJECT, CFileSelect::kProjectDir},
};

const wchar_t* const kSelectorTitle = L"Select File";
const wchar_t* const kSelectorFilter = L"All Files (*.*)|*.*|";

}  // namespace

BEGIN_MESSAGE_MAP(CLibraryBlockDlg, CDialog)
ON_BN_CLICKED(CLibraryBlockDlg::IDC_USE_PATH, OnUsePath)
ON_BN_CLICKED(CLibraryBlockDlg::IDC_PERSONALLIB, OnPersonalLib)
ON_BN_CLICKED(CLibraryBlockDlg::IDC_USERLIB, OnUserLib)
ON_BN_CLICKED(CLibraryBlockDlg::IDC_SYSLIB, OnSysLib)
ON_BN_CLICKED(CLibraryBlockDlg::IDC_PROJECT, OnProject)
ON_BN_CLICKED(CLibraryBlockDlg::IDC_INC_REFERENCE, OnIncReference)
ON_BN_CLICKED(CLibraryBlockDlg::IDC_LIB_REFERENCE, OnLibReference)
ON_BN_CLICKED(CLibraryBlockDlg::IDC_BROWSE, OnBrowse)
END_MESSAGE_MAP()

CLibraryBlockDlg::CLibraryBlockDlg(CLibraryBlock* block, CWnd* parent) : CDialog(IDD, parent), m_block(block)
{
    // Without a block the texts stay empty and OnOK stores nothing. The location is not loaded
    // here but in OnInitDialog, where the buttons exist.
    if (!m_block) return;
    m_name = m_block->GetName();
    m_fileName = m_block->GetFileName();
    m_path = m_block->GetFilePath();
    m_section = m_block->GetSection();
}

IDesignMgr* CLibraryBlockDlg::DesignMgr() const
{
    CCSCircuit* design = m_block ? m_block->GetOwnerDesign() : nullptr;
    return design ? design->GetIDesignMgr() : nullptr;
}

void CLibraryBlockDlg::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Text(dx, IDC_NAME, m_name);
    DDX_Text(dx, IDC_SECTION, m_section);
    DDX_Text(dx, IDC_FILE_NAME, m_fileName);
}

BOOL CLibraryBlockDlg::OnInitDialog()
{
    // The base call runs the data exchange that fills the edits and makes the controls usable, so
    // it comes before the button states are set.
    CDialog::OnInitDialog();
    const int location = m_block ? m_block->GetLocation() : CFileSelect::kUsePath;
    // Any kind but the four folders is a path.
    SelectLocation(location >= CFileSelect::kPersonalLib && location <= CFileSelect::kProjectDir
                       ? location
                       : CFileSelect::kUsePath);
    // The block has no field for the reference type: a non-empty section means ".lib", an empty
    // one ".inc".
    const bool library = !m_section.empty();
    CheckDlgButton(library ? IDC_LIB_REFERENCE : IDC_INC_REFERENCE, BST_CHECKED);
    SelectReference(library);
    return TRUE;
}

void CLibraryBlockDlg::SelectLocation(int location)
{
    m_location = location;
    for (const LocationButton& b : kLocationButtons)
        CheckDlgButton(b.id, b.location == location ? BST_CHECKED : BST_UNCHECKED);
}

void CLibraryBlockDlg::SelectReference(bool library)
{
    CheckDlgButton(IDC_LIB_REFERENCE, library ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_INC_REFERENCE, library ? BST_UNCHECKED : BST_CHECKED);
    if (CWnd* section = GetDlgItem(IDC_SECTION)) section->EnableWindow(library);
}

void CLibraryBlockDlg::OnBrowse()
{
    // Read from the control, because m_fileName gets typed text only at a data exchange.
    const AString text = GetDlgItemText(IDC_FILE_NAME);
    CFileSelect select(this, DesignMgr(), kSelectorTitle, kSelectorFilter, L"*", 1);
    select.SetFileLocation(m_location);
    select.SetFilePath(text);
    AString folder, file;
    select.InitializeDirAndFile(folder, file);
    CFileDialog dialog(TRUE, L"lib", file, OFN_FILEMUSTEXIST | OFN_HIDEREADONLY,
                       L"Library Files (*.lib)|*.lib|All Files (*.*)|*.*|", this);
    dialog.SetInitialDir(CFileUtilities::WithBackSlashes(folder));
    if (dialog.DoModal() != IDOK) return;
    const AString chosen = dialog.GetPathName();
    AString name;
    if (select.GetNameInLocation(chosen, name)) {
        m_fileName = name;
    } else {
        m_fileName = chosen;
        // The name is now a whole path, so the location has to change with it; otherwise OnOK
        // would look for that path under the old folder's location.
        if (m_location != CFileSelect::kUsePath) SelectLocation(CFileSelect::kUsePath);
    }
    m_path = chosen;
    // Only this edit is refreshed: UpdateData(FALSE) would overwrite a name or section typed since
    // the last exchange with the older member values.
    SetDlgItemText(IDC_FILE_NAME, m_fileName);
}

void CLibraryBlockDlg::OnOK()
{
    // Brings the typed texts into the members, which the checks below read.
    if (!UpdateData(TRUE)) return;
    if (m_name.empty()) {
        ShowSetupMessage(this, IDS_EMPTY_NAME, MB_OK);
        return;
    }
    CCSDataBlockMgr* manager = m_block ? m_block->GetDataBlockMgr() : nullptr;
    if (manager && !manager->IsNameAvailable(m_block, m_name)) {
        ShowSetupMessage(this, IDS_NAME_IN_USE, MB_OK);
        return;
    }
    const bool library = IsDlgButtonChecked(IDC_LIB_REFERENCE) == BST_CHECKED;
    if (library && m_section.empty()) {
        ShowSetupMessage(this, IDS_NO_SECTION, MB_OK);
        return;
    }
    CFileSelect select(this, DesignMgr(), kSelectorTitle, kSelectorFilter, L"*", 1);
    select.SetFileLocation(m_location);
    select.SetFilePath(m_fileName);
    const AString path = select.GetFullFilePath();
    // The name is tested besides the path, because an empty name may still resolve to a bare
    // folder.
    if (path.empty() || m_fileName.empty()) {
        ShowSetupMessage(this, IDS_EMPTY_FILE_NAME, MB_OK);
        return;
    }
    if (!LongFileName(path).Exists()) {
        ShowSetupMessage(this, IDS_NO_SUCH_FILE, MB_OK);
        return;
    }
    m_path = path;
    if (m_block) {
        m_block->SetName(m_name);
        m_block->SetFileName(m_fileName);
        m_block->SetLocation(m_location);
        m_block->SetFilePath(m_path);
        // The reference type the user chose: an ".inc" reference keeps no section.
        m_block->SetSection(library ? m_section : AString());
    }
    // Closes the dialog with IDOK; the early returns above do not get here.
    CDialog::OnOK();
}
