/*
 * Edits the name, file and location of an include-netlist block through working copies, so
 * cancelling leaves the block as it was. The constructor fills the copies, the location buttons
 * and OnBrowse change them, and OnOK checks them before writing to the block. `m_select` turns a
 * file name and a location into a folder or full path, so it must be given the current values of
 * both before it is asked.
 */
#include "ui/elements/IncludeNetlistDlg.h"

#include "module/CSCircuit.h"
#include "netlist/CircuitDataBlocks.h"
#include "platform/host/core/FileUtilities.h"
#include "platform/host/design/Desktop.h"
#include "platform/host/ui/FileDialog.h"
#include "setups/SetupMessageBox.h"
#include "ui/elements/BlockDialogName.h"

namespace {

const wchar_t* const kTitle = L"Include Netlist File";
const wchar_t* const kNetlistFilter = L"Circuit Netlist Files (*.inc)|*.inc|All Files(*.*)|*.*|";

struct LocationButton {
    int id;
    int location;
};
// Pairs each button with its location kind, so that SelectLocation can set all five in one loop.
const LocationButton kLocationButtons[] = {
    {CIncludeNetlistDlg::IDC_USE_PATH, CFileSelect::kUsePath},
    {CIncludeNetlistDlg::IDC_PERSONALLIB, CFileSelect::kPersonalLib},
    {CIncludeNetlistDlg::IDC_USERLIB, CFileSelect::kUserLib},
    {CIncludeNetlistDlg::IDC_SYSLIB, CFileSelect::kSysLib},
    {CIncludeNetlistDlg::IDC_PROJECT, CFileSelect::kProjectDir},
};

}  // namespace

BEGIN_MESSAGE_MAP(CIncludeNetlistDlg, CDialog)
ON_BN_CLICKED(CIncludeNetlistDlg::IDC_USE_PATH, OnUsePath)
ON_BN_CLICKED(CIncludeNetlistDlg::IDC_PERSONALLIB, OnPersonalLib)
ON_BN_CLICKED(CIncludeNetlistDlg::IDC_USERLIB, OnUserLib)
ON_BN_CLICKED(CIncludeNetlistDlg::IDC_SYSLIB, OnSysLib)
ON_BN_CLICKED(CIncludeNetlistDlg::IDC_PROJECT, OnProject)
ON_BN_CLICKED(CIncludeNetlistDlg::IDC_BROWSE, OnBrowse)
END_MESSAGE_MAP()

CIncludeNetlistDlg::CIncludeNetlistDlg(CIncludeNetlist* block, CWnd* parent) : CDialog(IDD, parent), m_block(block)
{
    CCSCircuit* design = m_block ? m_block->GetOwnerDesign() : nullptr;
    m_select = std::make_unique<CFileSelect>(parent, design ? design->GetIDesignMgr() : nullptr, AString(kTitle),
                                             AString(L"All Files (*.*)|*.*|"), AString(L"*"), 1);
    // Without a block the members keep their defaults, and OnOK later closes the dialog without
    // writing anything.
    if (m_block) {
        m_name = m_block->GetName();
        m_fileName = m_block->CopyFileNameField();
        m_location = m_block->GetLocation();
    }
    m_select->SetFilePath(m_fileName);
    m_select->SetFileLocation(m_location);
    m_filter = AString(kNetlistFilter);
    m_extension = AString(L"inc");
}

CIncludeNetlistDlg::~CIncludeNetlistDlg() = default;

void CIncludeNetlistDlg::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Text(dx, IDC_NAME, m_name);
    DDX_Text(dx, IDC_FILE_NAME, m_fileName);
}

BOOL CIncludeNetlistDlg::OnInitDialog()
{
    // Runs first because the base call fills the text fields, and because SelectLocation below
    // needs the buttons to exist.
    CDialog::OnInitDialog();
    // Any kind but the four folders is a path.
    SelectLocation(m_location >= CFileSelect::kPersonalLib && m_location <= CFileSelect::kProjectDir
                       ? m_location
                       : CFileSelect::kUsePath);
    return TRUE;
}

// The one place where the location changes after construction, keeping `m_location`, the file
// selector and the buttons in step. Every other button is cleared explicitly, so one stays
// checked.
void CIncludeNetlistDlg::SelectLocation(int location)
{
    m_location = location;
    m_select->SetFileLocation(location);
    for (const LocationButton& b : kLocationButtons)
        CheckDlgButton(b.id, b.location == location ? BST_CHECKED : BST_UNCHECKED);
}

void CIncludeNetlistDlg::OnBrowse()
{
    // Takes the text straight from the control, since `m_fileName` does not yet hold what was
    // typed after the last exchange.
    m_select->SetFilePath(GetDlgItemText(IDC_FILE_NAME));
    AString folder, file;
    m_select->InitializeDirAndFile(folder, file);
    CFileDialog dialog(TRUE, m_extension, file, OFN_HIDEREADONLY, m_filter, this);
    dialog.SetInitialDir(CFileUtilities::WithBackSlashes(folder));
    if (dialog.DoModal() != IDOK) return;
    const AString chosen = dialog.GetPathName();
    AString name;
    // If the chosen file lies in the current location, only its name there is kept and the
    // location stays. Otherwise the whole path is stored, and the location has to switch to "Use
    // path" so that it is not resolved against a library or project folder.
    if (m_select->GetNameInLocation(chosen, name)) {
        m_fileName = name;
    } else {
        m_fileName = chosen;
        SelectLocation(CFileSelect::kUsePath);
    }
    SetDlgItemText(IDC_FILE_NAME, m_fileName);
}

void CIncludeNetlistDlg::OnOK()
{
    // Brings the typed texts into `m_name` and `m_fileName`, which the checks below read.
    if (!UpdateData(TRUE)) return;
    if (!CheckBlockName(this, m_block, m_name)) return;
    // Trimming before the test makes a file name of blanks count as empty.
    m_fileName.Trim();
    if (m_fileName.empty()) {
        ShowSetupMessage(this, IDS_EMPTY_FILE_NAME, MB_OK);
        return;
    }
    // Both values must be set before GetFullFilePath below, as the user may have typed a new name
    // since the selector was last given one.
    m_select->SetFilePath(m_fileName);
    m_select->SetFileLocation(m_location);
    if (m_block) {
        m_block->SetName(m_name);
        m_block->SetFileName(m_fileName);
        m_block->SetLocation(m_location);
        m_block->SetFilePath(m_select->GetFullFilePath());
    }
    CDialog::OnOK();
}
