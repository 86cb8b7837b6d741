/*
 * Lets the user edit the DC bias display settings of one circuit instance, in a general dialog and
 * a product dialog that adds result choices, a DC setup and its sweep values. The dialogs work on
 * member copies: LoadFrom fills them from the instance's record, DoDataExchange moves them to and
 * from the controls, and SaveTo writes them back on OK. The product dialog extends these steps and
 * calls the base version in each. The two default buttons use a temporary record and the desktop
 * section instead of the instance's record.
 */
#include "ui/tools/DCDisplayOptionDlg.h"

#include "module/CSCircuitItem.h"
#include "module/OrvelSimDesign.h"
#include "platform/host/design/Desktop.h"
#include "platform/host/schematic/Schematic.h"
#include "platform/host/ui/ChooserDialogs.h"
#include "platform/host/values/Sweep.h"
#include "setups/AnalysisKind.h"
#include "setups/OrvelSimSetup.h"
#include "setups/OrvelSimSetupMgr.h"
#include "ui/tools/DCDisplayOption.h"

#include <algorithm>
#include <cwchar>
#include <iterator>
#include <memory>

// Swatch ------------------------------------------------------------------------------------

void CColorSwatch::SetColor(COLORREF color)
{
    m_brush.CreateSolidBrush(color);
    // The colour may be set before the control has a window. With one, UpdateWindow makes the new
    // colour show at once.
    if (HasWindow()) {
        Invalidate();
        UpdateWindow();
    }
}

HBRUSH CColorSwatch::CtlColor(CDC* dc, UINT)
{
    dc->SetBkColor(m_brush.GetColor());
    return &m_brush;
}

// Generic dialog ------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CDCDisplayOptionDlg, CDialog)
ON_BN_CLICKED(CDCDisplayOptionDlg::IDC_DEFAULT, OnDefault)
ON_BN_CLICKED(CDCDisplayOptionDlg::IDC_SET_TO_DEFAULT, OnSetToDefault)
ON_BN_CLICKED(CDCDisplayOptionDlg::IDC_SHOW_VOLTAGES, OnUserChange)
ON_BN_CLICKED(CDCDisplayOptionDlg::IDC_SHOW_CURRENTS, OnUserChange)
ON_BN_CLICKED(CDCDisplayOptionDlg::IDC_SELECT_FONT, OnSelectFont)
ON_STN_CLICKED(CDCDisplayOptionDlg::IDC_VOLTAGE_COLOR, OnVoltageColor)
ON_STN_CLICKED(CDCDisplayOptionDlg::IDC_CURRENT_COLOR, OnCurrentColor)
END_MESSAGE_MAP()

CDCDisplayOptionDlg::CDCDisplayOptionDlg(CCSCircuitItem* instance, UINT templateId, CWnd* parent)
    : CDialog(templateId, parent), m_instance(instance)
{
}

const wchar_t* CDCDisplayOptionDlg::GetSettingsSection() const { return kCircuitBiasDisplaySection; }

CDCDisplayOption* CDCDisplayOptionDlg::NewRecord() const
{
    // The caller owns the record. Without an instance there is no desktop, and the record holds
    // the built-in values.
    return new CDCDisplayOption(m_instance ? m_instance->GetInstanceDesktop() : nullptr);
}

void CDCDisplayOptionDlg::LoadFrom(const CDCDisplayOption& options)
{
    m_fontFace = options.m_fontFace;
    m_fontStyle = options.m_fontStyle;
    m_fontSize = options.m_fontSize;
    // A precision of 0 counts as not set, and the dialog keeps the number it has.
    if (options.m_currentPrecision != 0) m_currentPrecision = options.m_currentPrecision;
    if (options.m_voltagePrecision != 0) m_voltagePrecision = options.m_voltagePrecision;
    m_showCurrents = options.m_showCurrents;
    m_showVoltages = options.m_showVoltages;
    m_voltageColor = options.m_voltageColor;
    m_currentColor = options.m_currentColor;
}

void CDCDisplayOptionDlg::SaveTo(CDCDisplayOption& options)
{
    // Stored as true, this makes a later ReadBaseItems of the record's block stop after the flag,
    // so the display values saved beside it are not read back.
    options.m_useDefault = m_useDefault;
    options.m_fontFace = m_fontFace;
    options.m_fontStyle = m_fontStyle;
    options.m_fontSize = m_fontSize;
    // At least two digits are stored: 1, 0 or a negative entry becomes 2, while 3 stays 3.
    options.m_currentPrecision = m_currentPrecision < 2 ? 2 : m_currentPrecision;
    options.m_voltagePrecision = m_voltagePrecision < 2 ? 2 : m_voltagePrecision;
    options.m_showCurrents = m_showCurrents;
    options.m_showVoltages = m_showVoltages;
    options.m_voltageColor = m_voltageColor;
    options.m_currentColor = m_currentColor;
}

BOOL CDCDisplayOptionDlg::OnInitDialog()
{
    // Must come before CDialog::OnInitDialog, which does the first data exchange and fills the
    // controls from these members.
    if (CDCDisplayOption* options = m_instance ? m_instance->GetDCDisplayOptions() : nullptr) LoadFrom(*options);
    CDialog::OnInitDialog();
    m_voltageSwatch.SubclassDlgItem(IDC_VOLTAGE_COLOR, this);
    m_currentSwatch.SubclassDlgItem(IDC_CURRENT_COLOR, this);
    UpdateData(FALSE);
    ShowColors();
    return TRUE;
}

void CDCDisplayOptionDlg::ShowColors()
{
    m_voltageSwatch.SetColor(m_voltageColor);
    m_currentSwatch.SetColor(m_currentColor);
}

void CDCDisplayOptionDlg::OnSelectFont()
{
    // Takes over what was typed, or the UpdateData(FALSE) below would write old values over it. An
    // entry that does not convert ends the action here.
    if (!UpdateData(TRUE)) return;
    LOGFONT font;
    CClientDC screen(this);
    // Converts points to pixels; the minus sign asks for character height, not cell height. 8
    // points at 96 dpi give -11.
    font.lfHeight = -MulDiv(m_fontSize, screen.GetDeviceCaps(LOGPIXELSY), 72);
    std::wcsncpy(font.lfFaceName, m_fontFace.c_str(), std::size(font.lfFaceName) - 1);
    CFontDialog chooser(&font, CF_SCREENFONTS | CF_INITTOLOGFONTSTRUCT | CF_USESTYLE, nullptr, this);
    chooser.m_strStyle = m_fontStyle;
    if (chooser.DoModal() != IDOK) return;
    m_fontFace = chooser.GetFaceName();
    m_fontStyle = chooser.GetStyleName();
    // GetSize counts tenths of a point, so 105 gives 10: the fraction is cut off.
    const int points = chooser.GetSize() / 10;
    if (points != m_fontSize) m_fontSize = points;
    UpdateData(FALSE);
    m_useDefault = false;
}

// The reference has to be one of the two colour members, since ShowColors repaints the swatches
// from those.
void CDCDisplayOptionDlg::ChooseColor(unsigned& color)
{
    CColorDialog chooser(color, CC_RGBINIT | CC_FULLOPEN, this);
    if (chooser.DoModal() != IDOK) return;
    color = chooser.GetColor();
    ShowColors();
    Invalidate();
    m_useDefault = false;
}

void CDCDisplayOptionDlg::DoDataExchange(CDataExchange* dx)
{
    DDX_Check(dx, IDC_SHOW_CURRENTS, m_showCurrents);
    DDX_Check(dx, IDC_SHOW_VOLTAGES, m_showVoltages);
    DDX_Text(dx, IDC_CURRENT_PRECISION, m_currentPrecision);
    DDX_Text(dx, IDC_VOLTAGE_PRECISION, m_voltagePrecision);
    DDX_Text(dx, IDC_FONT_SIZE, m_fontSize);
    DDX_Text(dx, IDC_FONT_FACE, m_fontFace);
    DDX_Text(dx, IDC_FONT_STYLE, m_fontStyle);
}

void CDCDisplayOptionDlg::OnDefault()
{
    UpdateData(TRUE);
    std::unique_ptr<CDCDisplayOption> defaults(NewRecord());
    // Loads the section this dialog names, whichever one the record's constructor started from.
    defaults->LoadSettings(AString(GetSettingsSection()));
    LoadFrom(*defaults);
    UpdateData(FALSE);
    ShowColors();
    m_useDefault = true;
}

// Goes through a temporary record, so the shown values become the user's defaults while the
// instance's own record stays unchanged until OK.
void CDCDisplayOptionDlg::OnSetToDefault()
{
    if (!UpdateData(TRUE)) return;
    std::unique_ptr<CDCDisplayOption> values(NewRecord());
    SaveTo(*values);
    values->SaveSettings(AString(GetSettingsSection()));
    m_useDefault = true;
}

void CDCDisplayOptionDlg::OnOK()
{
    // The exchange comes first because CheckBeforeSave judges the members it fills. If either
    // fails, the dialog stays open and the instance's record is not written.
    if (!UpdateData(TRUE) || !CheckBeforeSave()) return;
    if (CDCDisplayOption* options = m_instance ? m_instance->GetDCDisplayOptions() : nullptr) SaveTo(*options);
    EndDialog(IDOK);
}

// Product dialog ------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(COrvelDCDisplayOptionDlg, CDCDisplayOptionDlg)
ON_BN_CLICKED(COrvelDCDisplayOptionDlg::IDC_USE_EXISTING_SETUP, OnUseExistingSetup)
ON_BN_CLICKED(COrvelDCDisplayOptionDlg::IDC_SHOW_PROBES_ONLY, OnUserChange)
ON_BN_CLICKED(COrvelDCDisplayOptionDlg::IDC_SHOW_TOP_LEVEL, OnUserChange)
END_MESSAGE_MAP()

COrvelDCDisplayOptionDlg::COrvelDCDisplayOptionDlg(CCSCircuitItem* instance, UINT templateId, CWnd* parent)
    : CDCDisplayOptionDlg(instance, templateId, parent)
{
}

const wchar_t* COrvelDCDisplayOptionDlg::GetSettingsSection() const { return kTarvicBiasDisplaySection; }

CDCDisplayOption* COrvelDCDisplayOptionDlg::NewRecord() const
{
    return new COrvelDCDisplayOption(GetInstance() ? GetInstance()->GetInstanceDesktop() : nullptr);
}

void COrvelDCDisplayOptionDlg::LoadFrom(const CDCDisplayOption& options)
{
    CDCDisplayOptionDlg::LoadFrom(options);
    const auto* own = dynamic_cast<const COrvelDCDisplayOption*>(&options);
    // A plain base record fills the common part only; the product members keep what they hold.
    if (!own) return;
    m_showProbesOnly = own->m_showProbesOnly;
    m_showTopLevelResults = own->m_showTopLevelResults;
    m_useExistingDCSetup = own->m_useExistingDCSetup;
    m_dcSetupName = own->m_dcSetupName;
    m_sweepValues = own->m_sweepValues;
}

void COrvelDCDisplayOptionDlg::SaveTo(CDCDisplayOption& options)
{
    CDCDisplayOptionDlg::SaveTo(options);
    auto* own = dynamic_cast<COrvelDCDisplayOption*>(&options);
    if (!own) return;
    own->m_showProbesOnly = m_showProbesOnly;
    own->m_showTopLevelResults = m_showTopLevelResults;
    own->m_useExistingDCSetup = m_useExistingDCSetup;
    own->m_dcSetupName = m_dcSetupName;
    own->m_sweepValues = m_sweepValues;
}

BOOL COrvelDCDisplayOptionDlg::OnInitDialog()
{
    // The first data exchange happens inside this call, and there DDX_Control attaches the grid
    // and the list. Neither can be used before it.
    CDCDisplayOptionDlg::OnInitDialog();
    m_sweepGrid.SetColumns({AString(L"Variable"), AString(L"Value")});
    const int width = m_sweepGrid.GetClientWidth() / 2;
    m_sweepGrid.SetColumnWidth(kNameColumn, width);
    m_sweepGrid.SetColumnWidth(kValueColumn, width);
    m_sweepGrid.SetColumnLocked(kNameColumn, true);
    // Each entry carries its setup.
    auto* design = GetInstance() ? dynamic_cast<COrvelSimDesign*>(GetInstance()->GetCircuit()) : nullptr;
    // Only DC setups are offered. The list borrows the setup pointers without owning them, so the
    // setups must stay alive as long as the dialog.
    if (design && design->GetSetupMgr())
        for (CDataBlock* block : design->GetSetupMgr()->GetDataBlocks())
            if (auto* setup = dynamic_cast<COrvelSimSetup*>(block); setup && setup->GetAnalysisKind() == kAnalysisDC)
                m_setupList.SetItemDataPtr(m_setupList.AddString(setup->GetName()), setup);
    if (!m_dcSetupName.IsEmpty()) {
        // The setup of that very name; a stored name that is only the beginning of one
        // still finds the first setup it begins.
        int at = m_setupList.FindStringExact(m_dcSetupName);
        if (at == CB_ERR) at = m_setupList.FindString(-1, m_dcSetupName);
        // If neither search finds the name, the index is CB_ERR (-1): SetCurSel clears the
        // selection and FillSweepGrid returns without adding a row.
        m_setupList.SetCurSel(at);
        FillSweepGrid(true);
    }
    m_setupList.onSelChange = [this] { OnSetupSelected(); };
    if (m_setupList.GetCount() == 0) {
        CheckDlgButton(IDC_USE_EXISTING_SETUP, BST_UNCHECKED);
        if (CWnd* use = GetDlgItem(IDC_USE_EXISTING_SETUP)) use->EnableWindow(FALSE);
    }
    // Comes last because it reads the check box, which the step above may have cleared.
    ApplySetupEnabling();
    return TRUE;
}

void COrvelDCDisplayOptionDlg::DoDataExchange(CDataExchange* dx)
{
    CDCDisplayOptionDlg::DoDataExchange(dx);
    DDX_Control(dx, IDC_SETUP_LIST, m_setupList);
    DDX_Control(dx, IDC_SWEEP_GRID, m_sweepGrid);
    DDX_Check(dx, IDC_SHOW_PROBES_ONLY, m_showProbesOnly);
    DDX_Check(dx, IDC_SHOW_TOP_LEVEL, m_showTopLevelResults);
    DDX_Check(dx, IDC_USE_EXISTING_SETUP, m_useExistingDCSetup);
    // On the first pass the list is still empty and has no entry to select; OnInitDialog picks the
    // stored name after filling it.
    DDX_CBString(dx, IDC_SETUP_LIST, m_dcSetupName);
}

void COrvelDCDisplayOptionDlg::OnSetupSelected() { FillSweepGrid(false); }

void COrvelDCDisplayOptionDlg::FillSweepGrid(bool opening)
{
    const int selected = m_setupList.GetCurSel();
    // The cast must name the type OnInitDialog stored, COrvelSimSetup*, as nothing checks a cast
    // from void*.
    auto* setup = selected == CB_ERR ? nullptr : static_cast<COrvelSimSetup*>(m_setupList.GetItemDataPtr(selected));
    auto* design = GetInstance() ? dynamic_cast<COrvelSimDesign*>(GetInstance()->GetCircuit()) : nullptr;
    // Returns before the rows are deleted, so without a selected setup the grid keeps its
    // contents.
    if (!setup || !design) return;
    m_sweepGrid.DeleteAllRows();
    const ICircuit* circuit = design->GetICircuit();
    const IVariableServer* variables = circuit ? circuit->GetVariableScope() : nullptr;
    std::vector<SweepDefinition*> definitions;
    setup->GetSweepDefinitions(definitions);
    for (const SweepDefinition* definition : definitions) {
        // A definition that gives no points (a damaged text, say) gives no row.
        std::unique_ptr<Sweep> sweep(definition ? definition->CreateSweep(variables, true) : nullptr);
        if (!sweep) continue;
        std::vector<AString> values;
        sweep->GetValuesText(values);
        const int row = m_sweepGrid.AddRow();
        m_sweepGrid.SetCellText(row, kNameColumn, sweep->GetName());
        m_sweepGrid.SetCellType(row, kValueColumn, CBrevixGrid::kDropDownCell);
        m_sweepGrid.SetCellChoices(row, kValueColumn, AString::Join(values, L","));
        // Stored values are put back only on opening. After the user picks another setup, its rows
        // get choices but no value from the old one.
        if (!opening) continue;
        // The stored value as it is, whether the sweep offers it or not.
        const auto stored = m_sweepValues.find(sweep->GetName());
        if (stored != m_sweepValues.end()) m_sweepGrid.SetCellText(row, kValueColumn, stored->second);
    }
    if (!opening) m_useDefault = false;
    m_sweepGrid.SetColumnLocked(kNameColumn, true);
}

std::vector<std::pair<AString, AString>> COrvelDCDisplayOptionDlg::GetSweepRows() const
{
    std::vector<std::pair<AString, AString>> rows;
    for (int row = 0; row < m_sweepGrid.GetRowCount(); ++row)
        rows.emplace_back(m_sweepGrid.GetCellText(row, kNameColumn), m_sweepGrid.GetCellText(row, kValueColumn));
    return rows;
}

void COrvelDCDisplayOptionDlg::OnUseExistingSetup()
{
    ApplySetupEnabling();
}

void COrvelDCDisplayOptionDlg::ApplySetupEnabling()
{
    // Asks the control itself, because m_useExistingDCSetup is brought up to date only by the next
    // UpdateData(TRUE).
    const bool on = IsDlgButtonChecked(IDC_USE_EXISTING_SETUP) == BST_CHECKED;
    if (CWnd* label = GetDlgItem(IDC_SETUP_LABEL)) label->EnableWindow(on);
    if (CWnd* list = GetDlgItem(IDC_SETUP_LIST)) list->EnableWindow(on);
    m_sweepGrid.SetReadOnly(!on);
    m_useDefault = false;
}

void COrvelDCDisplayOptionDlg::OnDefault()
{
    CDCDisplayOptionDlg::OnDefault();
    m_useExistingDCSetup = false;
    m_dcSetupName.Empty();
    m_sweepValues.clear();
    CheckDlgButton(IDC_USE_EXISTING_SETUP, BST_UNCHECKED);
}

void COrvelDCDisplayOptionDlg::OnOK()
{
    // The sweep values are the grid's rows, one entry a row.
    m_sweepGrid.EndEditing();
    // The map is rebuilt from nothing, or the variables of a setup chosen earlier would stay in
    // it.
    m_sweepValues.clear();
    // emplace keeps the first entry of a name, so a second row with the same name is ignored.
    for (const auto& [name, value] : GetSweepRows()) m_sweepValues.emplace(name, value);
    // The base OnOK saves through SaveTo, so the map must be complete by now. If it refuses to
    // close, the next OK builds the map again.
    CDCDisplayOptionDlg::OnOK();
}

bool COrvelDCDisplayOptionDlg::CheckBeforeSave()
{
    // Without an existing setup the name still shown in the list is dropped, so no unused name is
    // stored.
    if (!m_useExistingDCSetup) {
        m_dcSetupName.Empty();
        return true;
    }
    if (!m_dcSetupName.IsEmpty()) return true;
    IDesktop* desktop = GetInstance() ? GetInstance()->GetInstanceDesktop() : nullptr;
    if (desktop) desktop->MessageBox(AString(L"Please choose the DC Setup name."), AString(), MB_OK);
    return false;
}
