/*
 * Lets the user edit a private copy of a viewer's format, which is handed back on OK or written to
 * the shared defaults on request. OnInitDialog fills the lists from the setup's solution data;
 * later selections update m_format and refill the lists that depend on it. The names, counts and
 * value indexes of the other sweeps are parallel vectors, joined into the flat otherSweepIndex by
 * EncodeSweepIndex. Accept turns the controls into a finished format. The defaults and the
 * combinations are held by reference and must outlive the dialog.
 */
#include "ui/tools/NoiseContributorOptionsDlg.h"

#include "engine/OrvelBaseSimulationSetup.h"
#include "engine/OrvelBaseSolution.h"
#include "extract/OrvelSimDataExtractor.h"
#include "platform/host/core/Assert.h"
#include "platform/host/core/StringTable.h"
#include "platform/host/design/DesignBase.h"
#include "platform/host/design/DesignInstance.h"
#include "platform/host/design/Desktop.h"
#include "platform/host/values/Sweep.h"

#include <climits>

namespace {

const char kSource[] = "NoiseContributorOptionsDlg";

// A decimal integer (blanks around it and a sign allowed); false for any other text or one
// beyond the int range.
bool ParseDecimal(const AString& text, int& value)
{
    const AString t = text.Trimmed();
    size_t at = 0;
    const bool negative = !t.empty() && t[0] == L'-';
    if (!t.empty() && (t[0] == L'-' || t[0] == L'+')) at = 1;
    // Empty text and a sign on its own end here, with value left as it was.
    if (at >= t.size()) return false;
    long long v = 0;
    for (; at < t.size(); ++at) {
        if (t[at] < L'0' || t[at] > L'9') return false;
        v = v * 10 + (t[at] - L'0');
        // Checked after each digit, so v is at most INT_MAX before the next multiplication and
        // cannot overflow a long long however long the text is.
        if (v > INT_MAX) return false;
    }
    value = static_cast<int>(negative ? -v : v);
    return true;
}

}  // namespace

BEGIN_MESSAGE_MAP(NoiseContributorOptionsDlg, CDialog)
ON_BN_CLICKED(NoiseContributorOptionsDlg::IDC_SAVE_DEFAULT, OnSaveDefault)
END_MESSAGE_MAP()

NoiseContributorOptionsDlg::NoiseContributorOptionsDlg(const NoiseContributorFormat& format,
                                                       NoiseContributorFormat& defaults, IDesignInstance* instance,
                                                       OrvelBaseSimulationSetup* setup,
                                                       const std::vector<SweepCombination>& combinations, CWnd* parent)
    : CDialog(IDD, parent),
      m_format(format),
      m_defaults(defaults),
      m_instance(instance),
      m_setup(setup),
      m_combinations(combinations)
{
}

// Splits the flat index like a mixed-radix number, with the last sweep as the fastest digit. With
// counts {3, 4}, index 6 gives 6 % 4 = 2 for the second sweep and 6 / 4 = 1 for the first, so {1,
// 2}.
std::vector<int> NoiseContributorOptionsDlg::DecodeSweepIndex(int index, const std::vector<int>& counts)
{
    std::vector<int> indices(counts.size(), 0);
    if (counts.empty()) return indices;
    for (size_t k = counts.size() - 1; k > 0; --k) {
        // A sweep without values keeps index 0; using its count would be a division by zero.
        if (counts[k] <= 0) continue;
        indices[k] = index % counts[k];
        index /= counts[k];
    }
    // The first sweep takes what is left without a modulo, so an index past the last combination
    // can leave a value of counts[0] or more here.
    indices[0] = index;
    return indices;
}

// Reverses DecodeSweepIndex by multiplying up from the first sweep: {1, 2} with counts {3, 4}
// gives 1 * 4 + 2 = 6. The shorter vector ends the loop, and empty vectors give 0.
int NoiseContributorOptionsDlg::EncodeSweepIndex(const std::vector<int>& indices, const std::vector<int>& counts)
{
    int r = 0;
    for (size_t k = 0; k < indices.size() && k < counts.size(); ++k) r = r == 0 ? indices[k] : r * counts[k] + indices[k];
    return r;
}

const SweepCombination& NoiseContributorOptionsDlg::CurrentCombination() const
{
    // Static, because the returned reference has to stay valid when the index is outside the
    // combinations.
    static const SweepCombination kNone;
    return IsBelowCount(m_format.otherSweepIndex, m_combinations.size())
               ? m_combinations[static_cast<size_t>(m_format.otherSweepIndex)]
               : kNone;
}

BOOL NoiseContributorOptionsDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_devices.SubclassDlgItem(IDC_DEVICES, this);
    m_spotFrequencies.SubclassDlgItem(IDC_SPOT_FREQUENCIES, this);
    m_sidebands.SubclassDlgItem(IDC_SIDEBANDS, this);
    m_otherSweeps.SubclassDlgItem(IDC_OTHER_SWEEPS, this);
    m_sweepValues.SubclassDlgItem(IDC_SWEEP_VALUES, this);
    m_spotFrequencies.onSelChange = [this] { OnSpotFrequencyChanged(); };
    m_otherSweeps.onSelChange = [this] { FillSweepValues(); };
    m_sweepValues.onSelChange = [this] { OnSweepValueChanged(); };
    SetDlgItemText(IDC_MAX_ELEMENTS, AString::Format(L"%d", m_format.maxElements));

    // 1. Devices and the unit labels of the chosen device.
    OrvelSolutionBaseData* data = FindNoiseAnalysisData(m_setup, m_instance);
    std::vector<AString> devices;
    GetNoiseOutputDevices(data, devices);
    // A current output is measured in amperes, so both unit labels are replaced; otherwise the
    // dialog template's own texts stay.
    if (IsBelowCount(m_format.outputDeviceIndex, devices.size()) &&
        IsCurrentNoiseOutput(devices[static_cast<size_t>(m_format.outputDeviceIndex)])) {
        SetDlgItemText(IDC_ROOT_UNITS, L"A/sqrt Hz");
        SetDlgItemText(IDC_POWER_UNITS, L"A^2/Hz");
    }
    CheckRadioButton(IDC_ROOT_UNITS, IDC_POWER_UNITS, m_format.rootUnits ? IDC_ROOT_UNITS : IDC_POWER_UNITS);
    for (const AString& device : devices) m_devices.AddString(device);
    m_devices.SetCurSel(m_format.outputDeviceIndex);
    // 2. Spot or integrated.
    CheckRadioButton(IDC_INTEGRATED, IDC_SPOT, m_format.spotNoise ? IDC_SPOT : IDC_INTEGRATED);
    // 3. The other sweeps: names from the first combination, their value counts, the chosen values.
    if (!CurrentCombination().empty() && !m_combinations.empty()) {
        OrvelBaseSolution* solution = m_setup ? m_setup->GetSolution() : nullptr;
        OrvelSimDataExtractor* extractor = solution ? solution->GetDataExtractor() : nullptr;
        for (const auto& [name, value] : m_combinations.front()) {
            m_otherSweepNames.push_back(name);
            SweepBase* sweep = extractor ? extractor->GetSweep(name) : nullptr;
            std::vector<double> values;
            // Without an extractor or a sweep of that name, the count comes from the analysis
            // data; with neither it is 0, which DecodeSweepIndex never divides by.
            if (!sweep && data) data->GetSweepValues(name, values);
            m_otherSweepCounts.push_back(static_cast<int>(sweep ? sweep->GetValues().size() : values.size()));
        }
        m_otherSweepIndexes = DecodeSweepIndex(m_format.otherSweepIndex, m_otherSweepCounts);
    }
    // 4. Spot frequencies; 5. sidebands; 6. other sweeps; 7. the selected sweep's values.
    GetNoiseFrequencies(m_setup, m_instance, CurrentCombination(), m_frequencies);
    for (double f : m_frequencies) m_spotFrequencies.AddString(NoiseFrequencyText(f));
    m_spotFrequencies.SetCurSel(m_format.spotFrequencyIndex);
    // This order matters: the sidebands need m_frequencies, and the sweep values need the
    // selection that FillOtherSweeps makes.
    FillSidebands();
    FillOtherSweeps();
    FillSweepValues();
    return TRUE;
}

void NoiseContributorOptionsDlg::FillSidebands()
{
    m_sidebands.ResetContent();
    std::vector<double> sidebands;
    GetSidebandFrequencies(FindNoiseAnalysisData(m_setup, m_instance), CurrentCombination(), m_frequencies,
                           m_format.spotFrequencyIndex, sidebands);
    for (double f : sidebands) m_sidebands.AddString(NoiseFrequencyText(f));
    m_sidebands.SetCurSel(m_format.sidebandIndex);
    m_sidebands.EnableWindow(!sidebands.empty());
}

void NoiseContributorOptionsDlg::FillOtherSweeps()
{
    // Read before ResetContent clears it, so that the same sweep stays selected when the lines are
    // rebuilt after a change of value; with no selection yet, the first line is taken.
    const int selected = std::max(m_otherSweeps.GetCurSel(), 0);
    m_otherSweeps.ResetContent();
    std::vector<AString> lines;
    if (!CurrentCombination().empty()) {
        FormatSweepCombination(m_setup, m_instance, CurrentCombination(), lines);
        for (const AString& line : lines) m_otherSweeps.AddString(line);
        m_otherSweeps.SetCurSel(selected);
        m_otherSweeps.EnableWindow(TRUE);
    } else {
        AString none;
        LoadResString(none, 55566);
        m_otherSweeps.AddString(none);
        m_otherSweeps.EnableWindow(FALSE);
    }
}

// Shows the values of the sweep selected in the other-sweeps list and selects the one stored in
// m_otherSweepIndexes. The list position serves as the index into the names and indexes, so the
// lines must keep the order of m_otherSweepNames.
void NoiseContributorOptionsDlg::FillSweepValues()
{
    const int selected = m_otherSweeps.GetCurSel();
    if (selected < 0 || m_otherSweepNames.empty()) {
        m_sweepValues.EnableWindow(FALSE);
        return;
    }
    if (!BRV_ASSERT_TEXT(kSource, IsBelowCount(selected, m_otherSweepIndexes.size()),
                         "(unsigned int)selectedIndex < mOtherSweepIndexes.size()"))
        return;
    const AString& name = m_otherSweepNames[static_cast<size_t>(selected)];
    std::vector<double> values;
    if (OrvelSolutionBaseData* data = FindNoiseAnalysisData(m_setup, m_instance)) data->GetSweepValues(name, values);
    m_sweepValues.ResetContent();
    m_sweepValues.EnableWindow(TRUE);
    for (double v : values) m_sweepValues.AddString(SweepValueText(m_instance, name, v));
    const int chosen = m_otherSweepIndexes[static_cast<size_t>(selected)];
    if (BRV_ASSERT_TEXT(kSource, IsBelowCount(chosen, values.size()), "mOtherSweepIndexes[selectedIndex] < values.size()"))
        m_sweepValues.SetCurSel(chosen);
}

void NoiseContributorOptionsDlg::OnSweepValueChanged()
{
    const int entry = m_sweepValues.GetCurSel();
    const int selected = m_otherSweeps.GetCurSel();
    if (entry < 0 || !IsBelowCount(selected, m_otherSweepIndexes.size())) return;
    m_otherSweepIndexes[static_cast<size_t>(selected)] = entry;
    // With counts {3, 4} and indexes {1, 2}, choosing entry 3 for the second sweep gives 1 * 4 + 3
    // = 7, and CurrentCombination then looks up combination 7.
    m_format.otherSweepIndex = EncodeSweepIndex(m_otherSweepIndexes, m_otherSweepCounts);
    FillOtherSweeps();
}

void NoiseContributorOptionsDlg::OnSpotFrequencyChanged()
{
    m_format.spotFrequencyIndex = m_spotFrequencies.GetCurSel();
    // Stored before FillSidebands empties the list, which then selects the same position among the
    // new frequency's sidebands.
    m_format.sidebandIndex = m_sidebands.GetCurSel();
    FillSidebands();
}

// Validates the only free text, the maximum, before touching out, so a refusal leaves the caller's
// format as it was.
bool NoiseContributorOptionsDlg::Accept(NoiseContributorFormat& out)
{
    int maximum = 0;
    if (!ParseDecimal(GetDlgItemText(IDC_MAX_ELEMENTS), maximum) || maximum < 1) {
        AString text;
        LoadResString(text, 55557);
        auto* design = m_instance ? dynamic_cast<DesignBase*>(m_instance->GetIDesign()) : nullptr;
        if (IDesktop* desktop = design ? design->GetDesktop() : nullptr)
            desktop->MessageBox(text, AString(), MB_OK);
        else
            MessageBox(text);
        GotoDlgCtrl(GetDlgItem(IDC_MAX_ELEMENTS));
        return false;
    }
    out = m_format;
    out.maxElements = maximum;
    out.spotNoise = IsDlgButtonChecked(IDC_SPOT) == BST_CHECKED;
    out.rootUnits = IsDlgButtonChecked(IDC_ROOT_UNITS) == BST_CHECKED;
    out.outputDeviceIndex = m_devices.GetCurSel();
    out.spotFrequencyIndex = m_spotFrequencies.GetCurSel();
    out.sidebandIndex = m_sidebands.GetCurSel();
    out.otherSweepIndex = m_otherSweepNames.empty() ? 0 : EncodeSweepIndex(m_otherSweepIndexes, m_otherSweepCounts);
    return true;
}

// Replaces the defaults only when Accept succeeds; the dialog stays open and m_format is not
// changed.
void NoiseContributorOptionsDlg::OnSaveDefault()
{
    NoiseContributorFormat accepted;
    if (Accept(accepted)) m_defaults = accepted;
}

void NoiseContributorOptionsDlg::OnOK()
{
    NoiseContributorFormat accepted;
    if (!Accept(accepted)) return;
    m_format = accepted;
    CDialog::OnOK();
}
