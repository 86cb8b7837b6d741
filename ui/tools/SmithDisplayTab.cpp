/*
 * Runs the page of a Smith chart tool that draws gain, stability and noise circles, maps
 * reflection points between planes, and places or reads grid markers. Text typed in the fields
 * becomes expression strings; the tool turns each into a trace, computes it, and the trace then
 * goes to the report and is attached to the plot. Added traces are remembered in two parallel
 * lists so that they can be removed later. The base class handles controls and trace bookkeeping,
 * while its expression hooks yield nothing until the derived class at the end supplies the
 * product's syntax.
 */
#include "ui/tools/SmithDisplayTab.h"

#include "extract/OrvelSimDataExtractor.h"
#include "platform/host/report/Column.h"
#include "platform/host/report/Plot2d.h"
#include "platform/host/report/PointSet.h"
#include "platform/host/report/Report2D.h"
#include "platform/host/report/Trace.h"
#include "platform/host/values/Units.h"
#include "ui/tools/SmithMatching.h"
#include "ui/tools/SmithTool.h"

#include <cmath>
#include <complex>
#include <memory>

namespace {

constexpr double kDegreesPerRadian = 57.29577951308232;

// The circle list: entry text and item data (the circle kind).
struct CircleEntry {
    const wchar_t* text;
    int kind;
};
// The kind, not the position, identifies an entry, because the noise entry may be left out of the
// list. The numbers must agree with the switch in CTarvicSmithDisplayTab::GetCircleExpression and
// with the tests for 4 and 5 in OnCircleKindChange.
const CircleEntry kCircleEntries[] = {
    {L"Power Gain Gp (S-plane)", 0}, {L"Power Gain Gp (L-plane)", 1}, {L"Available Gain Ga (S-plane)", 2},
    {L"Available Gain Ga (L-plane)", 3}, {L"Stability K (S-plane)", 4}, {L"Stability K (L-plane)", 5},
    {L"Noise", 6}, {L"Reflectance (S-plane)", 7}, {L"Reflectance (L-plane)", 8},
};
constexpr int kNoiseCircle = 6;
// The position in this array is the mapping number that GetMapping answers. Reordering the entries
// would break the comparisons with 0 to 3 in the methods below.
const wchar_t* const kMappingEntries[] = {L"Available Gain Ga (S->L)", L"Power Gain Gp (L->S)", L"Mismatch (S->L)",
                                          L"Mismatch (L->S)"};
// The index of a name is its marker kind, the same number that OnCmdMsg derives from a button id
// and that the plot receives.
const wchar_t* const kMarkerNames[] = {L"R", L"X", L"G", L"B", L"Q", L"VSWR", L"Rho", L"Ang"};

// The edit fields the page empties, in the order of its edit members.
constexpr int kEditIds[8] = {CSmithDisplayTab::IDC_MARKER_START, CSmithDisplayTab::IDC_MARKER_INCR,
                             CSmithDisplayTab::IDC_MARKER_STOP,  CSmithDisplayTab::IDC_CIRCLE_START,
                             CSmithDisplayTab::IDC_CIRCLE_INCR,  CSmithDisplayTab::IDC_CIRCLE_STOP,
                             CSmithDisplayTab::IDC_GAIN,         CSmithDisplayTab::IDC_MISMATCH};
constexpr int kGroupIds[4] = {CSmithDisplayTab::IDC_GROUP_GRIDS, CSmithDisplayTab::IDC_GROUP_CIRCLES,
                              CSmithDisplayTab::IDC_GROUP_MAPPING, CSmithDisplayTab::IDC_GROUP_MARKER};

// A gamma as the expressions write it: "0.300+j0.100".
AString GammaText(float x, float y)
{
    // The sign is written as part of the "j" and the magnitude follows, so y = -0.25 with x = 0.3
    // gives "0.300-j0.250". Both parts are rounded to three decimals.
    return AString::Format(L"%.3f%s%.3f", static_cast<double>(x), y < 0 ? L"-j" : L"+j", std::fabs(static_cast<double>(y)));
}

// count = trunc((stop - start) / incr + 1) values start + i * incr; none for a zero step.
void StepValues(float start, float stop, float incr, std::vector<float>& values)
{
    // Without this test the division below would give an infinite or undefined count.
    if (incr == 0.0f) return;
    // A stop value that is not on a step is not reached: 0 to 1 by 0.4 gives trunc(3.5) = 3
    // values, 0, 0.4 and 0.8. A step that points away from stop makes the count zero or less once
    // the range is at least one step long, so nothing is added: 0 to 1 by -0.5 gives -1.
    const double count = std::trunc((static_cast<double>(stop) - start) / incr + 1.0);
    for (int i = 0; i < count; ++i) values.push_back(start + static_cast<float>(i) * incr);
}

}  // namespace

// The brush handed back is a member of the label, so it still exists when the platform paints with
// it after this call has returned.
HBRUSH CSmithDisplayTab::CBlueLabel::CtlColor(CDC* dc, UINT /*ctlColor*/)
{
    if (dc) {
        dc->SetTextColor(RGB(0, 0, 255));
        dc->SetBkMode(TRANSPARENT);
    }
    return &m_brush;
}

// The marker buttons are not listed here; OnCmdMsg catches them by their id range.
BEGIN_MESSAGE_MAP(CSmithDisplayTab, CDialog)
ON_BN_CLICKED(CSmithDisplayTab::IDC_GRID_IMPEDANCE, OnGrid)
ON_BN_CLICKED(CSmithDisplayTab::IDC_GRID_ADMITTANCE, OnGrid)
ON_BN_CLICKED(CSmithDisplayTab::IDC_GRID_POLAR, OnGrid)
ON_BN_CLICKED(CSmithDisplayTab::IDC_CIRCLE_STEP, OnCircleStep)
ON_BN_CLICKED(CSmithDisplayTab::IDC_MARKER_STEP, OnMarkerStep)
ON_BN_CLICKED(CSmithDisplayTab::IDC_CIRCLE_APPLY, OnApplyCircles)
ON_BN_CLICKED(CSmithDisplayTab::IDC_MAPPING_APPLY, OnApplyMapping)
ON_BN_CLICKED(CSmithDisplayTab::IDC_CONJUGATE, OnConjugate)
ON_BN_CLICKED(CSmithDisplayTab::IDC_Z_TO_Y, OnZToY)
ON_BN_CLICKED(CSmithDisplayTab::IDC_Y_TO_Z, OnYToZ)
END_MESSAGE_MAP()

CSmithDisplayTab::CSmithDisplayTab(CSmithTool* tool) : CDialog(IDD, tool), m_tool(tool) {}

// Answers null without a tool, so a plot that is not null also proves that m_tool is set.
// OnTraceRemoved and ClearAdditions rely on this when they use the tool unchecked.
CPlot2d* CSmithDisplayTab::GetPlot() const
{
    return m_tool ? m_tool->GetPlot() : nullptr;
}

BOOL CSmithDisplayTab::OnInitDialog()
{
    CDialog::OnInitDialog();
    // The controls are attached before anything is added to the lists or the callbacks can run,
    // since the code below works through these members.
    m_circleList.SubclassDlgItem(IDC_CIRCLES, this);
    m_mappingList.SubclassDlgItem(IDC_MAPPING, this);
    m_circleList.onSelChange = [this] { OnCircleKindChange(); };
    m_mappingList.onSelChange = [this] { OnMappingChange(); };
    for (int i = 0; i < 8; ++i) {
        const int id = kEditIds[i];
        m_edits[i].SubclassDlgItem(static_cast<UINT>(id), this);
        const bool marker = id == IDC_MARKER_START || id == IDC_MARKER_STOP || id == IDC_MARKER_INCR;
        const bool circle = id == IDC_CIRCLE_START || id == IDC_CIRCLE_STOP || id == IDC_CIRCLE_INCR;
        if (marker) {
            m_edits[i].onEdit = [this] {
                // Typing in a marker field switches the marker buttons from picking on the chart
                // to drawing the typed value. Text written by SetText must not count as typing,
                // hence the m_writing test.
                if (!m_writing) m_markerFromChart = false;
            };
            m_edits[i].onEnter = [this] { OnMarkerEnter(); };
        } else if (circle) {
            m_edits[i].onEnter = [this] { DrawCircles(); };
        } else {
            m_edits[i].onEnter = [this] { OnApplyMapping(); };
        }
    }
    for (int i = 0; i < 4; ++i) m_groups[i].SubclassDlgItem(static_cast<UINT>(kGroupIds[i]), this);

    CheckDlgButton(IDC_CIRCLE_STEP, BST_UNCHECKED);
    CheckDlgButton(IDC_MARKER_STEP, BST_UNCHECKED);
    Enable({IDC_MARKER_STOP, IDC_MARKER_INCR}, false);
    const bool noise = m_tool && m_tool->IsNoiseEnabled();
    for (const CircleEntry& entry : kCircleEntries) {
        if (entry.kind == kNoiseCircle && !noise) continue;
        const int index = m_circleList.AddString(AString(entry.text));
        // The kind is stored as a number in the pointer-sized item data; nothing is allocated, so
        // there is nothing to free. GetCircleKind casts it back.
        m_circleList.SetItemDataPtr(index, reinterpret_cast<void*>(static_cast<intptr_t>(entry.kind)));
    }
    m_circleList.SetCurSel(0);
    for (const wchar_t* entry : kMappingEntries) m_mappingList.AddString(AString(entry));
    m_mappingList.SetCurSel(0);
    // Needs both selections and the unchecked step box set above, because the enabling depends on
    // the step box and assumes a mapping without mismatch.
    ApplyEnabling();
    // The plot's current grid state is read first so that the check boxes start out in agreement
    // with the chart.
    if (CPlot2d* plot = GetPlot()) plot->GetGridVisibility(m_grids[0], m_grids[1], m_grids[2]);
    CheckDlgButton(IDC_GRID_IMPEDANCE, m_grids[0] ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_GRID_ADMITTANCE, m_grids[1] ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_GRID_POLAR, m_grids[2] ? BST_CHECKED : BST_UNCHECKED);
    return TRUE;
}

void CSmithDisplayTab::Enable(std::initializer_list<int> ids, bool enable)
{
    for (int id : ids)
        if (CWnd* w = GetDlgItem(id)) w->EnableWindow(enable);
}

// Every write to a field from code goes through here. The flag is up only while the text is set,
// so the change callbacks of the marker fields can tell it from the user's typing.
void CSmithDisplayTab::SetText(int id, const AString& text)
{
    m_writing = true;
    SetDlgItemText(id, text);
    m_writing = false;
}

int CSmithDisplayTab::GetCircleKind() const
{
    const int sel = m_circleList.GetCurSel();
    // Reads the item data instead of the index: when the noise entry is left out, "Reflectance
    // (S-plane)" sits at index 6 but its kind is 7. No selection counts as kind 0.
    return sel < 0 ? 0 : static_cast<int>(reinterpret_cast<intptr_t>(m_circleList.GetItemDataPtr(sel)));
}

int CSmithDisplayTab::GetMapping() const
{
    const int sel = m_mappingList.GetCurSel();
    return sel < 0 ? 0 : sel;
}

// Circles and mappings need two-port network data, so their controls are switched as one group.
// When they are on, the step fields and the mismatch fields are narrowed down again afterwards;
// the marker and grid controls are left alone.
void CSmithDisplayTab::ApplyEnabling()
{
    const bool on = m_tool && m_tool->IsTwoPortNetworkAnalysis();
    Enable({IDC_MISMATCH, IDC_MISMATCH_LABEL, IDC_CIRCLE_STEP, IDC_CIRCLE_APPLY, IDC_CIRCLES, IDC_MAPPING,
            IDC_MAPPING_APPLY, IDC_CIRCLE_START, IDC_CIRCLE_STOP, IDC_CIRCLE_INCR, IDC_GAIN, IDC_GROUP_CIRCLES,
            IDC_CIRCLE_START_LABEL, IDC_CIRCLE_STOP_LABEL, IDC_CIRCLE_INCR_LABEL, IDC_GROUP_MAPPING, IDC_GAIN_LABEL},
           on);
    if (!on) return;
    OnCircleStep();
    Enable({IDC_MISMATCH, IDC_MISMATCH_LABEL}, false);
}

void CSmithDisplayTab::OnSolutionChanged()
{
    ApplyEnabling();
    if (!m_tool || !m_tool->IsTwoPortNetworkAnalysis()) return;
    // These two must follow ApplyEnabling, which enables the whole group without looking at the
    // selected circle kind or mapping; they put back the state that fits the selections.
    OnCircleKindChange();
    OnMappingChange();
}

void CSmithDisplayTab::OnCircleStep()
{
    const bool step = IsDlgButtonChecked(IDC_CIRCLE_STEP) == BST_CHECKED;
    Enable({IDC_CIRCLE_STOP, IDC_CIRCLE_INCR, IDC_CIRCLE_STOP_LABEL, IDC_CIRCLE_INCR_LABEL}, step);
}

void CSmithDisplayTab::OnMarkerStep()
{
    Enable({IDC_MARKER_STOP, IDC_MARKER_INCR}, IsDlgButtonChecked(IDC_MARKER_STEP) == BST_CHECKED);
}

void CSmithDisplayTab::OnCircleKindChange()
{
    const int kind = GetCircleKind();
    // The stability circles take no value (their expressions are plain KCS and KCL), so every
    // value field is disabled.
    if (kind == 4 || kind == 5) {
        Enable({IDC_CIRCLE_STEP, IDC_CIRCLE_START, IDC_CIRCLE_STOP, IDC_CIRCLE_INCR, IDC_CIRCLE_START_LABEL,
                IDC_CIRCLE_STOP_LABEL, IDC_CIRCLE_INCR_LABEL},
               false);
        return;
    }
    Enable({IDC_CIRCLE_STEP, IDC_CIRCLE_START, IDC_CIRCLE_START_LABEL}, true);
    // The stop and increment fields depend on the step box as well, so they are not simply enabled
    // with the others.
    OnCircleStep();
}

void CSmithDisplayTab::OnMappingChange()
{
    const int mapping = GetMapping();
    // Only the two mismatch mappings use a mismatch value, which DrawMappingTraces reads.
    Enable({IDC_MISMATCH, IDC_MISMATCH_LABEL}, mapping == 2 || mapping == 3);
}

// One handler serves all three grid boxes, so it reads every box and passes the full state to the
// plot.
void CSmithDisplayTab::OnGrid()
{
    m_grids[0] = IsDlgButtonChecked(IDC_GRID_IMPEDANCE) == BST_CHECKED;
    m_grids[1] = IsDlgButtonChecked(IDC_GRID_ADMITTANCE) == BST_CHECKED;
    m_grids[2] = IsDlgButtonChecked(IDC_GRID_POLAR) == BST_CHECKED;
    if (CPlot2d* plot = GetPlot()) plot->SetGridVisibility(m_grids[0], m_grids[1], m_grids[2]);
}

void CSmithDisplayTab::OnTransform(int argument)
{
    if (CPlot2d* plot = GetPlot()) plot->SetMapToolMode(CPlot2d::kModeTransform, argument);
}

// The value is overwritten even when the text is no number, so callers must test the answer before
// using it.
bool CSmithDisplayTab::ReadNumber(int id, float& value) const
{
    bool ok = false;
    value = MatchArithmetic::ParseNumber(GetDlgItemText(id), &ok);
    return ok;
}

// In step mode one unreadable field gives false and no values. In single mode an unreadable start
// still answers true with an empty list, so callers must look at the list as well.
bool CSmithDisplayTab::GetCircleValues(std::vector<float>& values) const
{
    values.clear();
    float start = 0, stop = 0, incr = 0;
    if (IsDlgButtonChecked(IDC_CIRCLE_STEP) == BST_CHECKED) {
        if (!ReadNumber(IDC_CIRCLE_START, start) || !ReadNumber(IDC_CIRCLE_STOP, stop) ||
            !ReadNumber(IDC_CIRCLE_INCR, incr))
            return false;
        StepValues(start, stop, incr, values);
        return true;
    }
    if (ReadNumber(IDC_CIRCLE_START, start)) values.push_back(start);
    return true;
}

// Makes one trace per expression, computes them together, then hands them to the report and the
// plot. Answers how many the report accepted; expressions for which the tool makes no trace are
// skipped. With drawLast, the last accepted trace is also drawn as the newest element.
int CSmithDisplayTab::AddTraces(const std::vector<AString>& expressions, bool drawLast, bool redraw)
{
    if (!m_tool || !m_tool->HasSolutionData()) return 0;
    Report2D* report = m_tool->GetReport();
    OrvelSimDataExtractor* extractor = m_tool->GetCurrentExtractor();
    SolutionPointSet* set = m_tool->CreateFrequencyPointSet();
    if (!set || !report || !extractor) return 0;
    std::vector<std::unique_ptr<Trace>> made;
    for (const AString& expression : expressions)
        if (std::unique_ptr<Trace> trace = m_tool->CreateFrequencyTrace(set, expression)) made.push_back(std::move(trace));
    std::vector<Trace*> computed;
    for (const auto& trace : made) computed.push_back(trace.get());
    // The computation works on plain pointers and has to come before the loop below, which moves
    // the traces out of `made`.
    m_tool->ComputeTraces(computed);
    CPlot2d* plot = GetPlot();
    int added = 0;
    Trace* last = nullptr;
    for (auto& trace : made) {
        // Kept because the move on the next line empties the unique_ptr, while the plot and
        // m_traces still need the address.
        Trace* raw = trace.get();
        const long id = report->AddTrace(std::move(trace));
        // An id of 0 means the report did not take the trace; the pointer is not used after that.
        if (!id) continue;
        report->SetTraceFlags({{id, 1}});
        if (plot) plot->AttachTrace(raw);
        // The two lists are parallel: entry i of one belongs to entry i of the other. Whatever
        // changes one must change the other.
        m_traces.push_back(raw);
        m_traceReportIds.push_back(id);
        last = raw;
        ++added;
    }
    // The traces keep their point set; without one it goes.
    if (added)
        extractor->HandPointSetToTraces(set);
    else
        extractor->RemoveSolutionPointSet(set);
    if (drawLast && last && plot) plot->DrawLastTraceElement(last, redraw);
    if (plot) plot->UpdatePlot();
    return added;
}

int CSmithDisplayTab::DrawCircles()
{
    std::vector<float> values;
    GetCircleValues(values);
    // With no usable value one expression is still made, with 0 as its value. The stability kinds
    // depend on this, since they need exactly one pass and ignore the number.
    if (values.empty()) values.push_back(0.0f);
    std::vector<AString> expressions;
    for (float v : values) expressions.push_back(GetCircleExpression(v));
    return AddTraces(expressions, false, false);
}

bool CSmithDisplayTab::AddReportTrace(const AString& expression, bool redraw)
{
    return AddTraces({expression}, true, redraw) > 0;
}

void CSmithDisplayTab::OnApplyMapping()
{
    CPlot2d* plot = GetPlot();
    MappingCircle first, second;
    // The hook is tested last, so the circles are evaluated only when there is a plot with data.
    // In the base class it answers false and the mapping stops here.
    if (!plot || !m_tool || !m_tool->HasSolutionData() || !GetMappingCircles(first, second)) return;
    float x = 0, y = 0;
    // The cursor gets both circles as radius, centre magnitude and centre angle in degrees. The
    // variables x and y are passed along here, and only afterwards is the point mapped to the
    // other plane.
    plot->StartGammaCursor(static_cast<float>(first.radius), static_cast<float>(first.magnitude),
                           static_cast<float>(first.angle), static_cast<float>(second.radius),
                           static_cast<float>(second.magnitude), static_cast<float>(second.angle), x, y);
    double magnitude = 0, angle = 0;
    if (MapGammaPoint(x, y, magnitude, angle))
        plot->MoveGammaCursor(x, y, static_cast<float>(magnitude), static_cast<float>(angle));
}

void CSmithDisplayTab::OnGammaCursor(int type, float x, float y, float /*v1*/, float /*v2*/)
{
    CPlot2d* plot = GetPlot();
    // Types 2 and 3 only remap the point and move the cursor; type 4 adds the permanent traces for
    // the point.
    if (type == 2 || type == 3) {
        double magnitude = 0, angle = 0;
        if (plot && MapGammaPoint(x, y, magnitude, angle))
            plot->MoveGammaCursor(x, y, static_cast<float>(magnitude), static_cast<float>(angle));
    } else if (type == 4) {
        DrawMappingTraces(x, y);
    }
}

int CSmithDisplayTab::MarkerKindOfName(const AString& name)
{
    const AString trimmed = name.Trimmed();
    for (int k = 0; k < 8; ++k)
        if (trimmed == AString(kMarkerNames[k])) return k;
    return kMarkerUnknown;
}

// With a known kind the start field holds just a value. With kMarkerUnknown it must read like
// "VSWR=2", and the kind found is written back to the caller. False means unreadable text; true
// with an empty list is possible and draws nothing.
bool CSmithDisplayTab::GetMarkerValues(int& kind, std::vector<float>& values) const
{
    values.clear();
    AString startText = GetDlgItemText(IDC_MARKER_START);
    if (kind == kMarkerUnknown) {
        const std::wstring s(startText);
        const size_t eq = s.find(L'=');
        // Exactly one equals sign is accepted: "R=1" passes, "1" and "R=1=2" do not.
        if (eq == std::wstring::npos || s.find(L'=', eq + 1) != std::wstring::npos) return false;
        kind = MarkerKindOfName(AString(s.substr(0, eq)));
        // A name that is no marker kind draws nothing.
        if (kind == kMarkerUnknown) return false;
        startText = AString(s.substr(eq + 1));
    }
    double start = 0;
    Units::FullUnitType unit = Units::kNoUnit;
    if (!Units::TextToFloat(startText, start, Units::kNoUnit, &unit)) return false;
    if (IsDlgButtonChecked(IDC_MARKER_STEP) == BST_CHECKED) {
        float stop = 0, incr = 0;
        if (!ReadNumber(IDC_MARKER_STOP, stop) || !ReadNumber(IDC_MARKER_INCR, incr)) return false;
        const float first = static_cast<float>(start);
        // A range shorter than one step, or a positive step with start above stop, leaves the list
        // empty without being a format error. For example, 1 to 1.2 by 0.5 gives nothing, while 1
        // to 2 by 0.5 gives 1, 1.5 and 2.
        if ((first <= stop || incr <= 0) && std::fabs(stop - first) >= std::fabs(incr)) StepValues(first, stop, incr, values);
    } else {
        values.push_back(static_cast<float>(start));
    }
    if (unit != Units::kNoUnit && m_tool) {
        // A value with a unit is normalised with the reference impedance.
        const std::complex<double> zRef(m_tool->GetZRefReal(), m_tool->GetZRefImag());
        for (float& v : values) {
            // Resistance and reactance are divided by the reference and conductance and
            // susceptance multiplied by it: with a 50 ohm reference, 25 ohms becomes 0.5 and 0.01
            // siemens also becomes 0.5. The other kinds are ratios or angles and stay as typed.
            if (kind == kMarkerR || kind == kMarkerX)
                v = static_cast<float>((std::complex<double>(v, 0.0) / zRef).real());
            else if (kind == kMarkerG || kind == kMarkerB)
                v = static_cast<float>((std::complex<double>(v, 0.0) * zRef).real());
        }
    }
    return true;
}

// A button works in one of two ways. After the user has typed, it draws the typed values as grid
// circles; otherwise it empties the fields and puts the chart in pick mode for this kind.
void CSmithDisplayTab::OnMarkerButton(int kind)
{
    CPlot2d* plot = GetPlot();
    if (!plot) return;
    SetText(IDC_MESSAGE, AString());
    if (m_markerFromChart) {
        SetText(IDC_MARKER_START, AString());
        SetText(IDC_MARKER_INCR, AString());
        SetText(IDC_MARKER_STOP, AString());
        plot->SetMapToolMode(CPlot2d::kModePick, kind);
    } else {
        std::vector<float> values;
        // The kind is passed by reference, so a call with kMarkerUnknown draws with the kind named
        // in the text.
        if (GetMarkerValues(kind, values))
            for (float v : values) plot->AddGridCircle(kind, v, true);
        else
            SetText(IDC_MESSAGE, AString(L"Incorrect format"));
    }
    // Typed values are used once; another click without new typing picks from the chart, even
    // after a format error.
    m_markerFromChart = true;
}

void CSmithDisplayTab::OnMarkerEnter()
{
    // Without new typing the field may hold a readout from the chart, so Enter does nothing then.
    if (!m_markerFromChart) OnMarkerButton(kMarkerUnknown);
}

// Undoes the normalising of GetMarkerValues for display: the plain number comes first and the
// scaled quantity follows in parentheses. With a 50 ohm reference, R = 0.5 shows 25 ohms and G =
// 0.5 shows 0.01 siemens in a suitable scale. Without a tool, 50 ohms is assumed.
AString CSmithDisplayTab::MarkerReadout(float value, int kind) const
{
    const double v = value;
    const std::complex<double> zRef = m_tool ? std::complex<double>(m_tool->GetZRefReal(), m_tool->GetZRefImag())
                                             : std::complex<double>(50.0, 0.0);
    const auto scaled = [](double si, int unit) {
        const Units::FullUnitType scale = Units::GetScaleUnits(si, unit);
        return Units::FormatDouble(Units::ConvertFromSI(si, scale), AString(L"%.2f")) + Units::GetUnitString(scale);
    };
    switch (kind) {
    case kMarkerR: return AString::Format(L"R = %.3f (%s)", v, scaled((v * zRef).real(), Units::kOhm));
    case kMarkerX: return AString::Format(L"X = %.3f (%s)", v, scaled((v * zRef).real(), Units::kOhm));
    case kMarkerG: return AString::Format(L"G = %.3f (%s)", v, scaled((v / zRef).real(), Units::kSiemens));
    case kMarkerB: return AString::Format(L"B = %.3f (%s)", v, scaled((v / zRef).real(), Units::kSiemens));
    case kMarkerQ: return AString::Format(L"Q = %.3f", v);
    case kMarkerVSWR: return AString::Format(L"VSWR = %.3f", v);
    case kMarkerRho: return AString::Format(L"Rho = %.3f", v);
    case kMarkerAng: return AString::Format(L"Ang = %.3fdeg", v);
    default: return AString();
    }
}

void CSmithDisplayTab::OnChartValue(float value, int kind)
{
    SetText(IDC_MARKER_START, MarkerReadout(value, kind));
    // The readout is not input, so the next marker click picks again instead of trying to parse
    // it.
    m_markerFromChart = true;
}

// Ends the pick or transform mode and empties the fields, but keeps the traces already added;
// ClearAdditions removes those.
void CSmithDisplayTab::OnCancel()
{
    CPlot2d* plot = GetPlot();
    if (plot) plot->SetMapToolMode(CPlot2d::kModeNone, 1);
    m_markerFromChart = true;
    if (plot) plot->UpdatePlot();
    for (int id : kEditIds) SetText(id, AString());
}

// The plot reports its own key, not the report's id, and a trace may have several keys. Each added
// trace is therefore asked for its keys to find the owner; a key that belongs to none of them only
// refreshes the plot.
void CSmithDisplayTab::OnTraceRemoved(long key)
{
    CPlot2d* plot = GetPlot();
    if (!plot) return;
    for (size_t i = 0; i < m_traces.size(); ++i) {
        const std::vector<long> keys = plot->GetTraceKeys(m_traces[i]);
        if (std::find(keys.begin(), keys.end(), key) == keys.end()) continue;
        const long id = m_traceReportIds[i];
        m_traces.erase(m_traces.begin() + static_cast<std::ptrdiff_t>(i));
        m_traceReportIds.erase(m_traceReportIds.begin() + static_cast<std::ptrdiff_t>(i));
        plot->DeleteTrace(key);
        if (Report2D* report = m_tool->GetReport()) report->DeleteTrace(id);
        // The erase has shifted the lists and a key has one owner, so the search must not go on.
        break;
    }
    plot->UpdatePlot();
}

// Takes the added traces off the plot and the report without refreshing the plot; that is left to
// the caller.
void CSmithDisplayTab::RemoveAddedTraces()
{
    CPlot2d* plot = GetPlot();
    Report2D* report = m_tool ? m_tool->GetReport() : nullptr;
    for (size_t i = 0; i < m_traces.size(); ++i) {
        // The plot is asked for the keys through the trace pointer, so this has to happen before
        // the report, which was given the trace, deletes it.
        if (plot)
            for (long key : plot->GetTraceKeys(m_traces[i])) plot->DeleteTrace(key);
        if (report) report->DeleteTrace(m_traceReportIds[i]);
    }
    m_traces.clear();
    m_traceReportIds.clear();
}

void CSmithDisplayTab::ClearAdditions()
{
    RemoveAddedTraces();
    if (CPlot2d* plot = GetPlot()) {
        plot->DeleteAllTraces();
        if (Report2D* report = m_tool->GetReport())
            for (const auto& trace : report->GetTraces()) plot->AttachTrace(trace.get());
        plot->UpdatePlot();
    }
    for (int id : kEditIds) SetText(id, AString());
    SetText(IDC_MESSAGE, AString());
}

BOOL CSmithDisplayTab::OnCmdMsg(UINT id, int code, CCmdUI* ui)
{
    // The ids of the marker buttons are consecutive and in the order of the marker kinds, so the
    // distance from the first id is the kind. Answering TRUE ends the routing of the message.
    if (code == BN_CLICKED && id >= IDC_MARKER_FIRST && id <= IDC_MARKER_LAST) {
        OnMarkerButton(static_cast<int>(id) - IDC_MARKER_FIRST);
        return TRUE;
    }
    return CDialog::OnCmdMsg(id, code, ui);
}

AString CSmithDisplayTab::GetCircleExpression(float /*value*/)
{
    return AString();
}

bool CSmithDisplayTab::GetMappingCircles(MappingCircle& /*first*/, MappingCircle& /*second*/)
{
    return false;
}

bool CSmithDisplayTab::MapGammaPoint(float /*x*/, float /*y*/, double& /*magnitude*/, double& /*angle*/)
{
    return false;
}

bool CSmithDisplayTab::DrawMappingTraces(float /*x*/, float /*y*/)
{
    return false;
}

// ---- The product's expressions ------------------------------------------------------------

AString CTarvicSmithDisplayTab::GetCircleExpression(float value)
{
    const double v = value;
    switch (GetCircleKind()) {
    case 0: return AString::Format(L"GPCS(gain=%gdB)", v);
    case 1: return AString::Format(L"GPCL(gain=%gdB)", v);
    case 2: return AString::Format(L"GACS(gain=%gdB)", v);
    case 3: return AString::Format(L"GACL(gain=%gdB)", v);
    case 4: return AString(L"KCS");
    case 5: return AString(L"KCL");
    case 6: return AString::Format(L"NC(value=%gdB)", v);
    case 7: return AString::Format(L"RCS(gain=%gdB)", v);
    case 8: return AString::Format(L"RCL(gain=%gdB)", v);
    default: return AString();
    }
}

bool CTarvicSmithDisplayTab::GetMappingCircles(MappingCircle& first, MappingCircle& second)
{
    float g = 0;
    if (!GetTool() || !ReadNumber(IDC_GAIN, g)) return false;
    const int mapping = GetMapping();
    // Mappings 0 and 2 go from S to L with available gain, 1 and 3 from L to S with power gain.
    // The first circle always lies in the plane the mapping starts from, the second in the plane
    // it leads to.
    const bool available = mapping == 0 || mapping == 2;
    const wchar_t* formats[2] = {available ? L"GACS(gain=%gdB)" : L"GPCL(gain=%gdB)",
                                 available ? L"GACL(gain=%gdB)" : L"GPCS(gain=%gdB)"};
    MappingCircle* out[2] = {&first, &second};
    for (int i = 0; i < 2; ++i) {
        CircleData circle;
        // A failure on the second circle leaves the first already filled in, so the results count
        // only when the answer is true.
        if (!GetTool()->EvaluateCircle(AString::Format(formats[i], static_cast<double>(g)), circle)) return false;
        // The centre is handed over in polar form: 0.3+j0.4 becomes magnitude 0.5 and an angle of
        // about 53.13 degrees.
        out[i]->magnitude = std::abs(circle.center);
        out[i]->angle = std::atan2(circle.center.imag(), circle.center.real()) * kDegreesPerRadian;
        out[i]->radius = circle.radius;
    }
    return true;
}

bool CTarvicSmithDisplayTab::MapGammaPoint(float x, float y, double& magnitude, double& angle)
{
    float g = 0;
    if (!GetTool() || !ReadNumber(IDC_GAIN, g)) return false;
    const int mapping = GetMapping();
    // The result lies in the plane the mapping leads to: RHOL for S to L, RHOS for L to S.
    const wchar_t* name = mapping == 0 || mapping == 2 ? L"RHOL" : L"RHOS";
    const AString expression =
        AString::Format(L"%s(gamma=%s gain=%gdB)", name, GammaText(x, y), static_cast<double>(g));
    std::complex<double> rho;
    if (!GetTool()->EvaluateComplex(expression, rho)) return false;
    magnitude = std::abs(rho);
    angle = std::atan2(rho.imag(), rho.real()) * kDegreesPerRadian;
    return true;
}

bool CTarvicSmithDisplayTab::DrawMappingTraces(float x, float y)
{
    float g = 0;
    if (!ReadNumber(IDC_GAIN, g)) return false;
    const int mapping = GetMapping();
    const AString c = AString::Format(L"gamma=%s gain=%gdB", GammaText(x, y), static_cast<double>(g));
    const AString d = AString::Format(L"gain=%gdB", static_cast<double>(g));
    AddReportTrace(AString::Format(mapping == 1 || mapping == 3 ? L"RHOS(%s)" : L"RHOL(%s)", c), false);
    if (mapping == 2 || mapping == 3) {
        float m = 0;
        // The first trace is already added here, so false does not mean that nothing was drawn.
        if (!ReadNumber(IDC_MISMATCH, m)) return false;
        AddReportTrace(AString::Format(mapping == 2 ? L"MCL(%s mismatch=%gdB)" : L"MCS(%s mismatch=%gdB)", c,
                                       static_cast<double>(m)),
                       false);
    }
    const bool power = mapping == 1 || mapping == 3;
    AddReportTrace(AString::Format(power ? L"GPCL(%s)" : L"GACL(%s)", d), false);
    // Only the last trace asks for the redraw, once the whole set is in place.
    AddReportTrace(AString::Format(power ? L"GPCS(%s)" : L"GACS(%s)", d), true);
    return true;
}
