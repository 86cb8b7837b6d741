// The sweeps grid of the setup pages.
#include <algorithm>
#include <set>

#include "module/ModuleDesktop.h"
#include "platform/host/design/Desktop.h"
#include "platform/host/core/StringTable.h"
#include "platform/host/values/Sweep.h"
#include "setups/OrvelSimLoadPullSettings.h"
#include "setups/OrvelSimSetup.h"
#include "setups/SetupMessageBox.h"
#include "ui/setup/AddEditSweepDlg.h"
#include "ui/setup/OrvelSimSetupPP.h"
#include "ui/setup/SimulationSetupDataMgr.h"

namespace {

constexpr unsigned IDS_SYNC_COUNTS_DIFFER = 60574;
constexpr unsigned IDS_INVALID_SWEEP = 60575;
constexpr unsigned IDS_SWEEP_IN_SYNC = 60576;

// Sets a flag for the life of the scope.
class BusyScope {
public:
    explicit BusyScope(bool& flag) : m_flag(flag), m_was(flag) { m_flag = true; }
    // Puts back the value found on entry rather than false, so a scope opened while the flag is
    // already set does not clear it for the outer scope.
    ~BusyScope() { m_flag = m_was; }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

private:
    bool& m_flag;
    bool m_was;
};

} // namespace

BEGIN_MESSAGE_MAP(OrvelSimSetupPP, CWizardPage)
ON_BN_CLICKED(OrvelSimSetupPP::IDC_ADD_SWEEP, OnAddSweepClicked)
ON_BN_CLICKED(OrvelSimSetupPP::IDC_EDIT_SWEEP, OnEditSweepClicked)
ON_BN_CLICKED(OrvelSimSetupPP::IDC_REMOVE_SWEEP, OnRemoveSweepClicked)
ON_BN_CLICKED(OrvelSimSetupPP::IDC_SYNC_SWEEP, OnSyncSweepClicked)
ON_BN_CLICKED(OrvelSimSetupPP::IDC_EDIT_OUTPUTS, OnEditOutputsClicked)
ON_BN_CLICKED(OrvelSimSetupPP::IDC_EDIT_NOISE_OUTPUTS, OnEditNoiseOutputsClicked)
ON_BN_CLICKED(OrvelSimSetupPP::IDC_SELECT_OPTIONS, OnSelectOptionsClicked)
ON_BN_CLICKED(OrvelSimSetupPP::IDC_EDIT_ADDITIONAL, OnEditAdditionalClicked)
ON_BN_CLICKED(OrvelSimSetupPP::IDC_ENABLE_LOAD_PULL, OnEnableLoadPull)
ON_BN_CLICKED(OrvelSimSetupPP::IDC_LOAD_PULL_SETTINGS, OnLoadPullSettings)
END_MESSAGE_MAP()

void OrvelSimSetupPP::UpdateSweepButtons()
{
    // Passes the stored button states to the controls. The states are worked out in
    // OnSweepSelectionChanged, and SyncSweeps changes the caption as well. A control that the page
    // does not have is passed over.
    if (CWnd* w = GetDlgItem(IDC_EDIT_SWEEP)) w->EnableWindow(m_editEnabled);
    if (CWnd* w = GetDlgItem(IDC_REMOVE_SWEEP)) w->EnableWindow(m_removeEnabled);
    if (CWnd* w = GetDlgItem(IDC_SYNC_SWEEP)) {
        w->EnableWindow(m_syncEnabled);
        w->SetWindowText(m_syncCaption);
    }
}

void OrvelSimSetupPP::InitSweepGrid()
{
    // The upper arrow moves the selected row up.
    m_sweepSpin.onArrowClick = [this](bool up) { MoveSweep(up ? -1 : 1); };
    m_sweepGrid.SetColumns({L"Variable", L"Sweep", L"Sync"});
    // The hidden column holds a row's sync group as text, which GetSyncGroup and SetRowSync read
    // and write, so the number travels with the row when rows are moved.
    m_sweepGrid.SetColumnHidden(kSweepSyncColumn, true);
    m_sweepGrid.SetEventHandler([this](int event, int row, int column) {
        if (event == CBrevixGrid::kCellEditedEvent) OnSweepCellChanged(row, column);
        if (event == CBrevixGrid::kSelectionChangedEvent) OnSweepSelectionChanged();
        if (event == CBrevixGrid::kDoubleClickEvent) EditSweep();
    });
}

std::vector<AString> OrvelSimSetupPP::GetSweepKeywords() const { return {L"LIN", L"LINC", L"DEC", L"OCT", L"ESTP"}; }

void OrvelSimSetupPP::ShowSweepError(const AString& text)
{
    if (IDesktop* desktop = GetDesktop())
        desktop->MessageBox(text, AString(), MB_OK | MB_ICONERROR);
    else
        MessageBox(text, AString(), MB_OK | MB_ICONERROR);
}

int OrvelSimSetupPP::FindSweepRow(const AString& name, bool ignoreCase) const
{
    for (int row = 0; row < m_sweepGrid.GetRowCount(); ++row) {
        const AString cell = m_sweepGrid.GetCellText(row, kSweepNameColumn);
        if (ignoreCase ? cell.EqualsNoCase(name) : cell == name) return row;
    }
    return -1;
}

// Zero means that the row is in no group; an empty cell or text that is not a number gives the
// same answer.
int OrvelSimSetupPP::GetSyncGroup(int row) const
{
    int group = 0;
    return m_sweepGrid.GetCellText(row, kSweepSyncColumn).IsNumber(group) ? group : 0;
}

// Group 0 empties the cell and unlocks the sweep text. Another group locks the text, because
// synced rows were checked for equal point counts and typing in the cell could break that.
void OrvelSimSetupPP::SetRowSync(int row, int group)
{
    m_sweepGrid.SetCellText(row, kSweepSyncColumn, group ? AString::Format(L"%d", group) : AString());
    m_sweepGrid.SetCellLocked(row, kSweepTextColumn, group != 0);
}

// The sync cell is left empty, so a new row starts in no group, and the sweep text is the one cell
// left open to typing.
void OrvelSimSetupPP::AppendSweepRow(const AString& name, const AString& text)
{
    const int row = m_sweepGrid.AddRow();
    m_sweepGrid.SetCellText(row, kSweepNameColumn, name);
    m_sweepGrid.SetCellText(row, kSweepTextColumn, text);
    m_sweepGrid.SetCellLocked(row, kSweepNameColumn, true);
    m_sweepGrid.SetCellLocked(row, kSweepSyncColumn, true);
}

// Marks the grid as loaded even without a setup, since ApplySweeps refuses to write from a grid
// that was not loaded. With two rows in place and three definitions, the first two overwrite rows
// 0 and 1 and the third is appended.
void OrvelSimSetupPP::LoadSweeps(COrvelSimSetup* setup)
{
    m_sweepsLoaded = true;
    if (!setup) return;
    std::vector<SweepDefinition*> definitions;
    setup->GetSweepDefinitions(definitions);
    // The definitions fill the rows from the top; rows below them stay (a kind page's
    // fixed rows added for a new setup).
    int row = 0;
    for (const SweepDefinition* d : definitions) {
        if (row < m_sweepGrid.GetRowCount()) {
            m_sweepGrid.SetCellText(row, kSweepNameColumn, d->GetVariableName());
            m_sweepGrid.SetCellText(row, kSweepTextColumn, d->GetSweepText());
        } else {
            AppendSweepRow(d->GetVariableName(), d->GetSweepText());
        }
        // Done for overwritten rows too, so that a group number left in the cell is replaced, if
        // need be by none.
        SetRowSync(row++, d->GetSyncNumber());
    }
}

// Replaces the setup's definitions with the rows, from top to bottom. The loaded check must come
// before the delete: a page whose grid was not filled yet would otherwise wipe the setup's sweeps.
void OrvelSimSetupPP::ApplySweeps(COrvelSimSetup* setup)
{
    if (!setup || !m_sweepsLoaded) return;
    setup->DeleteSweepDefinitions();
    for (int row = 0; row < m_sweepGrid.GetRowCount(); ++row) {
        const AString name = m_sweepGrid.GetCellText(row, kSweepNameColumn);
        const AString text = m_sweepGrid.GetCellText(row, kSweepTextColumn);
        // A row without a single point is reported and left out, while the rows after it are still
        // written.
        if (CountSweepPoints(text) < 1) {
            ShowSweepError(AString::Format(L"%s, %s", LoadStringById(IDS_INVALID_SWEEP), text));
            continue;
        }
        auto* definition = new SweepDefinition(name, text, GetSyncGroup(row));
        setup->AddSweepDefinition(definition);
        SimulationSetupDataMgr::Instance().RememberSweep(*definition);
    }
}

void OrvelSimSetupPP::AddSweep()
{
    COrvelSimSetup* setup = GetSetup();
    COrvelAddEditSweepDlg dlg(setup, setup ? setup->GetSimulationSetup() : nullptr, false, GetSweepKeywords());
    if (dlg.DoModal() != IDOK) return;
    AddSweepText(dlg.GetVariableName(), dlg.GetSweepText());
}

void OrvelSimSetupPP::AddSweepText(const AString& name, const AString& typed)
{
    AString text = typed;
    NormalizeSweepText(text);
    int row = FindSweepRow(name, false);
    if (row < 0) {
        AppendSweepRow(name, text);
        row = m_sweepGrid.GetRowCount() - 1;
    } else {
        const AString old = m_sweepGrid.GetCellText(row, kSweepTextColumn);
        if (!old.EqualsNoCase(text) && GetSyncGroup(row) != 0) {
            ShowSetupMessage(this, IDS_SWEEP_IN_SYNC, MB_OK | MB_ICONERROR);
            return;
        }
        // The variable keeps its one row: the new text joins the old after a space, so "LINC 0 1
        // 11" followed by "LINC 2 3 11" gives one cell with both parts. An empty cell takes the
        // new text alone.
        m_sweepGrid.SetCellText(row, kSweepTextColumn, old.empty() ? text : old + L" " + text);
    }
    m_sweepGrid.HighlightRow(row);
}

// Does nothing when the flag is true or no row is selected. Only the sweep text is taken back from
// the dialog, so the row keeps its variable name.
void OrvelSimSetupPP::EditSweep(bool flag)
{
    const int row = m_sweepGrid.GetSelectedRow();
    if (flag || row < 0) return;
    COrvelSimSetup* setup = GetSetup();
    COrvelAddEditSweepDlg dlg(setup, setup ? setup->GetSimulationSetup() : nullptr, false, GetSweepKeywords());
    dlg.SetSweep(m_sweepGrid.GetCellText(row, kSweepNameColumn), m_sweepGrid.GetCellText(row, kSweepTextColumn),
                 false);
    if (dlg.DoModal() != IDOK) return;
    AString text = dlg.GetSweepText();
    NormalizeSweepText(text);
    m_sweepGrid.SetCellText(row, kSweepTextColumn, text);
}

void OrvelSimSetupPP::OnSweepCellChanged(int row, int column)
{
    if (column != kSweepTextColumn || row < 0 || row >= m_sweepGrid.GetRowCount()) return;
    AString text = m_sweepGrid.GetCellText(row, column);
    // Text that cannot be normalised stays as typed, so the user can correct it; ApplySweeps
    // counts the points again before anything reaches the setup.
    if (NormalizeSweepText(text) > 0) m_sweepGrid.SetCellText(row, column, text);
}

// Leaves *movable untouched when the name is not fixed, so a caller that passes it must set a
// default first, as MoveSweep does.
bool OrvelSimSetupPP::IsFixedVariable(const AString& name, bool* movable) const
{
    for (const FixedVariable& f : m_fixed)
        if (f.name.EqualsNoCase(name)) {
            if (movable) *movable = f.movable;
            return true;
        }
    return false;
}

void OrvelSimSetupPP::RemoveSweeps()
{
    const std::vector<int> selected = m_sweepGrid.GetSelectedRows();
    if (selected.empty()) return;
    {
        // While the flag is set, OnSweepSelectionChanged returns at once, so the deletions cannot
        // change the selection or the buttons halfway. That is why it is called by hand after the
        // scope has ended.
        BusyScope busy(m_sweepBusy);
        // Goes from the last selected row to the first: deleting row 1 before row 3 would shift
        // row 3 to 2 and the wrong row would go. This relies on the selection being in ascending
        // order.
        for (auto it = selected.rbegin(); it != selected.rend(); ++it) {
            if (IsFixedVariable(m_sweepGrid.GetCellText(*it, kSweepNameColumn)))
                MessageBeep(0);
            else
                m_sweepGrid.DeleteRow(*it);
        }
    }
    // Selects the row that took the place of the first selected one, or the last row if none did:
    // with 3 rows left and a first selection of 3, row 2 is highlighted.
    if (m_sweepGrid.GetRowCount() > 0) m_sweepGrid.HighlightRow(std::min(selected.front(), m_sweepGrid.GetRowCount() - 1));
    OnSweepSelectionChanged();
}

// Moves one row by one place. A synced row is normally selected together with the rest of its
// group, so it does not pass the single-row test.
void OrvelSimSetupPP::MoveSweep(int delta)
{
    const std::vector<int> selected = m_sweepGrid.GetSelectedRows();
    if (selected.size() != 1) return;
    const int row = selected.front();
    const int target = row + delta;
    if (target < 0 || target >= m_sweepGrid.GetRowCount()) return;
    // Variables that are not fixed count as movable. The test covers the neighbour as well, since
    // the move displaces it: an immovable fixed row must not be shifted by moving another row past
    // it.
    const auto movable = [this](int r) {
        bool canMove = true;
        return !IsFixedVariable(m_sweepGrid.GetCellText(r, kSweepNameColumn), &canMove) || canMove;
    };
    if (!movable(row) || !movable(target)) return;
    m_sweepGrid.StartEditing(-1, -1);
    m_sweepGrid.MoveRow(row, target);
    m_sweepGrid.HighlightRow(target);
}

// Widens the selection to whole sync groups, then derives the button states from the widened
// selection. With rows 0 and 1 in group 1 and row 2 in none, selecting rows 1 and 2 selects all
// three; they are not one group, so the button offers "Sync".
void OrvelSimSetupPP::OnSweepSelectionChanged()
{
    if (m_sweepBusy) return;
    std::vector<int> selected = m_sweepGrid.GetSelectedRows();
    if (selected.empty()) {
        m_editEnabled = m_removeEnabled = m_syncEnabled = false;
        UpdateSweepButtons();
        return;
    }
    std::set<int> groups;
    // Zero is kept out of the set; otherwise one unsynced row in the selection would pull in all
    // the other unsynced rows.
    for (int row : selected)
        if (const int g = GetSyncGroup(row)) groups.insert(g);
    // The set drops duplicates and sorts the rows, so the front of the rebuilt selection is its
    // topmost row.
    std::set<int> rows(selected.begin(), selected.end());
    for (int row = 0; row < m_sweepGrid.GetRowCount(); ++row)
        if (groups.count(GetSyncGroup(row))) rows.insert(row);
    selected.assign(rows.begin(), rows.end());
    m_sweepGrid.SelectRows(selected);
    // One removable row is enough to enable the button, because RemoveSweeps passes over the fixed
    // ones with a beep.
    m_removeEnabled = std::any_of(selected.begin(), selected.end(), [this](int row) {
        return !IsFixedVariable(m_sweepGrid.GetCellText(row, kSweepNameColumn));
    });
    if (selected.size() >= 2) {
        // Several rows: they can be synced, or, when they all belong to one group, un-synced.
        m_editEnabled = false;
        const int first = GetSyncGroup(selected.front());
        const bool oneGroup = first != 0 && std::all_of(selected.begin(), selected.end(),
                                                        [&](int row) { return GetSyncGroup(row) == first; });
        m_syncCaption = oneGroup ? L"Un-Sync" : L"Sync";
        m_syncEnabled = true;
    } else {
        m_editEnabled = true;
        m_syncCaption = L"Sync";
        m_syncEnabled = false;
    }
    UpdateSweepButtons();
}

// The caption doubles as the state: OnSweepSelectionChanged sets "Un-Sync" when the selected rows
// form one group, and that text decides the branch here. Changing the wording in one place alone
// would break the command.
void OrvelSimSetupPP::SyncSweeps()
{
    const std::vector<int> selected = m_sweepGrid.GetSelectedRows();
    if (selected.size() < 2) return;
    if (m_syncCaption == L"Un-Sync") {
        m_syncCaption = L"Sync";
        for (int row : selected) SetRowSync(row, 0);
    } else {
        const int group = GetNextSyncGroup();
        // The value -2 means that no row has been counted yet; it cannot clash with a real count,
        // as counts below 1 are turned down first. The rows are marked only after all have passed,
        // so counts of 11 and 21 end in a message with the grid unchanged.
        int points = -2;
        for (auto it = selected.rbegin(); it != selected.rend(); ++it) {
            const int count = CountSweepPoints(m_sweepGrid.GetCellText(*it, kSweepTextColumn));
            if (count < 1) {
                ShowSetupMessage(this, IDS_INVALID_SWEEP, MB_OK | MB_ICONERROR);
                return;
            }
            if (points != -2 && count != points) {
                ShowSetupMessage(this, IDS_SYNC_COUNTS_DIFFER, MB_OK | MB_ICONERROR);
                return;
            }
            points = count;
        }
        m_syncCaption = L"Un-Sync";
        for (int row : selected) SetRowSync(row, group);
    }
    // Renumbering may move rows, so the first selected row is remembered by its variable name and
    // looked up again afterwards; its old index could by then belong to another row.
    const AString firstName = m_sweepGrid.GetCellText(selected.front(), kSweepNameColumn);
    m_sweepGrid.HighlightRow(-1);
    RenumberSyncGroups();
    m_sweepGrid.HighlightRow(FindSweepRow(firstName, false));
    UpdateSweepButtons();
}

// Returns a number no row uses: one below the smallest group if that is at least 2, otherwise one
// above the largest. Groups 2 and 3 give 1, groups 1 and 3 give 4, and a grid without groups gives
// 1.
int OrvelSimSetupPP::GetNextSyncGroup() const
{
    int smallest = 0, largest = 0;
    for (int row = 0; row < m_sweepGrid.GetRowCount(); ++row) {
        const int g = GetSyncGroup(row);
        if (g == 0) continue;
        smallest = smallest == 0 ? g : std::min(smallest, g);
        largest = std::max(largest, g);
    }
    return smallest >= 2 ? smallest - 1 : largest + 1;
}

// Numbers the groups from 1 in the order they first appear and gathers the members below the first
// one. A sync column of 2, none, 1, 2 becomes 1, 1, none, 2: the last row moves up to row 1, and
// the old group 1 becomes group 2.
void OrvelSimSetupPP::RenumberSyncGroups()
{
    int next = 1;
    // Old and new numbers share one column during the pass. Without these marks a row just given
    // the new number 1 would be taken for a member of the old group 1.
    std::set<int> done;  // rows already renumbered
    for (int row = 0; row < m_sweepGrid.GetRowCount(); ++row) {
        const int old = GetSyncGroup(row);
        if (old == 0 || done.count(row)) continue;
        const int group = next++;
        SetRowSync(row, group);
        done.insert(row);
        int last = row;
        for (int other = row + 1; other < m_sweepGrid.GetRowCount(); ++other) {
            if (done.count(other) || GetSyncGroup(other) != old) continue;
            SetRowSync(other, group);
            m_sweepGrid.MoveRow(other, last + 1);
            // Rows between moved down by one; the marks follow them.
            std::set<int> shifted;
            for (int r : done) shifted.insert(r > last && r < other ? r + 1 : r);
            done = std::move(shifted);
            done.insert(++last);
        }
    }
}

// A grid without rows counts as filled; HasSweepRow with an empty name tells whether there are
// any.
bool OrvelSimSetupPP::AreSweepCellsFilled() const
{
    for (int row = 0; row < m_sweepGrid.GetRowCount(); ++row)
        if (m_sweepGrid.GetCellText(row, kSweepNameColumn).empty() ||
            m_sweepGrid.GetCellText(row, kSweepTextColumn).empty())
            return false;
    return true;
}

bool OrvelSimSetupPP::HasSweepRow(const AString& name) const
{
    return name.empty() ? m_sweepGrid.GetRowCount() > 0 : FindSweepRow(name, true) >= 0;
}

// Keeps one entry per name, ignoring case; registering a name again just updates whether it may be
// moved.
void OrvelSimSetupPP::RegisterFixedVariable(const AString& name, bool movable)
{
    for (FixedVariable& f : m_fixed)
        if (f.name.EqualsNoCase(name)) {
            f.movable = movable;
            return;
        }
    m_fixed.push_back({name, movable});
}

// Returns the row of the variable. A row that already exists keeps its place and text, and the
// position is ignored, but the name is still registered if asked.
int OrvelSimSetupPP::AddFixedSweepRow(const AString& name, int position, bool registerName, bool movable)
{
    const int found = FindSweepRow(name, true);
    if (registerName) RegisterFixedVariable(name, movable);
    if (found >= 0) return found;
    COrvelSimSetup* setup = GetSetup();
    // The sweep text comes from the setup being edited, then from the remembered sweeps, and is
    // empty if neither has one. A new setup is not asked.
    const SweepDefinition* sweep = setup && !IsNewSetup() ? setup->FindSweepDefinition(name) : nullptr;
    if (!sweep) sweep = SimulationSetupDataMgr::Instance().FindSweep(name);
    AppendSweepRow(name, sweep ? sweep->GetSweepText() : AString());
    const int row = m_sweepGrid.GetRowCount() - 1;
    // With two rows already there the new one is row 2, so a position of 9 becomes 2 and a
    // position of -1 becomes 0.
    const int target = std::clamp(position, 0, row);
    if (target != row) m_sweepGrid.MoveRow(row, target);
    return target;
}

void OrvelSimSetupPP::RemoveSweepRow(const AString& name)
{
    const int row = FindSweepRow(name, true);
    if (row >= 0) {
        // Must come before the deletion, which takes the cells away. The remembered text lets
        // AddFixedSweepRow restore the sweep when the variable returns and the setup has no
        // definition for it.
        SimulationSetupDataMgr::Instance().RememberSweep(SweepDefinition(
            m_sweepGrid.GetCellText(row, kSweepNameColumn), m_sweepGrid.GetCellText(row, kSweepTextColumn),
            GetSyncGroup(row)));
        BusyScope busy(m_sweepBusy);
        m_sweepGrid.DeleteRow(row);
    }
    // Runs even when there was no row, so the name stops counting as fixed in either case.
    m_fixed.erase(std::remove_if(m_fixed.begin(), m_fixed.end(),
                                 [&name](const FixedVariable& f) { return f.name.EqualsNoCase(name); }),
                  m_fixed.end());
}

// Leaves the page with the one pair of variables that fits the settings, or with neither pair when
// load pull is off. The store must be the object SimulationSetupDataMgr::Instance() returns,
// because the page's own row methods read and write that one.
void UpdateLoadPullSweeps(OrvelSimSetupPP& page, const OrvelSimLoadPullSettings& settings,
                          SimulationSetupDataMgr& store)
{
    struct Default {
        const wchar_t* name;
        const wchar_t* sweep;
    };
    const auto add = [&](const Default (&rows)[2]) {
        for (const Default& d : rows)
            if (!store.FindSweep(d.name)) store.RememberSweep(SweepDefinition(d.name, d.sweep));
        for (const Default& d : rows) page.AddFixedSweepRow(d.name, page.GetSweepGrid().GetRowCount(), true, true);
    };
    const Default realImag[2] = {{L"ZReal", L"LINC 0 100 11"}, {L"ZImag", L"LINC -100 100 21"}};
    const Default magAngle[2] = {{L"ZRho", L"LINC 0 1 11"}, {L"ZAng", L"LINC 0 6.283185307 13"}};
    if (!settings.IsEnabled()) {
        for (const wchar_t* name : {L"ZRho", L"ZAng", L"ZReal", L"ZImag"}) page.RemoveSweepRow(name);
    } else if (settings.IsGammaRealImag()) {
        page.RemoveSweepRow(L"ZRho");
        page.RemoveSweepRow(L"ZAng");
        add(realImag);
    } else {
        page.RemoveSweepRow(L"ZReal");
        page.RemoveSweepRow(L"ZImag");
        add(magAngle);
    }
}
