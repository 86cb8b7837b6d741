/*
 * Lets the user pick or type a quantity, builds a report of its Monte Carlo trials and draws
 * either the trial curves, their statistics or a histogram into m_plot. Each change of the
 * quantity text is parsed at once to decide whether the Plot button and the options are enabled.
 * Plot builds a new report, which resets the statistics and the grid, and then draws; a changed
 * option only redraws from the report already held. Statistics marked computed are reused between
 * redraws, so they must be reset whenever m_report is replaced. On OK the report can be handed on
 * to the project's results.
 */
#include "ui/tools/MonteCarloPlotPage.h"

#include <algorithm>

#include "engine/OrvelSimSolutionMgr.h"
#include "extract/OrvelSimDataExtractor.h"
#include "module/CSCircuitItem.h"
#include "module/ModuleDesktop.h"
#include "platform/host/core/Message.h"
#include "platform/host/core/MessageWindow.h"
#include "platform/host/core/StringTable.h"
#include "platform/host/design/Desktop.h"
#include "platform/host/design/EditorServices.h"
#include "platform/host/report/AddReportCmd.h"
#include "platform/host/report/Column.h"
#include "platform/host/report/Report2D.h"
#include "platform/host/report/ReportTemplates.h"
#include "platform/host/values/ValueState.h"
#include "platform/host/values/Variable.h"
#include "ui/setup/ValueParam.h"

namespace {

// The domain id BuildReport uses when the sheet gives no domain name.
constexpr int kSweepDomain = 3;
constexpr int kAllCategories = 25;

io::CBlock_named_value Named(const wchar_t* name, const io::CBlock_value& value)
{
    return io::CBlock_named_value(AString(name), value);
}

// The values of a real column; null for another kind or none.
const std::vector<double>* RealValues(const Column* column)
{
    const DoubleColumn* d = column ? column->GetDoubleColumn() : nullptr;
    return d ? &d->GetValues() : nullptr;
}

// A text that is one call of a value-conversion function ("dB20(S(2,1))"): the function's
// id and the text it applies to. False for any other text.
bool SplitOuterFunction(const AString& text, int& function, AString& inner)
{
    const std::wstring& s = text;
    const size_t open = s.find(L'(');
    if (open == std::wstring::npos || open == 0 || s.empty() || s.back() != L')') return false;
    int depth = 0;
    // Rejects a text whose first parenthesis closes before the end: in "dB20(a)+dB20(b)" the depth
    // is back at 0 after "a)", so the outer name does not apply to the whole text. In
    // "dB20(S(2,1))" the depth runs 1, 2, 1, 0 and reaches 0 only at the last character.
    for (size_t i = open; i < s.size(); ++i) {
        if (s[i] == L'(') ++depth;
        if (s[i] == L')' && --depth == 0 && i + 1 != s.size()) return false;
    }
    const int id = val::GetFunctionID(AString(s.substr(0, open)));
    if (id <= 0 || depth != 0) return false;
    function = id;
    // For "dB20(S(2,1))" the size is 12 and open is 4, so 6 characters from index 5 are taken:
    // "S(2,1)".
    inner = AString(s.substr(open + 1, s.size() - open - 2));
    return !inner.IsEmpty();
}

}  // namespace

// The statistic, plot kind and Update controls share one handler, which redraws without rebuilding
// the report. The quantity box is not listed here, as it reports through the callbacks set in the
// constructor.
BEGIN_MESSAGE_MAP(CMonteCarloPlotPage, CPropertyPage)
ON_BN_CLICKED(CMonteCarloPlotPage::IDC_EDIT, OnEdit)
ON_BN_CLICKED(CMonteCarloPlotPage::IDC_PLOT, OnPlot)
ON_BN_CLICKED(CMonteCarloPlotPage::IDC_MIN, OnOptionChanged)
ON_BN_CLICKED(CMonteCarloPlotPage::IDC_MAX, OnOptionChanged)
ON_BN_CLICKED(CMonteCarloPlotPage::IDC_MEAN, OnOptionChanged)
ON_BN_CLICKED(CMonteCarloPlotPage::IDC_AVG, OnOptionChanged)
ON_BN_CLICKED(CMonteCarloPlotPage::IDC_HISTOGRAM, OnOptionChanged)
ON_BN_CLICKED(CMonteCarloPlotPage::IDC_XY_PLOT, OnOptionChanged)
ON_BN_CLICKED(CMonteCarloPlotPage::IDC_UPDATE, OnOptionChanged)
END_MESSAGE_MAP()

CMonteCarloPlotPage::CMonteCarloPlotPage(CMonteCarloReportDlg& sheet) : CPropertyPage(IDD), m_sheet(sheet)
{
    m_quantityBox.onSelChange = [this] { OnQuantityChosen(); };
    m_quantityBox.onEditChange = [this] { OnQuantityEdited(); };
}

CMonteCarloPlotPage::~CMonteCarloPlotPage() = default;

void CMonteCarloPlotPage::DoDataExchange(CDataExchange* dx)
{
    CPropertyPage::DoDataExchange(dx);
    DDX_Control(dx, IDC_QUANTITY, m_quantityBox);
    DDX_CBString(dx, IDC_QUANTITY, m_quantity);
    DDX_Check(dx, IDC_ADD_REPORT, m_addReport);
    DDX_Check(dx, IDC_MIN, m_minChecked);
    DDX_Check(dx, IDC_MAX, m_maxChecked);
    DDX_Check(dx, IDC_MEAN, m_meanChecked);
    DDX_Check(dx, IDC_AVG, m_avgChecked);
    DDX_Check(dx, IDC_XY_PLOT, m_xyPlot);
    DDX_Check(dx, IDC_HISTOGRAM, m_histogramPlot);
    DDX_Text(dx, IDC_BINS, m_bins);
    // Stays directly behind the exchange of the bins field, since MFC validation refers to the
    // control exchanged last. At least one bin is needed, because HistogramFunction::Compute
    // yields no outline below 1.
    CheckMonteCarloRange(dx, IDC_BINS, m_bins, 1, kMaxBins);
    DDX_ValueText(dx, IDC_X_VALUE, m_xValue, AString(L"%.8f"));
}

BOOL CMonteCarloPlotPage::OnInitDialog()
{
    // Comes first: the base class runs the data exchange that attaches m_quantityBox and loads the
    // controls.
    CPropertyPage::OnInitDialog();
    m_sizer.Add(L"Plot", IDC_FRAME, CDlgItemResizer::kSizeX | CDlgItemResizer::kSizeY);
    m_sizer.Add(L"Add", IDC_ADD_REPORT, CDlgItemResizer::kMoveY);
    m_sizer.Start(this);
    SetLabel();
    ValidateQuantity();
    return TRUE;
}

// The sheet's domain and solution are read anew on each activation, so label, list and Plot button
// follow changes made while another page was shown. The list is filled before validating because
// FillQuantityList also updates m_quantity.
BOOL CMonteCarloPlotPage::OnSetActive()
{
    SetLabel();
    FillQuantityList();
    ValidateQuantity();
    return CPropertyPage::OnSetActive();
}

void CMonteCarloPlotPage::OnSize(UINT, int width, int height)
{
    m_sizer.Resize(width, height);
    // The plot exists only after the first Draw; its rectangle is kept in screen coordinates, as
    // GetWindowRect returns them.
    if (m_plot)
        if (CWnd* frame = GetDlgItem(IDC_FRAME)) frame->GetWindowRect(&m_plot->rect);
}

void CMonteCarloPlotPage::SetLabel()
{
    SetDlgItemText(IDC_LABEL,
                   AString::Format(L"Specify quantity to plot in the %s domain", m_sheet.GetDomainName().c_str()));
}

// Rebuilds the list while keeping what the user had in the box. The text is saved first because
// ResetContent clears it. Typed text is put back as it was; a chosen entry is selected again only
// if the new list still offers it, and m_quantity ends up with whatever the box then shows.
void CMonteCarloPlotPage::FillQuantityList()
{
    const int selected = m_quantityBox.GetCurSel();
    const AString text = m_quantityBox.GetWindowText();
    m_quantityBox.ResetContent();
    const auto add = [this](const AString& name) {
        if (!name.IsEmpty() && m_quantityBox.FindStringExact(name) == CB_ERR) m_quantityBox.AddString(name);
    };
    if (OrvelSolutionMgr* manager = m_sheet.GetSolutionMgr())
        for (const OutputVariable& variable : manager->GetOutputVariables()) add(variable.name);
    // The quantities of the traces that show the selected solution in the sheet's domain.
    if (OrvelSimDataExtractor* extractor = m_sheet.GetExtractor()) {
        const int domain = m_sheet.GetContext().GetDomainID();
        for (const auto& set : extractor->GetSolutionPointSets()) {
            if (!set || set->GetSimValueContext().GetDomainID() != domain) continue;
            std::vector<Trace*> traces;
            set->GetAvailableTraces(traces);
            for (const Trace* trace : traces) {
                const TraceComponent* y = trace ? trace->GetYComponent() : nullptr;
                if (!y) continue;
                const AString function = y->GetFunctionID() > 0 ? val::GetFunctionName(y->GetFunctionID()) : AString();
                // Composes the same form that SplitOuterFunction takes apart, such as
                // "dB20(S(2,1))" for the function dB20 on the quantity S(2,1).
                add(function.IsEmpty() ? y->GetQuantityName() : function + L"(" + y->GetQuantityName() + L")");
            }
        }
    }
    if (selected < 0) {
        m_quantityBox.SetWindowText(text);
    } else {
        const int found = m_quantityBox.FindStringExact(text);
        if (found != CB_ERR) m_quantityBox.SetCurSel(found);
    }
    m_quantity = m_quantityBox.GetWindowText();
}

CMonteCarloPlotPage::ParsedQuantity CMonteCarloPlotPage::ParseQuantity(const AString& text) const
{
    // An output variable of the project stands for its expression (itself not another
    // output variable's name).
    const OrvelSolutionMgr* manager = m_sheet.GetSolutionMgr();
    if (const OutputVariable* variable = manager ? manager->FindOutputVariable(text) : nullptr) {
        ParsedQuantity parsed;
        // Only one level is followed, as ParseExpression does not come back here, so variables
        // that name each other cannot cause a loop.
        if (!manager->FindOutputVariable(variable->expression)) parsed.ok = ParseExpression(variable->expression).ok;
        // The report asks for the variable by its name, not by its expression, so no outer
        // function is split off here.
        parsed.inner = text;
        return parsed;
    }
    return ParseExpression(text);
}

// Tries the text in two ways: first as an expression that evaluates to a real number, then as a
// quantity of the solution, alone or inside one conversion function. A failed parse leaves the
// last parse error in place, so that BuildReport can post it; callers that do not show it have to
// discard it. The extractor is left set to the sheet's current context.
CMonteCarloPlotPage::ParsedQuantity CMonteCarloPlotPage::ParseExpression(const AString& text) const
{
    ParsedQuantity parsed;
    OrvelSimDataExtractor* extractor = m_sheet.GetExtractor();
    if (!m_sheet.GetDesignInstance() || !m_sheet.GetSolutionMgr() || !extractor || !extractor->GetSolution() ||
        text.IsEmpty())
        return parsed;
    const SimValueContext context = m_sheet.GetContext();
    extractor->SetSimValueContext(context);
    {
        // Names resolve among the project's variables, then the extractor's and the design's.
        VariableNameSpace scope(1, 1, 0);
        scope.AddVariableServer(valueutils::GetProjectVariableServer(m_sheet.GetDesignInstance()->GetDesignBase()));
        scope.AddVariableServer(extractor);
        ValueParserScope parser(extractor);
        Value value(Units::kNoUnit);
        if (value.SetValueText(text, Units::kNoUnit) && value.GetParameterType() == val::kDoubleParam) {
            parsed.ok = true;
            AString name;
            // StripFunction takes the outer function off the value itself, so GetValueText
            // afterwards gives only the argument. If the name has no positive id, the whole text
            // is kept as the inner text.
            if (value.StripFunction(name) && val::GetFunctionID(name) > 0) parsed.function = val::GetFunctionID(name);
            parsed.inner = parsed.function ? value.GetValueText() : text;
            return parsed;
        }
    }
    // A quantity of the solution, alone or in one conversion function: its value state says
    // whether it is real; a conversion function makes a real number of it.
    AString inner = text;
    int function = 0;
    // The result can be ignored for a plain quantity: function then stays 0 and inner stays the
    // full text.
    SplitOuterFunction(text, function, inner);
    ValueState state;
    // A quantity that is not real passes only inside a conversion function; alone it is refused,
    // since the statistics work on real columns.
    if (extractor->GetQuantityValueStateInContext(inner, context, state) &&
        (function > 0 || state.GetParameterType() == val::kDoubleParam)) {
        parsed.ok = true;
        parsed.function = function;
        parsed.inner = inner;
        // Drops the error that the first attempt may have left, as the text has turned out to be
        // valid.
        val::SetLastParseError(AString());
    }
    return parsed;
}

void CMonteCarloPlotPage::DiscardParseError()
{
    val::SetLastParseError(AString());
}

void CMonteCarloPlotPage::OnQuantityChosen()
{
    // The text is taken from the list entry, because during a selection change the edit field can
    // still show the previous text.
    const int selected = m_quantityBox.GetCurSel();
    if (selected >= 0) m_quantityBox.GetLBText(selected, m_quantity);
    ValidateQuantity();
}

void CMonteCarloPlotPage::OnQuantityEdited()
{
    m_quantity = m_quantityBox.GetWindowText();
    ValidateQuantity();
}

// Runs on each edit of the text, so errors of half-typed input are thrown away here; only an
// attempt to build the report posts them.
void CMonteCarloPlotPage::ValidateQuantity()
{
    m_plotEnabled = ParseQuantity(m_quantity).ok;
    if (!m_plotEnabled) DiscardParseError();
    if (CWnd* plot = GetDlgItem(IDC_PLOT)) plot->EnableWindow(m_plotEnabled ? TRUE : FALSE);
    ApplyEnablingRules();
}

// Works on the members as last exchanged, so handlers call UpdateData(TRUE) before it when a check
// box has changed. Everything depends on a valid quantity; the statistics also need the XY plot,
// and the bins, x value and Update need the histogram.
void CMonteCarloPlotPage::ApplyEnablingRules()
{
    const auto enable = [this](int id, bool on) {
        if (CWnd* w = GetDlgItem(id)) w->EnableWindow(on ? TRUE : FALSE);
    };
    for (int id : {IDC_XY_PLOT, IDC_HISTOGRAM}) enable(id, m_plotEnabled);
    for (int id : {IDC_MIN, IDC_MAX, IDC_MEAN, IDC_AVG}) enable(id, m_plotEnabled && m_xyPlot);
    for (int id : {IDC_BINS, IDC_BINS_LABEL, IDC_X_VALUE, IDC_X_VALUE_LABEL, IDC_UPDATE})
        enable(id, m_plotEnabled && m_histogramPlot);
}

void CMonteCarloPlotPage::OnEdit()
{
    if (!m_sheet.GetDesignInstance() || !m_sheet.GetSolutionMgr() || !m_sheet.GetExtractor()) return;
    DiscardParseError();
    // The host's output-variable editor adds its variables to the solution manager; the list
    // then offers them.
    FillQuantityList();
    ValidateQuantity();
}

// Always builds anew, since the quantity or the sheet's settings may differ from those of the
// report held. If that fails, the earlier report and drawing stay.
void CMonteCarloPlotPage::OnPlot()
{
    if (!UpdateData(TRUE)) return;
    if (BuildReport()) Draw();
}

// Redraws from the report already held; if there is none yet, Draw builds it first.
void CMonteCarloPlotPage::OnOptionChanged()
{
    if (!UpdateData(TRUE)) return;
    ApplyEnablingRules();
    Draw();
}

AString CMonteCarloPlotPage::ContextText(const SimValueContext& context)
{
    io::CBlock block(AString(L"Context"));
    context.Write(block);
    // The block's items, without its begin and end lines.
    const std::string text = io::WriteBlockText(block);
    const size_t first = text.find('\n');
    const size_t last = text.rfind("}");
    if (first == std::string::npos || last == std::string::npos || last <= first) return AString();
    // With the first line break at 9 and the last brace at 20, this takes the 10 characters from
    // 10 to 19. The check above keeps the length from wrapping below zero.
    std::string items = text.substr(first + 1, last - first - 1);
    while (!items.empty() && (items.back() == '\n' || items.back() == '\r')) items.pop_back();
    return AString::FromUTF8(items);
}

// Describes the one-trace report handed to the template code. The inner blocks are filled before
// they go into the outer ones; keep that order, as a later addition to a local block need not
// reach the block it was put into.
io::CBlock CMonteCarloPlotPage::BuildReportDefinition(int domain, int function, const AString& x,
                                                      const AString& quantity, const AString& contextText)
{
    io::CBlock plot(AString(L"MonteCarlo Plot"));
    plot << Named(L"DisplayType", 1);
    io::CBlock components(AString(L"TraceComponents"));
    io::CBlock component(AString(L"TraceComponent"));
    // The conversion function travels only as FuncID, so both Y and QuantityName carry the bare
    // quantity: "dB20(S(2,1))" gives "S(2,1)" in each.
    component << Named(L"Domain", domain) << Named(L"CatID", kAllCategories) << Named(L"FuncID", function)
              << Named(L"X", x) << Named(L"Y", quantity) << Named(L"QuantityName", quantity) << Named(L"Axis", L"1")
              << Named(L"Context", contextText);
    components << component;
    plot << components;
    io::CBlock settings(AString(L"Report2D"));
    settings << Named(L"hasWindowBeenOpened", 0) << Named(L"ReportType", 0) << Named(L"DisplayType", 1)
             << Named(L"Title", L"MonteCarlo Plot") << Named(L"Domain", domain);
    plot << settings;
    return plot;
}

bool CMonteCarloPlotPage::BuildReport()
{
    OrvelSimDataExtractor* extractor = m_sheet.GetExtractor();
    CCSCircuitItem* instance = m_sheet.GetDesignInstance();
    if (!m_sheet.GetSolutionMgr() || !extractor) return false;
    IDesktop* desktop = instance && instance->GetInstanceDesktop() ? instance->GetInstanceDesktop() : GetDesktop();
    const AString& domainName = m_sheet.GetDomainName();
    int domain = kSweepDomain;
    if (!domainName.IsEmpty()) domain = OrvelSimDataExtractor::GetDomainIdOfName(domainName);

    // Parsed again because ValidateQuantity keeps only whether the text is valid, while the
    // definition needs the function id and the inner text.
    const ParsedQuantity parsed = ParseQuantity(m_quantity);
    if (!parsed.ok) {
        // The parse error goes to the message window.
        const AString error = val::GetLastParseError();
        if (desktop && !error.IsEmpty()) {
            BrevixMessage message(BrevixMessage::kError, 0, 0, 0, 0);
            message.SetMessageText(error);
            desktop->GetMessageHandler()->Post(message);
        }
        return false;
    }
    const SubsweepVector subsweeps = m_sheet.MakeSubsweepVector();
    // The first subsweep supplies the x axis; without subsweeps the name stays empty.
    const AString x = subsweeps.GetCount() > 0 ? subsweeps.Get(0)->name : AString();
    const SimValueContext context = m_sheet.GetContext();
    extractor->SetSimValueContext(context);
    const io::CBlock definition = BuildReportDefinition(domain, parsed.function, x, parsed.inner, ContextText(context));

    CReportTemplates templates{AString()};
    std::unique_ptr<Report2D> report = templates.OnDisplayResultsTemplate(
        instance, extractor->GetISolution(), definition, m_sheet.GetResultsFolder(), false, false, &subsweeps);
    if (!report) {
        if (desktop) desktop->MessageBox(LoadStringById(IDS_REPORT_FAILED), AString(), MB_OK);
        return false;
    }
    // Replaced only once the new report exists, so the failures above leave the previous one in
    // use.
    m_report = std::move(report);
    // The grid has to be cleared along with the statistics: CollectTrials fills it only when empty
    // and skips computed statistics, so old numbers would otherwise be drawn for the new report.
    for (BaseFunction* f : std::vector<BaseFunction*>{&m_min, &m_max, &m_avg, &m_mean, &m_histogramFunction, &m_grid})
        f->reset();
    return true;
}

void CMonteCarloPlotPage::Draw()
{
    if (!m_report && !BuildReport()) return;
    const bool created = !m_plot;
    if (m_plot)
        m_plot->curves.clear();
    else
        m_plot = std::make_unique<MonteCarloPlot>();

    for (const auto& trace : m_report->GetTraces()) {
        if (!trace) continue;
        std::vector<BaseFunction*> statistics;
        // The histogram excludes the other statistics, whatever their boxes say. In an XY plot
        // with no box ticked the list stays empty and the trial curves themselves are drawn.
        if (m_histogramPlot) {
            statistics.push_back(&m_histogramFunction);
        } else {
            if (m_minChecked) statistics.push_back(&m_min);
            if (m_maxChecked) statistics.push_back(&m_max);
            if (m_avgChecked) statistics.push_back(&m_avg);
            if (m_meanChecked) statistics.push_back(&m_mean);
        }
        if (statistics.empty()) {
            DrawTraceCurves(*trace);
            continue;
        }
        // Folds in only what is still pending: ticking Max after Min was drawn collects the
        // maximum and reuses the minimum.
        if (!CollectTrials(*trace, statistics, m_grid)) continue;
        if (m_histogramPlot) {
            const std::vector<double>& grid = m_grid.values();
            const double at = m_xValue.GetValue();
            // Picks the first grid point not below the entered x: on a grid of 0, 1, 2, 3 the
            // value 1.5 gives index 2. A value below the grid gives index 0, and one beyond its
            // end draws no histogram for this trace.
            const auto found = std::find_if(grid.begin(), grid.end(), [at](double v) { return !(v < at); });
            if (found == grid.end()) continue;
            // Works on the stored trial values, so a new bin count or x value needs no second pass
            // over the curves.
            m_histogramFunction.Compute(m_bins, static_cast<int>(found - grid.begin()));
        }
        DrawStatistics(*trace, statistics, m_histogramPlot != 0);
    }
    if (created)
        ++m_plot->creates;
    else
        ++m_plot->updates;
    if (CWnd* frame = GetDlgItem(IDC_FRAME)) frame->GetWindowRect(&m_plot->rect);
    // Set after the loop, so all histograms of the first draw keep the default line.
    m_drawnOnce = true;
}

// Draws each trial as a curve of its own at its original points, without the common grid; curves
// lacking a real column are left out.
void CMonteCarloPlotPage::DrawTraceCurves(const Trace& trace)
{
    for (const CurveRecord& curve : trace.GetCurves()) {
        const std::vector<double>* x = RealValues(curve.x.get());
        const std::vector<double>* y = RealValues(curve.y.get());
        if (!x || !y) continue;
        MonteCarloPlot::Curve drawn;
        drawn.setName = trace.GetName();
        drawn.x = *x;
        drawn.y = *y;
        drawn.units = curve.y->GetUnits();
        m_plot->curves.push_back(std::move(drawn));
    }
    const CurveRecord* first = trace.GetCurves().empty() ? nullptr : &trace.GetCurves().front();
    if (const TraceComponent* xc = trace.GetXComponent()) m_plot->xAxisName = xc->GetQuantityName();
    m_plot->xAxisUnits = first && first->x ? first->x->GetUnits() : Units::kNoUnit;
}

void CMonteCarloPlotPage::DrawStatistics(const Trace& trace, const std::vector<BaseFunction*>& statistics,
                                         bool histogram)
{
    const CurveRecord* first = trace.GetCurves().empty() ? nullptr : &trace.GetCurves().front();
    const int yUnits = first && first->y ? first->y->GetUnits() : Units::kNoUnit;
    const int xUnits = first && first->x ? first->x->GetUnits() : Units::kNoUnit;
    for (BaseFunction* statistic : statistics) {
        MonteCarloPlot::Curve drawn;
        drawn.setName = trace.GetName();
        drawn.statName = statistic->name();
        drawn.y = statistic->values();
        drawn.x = histogram ? m_histogramFunction.xOutline() : m_grid.values();
        // Both vectors are cut to the shorter length, so each x has its y. A histogram loses
        // nothing, as Compute writes 4 values per bin to both, 8 each for 2 bins.
        drawn.x.resize(std::min(drawn.x.size(), drawn.y.size()));
        drawn.y.resize(drawn.x.size());
        // Histogram heights are counts and have no unit; the trial values run along the horizontal
        // axis, which is why that axis takes the name and units of y below.
        drawn.units = histogram ? static_cast<int>(Units::kNoUnit) : yUnits;
        drawn.several = statistics.size() > 1;
        if (histogram && m_drawnOnce) {
            drawn.lineStyle = -1;
            drawn.lineWidth = 20;
        }
        m_plot->curves.push_back(std::move(drawn));
        // Keeps the next redraw from folding the same trials in again, which would double the
        // histogram's counts.
        statistic->setComputed(true);
    }
    const TraceComponent* axis = histogram ? trace.GetYComponent() : trace.GetXComponent();
    m_plot->xAxisName = axis ? axis->GetQuantityName() : AString();
    m_plot->xAxisUnits = histogram ? yUnits : xUnits;
}

void CMonteCarloPlotPage::OnOK()
{
    if (m_report && m_addReport) {
        // The command takes over the report, so this comes last among the uses of m_report.
        // Without the tick the report stays with the page and is not added to the results.
        AddReportCmd command(m_sheet.GetDesignInstance(), m_sheet.GetResultsFolder(), std::move(m_report), 0);
        command.Execute();
    }
    CPropertyPage::OnOK();
}
