/*
 * Lets the user choose a solution with Monte Carlo trials, a domain, the sweep values and the
 * context settings, and writes each choice to the sheet. A change runs downwards: the solution
 * sets the extractor and refills the domains, the domain decides the sweeps, and the chosen sweep
 * fills the grid. Ticks live only in the grid until CommitSelection copies them to the selection
 * at m_currentSweep, so that index must match the rows on display. List entries, sheet selections
 * and sweeps share one order. Leaving the page or pressing OK commits whatever is still pending.
 */
#include "ui/tools/MonteCarloSweepsPage.h"

#include <algorithm>
#include <memory>

#include "engine/OrvelSimSolutionMgr.h"
#include "engine/OrvelBaseSolution.h"
#include "extract/OrvelSimDataExtractor.h"
#include "platform/host/values/Units.h"
#include "platform/host/values/Value.h"
#include "setups/AnalysisKind.h"

namespace {

// The check-box column of the values grid holds "1" for a ticked row, "0" otherwise.
const wchar_t kTicked[] = L"1";
const wchar_t kUnticked[] = L"0";
// These limits serve both the spin controls and the checks in DoDataExchange, so the arrows and
// typed numbers obey the same range.
constexpr int kSpinLower = 1;
constexpr int kSpinUpper = 32767;
// The host's unit type of times, the unit type of unit texts without a type, no unit.
constexpr int kTimeUnitType = 6;
constexpr int kUnitlessType = 15;

bool IsMonteCarloSweep(const AString& name)
{
    return name.EqualsNoCase(AString(CMonteCarloSweepsPage::kMonteCarloSweep));
}

AString FormatValue(double value)
{
    // Six significant digits, for display only: 1234567 shows as 1.23457e+06. Reports take their
    // numbers from the selection's values by row, so this rounding never reaches them.
    return AString::Format(L"%g", value);
}

// The context with another number of cycles (the context keeps it among its constructor
// values), its key values kept.
SimValueContext WithCycles(const SimValueContext& context, int cycles)
{
    SimValueContext out(context.GetDomainID(), context.GetCalculationType(), cycles, context.GetVariant(),
                        context.GetScaleA(), context.GetScaleB());
    // The listed pairs carry no units, so each key is looked up again to copy its value together
    // with its unit. Dropping this loop would lose the times and the harmonics whenever the cycles
    // are set.
    for (const auto& [name, value] : context.GetKeyValues()) {
        double si = value;
        int units = Units::kNoUnit;
        context.GetKeyValue(name, si, units);
        out.SetKeyValue(name, si, units);
    }
    return out;
}

}  // namespace

BEGIN_MESSAGE_MAP(CMonteCarloSweepsPage, CPropertyPage)
ON_BN_CLICKED(CMonteCarloSweepsPage::IDC_SELECT_ALL, OnSelectAll)
ON_BN_CLICKED(CMonteCarloSweepsPage::IDC_INVERT, OnInvertSelection)
END_MESSAGE_MAP()

CMonteCarloSweepsPage::CMonteCarloSweepsPage(CMonteCarloReportDlg& sheet) : CPropertyPage(IDD), m_sheet(sheet)
{
    m_solutions.onSelChange = [this] { OnSolutionChange(); };
    m_domains.onSelChange = [this] { OnDomainChange(); };
    m_sweepList.onSelChange = [this] { OnSweepChange(); };
    m_grid.SetEventHandler([this](int id, int row, int column) { OnGridEvent(id, row, column); });
}

void CMonteCarloSweepsPage::DoDataExchange(CDataExchange* dx)
{
    CPropertyPage::DoDataExchange(dx);
    DDX_Control(dx, IDC_SOLUTION, m_solutions);
    DDX_Control(dx, IDC_DOMAIN, m_domains);
    DDX_Control(dx, IDC_SWEEP_LIST, m_sweepList);
    DDX_Control(dx, IDC_VALUE_GRID, m_grid);
    DDX_Control(dx, IDC_CYCLES_SPIN, m_cycleSpin);
    DDX_Control(dx, IDC_HARMONICS_SPIN, m_harmonicSpin);
    DDX_Text(dx, IDC_CYCLES, m_numCycles);
    // Must follow the DDX_Text above, since it tests the number just read. The check also applies
    // while the field is hidden.
    CheckMonteCarloRange(dx, IDC_CYCLES, m_numCycles, kSpinLower, kSpinUpper);
    DDX_Text(dx, IDC_START, m_startTime);
    DDX_Text(dx, IDC_STOP, m_stopTime);
    DDX_Text(dx, IDC_HARMONICS, m_maxHarmonics);
    CheckMonteCarloRange(dx, IDC_HARMONICS, m_maxHarmonics, kSpinLower, kSpinUpper);
}

BOOL CMonteCarloSweepsPage::OnInitDialog()
{
    // The base call runs DoDataExchange, which binds the control members; the ranges and lists
    // below need them bound.
    CPropertyPage::OnInitDialog();
    std::vector<AString> units;
    Units::GetTypeChoices(kTimeUnitType, units, true);
    for (int id : {IDC_START_UNITS, IDC_STOP_UNITS})
        if (auto* list = dynamic_cast<CComboBox*>(GetDlgItem(id))) {
            list->ResetContent();
            for (const AString& unit : units) list->AddString(unit);
            list->SetCurSel(0);
        }
    m_cycleSpin.SetRange(kSpinLower, kSpinUpper);
    m_cycleSpin.SetBuddy(GetDlgItem(IDC_CYCLES));
    m_harmonicSpin.SetRange(kSpinLower, kSpinUpper);
    m_harmonicSpin.SetBuddy(GetDlgItem(IDC_HARMONICS));

    // All four controls are registered before Start, because the sizer hands over its list when it
    // accepts the first size.
    m_sizer.Add(L"SweepList", IDC_SWEEP_LIST, CDlgItemResizer::kSizeY);
    m_sizer.Add(L"Valuegrid", IDC_VALUE_GRID, CDlgItemResizer::kSizeX | CDlgItemResizer::kSizeY);
    m_sizer.Add(L"Select", IDC_SELECT_ALL, CDlgItemResizer::kMoveY);
    m_sizer.Add(L"Invert", IDC_INVERT, CDlgItemResizer::kMoveY);
    m_sizer.Start(this);

    // The solutions of the design that hold Monte Carlo trials.
    m_solutions.ResetContent();
    std::vector<ISimDataExtractor*> extractors;
    if (OrvelSolutionMgr* manager = m_sheet.GetSolutionMgr()) manager->GetDataExtractors(extractors, 0, false);
    for (ISimDataExtractor* x : extractors) {
        auto* extractor = dynamic_cast<OrvelSimDataExtractor*>(x);
        if (!extractor || !extractor->HasMonteCarloData()) continue;
        const OrvelBaseSolution* solution = extractor->GetSolution();
        const int index = m_solutions.AddString(solution ? solution->GetName() : extractor->GetSolutionDisplayName());
        // The pointer is stored as OrvelSimDataExtractor*, the type OnSolutionChange casts back to
        // from void*. Storing the interface pointer x instead could yield a wrong address after
        // that cast.
        m_solutions.SetItemDataPtr(index, extractor);
    }
    EnableSelectionButtons(false);
    if (m_solutions.GetCount() > 0) {
        // Selecting from code raises no selection message, so the handler is called directly to
        // fill the rest of the page.
        m_solutions.SetCurSel(0);
        OnSolutionChange();
    }
    ShowContextControls();
    return TRUE;
}

void CMonteCarloSweepsPage::OnSize(UINT, int width, int height)
{
    m_sizer.Resize(width, height);
}

void CMonteCarloSweepsPage::OnSolutionChange()
{
    const int selected = m_solutions.GetCurSel();
    // Picking the current solution again changes nothing, so the domain and the ticks stay as they
    // are.
    if (selected < 0 || selected == m_solutionIndex) return;
    m_solutionIndex = selected;
    // The order matters: FillDomains asks the new extractor for its domains, and RebuildSweeps
    // needs both the extractor and the domain.
    m_sheet.SetExtractor(static_cast<OrvelSimDataExtractor*>(m_solutions.GetItemDataPtr(selected)));
    FillDomains();
    RebuildSweeps();
    ShowContextControls();
}

void CMonteCarloSweepsPage::FillDomains()
{
    m_domains.ResetContent();
    std::vector<AString> names;
    if (OrvelSimDataExtractor* extractor = m_sheet.GetExtractor()) extractor->GetDomainNames(names, 0);
    for (const AString& name : names) m_domains.AddString(name);
    if (names.empty()) return;
    m_domains.SetCurSel(0);
    // The first domain goes straight to the sheet, since SetCurSel does not trigger
    // OnDomainChange.
    m_sheet.SetDomainName(names.front());
}

void CMonteCarloSweepsPage::OnDomainChange()
{
    const int selected = m_domains.GetCurSel();
    if (selected >= 0) {
        AString name;
        m_domains.GetLBText(selected, name);
        // Only a real change of domain rebuilds the sweeps; picking the same one again keeps the
        // grid untouched.
        if (name != m_sheet.GetDomainName()) {
            m_sheet.SetDomainName(name);
            RebuildSweeps();
        }
    }
    ShowContextControls();
}

void CMonteCarloSweepsPage::RebuildSweeps()
{
    // Both commits come before anything is cleared: the first saves the ticks still in the grid,
    // the second updates the context that GetSweeps receives below.
    CommitSelection();
    CommitContext();
    m_sweepList.ResetContent();
    // The grid still shows rows of the old sweep. With -1 the CommitSelection inside ShowSweep
    // does nothing; otherwise those old ticks would be written into the rebuilt selections.
    m_currentSweep = -1;

    std::vector<std::unique_ptr<Sweep>> sweeps;
    if (OrvelSimDataExtractor* extractor = m_sheet.GetExtractor())
        extractor->GetSweeps(sweeps, 0, SimValueContext(m_sheet.GetContext()), 1, 0);

    // The selections made before survive when the sweeps are the same, by name and order.
    std::vector<CMonteCarloReportDlg::SweepSelection>& selections = m_sheet.GetSubsweeps();
    // Sweeps A, B followed by B, A count as different, and all selections start afresh.
    bool keep = selections.size() == sweeps.size();
    for (size_t i = 0; keep && i < sweeps.size(); ++i) keep = selections[i].name == sweeps[i]->GetName();
    if (!keep) selections.clear();

    for (size_t i = 0; i < sweeps.size(); ++i) {
        const Sweep& sweep = *sweeps[i];
        // One branch serves the whole loop: kept selections already have an entry for every sweep
        // and only get fresh values, while a cleared list grows by one entry per pass. Ticks that
        // survive are row positions, not values.
        if (i < selections.size()) {
            selections[i].values = sweep.GetValues();
        } else {
            CMonteCarloReportDlg::SweepSelection selection;
            selection.name = sweep.GetName();
            selection.values = sweep.GetValues();
            selections.push_back(std::move(selection));
        }
        AString entry = sweep.GetName();
        // The suffix goes only into the list text. The selection keeps the plain name, which
        // MakeSubsweepVector uses to find the sweep.
        if (IsMonteCarloSweep(entry)) entry += kMonteCarloSuffix;
        m_sweepList.AddString(entry);
    }
    if (m_sweepList.GetCount() > 0) {
        m_sweepList.SetCurSel(0);
        ShowSweep();
    }
}

void CMonteCarloSweepsPage::ShowSweep()
{
    // Saves the ticks of the sweep being left, while m_currentSweep and the grid rows still belong
    // to it.
    CommitSelection();
    const int selected = m_sweepList.GetCurSel();
    if (selected < 0) {
        EnableSelectionButtons(false);
        return;
    }
    m_currentSweep = selected;
    m_grid.DeleteAllRows();
    m_grid.SetColumns({});
    std::vector<CMonteCarloReportDlg::SweepSelection>& selections = m_sheet.GetSubsweeps();
    if (static_cast<size_t>(selected) >= selections.size()) return;
    const CMonteCarloReportDlg::SweepSelection& selection = selections[static_cast<size_t>(selected)];
    // Rows start ticked only when the selection covers everything; otherwise the chosen ones are
    // ticked after the grid is filled.
    const AString tick = selection.all ? kTicked : kUnticked;

    bool filled = false;
    if (!IsMonteCarloSweep(selection.name)) {
        if (!selection.values.empty()) {
            m_grid.SetColumns({AString(), AString(L"Values")});
            for (double value : selection.values) {
                const int row = m_grid.AddRow();
                m_grid.SetCellText(row, 0, tick);
                m_grid.SetCellText(row, 1, FormatValue(value));
            }
            filled = true;
        }
    } else {
        OrvelSimDataExtractor::TrialTable trials;
        if (OrvelSimDataExtractor* extractor = m_sheet.GetExtractor()) extractor->GetMonteCarloValues(trials);
        if (!trials.empty()) {
            std::vector<AString> titles{AString()};
            for (const auto& [name, values] : trials) titles.push_back(name);
            m_grid.SetColumns(titles);
            // The first column sets the number of rows, and a shorter column leaves its remaining
            // cells blank: with lengths 3 and 2, the third row has no text in the second value
            // column.
            for (size_t r = 0; r < trials.front().second.size(); ++r) {
                const int row = m_grid.AddRow();
                m_grid.SetCellText(row, 0, tick);
                for (size_t c = 0; c < trials.size(); ++c)
                    if (r < trials[c].second.size())
                        m_grid.SetCellText(row, static_cast<int>(c + 1), FormatValue(trials[c].second[r]));
            }
            filled = true;
        }
    }
    // Brings back saved ticks. A position past the last row is ignored, as can happen when
    // refreshed values are fewer than before.
    if (!selection.all)
        for (int index : selection.indices)
            if (index >= 0 && index < m_grid.GetRowCount()) SetRowCheck(index, 1);
    // The check-box column is narrow; the value columns share the rest.
    const int columns = m_grid.GetColumnCount();
    if (columns > 1) {
        const int check = 24;
        // The maximum gives each value column at least one pixel in a very narrow grid. With 324
        // pixels, no left margin and four columns, 300 remain and each value column gets 100.
        const int rest = std::max(m_grid.GetClientWidth() - m_grid.GetLeftMargin() - check, columns - 1);
        m_grid.SetColumnWidth(0, check);
        for (int c = 1; c < columns; ++c) m_grid.SetColumnWidth(c, rest / (columns - 1));
    }
    EnableSelectionButtons(filled);
}

void CMonteCarloSweepsPage::CommitSelection()
{
    std::vector<CMonteCarloReportDlg::SweepSelection>& selections = m_sheet.GetSubsweeps();
    // Does nothing before a sweep is shown or when the index no longer fits the selections.
    if (m_currentSweep < 0 || static_cast<size_t>(m_currentSweep) >= selections.size()) return;
    CMonteCarloReportDlg::SweepSelection& selection = selections[static_cast<size_t>(m_currentSweep)];
    std::vector<int> ticked;
    for (int row = 0; row < m_grid.GetRowCount(); ++row)
        if (IsRowChecked(row)) ticked.push_back(row);
    // No ticked row selects every value.
    selection.all = ticked.empty();
    // Of five rows with 1 and 3 ticked, the indices become 1, 3. With every row ticked all five
    // positions are listed and "all" is false; with none ticked "all" is true, and ShowSweep ticks
    // every row the next time.
    selection.indices = selection.all ? std::vector<int>() : ticked;
}

void CMonteCarloSweepsPage::CommitContext()
{
    if (!IsRunning()) return;
    UpdateData(TRUE);
    SimValueContext& context = m_sheet.GetContextForEdit();
    // Replaces the whole context but carries its keys over, so a time that cannot be parsed below
    // keeps its earlier value.
    context = WithCycles(context, m_numCycles);
    const auto setTime = [&](const wchar_t* key, const AString& text, int unitsList) {
        AString unitName;
        if (auto* list = dynamic_cast<CComboBox*>(GetDlgItem(unitsList)); list && list->GetCurSel() >= 0)
            list->GetLBText(list->GetCurSel(), unitName);
        const int units = Units::GetFullUnitType(unitName, kUnitlessType);
        Value value(units);
        // The key is stored with the unit picked in the list beside the field, and only if the
        // text parses as a value.
        if (value.SetValueText(text, units)) context.SetKeyValue(AString(key), value.GetValue(), units);
    };
    setTime(L"TS", m_startTime, IDC_START_UNITS);
    setTime(L"TE", m_stopTime, IDC_STOP_UNITS);
    context.SetKeyValue(AString(L"MH"), static_cast<double>(m_maxHarmonics), Units::kNoUnit);
}

// Chooses the visible context fields from the analysis kind and the domain together, so it must
// run after either changes. At most one of the two groups shows, because each kind reaches a
// single case. Hiding is only visual: CommitContext writes the cycles, times and harmonics
// whichever group is on screen.
void CMonteCarloSweepsPage::ShowContextControls()
{
    const OrvelSimDataExtractor* extractor = m_sheet.GetExtractor();
    const int kind = extractor ? extractor->GetAnalysisKind() : -1;
    bool harmonic = false;
    bool transient = false;
    switch (kind) {
    case kAnalysisHB:
    case kAnalysisAC:
    case kAnalysisOP:
    case kAnalysisTVNoise:
    case kAnalysisOSC:
    case kAnalysisPXF: harmonic = m_sheet.GetDomainName().EqualsNoCase(rep::GetDomainName(1)); break;
    case kAnalysisTRAN: transient = m_sheet.GetDomainName().EqualsNoCase(rep::GetDomainName(2)); break;
    default: break;
    }
    m_contextShown = harmonic || transient;
    const auto show = [this](int id, bool on) {
        if (CWnd* w = GetDlgItem(id)) w->ShowWindow(on ? SW_SHOW : SW_HIDE);
    };
    show(IDC_CONTEXT, m_contextShown);
    for (int id : {IDC_CYCLES_LABEL, IDC_CYCLES, IDC_CYCLES_SPIN}) show(id, harmonic);
    for (int id : {IDC_START_LABEL, IDC_START, IDC_START_UNITS, IDC_STOP_LABEL, IDC_STOP, IDC_STOP_UNITS,
                   IDC_HARMONICS_LABEL, IDC_HARMONICS, IDC_HARMONICS_SPIN})
        show(id, transient);
}

void CMonteCarloSweepsPage::OnSelectAll()
{
    // Changes grid text only; the sheet learns of it at the next CommitSelection.
    for (int row = 0; row < m_grid.GetRowCount(); ++row) SetRowCheck(row, 1);
}

void CMonteCarloSweepsPage::OnInvertSelection()
{
    // Inverting a fully ticked grid leaves no tick, which CommitSelection then reads as every
    // value.
    for (int row = 0; row < m_grid.GetRowCount(); ++row) SetRowCheck(row, -1);
}

void CMonteCarloSweepsPage::OnGridEvent(int dispatchId, int row, int column)
{
    if (column != 0) return;
    if (dispatchId == CBrevixGrid::kSelectionChangedEvent && row >= 0) {
        // A click on a check box flips it.
        SetRowCheck(row, -1);
    } else if (dispatchId == CBrevixGrid::kValidateEvent) {
        // Typed into the check-box column: only "1" (ticked) or "0".
        const AString& text = m_grid.GetProposedText();
        // Anything else is refused because IsRowChecked compares the exact text, and a cell with
        // other content would silently count as unticked.
        m_grid.SetFireResult(text == kTicked || text == kUnticked ? 1 : 0);
    }
}

void CMonteCarloSweepsPage::SetRowCheck(int row, int check)
{
    // A negative check flips the row, zero clears it and a positive one ticks it.
    const bool on = check < 0 ? !IsRowChecked(row) : check != 0;
    m_grid.SetCellText(row, 0, on ? kTicked : kUnticked);
}

bool CMonteCarloSweepsPage::IsRowChecked(int row) const
{
    return m_grid.GetCellText(row, 0) == kTicked;
}

void CMonteCarloSweepsPage::EnableSelectionButtons(bool enable)
{
    for (int id : {IDC_SELECT_ALL, IDC_INVERT})
        if (CWnd* w = GetDlgItem(id)) w->EnableWindow(enable ? TRUE : FALSE);
}

BOOL CMonteCarloSweepsPage::OnKillActive()
{
    // Returning FALSE keeps the page active when a field fails its check, so nothing is committed
    // from invalid input. Otherwise the sheet is up to date before the other page reads it.
    if (!UpdateData(TRUE)) return FALSE;
    CommitSelection();
    CommitContext();
    return TRUE;
}

void CMonteCarloSweepsPage::OnOK()
{
    // The grid and fields are read before the base class finishes the page.
    CommitSelection();
    CommitContext();
    CPropertyPage::OnOK();
}
