/*
 * Works on copies of the setup's data: OnInitDialog loads outputs, options, alter block, sweeps
 * and load pull into the page, and ApplyToSetup writes them back on Back and Finish.
 * DoDataExchange carries the copies to and from the controls, so a handler that runs a dialog
 * reads the controls first and refreshes them afterwards. Finish runs in a fixed order: grid,
 * page's own check, cover page's name check, apply, then the setup's own value check. Ownership of
 * a newly created setup passes on after the last of these.
 */
#include "ui/setup/OrvelSimSetupPP.h"

#include "module/OrvelSimDesign.h"
#include "module/ModuleDesktop.h"
#include "platform/host/core/Assert.h"
#include "platform/host/core/CommandContext.h"
#include "platform/host/core/Message.h"
#include "platform/host/core/MessageWindow.h"
#include "platform/host/core/StringTable.h"
#include "platform/host/design/DesignBase.h"
#include "platform/host/design/DesignInstance.h"
#include "platform/host/design/Desktop.h"
#include "platform/host/design/Project.h"
#include "platform/host/schematic/Schematic.h"
#include "platform/host/ui/NetlistStringDlg.h"
#include "platform/host/values/Sweep.h"
#include "platform/host/values/Value.h"
#include "platform/host/values/ValueDesign.h"
#include "platform/mfc/DialogEdits.h"
#include "setups/OrvelSimAnalOptionsSelectDlg.h"
#include "setups/OrvelSimLoadPullSettingsDlg.h"
#include "setups/OrvelSimSetup.h"
#include "setups/OrvelSimSetupMgr.h"
#include "setups/SetupMessageBox.h"
#include "ui/setup/AddEditSweepDlg.h"
#include "ui/setup/OrvelSimSetCoverPage.h"
#include "ui/setup/SimulationSetupDataMgr.h"
#include "ui/setup/SweepGridText.h"
#include "ui/setup/ValueEdit.h"
#include "ui/setup/ValueValidation.h"
#include "ui/tools/OrvelNode.h"
#include "ui/tools/OrvelOutputDialog.h"

#include <algorithm>

namespace {

constexpr unsigned IDS_FILL_GRID = 34510;
constexpr unsigned IDS_INVALID_SWEEP = 60575;
constexpr unsigned IDS_TOO_MANY_POINTS = 60578;
// The module's message of sweeps with several segments (library 24000).
constexpr int kMultiSegmentMessage = 24000;
// CheckSweepsAtFinish compares with a strict greater-than: 1,000,000 points pass, 1,000,001 are
// refused.
constexpr double kMaxSweepPoints = 1e6;


// Deep copies of nodes as the product's nodes.
void CopyNodes(const std::vector<CNode*>& from, std::vector<std::unique_ptr<CNode>>& to)
{
    // The old copies are destroyed before the new ones are made, so `from` must not point at nodes
    // that `to` holds.
    to.clear();
    for (const CNode* node : from)
        if (node) to.push_back(CopyOutputNode(*node));
}

// The pointers are borrowed: the vector of unique pointers still owns the nodes, and the list is
// stale once that vector is cleared or refilled.
std::vector<CNode*> Pointers(const std::vector<std::unique_ptr<CNode>>& nodes)
{
    std::vector<CNode*> list;
    for (const auto& node : nodes) list.push_back(node.get());
    return list;
}

// Takes over the nodes a setup hands out (new objects the caller owns).
void AdoptNodes(std::vector<CNode*>& handed, std::vector<std::unique_ptr<CNode>>& to)
{
    to.clear();
    for (CNode* node : handed)
        if (node) to.emplace_back(node);
    // Emptying the list leaves one owner per node and lets OnInitDialog use the same vector for
    // its next request.
    handed.clear();
}

// A control that a kind's page lacks arrives here as null and is passed over.
void SetEnabled(CWnd* w, bool on)
{
    if (w) w->EnableWindow(on);
}

}  // namespace

// Serves both as the combo's first entry and as the mark that ApplyToSetup turns into an empty
// block name, so the two must stay the same text.
const wchar_t* const OrvelSimSetupPP::kNoAlterBlock = L"<None>";

OrvelSimSetupPP::~OrvelSimSetupPP() = default;

// GetSetup answers null in this class, so a kind's page must override it before ApplyToSetup can
// write anything.
COrvelSimSetup* OrvelSimSetupPP::CheckedSetup()
{
    COrvelSimSetup* setup = GetSetup();
    BRV_ASSERT_TEXT("OrvelSimSetupPP", setup != nullptr, "simSetup");
    return setup;
}

bool OrvelSimSetupPP::CheckValueFields(std::initializer_list<CValueEdit*> fields)
{
    for (CValueEdit* edit : fields) {
        // The window test comes first, so a field whose page was never shown counts as passed and
        // its Validate is not called.
        if (!edit->HasWindow() || edit->Validate()) continue;
        // Fields after the failed one are not validated in this round; the next Finish starts
        // again from the first.
        GotoDlgCtrl(GetDlgItem(edit->GetDlgCtrlID()));
        return false;
    }
    return true;
}

// The kinds' dialogs carry different controls, and a DDX call needs its control to exist, hence
// the test before each exchange. Where a control is missing, the member keeps the value it already
// had.
void OrvelSimSetupPP::DoDataExchange(CDataExchange* dx)
{
    CWizardPage::DoDataExchange(dx);
    if (GetDlgItem(IDC_SWEEP_GRID)) DDX_Control(dx, IDC_SWEEP_GRID, m_sweepGrid);
    if (GetDlgItem(IDC_SWEEP_SPIN)) DDX_Control(dx, IDC_SWEEP_SPIN, m_sweepSpin);
    if (GetDlgItem(IDC_ALTER_BLOCK)) DDX_CBString(dx, IDC_ALTER_BLOCK, m_alterSelection);
    if (GetDlgItem(IDC_OUTPUTS)) DDX_Text(dx, IDC_OUTPUTS, m_outputText);
    if (GetDlgItem(IDC_HARMONIC_OUTPUTS)) DDX_Text(dx, IDC_HARMONIC_OUTPUTS, m_harmonicText);
    if (GetDlgItem(IDC_NOISE_OUTPUTS)) DDX_Text(dx, IDC_NOISE_OUTPUTS, m_noiseSummary);
    // The two option fields are exchanged as a pair: if one control is missing, neither is
    // exchanged.
    if (GetDlgItem(IDC_OPTION_NAME) && GetDlgItem(IDC_ADDITIONAL_OPTIONS)) {
        DDX_Text(dx, IDC_OPTION_NAME, m_optionName);
        DDX_Text(dx, IDC_ADDITIONAL_OPTIONS, m_additionalOptions);
    }
    if (GetDlgItem(IDC_ENABLE_LOAD_PULL)) DDX_Check(dx, IDC_ENABLE_LOAD_PULL, m_loadPullEnabled);
}

BOOL OrvelSimSetupPP::OnInitDialog()
{
    CWizardPage::OnInitDialog();
    COrvelSimSetup* setup = GetSetup();
    if (!setup) return TRUE;

    std::vector<CNode*> handed;
    setup->GetOutputQuantities(handed);
    AdoptNodes(handed, m_outputNodes);
    setup->GetNoiseOutputQuantities(handed);
    AdoptNodes(handed, m_noiseNodes);
    // The nodes now match the setup's, so nothing needs writing back until a chooser replaces
    // them.
    m_outputsChanged = m_noiseChanged = false;
    BuildOutputTexts();

    COrvelSimDesign* design = setup->GetDesign();
    COrvelSimSetupMgr* setups = design ? design->GetSetupMgr() : nullptr;
    const AString& option = setup->GetOptionName();
    // A name whose block the setup manager does not find falls back to the default entry. Applying
    // the page then stores an empty option name in the setup.
    m_optionName = !option.IsEmpty() && setups && setups->GetByName(option)
                       ? option
                       : AString(COrvelSimAnalOptionsSelectDlg::kDefaultOptions);
    m_additionalOptions = setup->GetAdditionalOptions();

    if (!IsBound()) {
        m_name = setup->GetName();
        m_enabled = setup->IsAnalysisEnabled();
    }
    InitAlterBlocks(setup);

    // The grid starts empty with the page's window.
    m_sweepGrid.DeleteAllRows();
    // Must follow the emptying of the grid: LoadSweeps fills from row 0 and leaves further rows
    // alone, so old rows would otherwise remain below the setup's sweeps.
    InitSweepRows(setup);
    m_sweepGrid.SetColumnHidden(kSweepSyncColumn, true);
    m_editEnabled = m_removeEnabled = m_syncEnabled = false;
    m_syncCaption = L"Sync";
    UpdateSweepButtons();

    InitLoadPull(setup);
    // Comes last because the steps above fill members such as the output texts and the load-pull
    // switch, which reach the controls here.
    UpdateData(FALSE);
    return TRUE;
}

void OrvelSimSetupPP::InitAlterBlocks(COrvelSimSetup* setup)
{
    m_alterSelection = kNoAlterBlock;
    // The cast gives null both for a missing control and for one that is not a combo box.
    auto* list = dynamic_cast<CComboBox*>(GetDlgItem(IDC_ALTER_BLOCK));
    if (!list) return;
    list->ResetContent();
    COrvelSimDesign* design = setup->GetDesign();
    if (design) design->FillDataBlockCombo(list, kAlterBlockType);
    // The count is taken before "<None>" is inserted, so zero means the design supplied no alter
    // block, and the combo goes away with its group and label.
    if (list->GetCount() == 0) {
        for (int id : {IDC_ALTER_BLOCK, IDC_ALTER_GROUP, IDC_ALTER_LABEL})
            if (CWnd* w = GetDlgItem(id)) w->ShowWindow(SW_HIDE);
        return;
    }
    list->InsertString(0, kNoAlterBlock);
    COrvelSimSetupMgr* setups = design ? design->GetSetupMgr() : nullptr;
    const AString alter = setup->GetAlterBlockName();
    // The name is looked up rather than taken as stored: if its block is gone, the selection stays
    // at "<None>".
    if (CDataBlock* block = !alter.IsEmpty() && setups ? setups->GetByName(alter) : nullptr)
        m_alterSelection = block->GetName();
    const int index = list->FindStringExact(m_alterSelection);
    // Entry 0 is "<None>", so that is what the list shows when the block's name is not among its
    // entries.
    list->SetCurSel(index == CB_ERR ? 0 : index);
}

void OrvelSimSetupPP::InitLoadPull(COrvelSimSetup* setup)
{
    // The page keeps the setup's settings even where it cannot change them, so that
    // applying the page never loses them.
    m_loadPull = *setup->GetLoadPullSettings();
    m_loadPullEnabled = false;
    CWnd* check = GetDlgItem(IDC_ENABLE_LOAD_PULL);
    if (!check) return;
    // Without design ports the switch shows off and cannot be clicked, while m_loadPull keeps the
    // settings just copied.
    if (setup->GetDesignPortNames().empty()) {
        check->EnableWindow(FALSE);
        SetEnabled(GetDlgItem(IDC_LOAD_PULL_SETTINGS), false);
        return;
    }
    m_loadPullEnabled = setup->IsLoadPullEnabled();
    check->EnableWindow(TRUE);
    SetEnabled(GetDlgItem(IDC_LOAD_PULL_SETTINGS), m_loadPullEnabled);
}

// Rebuilds every text from the nodes, so it must run after each change of either node list.
void OrvelSimSetupPP::BuildOutputTexts()
{
    m_outputText.clear();
    m_harmonicText.clear();
    // For outputs A, B and C where only B is a harmonics node, the output text becomes "A C " and
    // the harmonic text "B "; the trims below take off the last space.
    for (const auto& node : m_outputNodes)
        (node->GetNodeType() == kNodeHarmonics ? m_harmonicText : m_outputText) += node->GetOutputName() + L" ";
    m_outputText = m_outputText.Trimmed();
    m_harmonicText = m_harmonicText.Trimmed();
    for (AString& text : m_noiseTexts) text.clear();
    for (const auto& node : m_noiseNodes) {
        // Slot 1 takes the custom nodes, slot 2 the owner nodes and slot 0 the rest; ApplyToSetup
        // relies on this order.
        const int which = node->GetNodeType() == kNodeCustom ? 1 : node->GetNodeType() == kNodeOwner ? 2 : 0;
        m_noiseTexts[which] += node->GetOutputName() + L" ";
    }
    for (AString& text : m_noiseTexts) text = text.Trimmed();
    // The summary's order is slot 0, 2, 1: texts "a", "b" and "c" in slots 0, 1 and 2 give "a c
    // b". The final trim drops the leading space left when slot 0 is empty.
    m_noiseSummary = m_noiseTexts[0];
    if (!m_noiseTexts[2].IsEmpty()) m_noiseSummary += L" " + m_noiseTexts[2];
    if (!m_noiseTexts[1].IsEmpty()) m_noiseSummary += L" " + m_noiseTexts[1];
    m_noiseSummary = m_noiseSummary.Trimmed();
}

bool OrvelSimSetupPP::ChooseNodes(std::vector<std::unique_ptr<CNode>>& nodes, bool noise, int outputKind)
{
    // Takes in what the user typed elsewhere on the page; otherwise the refresh at the end would
    // put older values back into the controls.
    UpdateData(TRUE);
    if (!GetSetup()) return false;
    // The product's quantities have no direction: the in-out, input and output filters are
    // not offered. Outputs may come from sub-circuits, noise outputs may be typed in.
    COrvelOutputDialog dlg(m_instance, this, true, true, true, noise, noise, outputKind, this);
    dlg.SetSelectedNodes(Pointers(nodes));
    // OK on an unchanged dialog counts like Cancel, so the caller does not mark the nodes as
    // changed and the setup keeps its own.
    if (dlg.DoModal() != IDOK || IsLeftAsOpened(dlg)) return false;
    std::vector<CNode*> chosen;
    dlg.GetSelectedNodes(chosen);
    // The page keeps copies of its own, which outlive the dialog.
    CopyNodes(chosen, nodes);
    BuildOutputTexts();
    UpdateData(FALSE);
    return true;
}

void OrvelSimSetupPP::EditOutputQuantities()
{
    // The flag is set here but not cleared on Cancel, because an earlier change may still wait for
    // ApplyToSetup.
    if (ChooseNodes(m_outputNodes, false, 0)) m_outputsChanged = true;
}

void OrvelSimSetupPP::EditNoiseOutputs()
{
    if (ChooseNodes(m_noiseNodes, true, GetNoiseOutputKind())) m_noiseChanged = true;
}

void OrvelSimSetupPP::SelectOptions()
{
    COrvelSimSetup* setup = GetSetup();
    if (!setup) return;
    UpdateData(TRUE);
    COrvelSimAnalOptionsSelectDlg dlg(m_instance, m_optionName, setup->GetAnalysisKind(), this);
    if (dlg.DoModal() != IDOK) return;
    m_optionName = dlg.GetOptionName();
    UpdateData(FALSE);
}

void OrvelSimSetupPP::EditAdditionalOptions()
{
    UpdateData(TRUE);
    NetlistStringDlg dlg(m_additionalOptions, this);
    dlg.SetCaption(L"Edit additional options");
    if (dlg.DoModal() != IDOK) return;
    m_additionalOptions = dlg.GetNetlistString().Trimmed();
    UpdateData(FALSE);
}

void OrvelSimSetupPP::OnEnableLoadPull()
{
    UpdateData(TRUE);
    SetEnabled(GetDlgItem(IDC_LOAD_PULL_SETTINGS), m_loadPullEnabled);
    m_loadPull.SetEnabled(m_loadPullEnabled);
    COrvelSimSetup* setup = GetSetup();
    // Switching on with settings the setup cannot use opens the settings dialog at once. If the
    // user cancels it, m_loadPull is still invalid, so the switch, the settings' flag and the
    // button all go back to off.
    if (m_loadPullEnabled && !m_loadPull.IsValid(setup)) {
        OnLoadPullSettings();
        if (!m_loadPull.IsValid(setup)) {
            m_loadPullEnabled = false;
            m_loadPull.SetEnabled(false);
            SetEnabled(GetDlgItem(IDC_LOAD_PULL_SETTINGS), false);
            UpdateData(FALSE);
            return;
        }
    }
    // Also reached when the box is cleared, so that the sweeps grid follows the switch both ways.
    UpdateLoadPullSweeps(*this, m_loadPull, SimulationSetupDataMgr::Instance());
}

void OrvelSimSetupPP::OnLoadPullSettings()
{
    OrvelSimLoadPullSettingsDlg dlg(GetSetup(), m_loadPull, this);
    if (dlg.DoModal() != IDOK) return;
    // The dialog's settings replace the page's on OK alone; the setup itself sees them at
    // ApplyToSetup.
    m_loadPull = dlg.GetSettings();
    UpdateLoadPullSweeps(*this, m_loadPull, SimulationSetupDataMgr::Instance());
}

// The base part of applying, shared by the kinds. It checks nothing itself, so the checks belong
// before the call.
void OrvelSimSetupPP::ApplyToSetup()
{
    COrvelSimSetup* setup = CheckedSetup();
    if (!setup) return;
    setup->SetFilterText(m_outputText);
    setup->SetHarmonicsText(m_harmonicText);
    // The setup counts noise kinds from 1 and the page's texts from 0: kind 1 gets slot 0, kind 2
    // the custom text in slot 1, kind 3 slot 2.
    for (int kind = 1; kind <= 3; ++kind) setup->SetNoiseFilterText(m_noiseTexts[kind - 1], kind);
    // The entry that stands for the default options names no block.
    setup->SetOptionName(m_optionName == COrvelSimAnalOptionsSelectDlg::kDefaultOptions ? AString() : m_optionName);
    setup->SetAdditionalOptions(m_additionalOptions);
    // Nodes are passed on when a chooser replaced them, and clearing the flag keeps a later apply
    // from passing them again. The page still owns the nodes behind these pointers.
    if (m_outputsChanged) {
        setup->SetOutputQuantities(Pointers(m_outputNodes));
        m_outputsChanged = false;
    }
    if (m_noiseChanged) {
        setup->SetNoiseOutputQuantities(Pointers(m_noiseNodes));
        m_noiseChanged = false;
    }
    setup->SetAlterBlockName(m_alterSelection == kNoAlterBlock ? AString() : m_alterSelection);
    setup->SetLoadPullSettings(m_loadPull);
}

BOOL OrvelSimSetupPP::OnSetActive()
{
    CWizardPage::OnSetActive();
    const AString title = GetTitleText();
    if (!title.IsEmpty() && GetWizard()) GetWizard()->SetTitle(title);
    return TRUE;
}

LRESULT OrvelSimSetupPP::OnWizardBack()
{
    // Back needs a successful read of the controls but runs none of Finish's checks, so unfinished
    // input can reach the setup here.
    if (!UpdateData(TRUE)) return kStay;
    ApplyToSetup();
    return kMove;
}

bool OrvelSimSetupPP::CheckSweepsAtFinish()
{
    // Empty cells are refused first, so the loop below can expect a name and a text in its rows.
    if (!AreSweepCellsFilled()) {
        MessageBeep(0);
        ShowSetupMessage(this, IDS_FILL_GRID, MB_OK | MB_ICONERROR);
        return false;
    }
    AString multiSegment;
    for (int row = 0; row < m_sweepGrid.GetRowCount(); ++row) {
        const AString name = m_sweepGrid.GetCellText(row, kSweepNameColumn);
        const AString text = m_sweepGrid.GetCellText(row, kSweepTextColumn);
        const int points = CountSweepPoints(text);
        if (points > kMaxSweepPoints) {
            ShowSweepError(AString::Format(LoadStringById(IDS_TOO_MANY_POINTS).c_str(), name.c_str()));
            return false;
        }
        // Covers both an invalid text, counted as -1, and a valid one without points, counted as
        // 0.
        if (points < 1) {
            ShowSweepError(AString::Format(L"%s, %s", LoadStringById(IDS_INVALID_SWEEP), text));
            return false;
        }
        std::vector<SweepRange> ranges;
        SweepDefinition(name, text).GetSweepDataInStruct(ranges);
        // Several single values do not count as segments: two single ranges give no warning, while
        // a single value plus a stepped range adds the variable's name.
        const bool swept = std::any_of(ranges.begin(), ranges.end(),
                                       [](const SweepRange& r) { return r.type != SweepRange::kSingle; });
        if (ranges.size() > 1 && swept) multiSegment += (multiSegment.IsEmpty() ? L"" : L", ") + name;
    }
    if (!multiSegment.IsEmpty()) {
        // One warning names all the variables found, joined by commas. It does not hold up Finish,
        // and without a message window it is left out.
        if (MessageWindow* window = GetDesktopMessageHandler()) {
            BrevixMessage message(BrevixMessage::kWarning, kMultiSegmentMessage, 1, kMultiSegmentMessage, 0);
            message.AddArgument(multiSegment);
            auto* instance = dynamic_cast<DesignInstanceBase*>(m_instance);
            // The project and design editor are given as context when the instance is of the
            // host's base class; otherwise the message carries an empty context.
            window->Post(message, instance ? BrevixCommandContext(instance->GetIProject(), nullptr,
                                                                  instance->GetIDesignEditorInstance())
                                           : BrevixCommandContext());
        }
    }
    return true;
}

BOOL OrvelSimSetupPP::OnWizardFinish()
{
    m_sweepGrid.StartEditing(-1, -1);
    if (!UpdateData(TRUE) || !CheckSweepsAtFinish()) return FALSE;
    if (!UpdateData(TRUE) || !CheckPage()) return FALSE;
    // The cover page checks the name once more (it may have been taken meanwhile).
    COrvelSimSetupWizardDlg* wizard = GetWizard();
    // The cover page is expected at index 0. With no wizard, or another class of page there, the
    // name check and the handover are both skipped.
    auto* cover = wizard ? dynamic_cast<OrvelSimSetCoverPage*>(wizard->GetPage(0)) : nullptr;
    if (cover && !cover->FinishCheck()) return FALSE;
    // Runs after the name check, so a refused name leaves the setup as it was.
    ApplyToSetup();
    // A value a field took that is not of its kind (a field without a check of its own, a
    // value read from the project) is told, and the wizard stays open on the setup as the
    // pages made it: the setup commands would refuse it.
    if (COrvelSimSetup* setup = GetSetup()) {
        // Asks the setup, not the controls, so the page has to be applied first.
        if (const AString why = setup->GetValueError(); !why.IsEmpty()) {
            if (IDesktop* desktop = GetDesktop())
                desktop->MessageBox(why, AString(), MB_OK | MB_ICONERROR);
            else
                MessageBox(why, AString(), MB_OK | MB_ICONERROR);
            return FALSE;
        }
    }
    if (cover) cover->HandOverCreatedSetup();
    return TRUE;
}

// Appends nothing when the page has no setup or the design has no circuit.
void OrvelSimSetupPP::ListNoiseProbes(std::vector<AString>& names, const AString& letters, bool includeProbes)
{
    COrvelSimSetup* setup = GetSetup();
    CCSCircuit* design = setup ? setup->GetDesign() : nullptr;
    if (const ICircuit* circuit = design ? design->GetICircuit() : nullptr)
        ListNoiseProbeNames(*circuit, names, letters, includeProbes);
}

void ListNoiseProbeNames(const ICircuit& circuit, std::vector<AString>& names, const AString& letters,
                         bool includeProbes)
{
    // Letters and prefixes are both put in upper case, so the match ignores case.
    const AString upperLetters = letters.Upper();
    const size_t count = circuit.GetComponentCount();
    for (size_t i = 0; i < count; ++i) {
        const IComponent* component = circuit.GetComponent(i);
        if (!component || component->IsExcludedFromSimulation() || component->IsNonElectrical()) continue;
        const IComponentDef* def = component->GetDefinition();
        if (!def) continue;
        const AString type = def->GetTypeText();
        const AString prefix = def->GetInstancePrefix().Upper();
        // A current probe whose prefix is also one of the letters is listed once.
        const bool probe = includeProbes && type.EqualsNoCase(L"IPROBE");
        // Only the prefix's first character counts, and the empty test must precede reading it.
        // With letters "rq", a prefix "Qx" matches through its Q.
        const bool lettered = !prefix.IsEmpty() && upperLetters.find(prefix[0]) != AString::npos;
        // Names are added to the caller's list without clearing it. A component of type IPROBE
        // with instance name 3 gives "IPROBE_3".
        if (probe || lettered) names.push_back(type + L"_" + component->GetInstanceName());
    }
}

int OrvelSimSetupPP::CountSweepPoints(const AString& text) const
{
    // Declared ahead of the design pointer so that whatever DesignValueScope stores in it lives
    // until the counting is done.
    std::unique_ptr<CCircuitValueScope> scope;
    IValueDesign* design = DesignValueScope(m_instance ? dynamic_cast<DesignBase*>(m_instance->GetIDesign()) : nullptr,
                                            scope);
    if (!design) {
        // Without a design only plain values count.
        return CountSweepTextPoints(text, [](const AString& token, double& x) {
            FloatValue value;
            if (!value.SetValueText(token)) return false;
            x = value.GetValue();
            return true;
        });
    }
    CValueValidation validation(design);
    // Errors are answered through the count, and CheckSweepsAtFinish shows its own message, so the
    // parser stays quiet.
    validation.m_bShowMessages = false;
    FloatValue value;
    // The callback turns one token at a time into a number and answers false for a token the
    // design cannot evaluate.
    return CountSweepTextPoints(text, [&](const AString& token, double& x) {
        if (!validation.ParseFloatValue(token, value)) return false;
        x = value.GetValue();
        return true;
    });
}

int OrvelSimSetupPP::NormalizeSweepText(AString& text) { return NormalizeSweepGridText(text); }
