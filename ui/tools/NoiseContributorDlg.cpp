/*
 * Shows the noise sources of a circuit in a grid, ranked by contribution, and ties the rows to
 * components in the schematic. Data take one path: Validate fits the indices in m_format to the
 * result data, Load turns contributions into m_rows and the totals, Fill copies m_rows to the
 * grid, and WriteSummary writes the text above it. A step relies on those before it, so a change
 * of setup or format runs them again in this order. Grid row i shows m_rows[i], and the sorting
 * and the schematic commands depend on that. A viewer is allocated in Open and ends through
 * EndViewer.
 */
#include "ui/tools/NoiseContributorDlg.h"

#include "engine/OrvelSimulationSetup.h"
#include "platform/host/core/Assert.h"
#include "platform/host/core/LongFileName.h"
#include "platform/host/core/Message.h"
#include "platform/host/core/MessageWindow.h"
#include "platform/host/core/OutputFiles.h"
#include "platform/host/core/StringTable.h"
#include "platform/host/core/TabFile.h"
#include "platform/host/design/DesignBase.h"
#include "platform/host/design/DesignInstance.h"
#include "platform/host/design/Desktop.h"
#include "platform/host/design/ModelessWindows.h"
#include "platform/host/design/SchematicEditor.h"
#include "platform/host/ui/BrevixGrid.h"
#include "platform/host/ui/FileDialog.h"
#include "platform/mfc/ModuleState.h"
#include "module/DesignConversions.h"
#include "ui/tools/InstanceHierarchy.h"
#include "ui/tools/NoiseContributorOptionsDlg.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

namespace {

const char kSource[] = "NoiseContributorDlg";

// The positions are column numbers used elsewhere: Fill writes cells 0 to 4 in this order,
// SortByColumn picks its key by them, and WriteSummary replaces title 3 with one that carries the
// unit.
const wchar_t* const kColumnTitles[5] = {L"Comp Name", L"Comp Description", L"Noise Source", L"Noise (V)",
                                         L"Noise (%)"};

// Viewers closed by the user, kept until no click of theirs can still be running.
std::vector<std::unique_ptr<NoiseContributorDlg>>& ClosedViewers()
{
    // The list owns its viewers. It is emptied by the next Open or RequestClose, calls that do not
    // come from a closed viewer's own button handler.
    static std::vector<std::unique_ptr<NoiseContributorDlg>> closed;
    return closed;
}

AString ResString(unsigned id)
{
    AString text;
    LoadResString(text, id);
    return text;
}

// The format must take exactly one double, because the value is passed through as a variable
// argument.
AString NumberText(const wchar_t* format, double value) { return AString::Format(format, value); }

IDesktop* DesktopOf(IDesignInstance* instance)
{
    // A null instance, or a design that is not a DesignBase, gives null, so callers test the
    // desktop before using it.
    auto* design = instance ? dynamic_cast<DesignBase*>(instance->GetIDesign()) : nullptr;
    return design ? design->GetDesktop() : nullptr;
}

// The circuit editor of the instance's design (its own editor), or null.
IHierarchicalDesignEditor* CircuitEditorOf(IDesignInstance* instance)
{
    auto* design = instance ? dynamic_cast<DesignBase*>(instance->GetIDesign()) : nullptr;
    return design ? dynamic_cast<IHierarchicalDesignEditor*>(design->GetDesignEditor()) : nullptr;
}

// Whether `instance` is a sub-design instance of `level`, at any depth.
bool IsBelow(IDesignInstance* instance, IDesignInstance* level)
{
    // The walk starts at the parent, so an instance is not below itself; OnShowSchematicSelection
    // tests for equality separately.
    for (IDesignInstance* parent = node_hierarchy::GetParent(instance); parent; parent = node_hierarchy::GetParent(parent))
        if (parent == level) return true;
    return false;
}

}  // namespace

BEGIN_MESSAGE_MAP(NoiseContributorDlg, CDialog)
ON_BN_CLICKED(NoiseContributorDlg::IDC_FORMAT, OnFormat)
ON_BN_CLICKED(NoiseContributorDlg::IDC_EXPORT, OnExport)
ON_BN_CLICKED(NoiseContributorDlg::IDC_SELECT_IN_SCHEMATIC, OnSelectInSchematic)
ON_BN_CLICKED(NoiseContributorDlg::IDC_SHOW_SCHEMATIC_SELECTION, OnShowSchematicSelection)
END_MESSAGE_MAP()

NoiseContributorDlg::NoiseContributorDlg(NoiseContributorDlgOwner* owner, IDesignInstance* instance,
                                         OrvelSimulationSetup* setup, bool allowSchematicSelection,
                                         const NoiseContributorFormat* saved)
    : CDialog(IDD, nullptr),
      m_owner(owner),
      m_instance(instance),
      m_setup(setup),
      m_allowSchematicSelection(allowSchematicSelection),
      m_format(saved ? *saved : DefaultNoiseContributorFormat()),
      m_grid(std::make_unique<CBrevixGrid>())
{
}

// Also runs for a viewer that EndViewer has already removed from the list and for one that Open
// never added because its window could not be made.
NoiseContributorDlg::~NoiseContributorDlg() { desktop_windows::Remove(this); }

NoiseContributorDlg* NoiseContributorDlg::Open(NoiseContributorDlgOwner* owner, IDesignInstance* instance,
                                               OrvelSimulationSetup* setup, bool allowSchematicSelection,
                                               const NoiseContributorFormat* saved)
{
    // Viewers the user closed earlier are freed here, outside their own message handlers.
    ClosedViewers().clear();
    auto* viewer = new NoiseContributorDlg(owner, instance, setup, allowSchematicSelection, saved);
    // Create runs OnInitDialog before it returns, so the data are already loaded and shown when
    // Open hands the viewer back. On failure the owner gets null and no OnViewerClosed call from
    // here.
    if (!viewer->Create(IDD, nullptr)) {
        delete viewer;
        return nullptr;
    }
    // The desktop lists the open viewer until its window goes.
    desktop_windows::Add(viewer);
    // The viewer now lives until OnOK, OnCancel or RequestClose ends it; the caller holds a plain
    // pointer that OnViewerClosed tells it to drop.
    return viewer;
}

// Null until OnInitDialog has attached the grid to its control, and whenever that window does not
// exist. Callers test the result, so loading and the summary also work without a grid.
CBrevixGrid* NoiseContributorDlg::Grid() const { return m_grid->HasWindow() ? m_grid.get() : nullptr; }

BOOL NoiseContributorDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    // The data are looked at once the window exists (a viewer whose window cannot be made
    // reads nothing).
    BuildSweepCombinations(m_setup, m_instance, m_combinations);
    // Needs m_combinations filled first: it checks otherSweepIndex against that list and reads the
    // frequencies for the chosen combination.
    Validate();
    IDesign* design = m_instance ? m_instance->GetIDesign() : nullptr;
    SetWindowText(AString::Format(ResString(55562).c_str(), design ? design->GetName() : AString()));
    if (m_grid->SubclassDlgItem(IDC_GRID, this)) {
        m_grid->SetEventHandler([this](int event, int row, int column) { OnGridEvent(event, row, column); });
        m_grid->SetReadOnly(true);
        m_grid->SetNoSortHeader(false);
        m_grid->SetColumns({});
        // Five columns share the client width equally; in a grid 600 pixels wide each gets 120.
        for (const wchar_t* title : kColumnTitles) m_grid->AddColumn(title, m_grid->GetClientWidth() / 5);
        m_grid->DeleteAllRows();
    }
    Load();
    Fill();
    WriteSummary();
    UpdateButtons();
    UpdateColumnColors();
    return TRUE;
}

const SweepCombination& NoiseContributorDlg::CurrentCombination() const
{
    // Static because the function returns a reference, which must outlive the call. The other
    // result refers into m_combinations and goes stale when that list is rebuilt.
    static const SweepCombination kNone;
    return IsBelowCount(m_format.otherSweepIndex, m_combinations.size())
               ? m_combinations[static_cast<size_t>(m_format.otherSweepIndex)]
               : kNone;
}

// Resets to 0 each index that lies outside its list: a saved spot index 7 with 5 frequencies
// becomes 0, and so does -1, which IsBelowCount sees as a huge unsigned number. The order matters,
// since the frequencies depend on the sweep combination and the sidebands on the spot frequency.
// An early return leaves the later indices as they were.
void NoiseContributorDlg::Validate()
{
    m_dataAvailable = IsNoiseDataAvailable(m_setup, m_instance);
    if (!m_dataAvailable) return;
    OrvelSolutionBaseData* data = FindNoiseAnalysisData(m_setup, m_instance);
    std::vector<AString> devices;
    GetNoiseOutputDevices(data, devices);
    m_noDevices = devices.empty();
    if (m_noDevices) return;
    if (!IsBelowCount(m_format.outputDeviceIndex, devices.size())) m_format.outputDeviceIndex = 0;
    // Read after the device index is corrected, as it decides the unit in the summary and in the
    // title of column 3.
    m_isCurrent = IsCurrentNoiseOutput(devices[static_cast<size_t>(m_format.outputDeviceIndex)]);
    if (!IsBelowCount(m_format.otherSweepIndex, m_combinations.size())) m_format.otherSweepIndex = 0;
    std::vector<double> frequencies;
    GetNoiseFrequencies(m_setup, m_instance, CurrentCombination(), frequencies);
    // Both kinds of noise need at least one frequency point, so an empty list counts as an error
    // of the result data and stops the remaining checks.
    if (!BRV_ASSERT_TEXT(kSource, !frequencies.empty(), "numFrequencies > 0")) {
        m_analysisError = true;
        return;
    }
    // A single point spans no interval to integrate over, so the format is switched to spot noise.
    if (frequencies.size() == 1) m_format.spotNoise = true;
    if (!IsBelowCount(m_format.spotFrequencyIndex, frequencies.size())) m_format.spotFrequencyIndex = 0;
    std::vector<double> sidebands;
    GetSidebandFrequencies(data, CurrentCombination(), frequencies, m_format.spotFrequencyIndex, sidebands);
    if (!IsBelowCount(m_format.sidebandIndex, sidebands.size())) m_format.sidebandIndex = 0;
}

void NoiseContributorDlg::Load()
{
    // Cleared before any check, so every early return leaves zero totals and no rows instead of
    // those of the previous setup or format.
    m_powerTotal = 0;
    m_rootTotal = 0;
    m_rows.clear();
    if (m_noDevices) return;
    OrvelSolutionBaseData* data = FindNoiseAnalysisData(m_setup, m_instance);
    if (!data) return;
    // Contributor lists that do not fit together are an error of the result data: the
    // summary says so rather than showing a total of nothing.
    NoiseTopology topology;
    if (!ReadNoiseTopology(data, topology)) {
        m_analysisError = true;
        return;
    }
    const std::vector<double> values =
        ReadNoiseContributions(m_setup, m_instance, m_format, CurrentCombination(), m_analysisError);
    if (m_analysisError) return;
    // The loop below indexes the topology lists by contributor number, so the two counts must
    // agree before it starts.
    if (values.size() != topology.componentIndices.size()) {
        m_analysisError = true;
        return;
    }
    for (size_t c = 0; c < values.size(); ++c) {
        // The index leads from a contributor to its component; several contributors may name the
        // same component, and each still gets its own row.
        const size_t component = static_cast<size_t>(topology.componentIndices[c]);
        m_rows.push_back(BuildNoiseContributorRow(m_instance, topology.componentNames[component],
                                                  topology.topologyNames[component], topology.sourceNames[c],
                                                  values[c]));
        // Totals cover all contributors, before the list is cut to maxElements, so percentages
        // refer to the whole and the shown rows may add up to less than 100. For values 9 and 4
        // the power total is 13 and the root total 3 + 2 = 5. The first row then shows 69.231 % as
        // a power and 60.000 % as a root, even if it is the only row kept.
        m_powerTotal += std::fabs(values[c]);
        m_rootTotal += std::sqrt(std::fabs(values[c]));
    }
    std::stable_sort(m_rows.begin(), m_rows.end(),
                     [](const NoiseContributorRow& a, const NoiseContributorRow& b) { return a.value > b.value; });
    // Records the order just made, so a first click on the title of column 3 reverses it to
    // ascending instead of sorting the same way again.
    m_sortColumn = 3;
    m_sortAscending = false;
    // Must follow the sort, or large contributors could be dropped. A negative maxElements keeps
    // all rows, and 0 keeps none. Later sorting by a column only reorders the rows kept here.
    if (m_format.maxElements >= 0 && m_rows.size() > static_cast<size_t>(m_format.maxElements))
        m_rows.resize(static_cast<size_t>(m_format.maxElements));
}

void NoiseContributorDlg::Fill()
{
    CBrevixGrid* grid = Grid();
    if (!grid) return;
    grid->DeleteAllRows();
    if (m_noDevices || m_analysisError) return;
    const double total = m_format.rootUnits ? m_rootTotal : m_powerTotal;
    for (const NoiseContributorRow& r : m_rows) {
        const int row = grid->AddRow();
        // The absolute value keeps the square root defined: a value of -4 shows as 2 in root
        // units, but keeps its sign as a power.
        const double shown = m_format.rootUnits ? std::sqrt(std::fabs(r.value)) : r.value;
        // A component that gives no schematic name appears under its name from the result file;
        // the description falls back to the topology name in the same way. SortByColumn repeats
        // both choices.
        grid->SetCellText(row, 0, r.schematicName.empty() ? r.componentName : r.schematicName);
        grid->SetCellText(row, 1, r.description.empty() ? r.topologyName : r.description);
        grid->SetCellText(row, 2, r.sourceName);
        grid->SetCellText(row, 3, NumberText(L"%-g", shown));
        // The total must be the one that matches the units of the shown value. A total of zero
        // gives 0.000 instead of a division by zero.
        grid->SetCellText(row, 4, NumberText(L"%5.3f", total == 0 ? 0.0 : shown / total * 100));
    }
    if (grid->GetRowCount() > 0) {
        grid->EnsureRowVisible(0);
        grid->SelectRow(0);
    }
}

AString NoiseContributorDlg::BuildSummary() const
{
    // Looks the data up afresh instead of trusting m_dataAvailable. Missing data are reported
    // ahead of an analysis error, and that ahead of missing devices, so the first cause that
    // applies is the one shown.
    OrvelSolutionBaseData* data = FindNoiseAnalysisData(m_setup, m_instance);
    if (!data) return ResString(55564);
    if (m_analysisError) return ResString(55561);
    if (m_noDevices) return ResString(55560);
    const double total = m_format.rootUnits ? m_rootTotal : m_powerTotal;
    const AString units = NoiseUnitText(m_format, m_isCurrent);
    const AString device = GetNoiseOutputDeviceName(data, m_format.outputDeviceIndex);
    std::vector<AString> lines;
    FormatSweepCombination(m_setup, m_instance, CurrentCombination(), lines);
    if (m_format.spotNoise) {
        std::vector<double> frequencies;
        GetNoiseFrequencies(m_setup, m_instance, CurrentCombination(), frequencies);
        const double f = IsBelowCount(m_format.spotFrequencyIndex, frequencies.size())
                             ? frequencies[static_cast<size_t>(m_format.spotFrequencyIndex)]
                             : 0.0;
        // The arguments must stay in the order of the placeholders in the string resource. Sweep
        // values follow, each after a comma, as in ", w = 2mm".
        AString text = AString::Format(ResString(55555).c_str(), total, units, device, NoiseFrequencyText(f));
        for (const AString& line : lines) text += L", " + line;
        return text;
    }
    // Integrated noise uses one string without sweep variables and another that leads into their
    // list, so in that list the first entry has no comma before it.
    if (lines.empty()) return AString::Format(ResString(55556).c_str(), total, units, device);
    AString text = AString::Format(ResString(55565).c_str(), total, units, device);
    for (size_t i = 0; i < lines.size(); ++i) text += (i ? L", " : L"") + lines[i];
    return text;
}

void NoiseContributorDlg::WriteSummary()
{
    // ExportTo reads this control and the grid titles back, so what is written here also ends up
    // in the exported file.
    SetDlgItemText(IDC_SUMMARY, BuildSummary());
    if (CBrevixGrid* grid = Grid())
        grid->SetColumnTitle(3, AString::Format(ResString(55559).c_str(), NoiseUnitText(m_format, m_isCurrent)));
}

void NoiseContributorDlg::UpdateButtons()
{
    CBrevixGrid* grid = Grid();
    // Selecting in the schematic needs a row to start from, while showing the schematic's
    // selection does not, so only the first button depends on the grid.
    const bool selected = grid && !grid->GetSelectedRows().empty();
    if (CWnd* w = GetDlgItem(IDC_SELECT_IN_SCHEMATIC)) w->EnableWindow(m_allowSchematicSelection && selected);
    if (CWnd* w = GetDlgItem(IDC_SHOW_SCHEMATIC_SELECTION)) w->EnableWindow(m_allowSchematicSelection);
}

void NoiseContributorDlg::UpdateColumnColors()
{
    // Grey text marks rows whose result data are no longer available.
    if (CBrevixGrid* grid = Grid())
        grid->SetTextColor(GetSysColor(m_dataAvailable ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
    Invalidate();
}

void NoiseContributorDlg::OnGridEvent(int event, int, int column)
{
    if (event == CBrevixGrid::kColumnTitleEvent) SortByColumn(column);
    if (event == CBrevixGrid::kSelectionChangedEvent) UpdateButtons();
}

void NoiseContributorDlg::SortByColumn(int column)
{
    if (column < 0 || column > 4) return;
    // Repeated clicks on one title alternate the direction; another title starts ascending. From
    // the order Load leaves, a click on column 4 therefore puts the smallest values first.
    if (column == m_sortColumn) {
        m_sortAscending = !m_sortAscending;
    } else {
        m_sortColumn = column;
        m_sortAscending = true;
    }
    // Uses the same fallbacks as Fill, so rows are ordered by the text the user sees.
    auto key = [column](const NoiseContributorRow& r) {
        if (column == 0) return r.schematicName.empty() ? r.componentName : r.schematicName;
        if (column == 1) return r.description.empty() ? r.topologyName : r.description;
        return r.sourceName;
    };
    const bool ascending = m_sortAscending;
    std::stable_sort(m_rows.begin(), m_rows.end(), [&](const NoiseContributorRow& a, const NoiseContributorRow& b) {
        // Descending order swaps the operands instead of negating the result. Equal rows then
        // still compare as not less both ways, which the sort requires, and keep their present
        // order. With values 2 and 5 descending, the test for 5 before 2 becomes 2 < 5, which is
        // true.
        const NoiseContributorRow& first = ascending ? a : b;
        const NoiseContributorRow& second = ascending ? b : a;
        // Both number columns sort by the stored value, since a percentage is that row's shown
        // value divided by a total common to all rows.
        if (column >= 3) return first.value < second.value;
        return key(first).CompareNoCase(key(second)) < 0;
    });
    // Rewrites the grid so that its rows match m_rows again; the selection moves to the first row.
    Fill();
}

void NoiseContributorDlg::OnFormat()
{
    // A click reaches the viewer from the host: the dialog comes from the module's resources.
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    NoiseContributorOptionsDlg dialog(m_format, DefaultNoiseContributorFormat(), m_instance, m_setup, m_combinations,
                                      this);
    if (dialog.DoModal() != IDOK) return;
    m_format = dialog.GetFormat();
    // The combinations depend on the setup, not on the format, so they are not rebuilt here. The
    // new indices are checked before Load uses them.
    Validate();
    Load();
    Fill();
    WriteSummary();
}

void NoiseContributorDlg::OnExport()
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    CFileDialog dialog(FALSE, L"txt", AString(), OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                       L"Noise Contributor data (*.txt)|*.txt|", this);
    if (dialog.DoModal() != IDOK) return;
    ExportTo(dialog.GetPathName());
}

bool NoiseContributorDlg::ExportTo(const AString& path)
{
    // The text is taken from the controls, so the file has the displayed order, rounding and row
    // limit. Without a grid it holds just the summary and an empty line.
    AString text = GetDlgItemText(IDC_SUMMARY) + L"\n\n";
    CBrevixGrid* grid = Grid();
    const int columns = grid ? grid->GetColumnCount() : 0;
    // Cells are separated by tabs and the last one of a line ends it: with five columns, c = 4
    // adds the line break.
    for (int c = 0; c < columns; ++c) text += grid->GetColumnTitle(c) + (c + 1 < columns ? L"\t" : L"\n");
    for (int r = 0; grid && r < grid->GetRowCount(); ++r)
        for (int c = 0; c < columns; ++c) text += grid->GetCellText(r, c) + (c + 1 < columns ? L"\t" : L"\n");
    // The file is replaced whole (a link at its name included) or not at all, and never one
    // the command reads or a project keeps.
    const std::string refusal = outputfiles::Refusal(LongFileName(path).NativePath());
    std::string error;
    // The refusal is tested first, so a refused path is never opened for writing, and `error` is
    // filled only by an attempted write.
    if (refusal.empty() &&
        tabfile::WriteAtomically(LongFileName(path).NativePath(), text.UTF8(), &error, tabfile::LinkAtPath::kReplace))
        return true;
    const AString why = refusal.empty() ? AString(L"Cannot write the file ") + AString::FromUTF8(error)
                                        : AString(L"Not written: the file ") + AString::FromUTF8(refusal);
    // Without a desktop the failure is reported by the return value alone.
    if (IDesktop* desktop = DesktopOf(m_instance)) {
        desktop->MessageBox(why + L".", AString(), MB_ICONERROR);
        // An export that did not take place is an error of the command that asked for it.
        if (MessageWindow* messages = desktop->GetMessageHandler()) {
            BrevixMessage message(BrevixMessage::kError, 0, 0, 0, 0);
            message.SetMessageText(why);
            message.AddArgument(why);
            messages->Post(message);
        }
    }
    return false;
}

void NoiseContributorDlg::OnSelectInSchematic()
{
    if (!m_setup) return;
    if (!BRV_ASSERT_TEXT(kSource, CircuitEditorOf(m_instance), "icircuit")) return;
    CBrevixGrid* grid = Grid();
    const int row = grid ? grid->GetSelectedRow() : -1;
    // Without a selection the row is -1 and stops here. The upper bound protects the access to
    // m_rows.
    if (!BRV_ASSERT_TEXT(kSource, row >= 0 && row < static_cast<int>(m_rows.size()), "(row >= 0) && (row < maxRows)"))
        return;
    const NoiseContributorRow& r = m_rows[static_cast<size_t>(row)];
    if (!BRV_ASSERT_TEXT(kSource, r.instance, "parentICI")) return;
    // The editor comes from the row's own instance, which may be a sub-design with a schematic
    // other than that of the viewer's design.
    auto* design = dynamic_cast<DesignBase*>(r.instance->GetIDesign());
    IDesignEditor* editor = design ? design->GetEditorByName(AString(CSchematicEditor::kName)) : nullptr;
    auto* schematic = dynamic_cast<IHierarchicalDesignEditor*>(editor);
    // A missing editor also makes `schematic` null, so the test ends before `editor` is used. The
    // old selection is cleared only after the view has opened, and survives a failure.
    if (!schematic || !r.component || !editor->OpenInstanceView(r.instance)) return;
    schematic->ClearSelection();
    schematic->SelectComponent(r.component);
}

void NoiseContributorDlg::OnShowSchematicSelection()
{
    IComponent* found = nullptr;
    IDesktop* desktop = DesktopOf(m_instance);
    IDesignInstance* active = desktop ? desktop->GetActiveDesignInstance() : nullptr;
    // Rows describe the viewer's level and what lies under it, so a selection in any other active
    // design is not looked up.
    if (m_setup && active && GetDesignInstanceICircuitInstance(active) && GetDesignInstanceICircuitInstance(m_instance) &&
        (active == m_instance || IsBelow(active, m_instance))) {
        IHierarchicalDesignEditor* editor = CircuitEditorOf(active);
        if (BRV_ASSERT_TEXT(kSource, editor, "icircuit"))
            for (const SelectedObject& object : editor->GetSelection())
                if (object.component) {
                    // Objects without a component are skipped, and the first component found
                    // stands for the whole selection.
                    found = object.component;
                    break;
                }
    }
    CBrevixGrid* grid = Grid();
    int match = -1;
    // The row of that component at the active level first (a sub-design placed twice has
    // the same components at both places).
    for (size_t r = 0; found && r < m_rows.size(); ++r) {
        if (m_rows[r].component != found) continue;
        // Remembers the first row with the component as a fallback. If X1 and X2 place the same
        // sub-design and X2 is active, the row at X1 may be met first, but the row at X2 replaces
        // it and ends the search.
        if (match < 0) match = static_cast<int>(r);
        if (m_rows[r].instance == active) {
            match = static_cast<int>(r);
            break;
        }
    }
    if (grid && match >= 0 && match < grid->GetRowCount()) {
        grid->EnsureRowVisible(match);
        grid->SelectRow(match);
    } else if (grid && grid->GetSelectedRows().size() == 1) {
        // With no match a single selected row is deselected, so it does not pass for the answer; a
        // selection of several rows stays.
        grid->SelectRow(-1);
    }
    UpdateButtons();
}

void NoiseContributorDlg::ShowOnTop() { ShowWindow(SW_SHOW); }

void NoiseContributorDlg::Retarget(OrvelSimulationSetup* setup)
{
    // The same setup means nothing to do. Otherwise the format is kept, and Validate fits its
    // indices to the new setup's data.
    if (setup == m_setup) return;
    m_setup = setup;
    BuildSweepCombinations(m_setup, m_instance, m_combinations);
    Validate();
    if (CBrevixGrid* grid = Grid()) grid->DeleteAllRows();
    Load();
    Fill();
    WriteSummary();
    UpdateButtons();
    UpdateColumnColors();
}

void NoiseContributorDlg::Refresh()
{
    const bool available = IsNoiseDataAvailable(m_setup, m_instance);
    // Acts only when data have appeared or gone. When they go, the old rows and summary stay on
    // display and just turn grey.
    if (available == m_dataAvailable) return;
    m_dataAvailable = available;
    m_noDevices = GetNoiseOutputDeviceName(FindNoiseAnalysisData(m_setup, m_instance), m_format.outputDeviceIndex).empty();
    if (m_dataAvailable) {
        Validate();
        Load();
        Fill();
        WriteSummary();
    }
    UpdateColumnColors();
}

void NoiseContributorDlg::EndViewer()
{
    // Leaves the desktop's list first, so the list does not hold a viewer without a window.
    desktop_windows::Remove(this);
    DestroyWindow();
    NoiseContributorDlgOwner* owner = m_owner;
    // Cleared before the call, so a second pass through here cannot notify the owner twice. The
    // format is passed as a pointer into this object and must be copied if the owner wants to keep
    // it after the viewer is deleted.
    m_owner = nullptr;
    if (owner) owner->OnViewerClosed(this, &m_format);
}

void NoiseContributorDlg::OnOK()
{
    EndViewer();
    // The click is still being handled inside this object, so it is handed to the closed list
    // instead of being deleted here.
    ClosedViewers().emplace_back(this);
}

void NoiseContributorDlg::OnCancel()
{
    EndViewer();
    ClosedViewers().emplace_back(this);
}

void NoiseContributorDlg::RequestClose()
{
    // Frees viewers the user closed earlier; this one is not among them while its owner still
    // holds it open.
    ClosedViewers().clear();
    EndViewer();
    // Deletes at once, as the request comes from the owner and not from one of the viewer's own
    // handlers. The owner must not touch the pointer afterwards.
    delete this;
}
