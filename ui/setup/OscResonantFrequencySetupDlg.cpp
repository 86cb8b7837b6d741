/*
 * Drives the page that sets up and runs an oscillator resonant frequency search. Values pass from
 * the setup into members, from there to the controls, and back to the setup when the page is
 * applied. Run applies the page, makes sure the setup is in the design's setup manager during the
 * simulation, and has the solution plotted. The report made from it stays in m_report, which is
 * what links a run to the end of the wizard: OnWizardFinish adds it to the results if the user
 * asked for that.
 */
#include "ui/setup/OscResonantFrequencySetupDlg.h"

#include "engine/OrvelBaseSolution.h"
#include "engine/OrvelSimulationSetup.h"
#include "module/CSCircuitItem.h"
#include "module/OrvelSimDesign.h"
#include "platform/host/core/IDServer.h"
#include "platform/host/core/StringTable.h"
#include "platform/host/design/Desktop.h"
#include "platform/host/design/Factory.h"
#include "platform/host/report/AddReportCmd.h"
#include "platform/host/report/PointSet.h"
#include "platform/host/report/Report2D.h"
#include "platform/host/report/SimDataExtractor.h"
#include "platform/host/report/ReportTemplates.h"
#include "platform/host/report/Trace.h"
#include "platform/host/values/ValueDesign.h"
#include "setups/OrvelSimSetupMgr.h"
#include "setups/SetupMessageBox.h"
#include "ui/setup/AddEditSweepDlg.h"
#include "ui/tools/OscillationPlot.h"

IMPLEMENT_DYNCREATE(COscResonantFrequencySetupDlg, OrvelSimSetupPP)

BEGIN_MESSAGE_MAP(COscResonantFrequencySetupDlg, OrvelSimSetupPP)
ON_BN_CLICKED(COscResonantFrequencySetupDlg::IDC_EDIT_TONES, OnEditTones)
ON_BN_CLICKED(COscResonantFrequencySetupDlg::IDC_RUN, OnRunClicked)
ON_BN_CLICKED(COscResonantFrequencySetupDlg::IDC_ABORT, OnAbortClicked)
END_MESSAGE_MAP()

const wchar_t* const COscResonantFrequencySetupDlg::kCaption = L"Edit Oscillator Tones/Max Harmonic number";

namespace {

io::CBlock_named_value Named(const wchar_t* name, const io::CBlock_value& value)
{
    return io::CBlock_named_value(AString(name), value);
}

}  // namespace

// Describes the plot as nested blocks: the trace components, then the report settings. The two
// components differ only in their function ID, and the domain in both places comes from one
// constant, so traces and report agree.
io::CBlock BuildOscillationPlotBlock()
{
    const int domain = COscResonantFrequencySetupDlg::kOscillatorDomain;
    io::CBlock plot(AString(L"Oscillation Plot"));
    plot << Named(L"DisplayType", 1);
    io::CBlock components(AString(L"TraceComponents"));
    for (const int function : {26, 17}) {
        io::CBlock component(AString(L"TraceComponent"));
        component << Named(L"Domain", domain) << Named(L"CatID", 25) << Named(L"FuncID", function)
                  << Named(L"X", L"Spectrum") << Named(L"Y", L"I(Probe)") << Named(L"Axis", L"1");
        components << component;
    }
    plot << components;
    io::CBlock settings(AString(L"Report2D"));
    settings << Named(L"hasWindowBeenOpened", 0) << Named(L"ReportType", 0) << Named(L"DisplayType", 1)
             << Named(L"Title", L"Oscillation Plot") << Named(L"Domain", domain);
    plot << settings;
    return plot;
}

COscResonantFrequencySetupDlg::COscResonantFrequencySetupDlg(COrvelSimSetup* setup, IDesignInstance* instance,
                                                             bool newSetup)
    : TAnalysisSetupPage(setup, instance, newSetup, IDD, L"Oscillator Resonant Frequency Search")
{
}

COscResonantFrequencySetupDlg::~COscResonantFrequencySetupDlg() = default;

void COscResonantFrequencySetupDlg::DoDataExchange(CDataExchange* dx)
{
    OrvelSimSetupPP::DoDataExchange(dx);
    DDX_Control(dx, IDC_FREQUENCY_START, m_startEdit);
    DDX_Control(dx, IDC_FREQUENCY_START_UNIT, m_startUnit);
    DDX_Control(dx, IDC_FREQUENCY_END, m_endEdit);
    DDX_Control(dx, IDC_FREQUENCY_END_UNIT, m_endUnit);
    DDX_Text(dx, IDC_TONE_COUNT, m_tones.count);
    DDX_Text(dx, IDC_STEPS, m_steps);
    DDX_Check(dx, IDC_ADD_REPORT, m_addReport);
}

// Needs a setup, which it reads without a check. It fills the members and prepares the edits; the
// values reach the screen in LoadControls.
void COscResonantFrequencySetupDlg::LoadOwnFields()
{
    COscResonantFrequencySetup* setup = GetKindSetup();
    // Made on the first load and reused by later ones. A setup whose design cannot supply values
    // falls back on a plain number design.
    if (!m_validation) {
        auto* design = dynamic_cast<IValueDesign*>(setup->GetDesign());
        m_validation = std::make_unique<CValueValidation>(design ? design : PlainNumberDesign());
        m_validation->m_bVariablesAllowed = false;
    }
    m_startEdit.AttachUnitCombo(&m_startUnit, Units::kFrequency);
    m_startEdit.SetRange(m_validation.get(), AString(L"Freqstart"), -1e30, 1e30, false, false, false,
                         Units::kFrequency);
    m_endEdit.AttachUnitCombo(&m_endUnit, Units::kFrequency);
    m_endEdit.SetRange(m_validation.get(), AString(L"Freqend"), -1e30, 1e30, false, false, false, Units::kFrequency);
    m_tones.maxk = setup->GetMaxkMap();
    m_tones.tones = setup->GetTones();
    m_tones.count = setup->GetNumberOfTones();
    // Must follow the assignments above, which would overwrite the default tone. ApplyOwnFields
    // later tells this default from tones the user has edited.
    m_tones.StartWithOneToneWhenEmpty();
    m_steps = setup->GetNumberOfSteps();
    m_start = setup->GetFrequencyStart();
    m_end = setup->GetFrequencyStop();
    m_addReport = setup->GetAddReport();
}

void COscResonantFrequencySetupDlg::LoadControls()
{
    // The start and end values are not part of the text exchange, which only binds their controls,
    // so they are set separately once the exchange is done.
    UpdateData(FALSE);
    m_startEdit.SetValueText(m_start);
    m_endEdit.SetValueText(m_end);
}

void COscResonantFrequencySetupDlg::EnableControl(int id, bool on)
{
    if (CWnd* control = GetDlgItem(id)) control->EnableWindow(on ? TRUE : FALSE);
}

// The tone count is for display and changes through the tone editor, Abort is available while Run
// is simulating, and the report box needs a report to act on.
void COscResonantFrequencySetupDlg::UpdateEnabling()
{
    EnableControl(IDC_TONE_COUNT, false);
    EnableControl(IDC_ABORT, false);
    EnableControl(IDC_ADD_REPORT, m_report != nullptr);
}

void COscResonantFrequencySetupDlg::OnEditTones()
{
    COscResonantFrequencySetup* setup = GetKindSetup();
    // Declared outside the call so that whatever scope DesignValueScope puts in it lasts while the
    // tone editor is open.
    std::unique_ptr<CCircuitValueScope> scope;
    if (!m_tones.Edit(DesignValueScope(setup ? setup->GetDesign() : nullptr, scope), this, AString(kCaption)))
        return;
    // Writes this one control instead of refreshing the page, which would discard a step count
    // typed but not yet read. It cannot be left out either: the next UpdateData(TRUE) reads the
    // control and would put the old count back into m_tones.
    if (CWnd* shown = GetDlgItem(IDC_TONE_COUNT)) shown->SetWindowText(AString::Format(L"%d", m_tones.count));
}

bool COscResonantFrequencySetupDlg::CheckPage() { return CheckValueFields({&m_startEdit, &m_endEdit}); }

void COscResonantFrequencySetupDlg::ApplyOwnFields()
{
    COscResonantFrequencySetup* setup = GetKindSetup();
    // The tones are optional: the page's default tone is written only when the user made
    // it his own in the tone editor.
    if (!m_tones.KeepsSetupTones()) {
        setup->SetNumberOfTones(m_tones.count);
        setup->SetMaxkMap(m_tones.maxk);
        setup->SetTones(m_tones.tones);
    }
    // A page whose window was not made keeps the loaded start and end values. The steps and the
    // report choice come straight from the members, so a caller with a live window must run
    // UpdateData(TRUE) first, as Run does.
    if (m_startEdit.HasWindow()) {
        m_startEdit.GetValueText(m_start);
        m_endEdit.GetValueText(m_end);
    }
    setup->SetFrequencyStart(m_start);
    setup->SetFrequencyStop(m_end);
    setup->SetNumberOfSteps(m_steps);
    setup->SetAddReport(m_addReport);
}

// Returns true only if the status is success and there is a solution of the expected type, so
// false may come with a success status. Without a circuit item or host setup nothing is simulated
// and the status is set to failed.
bool COscResonantFrequencySetupDlg::RunSearch(int& status, OrvelBaseSolution*& solution)
{
    status = kRunStatusSucceeded;
    solution = nullptr;
    auto* item = dynamic_cast<CCSCircuitItem*>(GetInstance());
    OrvelSimulationSetup* host = GetKindSetup()->GetSimulationSetup();
    const AString netlist = item ? item->GetInstanceNetlistText(0) : AString();
    if (!item || !host) {
        status = kRunStatusFailed;
        return false;
    }
    solution = dynamic_cast<OrvelBaseSolution*>(host->SimulateWithNetlist(GetInstance(), status, netlist));
    return status == kRunStatusSucceeded && solution;
}

void COscResonantFrequencySetupDlg::MakeAndShowReport(OrvelBaseSolution* solution)
{
    // The report of an earlier run goes first, so if making the new one fails, OnWizardFinish has
    // no stale report to add.
    m_report.reset();
    auto* item = dynamic_cast<CCSCircuitItem*>(GetInstance());
    CReportTemplates templates;
    m_report = templates.OnDisplayResultsTemplate(GetInstance(), solution, BuildOscillationPlotBlock(),
                                                  item ? item->GetResultsFolder() : nullptr, false, false, nullptr);
    if (m_report) {
        COscillationPlot plot(m_report.get(), nullptr);
        // The plot is modal and borrows the report, so Run continues with its clean-up once the
        // plot has been closed.
        plot.DoModal();
    } else {
        ShowSetupMessage(this, IDS_REPORT_FAILED, MB_OK);
    }
    EnableControl(IDC_ADD_REPORT, m_report != nullptr);
}

void COscResonantFrequencySetupDlg::Run()
{
    COscResonantFrequencySetup* setup = GetKindSetup();
    // Stops before anything is changed if a field cannot be read; ApplyToSetup then works from the
    // members just updated.
    if (!setup || !UpdateData(TRUE)) return;
    ApplyToSetup();
    EnableControl(IDC_ABORT, true);
    EnableControl(IDC_RUN, false);

    // The run needs the setup in the manager: a new setup joins it for the run, and a
    // copy of a setup of the manager joins it under a name and a host setup of its own.
    COrvelSimDesign* design = setup->GetDesign();
    COrvelSimSetupMgr* setups = design ? design->GetSetupMgr() : nullptr;
    const AString name = setup->GetName();
    const long simSetupId = setup->GetSimSetupID();
    bool attached = false;
    bool renamed = false;
    if (setups) {
        // There are three cases: the setup is already in the manager and stays as it is; the name
        // is free and the setup joins under it; or another setup holds the name, and this one
        // joins under a temporary name, "Setup1" becoming "_Setup1_simonly".
        CDataBlock* found = setups->FindBlock(name);
        if (found != setup) {
            if (found) {
                setup->SetSimSetupID(id::invalidID);
                setup->SetName(AString(L"_") + name + L"_simonly");
                renamed = true;
            }
            setups->AttachDataBlock(setup);
            attached = true;
        }
    }

    int status = kRunStatusSucceeded;
    OrvelBaseSolution* solution = nullptr;
    const bool ran = RunSearch(status, solution);
    EnableControl(IDC_ABORT, false);
    EnableControl(IDC_RUN, true);
    if (ran)
        MakeAndShowReport(solution);
    else
        ShowSetupMessage(this, AString(LoadStringById(IDS_SIMULATION_FAILED)) + L" " +
                                   AString(LoadStringById(IDS_REPORT_FAILED)),
                         MB_OK);

    // Detached before the old name returns; otherwise the manager would for a moment hold two
    // setups of the same name, and it is searched by name.
    if (attached) setups->DetachDataBlock(setup);
    if (renamed) {
        // The run's host setup goes with its solution and its extractor: the report's point
        // sets go to its traces, so that it keeps what it shows, no longer read from that
        // solution.
        if (m_report)
            for (const auto& trace : m_report->GetTraces())
                if (SolutionPointSet* set = trace->GetSolutionPointSet())
                    if (BaseSimDataExtractor* extractor = set->GetDataExtractor()) extractor->HandPointSetToTraces(set);
        // The run's host setup is removed while the setup still refers to it; after that the saved
        // ID and name are put back.
        setup->RemoveSimulationSetup();
        setup->SetSimSetupID(simSetupId);
        setup->SetName(name);
    }
}

// Follows the chain from the instance to the engine manager and does nothing if a link is missing.
// The request names this page's instance.
void COscResonantFrequencySetupDlg::Abort()
{
    auto* instance = dynamic_cast<DesignInstanceBase*>(GetInstance());
    DesignBase* design = instance ? instance->GetDesignBase() : nullptr;
    FactoryBase* factory = design ? design->GetFactory() : nullptr;
    if (EngineManager* engine = factory ? factory->GetEngineManager() : nullptr)
        engine->AbortSimulations(GetInstance());
}

BOOL COscResonantFrequencySetupDlg::OnWizardFinish()
{
    const BOOL finished = OrvelSimSetupPP::OnWizardFinish();
    if (m_report && m_addReport) {
        auto* item = dynamic_cast<CCSCircuitItem*>(GetInstance());
        // Ownership of the report passes to the command, so the page has no further use of it
        // after this.
        AddReportCmd command(GetInstance(), item ? item->GetResultsFolder() : nullptr, std::move(m_report), 0);
        command.Execute();
    }
    return finished;
}
