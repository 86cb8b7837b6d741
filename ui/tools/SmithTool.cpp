/*
 * Runs the Smith chart dialog: the chosen solution supplies a frequency sweep, the sweep fills a
 * list, and the selected entry fixes the point at which readouts are evaluated. m_current,
 * m_frequencySweep and m_frequencyIndex carry that selection, so the sweep must be found before
 * the list is filled and the index set before a frequency is read. An expression is evaluated by
 * building a temporary point set and trace, copying the resulting column, and releasing both.
 * Chart events are passed on to the display and matching pages, and the derived tool at the end
 * supplies the readouts and its own pages.
 */
#include "ui/tools/SmithTool.h"

#include "engine/OrvelBaseSimulationSetup.h"
#include "engine/OrvelBaseSolution.h"
#include "engine/OrvelSolutionVariation.h"
#include "extract/OrvelSimDataExtractor.h"
#include "module/OrvelSimDesign.h"
#include "module/OrvelSimDesignInstance.h"
#include "netlist/CSPortMgr.h"
#include "platform/host/core/Assert.h"
#include "platform/host/core/Message.h"
#include "platform/host/core/MessageWindow.h"
#include "platform/host/core/StringTable.h"
#include "platform/host/design/Desktop.h"
#include "platform/host/report/DesignReports.h"
#include "platform/host/report/PointSet.h"
#include "platform/host/report/Report2D.h"
#include "platform/host/report/SimValue.h"
#include "platform/host/report/Trace.h"
#include "platform/host/report/ReportDefinition.h"
#include "platform/host/values/Sweep.h"
#include "platform/host/values/Units.h"
#include "soldata/OrvelSolutionData.h"
#include "ui/tools/SmithDisplayTab.h"
#include "ui/tools/SmithMatching.h"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace {

const char* const kSource = "SmithTool.cpp";
constexpr int kFrequencyDomain = 3;
constexpr int kLinearNetworkAnalysis = 4;
constexpr int kSmithPlotKind = 4;
constexpr int kRunSucceeded = 8;
// Below this a power ratio is treated as zero, and no logarithm is taken of it.
constexpr double kFloatEpsilon = 1.1920929e-7;

}  // namespace

BEGIN_MESSAGE_MAP(CSmithTool, CDialog)
ON_BN_CLICKED(CSmithTool::IDC_CLOSE, OnOK)
ON_BN_CLICKED(CSmithTool::IDC_CLEAR, OnClear)
END_MESSAGE_MAP()

void CSmithTool::CNotifyCombo::OnChar(UINT ch, UINT repeat, UINT flags)
{
    // A set handler replaces the default processing: the character does not reach the edit box,
    // and the handler must update the text itself.
    if (onChar)
        onChar(ch);
    else
        CComboBox::OnChar(ch, repeat, flags);
}

BOOL CSmithTool::CNotifyCombo::PreTranslateMessage(MSG* msg)
{
    // Returning TRUE marks Enter as consumed. Other keys, and Enter without a handler, go on as
    // usual.
    if (msg && msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN && onEnter) return onEnter() ? TRUE : FALSE;
    return FALSE;
}

CSmithTool::CSmithTool(const std::vector<OrvelSimDataExtractor*>& extractors, Report2D* report,
                       COrvelSimDesignInstance* instance, CWnd* parent)
    : CDialog(IDD, parent),
      m_extractors(extractors),
      m_current(extractors.empty() ? nullptr : extractors.front()),
      m_report(report),
      m_instance(instance)
{
}

// Defined here, where the headers of both pages are included, so their full types are known when
// they are destroyed.
CSmithTool::~CSmithTool() = default;

// Counts words split at white space and quotes a name that has more than one: My Amp gains quotes,
// Amp does not.
AString CSmithTool::QuoteCircuitName(const AString& name)
{
    std::wistringstream words{std::wstring(name)};
    std::wstring word;
    int count = 0;
    while (words >> word) ++count;
    return count > 1 ? AString::Format(L"\"%s\"", name) : name;
}

CPlot2d* CSmithTool::GetPlot() const
{
    // Null until the chart's window exists and again after DestroyWindow, so callers test the
    // result.
    return m_plot && m_plot->IsCreated() ? m_plot->GetPlot() : nullptr;
}

// Builds the window in dependency order: the lists, the chart, the selected solution with its
// sweep and frequency, the readouts, and last the pages, which ask this tool for its chart and
// frequency.
BOOL CSmithTool::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_solutionList.SubclassDlgItem(IDC_SOLUTION, this);
    m_circuitList.SubclassDlgItem(IDC_CIRCUIT, this);
    m_frequencyList.SubclassDlgItem(IDC_FREQUENCY, this);
    const bool hasTabs = m_tabs.SubclassDlgItem(IDC_TABS, this) != FALSE;
    m_solutionList.onSelChange = [this] { OnSolutionChange(); };
    m_circuitList.onSelChange = [this] { OnCircuitChange(); };
    m_frequencyList.onSelChange = [this] { OnFrequencyChange(); };
    m_frequencyList.onChar = [this](UINT ch) { OnFrequencyChar(ch); };
    m_frequencyList.onEnter = [this] { return OnFrequencyEnter(); };

    // The chart, with the report's traces, right of the tab control.
    m_plot = std::make_unique<CPlotWrapper>(this, kSmithPlotKind, AString());
    // Taken from the wrapper directly, since GetPlot() gives null before CreatePlot has succeeded.
    CPlot2d* plot = m_plot->GetPlot();
    // Events may arrive from here on, before the pages exist; the handlers at the end of the class
    // therefore test for a null page.
    plot->SetEventSink(this);
    if (m_report)
        for (const auto& trace : m_report->GetTraces()) plot->AttachTrace(trace.get());
    if (m_plot->CreatePlot()) {
        PlaceChart();
        plot->SetMapToolMode(CPlot2d::kModeNone, 1);
    }

    // A null extractor still gets an empty entry, so list positions stay equal to indices into
    // m_extractors, as OnSolutionChange needs.
    for (OrvelSimDataExtractor* e : m_extractors) m_solutionList.AddString(e ? e->GetSolutionName() : AString());
    if (!m_extractors.empty()) m_solutionList.SetCurSel(0);
    FillCircuitList();
    FindFrequencySweep();
    FillFrequencyList();
    double f = 0.0;
    int index = 0;
    GetSelectedFrequency(f, index);
    // Both start equal, so the first real change converts elements from this frequency.
    m_frequency = m_previousFrequency = f;
    UpdateReadouts();

    if (hasTabs) {
        m_displayTab = CreateDisplayTab();
        if (m_displayTab) {
            m_tabs.InsertItem(0, LoadStringById(60537));
            // The pages act as controls of the window (focus, Tab and Enter).
            m_displayTab->ModifyStyle(0, DS_CONTROL);
            m_displayTab->Create(CSmithDisplayTab::IDD, this);
        }
        m_matchingTab = CreateMatchingTab();
        if (m_matchingTab) {
            m_tabs.InsertItem(1, LoadStringById(60538));
            m_matchingTab->ModifyStyle(0, DS_CONTROL);
            m_matchingTab->Create(CSmithMatchingTab::IDD, this);
        }
        m_tabs.onSelChange = [this] { OnTabChange(); };
        ShowPage(0);
    }
    return TRUE;
}

void CSmithTool::PlaceChart()
{
    CPlot2d* plot = GetPlot();
    if (!plot) return;
    CRect tabs, window;
    int left = kDefaultTabWidth + 10;
    if (m_tabs.HasWindow()) {
        m_tabs.GetWindowRect(&tabs);
        left = tabs.Width() + 10;
    }
    GetWindowRect(&window);
    // The chart takes the width the tab control leaves, with a gap of 10: a window of 1000 and
    // tabs of 300 give left 310 and width 690. A window narrower than the tabs gives width 0, not
    // a negative one.
    plot->MoveWindow(left, 0, std::max(window.Width() - left, 0), window.Height());
}

void CSmithTool::ShowPage(int index)
{
    // The order must match the tab positions: display first, matching second.
    CDialog* pages[2] = {m_displayTab.get(), m_matchingTab.get()};
    CRect item;
    const bool placed = m_tabs.GetItemRect(index, &item);
    for (int i = 0; i < 2; ++i) {
        // A page that was not made or has no running window is passed over.
        if (!pages[i] || !pages[i]->IsRunning()) continue;
        if (i == index) {
            // The page goes just under the tab labels and keeps its size, as SWP_NOSIZE ignores
            // the zero width and height.
            if (placed) pages[i]->SetWindowPos(nullptr, item.left, item.bottom + 1, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
            pages[i]->ShowWindow(SW_SHOW);
        } else {
            pages[i]->ShowWindow(SW_HIDE);
        }
    }
    // Keeps the tab control in step when the page is chosen by code, as in OnInitDialog.
    m_tabs.SetCurSel(index);
}

void CSmithTool::OnTabChange()
{
    ShowPage(m_tabs.GetCurSel());
}

void CSmithTool::FillCircuitList()
{
    m_circuitList.ResetContent();
    // One circuit: the design that owns the solution's manager.
    COrvelSimDesign* design = m_instance ? m_instance->GetOrvelSimDesign() : nullptr;
    if (design) m_circuitList.AddString(QuoteCircuitName(design->GetName()));
    if (m_circuitList.GetCount() > 0) m_circuitList.SetCurSel(0);
    m_circuitList.EnableWindow(m_multiCircuit);
}

void CSmithTool::FindFrequencySweep()
{
    // Cleared first, so a failed search cannot leave a sweep of the previous solution behind.
    m_frequencySweep = nullptr;
    if (!BRV_ASSERT_TEXT(kSource, m_current, "mDataExtractor")) return;
    std::vector<SweepBase*> sweeps;
    const SimValueContext context(kFrequencyDomain, 0, 2, 0, 1.0, 1.0);
    m_current->GetReportSweeps(sweeps, -1, &context, 0, true);
    // The names form the outer loop, so a sweep called F wins over F1 whatever their order in the
    // list.
    for (const wchar_t* name : {L"F", L"F1"})
        for (const SweepBase* sweep : sweeps)
            if (sweep && sweep->GetName() == AString(name)) {
                m_frequencySweep = sweep;
                return;
            }
}

// Adds one entry per sweep value in sweep order. Other methods rely on this: a list position is
// also the index into GetValues().
void CSmithTool::FillFrequencyList()
{
    m_frequencyList.ResetContent();
    m_typedFrequency = AString();
    if (!m_frequencySweep) return;
    const std::vector<double>& values = m_frequencySweep->GetValues();
    if (values.empty()) return;
    const auto [low, high] = std::minmax_element(values.begin(), values.end());
    // One unit for the whole list, chosen from the largest magnitude: with values from 5e8 to 2e9,
    // the smaller ones are also written in the unit that suits 2e9.
    const Units::FullUnitType unit = Units::GetScaleUnits(std::max(std::fabs(*low), std::fabs(*high)), Units::kHz);
    for (double v : values)
        m_frequencyList.AddString(Units::FormatDouble(Units::ConvertFromSI(v, unit), AString()) + Units::GetUnitString(unit));
    m_frequencyList.SetCurSel(0);
    m_frequencyIndex = 0;
}

int CSmithTool::GetFrequencyCount() const
{
    return m_frequencyList.HasWindow() ? m_frequencyList.GetCount() : 0;
}

void CSmithTool::GetSelectedFrequency(double& frequency, int& index) const
{
    frequency = 0.0;
    index = 0;
    // Uses the committed index and not the combo's own selection, which OnFrequencyChar moves
    // while the user is still typing.
    const int sel = m_frequencyIndex;
    // An empty list ends here, so a solution without a sweep gives frequency 0 and index 0.
    if (sel < 0 || sel >= m_frequencyList.GetCount()) return;
    AString text;
    m_frequencyList.GetLBText(sel, text);
    // The frequency is read back from the entry's text, so it has the precision of the display.
    if (Units::TextToFloat(text, frequency, Units::kHz)) index = sel;
    else frequency = 0.0;
}

bool CSmithTool::GetFrequencyState(double& previous, double& current) const
{
    previous = m_previousFrequency;
    current = m_frequency;
    // True just while OnFrequencyChange has the chart report its elements; the matching page uses
    // it to tell a re-solve from an ordinary report.
    return m_frequencyChanged;
}

bool CSmithTool::IsTwoPortNetworkAnalysis() const
{
    if (!m_current || m_current->GetAnalysisKind() != kLinearNetworkAnalysis) return false;
    COrvelSimDesign* design = m_instance ? m_instance->GetOrvelSimDesign() : nullptr;
    // The port count comes from the design, so a missing design or port manager counts as no
    // two-port.
    return design && design->GetPortMgr() && design->GetPortMgr()->GetPorts().size() >= 2;
}

// More than a query: when data is missing it asks the user and may run the simulation before it
// answers. Callers that get false leave their displays as they are.
bool CSmithTool::HasSolutionData()
{
    OrvelBaseSolution* solution = m_current ? m_current->GetSolution() : nullptr;
    if (!m_instance || !m_current || !m_report || !solution) return false;
    if (solution->HasValidSolutionData(m_instance, id::invalidID)) return true;
    IDesktop* desktop = m_instance->GetInstanceDesktop();
    OrvelBaseSimulationSetup* setup = solution->GetSimulationSetup();
    // Without a desktop there is nobody to ask, and without a setup nothing to run.
    if (!desktop || !setup) return false;
    // Ask whether to run the analysis now.
    BrevixMessage question(BrevixMessage::kError, 20000, 51, 20028, 6, AString(), AString());
    question.AddArgument(setup->GetName());
    question.AddArgument(setup->GetName());
    AString text = desktop->GetMessageHandler() ? desktop->GetMessageHandler()->GetMessageText(question) : AString();
    if (desktop->MessageBox(text, AString(), MB_YESNO | MB_ICONQUESTION) != IDYES) return false;
    int status = kRunSucceeded;
    if (!m_instance->SimulateSingleNominalSetup(setup->GetID(), nullptr, nullptr)) status = 0;
    // A successful run is not enough by itself; the data must also be there afterwards.
    return status == kRunSucceeded && solution->HasValidSolutionData(m_instance, id::invalidID);
}

// Builds a point set holding just the selected frequency. The caller has to hand it back through
// RemoveSolutionPointSet, as EvaluateAtFrequency and EvaluateColumn do.
SolutionPointSet* CSmithTool::CreateFrequencyPointSet()
{
    if (!BRV_ASSERT_TEXT(kSource, m_current, "mDataExtractor") || !m_frequencySweep) return nullptr;
    double f = 0.0;
    int index = 0;
    GetSelectedFrequency(f, index);
    const std::vector<double>& values = m_frequencySweep->GetValues();
    // GetSelectedFrequency reports index 0 when nothing is selected, so an empty sweep has to be
    // caught here.
    if (index < 0 || static_cast<size_t>(index) >= values.size()) return nullptr;
    // The sweep at the selected value alone.
    const std::vector<Subsweep> subsweeps{Subsweep{m_frequencySweep->GetName(), {values[static_cast<size_t>(index)]},
                                                   m_frequencySweep}};
    OrvelBaseSolution* solution = m_current->GetSolution();
    // The report's own design instance is preferred, with the tool's instance as the fallback.
    IDesignInstance* instance = m_report && m_report->GetDesignInstance() ? m_report->GetDesignInstance() : m_instance;
    return m_current->CreateSolutionPointSet(instance, solution ? solution->GetVersionID() : 0,
                                             SimValueContext(kFrequencyDomain, 0, 2, 0, 1.0, 1.0), subsweeps);
}

std::unique_ptr<Trace> CSmithTool::CreateFrequencyTrace(SolutionPointSet* set, const AString& expression)
{
    if (!set || !m_current) return nullptr;
    const SimValueContext& context = set->GetSimValueContext();
    std::unique_ptr<SimValue> y(m_current->CreateTraceComponent(expression, context));
    if (!y) return nullptr;
    std::unique_ptr<SimValue> x(m_current->CreateTraceComponent(AString(L"F"), context));
    // Extractors that offer no F component still get an x axis, a plain double parameter of that
    // name. A missing y component, in contrast, ends the attempt above.
    if (!x) x = std::make_unique<SimValue>(AString(L"F"), val::kDoubleParam, Units::kNoUnit, context, false);
    return std::unique_ptr<Trace>(
        m_current->CreateTrace2D(set, TraceComponent(set, std::move(x)), TraceComponent(set, std::move(y)), false));
}

std::unique_ptr<Trace> CSmithTool::EvaluateAtFrequency(const AString& expression)
{
    SolutionPointSet* set = CreateFrequencyPointSet();
    std::unique_ptr<Trace> trace = CreateFrequencyTrace(set, expression);
    // Without a trace the caller could not reach the set, so it is released here. On success the
    // caller finds it through the trace.
    if (!trace && set) m_current->RemoveSolutionPointSet(set);
    return trace;
}

// With no extractor nothing is updated and 0 is returned.
int CSmithTool::ComputeTraces(const std::vector<Trace*>& traces)
{
    return m_current ? DesignReports::UpdateTraces(traces, m_current, 0, 0, false) : 0;
}

std::unique_ptr<Column> CSmithTool::EvaluateColumn(const AString& expression)
{
    std::unique_ptr<Trace> trace = EvaluateAtFrequency(expression);
    if (!trace) return nullptr;
    // The set has to be fetched while the trace still exists, because it is needed after the reset
    // below.
    SolutionPointSet* set = trace->GetSolutionPointSet();
    ComputeTraces({trace.get()});
    std::unique_ptr<Column> column;
    // Cloned because the curve goes away with the trace. A trace without curves leaves the column
    // null.
    if (!trace->GetCurves().empty()) column = trace->GetCurves().front().Clone().y;
    // The trace refers to the point set, so it is destroyed before the set is removed.
    trace.reset();
    if (set) m_current->RemoveSolutionPointSet(set);
    return column;
}

namespace {

// The one value of a column of the kind asked for.
template <class ColumnType, class T>
bool SingleValue(const Column* column, T& value)
{
    // No column is an ordinary failure and passes silently, while a column of another type raises
    // the assertion below.
    if (!column) return false;
    const auto* typed = dynamic_cast<const ColumnType*>(column);
    if (!BRV_ASSERT_TEXT(kSource, typed, "col")) return false;
    // More than one value is asserted but not refused, and the first is used. An empty column
    // fails in the next line.
    BRV_ASSERT_TEXT(kSource, typed->GetCount() == 1, "vals.size() == 1");
    if (typed->GetCount() < 1) return false;
    value = typed->GetValue(0);
    return true;
}

}  // namespace

// The three evaluators differ in the column type they accept. On failure they return false and
// leave value untouched.
bool CSmithTool::EvaluateReal(const AString& expression, double& value)
{
    const std::unique_ptr<Column> column = EvaluateColumn(expression);
    return SingleValue<DoubleColumn>(column.get(), value);
}

bool CSmithTool::EvaluateComplex(const AString& expression, std::complex<double>& value)
{
    const std::unique_ptr<Column> column = EvaluateColumn(expression);
    return SingleValue<ComplexColumn>(column.get(), value);
}

bool CSmithTool::EvaluateCircle(const AString& expression, CircleData& value)
{
    const std::unique_ptr<Column> column = EvaluateColumn(expression);
    return SingleValue<CircleColumn>(column.get(), value);
}

AString CSmithTool::FormatK(double k)
{
    // Negative and very large factors share one text: -0.5 and 1e11 both give "K: Inf", while
    // 1.234 gives "K: 1.23".
    return k < 0 || k > 1e10 ? AString(L"K: Inf") : AString::Format(L"K: %.2f", k);
}

AString CSmithTool::FormatFmin(double value)
{
    // A negative value shows the bare label. Zero and tiny values are caught next, since their
    // logarithm would run towards minus infinity; a value of 2 gives "FMIN: 3.01dB".
    if (value < 0) return AString(L"FMIN:");
    if (value < kFloatEpsilon || value > 1e10) return AString::Format(L"FMIN: %s", L"InfdB");
    return AString::Format(L"FMIN: %.2fdB", 10.0 * std::log10(value));
}

AString CSmithTool::FormatGain(const AString& name, double value)
{
    // Unlike FormatFmin, negative values take the Inf text as well. A gain of 100 gives 20.00dB
    // after the name.
    if (value < kFloatEpsilon || value > 1e10) return AString::Format(L"%s: %s", name, L"InfdB");
    return AString::Format(L"%s: %.2fdB", name, 10.0 * std::log10(value));
}

AString CSmithTool::GainName(double k, int frequencyCount)
{
    // MSG is used when k is at most 1 and the list has no more than one frequency: k = 0.8 with
    // one entry gives MSG, with two entries GMAX.
    return AString(k > 1 || frequencyCount > 1 ? L"GMAX" : L"MSG");
}

void CSmithTool::OnSolutionChange()
{
    const int sel = m_solutionList.GetCurSel();
    if (sel < 0 || static_cast<size_t>(sel) >= m_extractors.size()) return;
    // Switched before the data check, because HasSolutionData examines m_current.
    m_current = m_extractors[static_cast<size_t>(sel)];
    if (!HasSolutionData()) return;
    FindFrequencySweep();
    FillFrequencyList();
    double f = 0.0;
    int index = 0;
    GetSelectedFrequency(f, index);
    // The old and new frequency are set together, and the chart is not asked for its elements: a
    // change of solution does not re-solve the matching network.
    m_frequency = m_previousFrequency = f;
    UpdateReadouts();
    if (m_displayTab) m_displayTab->OnSolutionChanged();
}

void CSmithTool::OnCircuitChange()
{
    if (HasSolutionData()) UpdateReadouts();
}

// Commits the selected entry, refreshes the readouts and then has the matching elements re-solved.
// A 3.18 pF series capacitor going from 1 to 2 GHz at 50 ohm moves from a normalised reactance of
// about -1 to about -0.5.
void CSmithTool::OnFrequencyChange()
{
    m_typedFrequency = AString();
    // A combo showing typed text may have no selection; the committed index then stays.
    if (m_frequencyList.GetCurSel() >= 0) m_frequencyIndex = m_frequencyList.GetCurSel();
    if (!HasSolutionData()) return;
    UpdateReadouts();
    if (!m_matchingTab) return;
    double f = 0.0;
    int index = 0;
    GetSelectedFrequency(f, index);
    // m_previousFrequency must still hold the old value here, because OnElementReport reads both.
    m_frequency = f;
    // Each element is worked out again at the new frequency.
    m_frequencyChanged = true;
    // The flag covers just this call, so the reports have to come back before it returns.
    if (CPlot2d* plot = GetPlot()) plot->ReportAllElements(0);
    m_frequencyChanged = false;
    // Moved on only after the reports, so it names the frequency the elements were last worked out
    // for.
    m_previousFrequency = m_frequency;
}

// Keeps its own buffer of typed characters and shows the first entry that begins with it. Nothing
// is committed: m_frequencyIndex changes when Enter or a selection reaches OnFrequencyChange.
void CSmithTool::OnFrequencyChar(UINT ch)
{
    // 8 is the backspace character; it drops the last typed character and does nothing on an empty
    // buffer.
    if (ch == 8) {
        if (!m_typedFrequency.IsEmpty()) m_typedFrequency = AString(std::wstring(m_typedFrequency).substr(0, m_typedFrequency.size() - 1));
    } else {
        m_typedFrequency = m_typedFrequency + AString(static_cast<wchar_t>(ch));
    }
    const int found = m_frequencyList.FindString(-1, m_typedFrequency);
    if (found != CB_ERR) {
        // The entry shows; what follows the typed characters is selected for the next key.
        m_frequencyList.SetCurSel(found);
        return;
    }
    // Selecting an entry replaces the text shown, so the selection comes first and the typed text
    // after it.
    m_frequencyList.SetCurSel(m_frequencyIndex);
    m_frequencyList.SetWindowText(m_typedFrequency);
}

// Accepts a typed frequency only if the sweep contains it. Both outcomes return true, so Enter is
// consumed by the combo either way.
bool CSmithTool::OnFrequencyEnter()
{
    const AString text = m_frequencyList.GetWindowText();
    m_typedFrequency = AString();
    double typed = 0.0;
    if (m_frequencySweep && Units::TextToFloat(text, typed, Units::kHz)) {
        const std::vector<double>& values = m_frequencySweep->GetValues();
        for (size_t i = 0; i < values.size(); ++i) {
            const double scale = std::max(std::fabs(values[i]), std::fabs(typed));
            // A relative tolerance absorbs rounding from text conversion: at 1e9 Hz it allows
            // 0.001 Hz. A typed 0 matches nothing but a 0.
            if (std::fabs(values[i] - typed) <= scale * 1e-12) {
                // Works because list positions equal value indices; the explicit call then commits
                // the entry.
                m_frequencyList.SetCurSel(static_cast<int>(i));
                OnFrequencyChange();
                return true;
            }
        }
    }
    IDesktop* desktop = m_instance ? m_instance->GetInstanceDesktop() : nullptr;
    const AString message = LoadStringById(60559);
    if (desktop)
        desktop->MessageBox(message, AString(), MB_OK | MB_ICONEXCLAMATION);
    else
        MessageBox(message, AString(), MB_ICONEXCLAMATION);
    // The box shows the selected entry again.
    m_frequencyList.SetCurSel(m_frequencyIndex);
    return true;
}

BOOL CSmithTool::PreTranslateMessage(MSG* /*msg*/)
{
    // Claims no message, so none is consumed at the level of the dialog.
    return FALSE;
}

void CSmithTool::OnOK()
{
    // The display tab's traces stay in the report.
    EndDialog(IDOK);
}

void CSmithTool::OnCancel()
{
    OnClose();
}

// Cancelling takes back the traces the display page added, before the dialog ends. The Close
// button is mapped to OnOK and keeps them.
void CSmithTool::OnClose()
{
    if (m_displayTab) m_displayTab->RemoveAddedTraces();
    EndDialog(IDCANCEL);
}

void CSmithTool::OnClear()
{
    // The chart, the display page and the matching fields are reset together, and each part may be
    // absent.
    if (CPlot2d* plot = GetPlot()) plot->SetMapToolMode(CPlot2d::kModeClear, 0);
    if (m_displayTab) m_displayTab->ClearAdditions();
    if (m_matchingTab) m_matchingTab->DisableValueFields();
}

BOOL CSmithTool::DestroyWindow()
{
    // The chart wrapper goes after the window, and from then on GetPlot() returns null.
    const BOOL destroyed = CDialog::DestroyWindow();
    m_plot.reset();
    return destroyed;
}

std::unique_ptr<CSmithDisplayTab> CSmithTool::CreateDisplayTab()
{
    return std::make_unique<CSmithDisplayTab>(this);
}

// Called from OnInitDialog, which keeps the page; the derived tool returns its own kind of page
// here.
std::unique_ptr<CSmithMatchingTab> CSmithTool::CreateMatchingTab()
{
    return std::make_unique<CSmithMatchingTab>(this);
}

void CSmithTool::OnPlotValue(float value, short kind)
{
    if (m_displayTab) m_displayTab->OnChartValue(value, kind);
}

void CSmithTool::OnPlotElement(long id, short kind, short index, float a, float b, float fromR, float fromX)
{
    // The matching page reads the tool's frequency state during this call to decide how to treat
    // the report.
    if (m_matchingTab) m_matchingTab->OnElementReport(id, kind, index, a, b, fromR, fromX);
}

void CSmithTool::OnPlotGammaCursor(short type, float x, float y, float v1, float v2)
{
    if (m_displayTab) m_displayTab->OnGammaCursor(type, x, y, v1, v2);
}

void CSmithTool::OnPlotTraceRemoved(long key)
{
    if (m_displayTab) m_displayTab->OnTraceRemoved(key);
}

// ---- The product's tool ---------------------------------------------------------------------

namespace {

// Whether the results the tool shows hold a quantity: the readouts ask only for what they
// offer (a linear network run without noise data has no "FMIN").
bool ResultsOffer(OrvelSimDataExtractor* extractor, const COrvelSimDesignInstance* instance, const wchar_t* quantity)
{
    // Each link may be missing. When data is non-null, solution is too, which makes its use in the
    // return statement valid.
    OrvelBaseSolution* solution = extractor ? extractor->GetSolution() : nullptr;
    OrvelSolutionVariation* variation = solution ? solution->GetVariationForInstance(instance, id::invalidID) : nullptr;
    OrvelSolutionData* data = variation ? variation->GetSolutionData() : nullptr;
    bool complex = false;
    AString category;
    return data && data->GetQuantityInfo(solution->GetAnalysisName(), rep::GetDomainName(rep::kDomainSweep),
                                         AString(quantity), complex, category);
}

}  // namespace

CTarvicSmithTool::CTarvicSmithTool(const std::vector<OrvelSimDataExtractor*>& extractors, Report2D* report,
                                   COrvelSimDesignInstance* instance, CWnd* parent)
    : CSmithTool(extractors, report, instance, parent)
{
    // This tool handles a single circuit, so FillCircuitList leaves its list disabled.
    SetMultiCircuit(false);
}

void CTarvicSmithTool::UpdateReadouts()
{
    SetDlgItemText(IDC_ZREF, AString::Format(L"ZRef: %.2f+j%.2f", GetZRefReal(), GetZRefImag()));
    // The quantities below need two ports; otherwise the fields fall back to bare labels and are
    // disabled.
    if (!IsTwoPortNetworkAnalysis()) {
        const std::pair<int, const wchar_t*> labels[] = {{IDC_K, L"K:"}, {IDC_FMIN, L"FMIN:"}, {IDC_GMAX, L"GMAX:"}};
        for (const auto& [id, text] : labels) {
            SetDlgItemText(id, AString(text));
            if (CWnd* w = GetDlgItem(id)) w->EnableWindow(FALSE);
        }
        return;
    }
    // The extractor cannot be null here, because IsTwoPortNetworkAnalysis has just tested it.
    OrvelBaseSolution* solution = GetCurrentExtractor()->GetSolution();
    OrvelBaseSimulationSetup* setup = solution ? solution->GetSimulationSetup() : nullptr;
    SetNoiseEnabled(setup && setup->IsNoiseEnabled());

    OrvelSimDataExtractor* extractor = GetCurrentExtractor();
    const COrvelSimDesignInstance* instance = GetDesignInstance();
    double k = 0.0;
    // K comes first because the name of the gain depends on it. When it is not available k is 0,
    // and the choice rests on the number of frequencies alone.
    if (ResultsOffer(extractor, instance, L"K") && EvaluateReal(AString(L"K"), k))
        SetDlgItemText(IDC_K, FormatK(k));
    else
        k = 0.0;
    if (IsNoiseEnabled() && ResultsOffer(extractor, instance, L"FMIN")) {
        double fmin = 0.0;
        if (EvaluateReal(AString(L"FMIN"), fmin)) SetDlgItemText(IDC_FMIN, FormatFmin(fmin));
    } else {
        // Shown when the setup has noise switched off or the results hold no such quantity.
        SetDlgItemText(IDC_FMIN, AString(L"FMIN: <NA>"));
    }
    const AString gain = GainName(k, GetFrequencyCount());
    double g = 0.0;
    // The name serves both as the quantity to evaluate and as the label in front of the value.
    if (ResultsOffer(extractor, instance, gain.c_str()) && EvaluateReal(gain, g))
        SetDlgItemText(IDC_GMAX, FormatGain(gain, g));
}

std::unique_ptr<CSmithDisplayTab> CTarvicSmithTool::CreateDisplayTab()
{
    return std::make_unique<CTarvicSmithDisplayTab>(this);
}

std::unique_ptr<CSmithMatchingTab> CTarvicSmithTool::CreateMatchingTab()
{
    return std::make_unique<CTarvicSmithMatchingTab>(this);
}
