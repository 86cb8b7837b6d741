// The modal format dialog of a noise-contributor viewer ("Noise Contributors Format"):
// spot or integrated noise, power or root units, the number of rows kept, the noise output
// device, spot frequency and sideband shown, and the combination of the other sweeps read.
// "Save Settings as Default" makes the settings the process-wide default of viewers opened
// later; OK hands them to the viewer.
#pragma once

#include "platform/mfc/Dialog.h"
#include "ui/tools/NoiseContributorData.h"

#include <functional>
#include <vector>

class IDesignInstance;
class OrvelBaseSimulationSetup;

// A drop-down list (or list box) that tells its dialog of each selection the user makes.
class NoiseChoiceList : public CComboBox {
public:
    std::function<void()> onSelChange;
    void OnSelChange() override
    {
        if (onSelChange) onSelChange();
    }
};

class NoiseContributorOptionsDlg : public CDialog {
public:
    enum {
        IDD = 1136,
        IDC_INTEGRATED = 1278,
        IDC_SPOT = 1280,
        IDC_MAX_ELEMENTS = 1284,
        IDC_ROOT_UNITS = 1285,
        IDC_POWER_UNITS = 1286,
        IDC_DEVICES = 1271,
        IDC_SPOT_FREQUENCIES = 1272,
        IDC_SIDEBANDS = 1273,
        IDC_OTHER_SWEEPS = 1003,
        IDC_SWEEP_VALUES = 1274,
        IDC_SAVE_DEFAULT = 3,
    };

    NoiseContributorOptionsDlg(const NoiseContributorFormat& format, NoiseContributorFormat& defaults,
                               IDesignInstance* instance, OrvelBaseSimulationSetup* setup,
                               const std::vector<SweepCombination>& combinations, CWnd* parent = nullptr);

    BOOL OnInitDialog() override;
    void OnOK() override;

    // The edited format (after OK).
    const NoiseContributorFormat& GetFormat() const { return m_format; }

    // The flat combination index and the per-sweep value indices (the first sweep slowest).
    static std::vector<int> DecodeSweepIndex(int index, const std::vector<int>& counts);
    static int EncodeSweepIndex(const std::vector<int>& indices, const std::vector<int>& counts);

private:
    void OnSaveDefault();
    // The controls read into a format; false (with the message) for a bad maximum.
    bool Accept(NoiseContributorFormat& out);
    void FillSidebands();
    void FillOtherSweeps();
    void FillSweepValues();
    void OnSpotFrequencyChanged();
    void OnSweepValueChanged();
    const SweepCombination& CurrentCombination() const;

    NoiseContributorFormat m_format;
    NoiseContributorFormat& m_defaults;
    IDesignInstance* m_instance;
    OrvelBaseSimulationSetup* m_setup;
    const std::vector<SweepCombination>& m_combinations;
    std::vector<AString> m_otherSweepNames;
    std::vector<int> m_otherSweepCounts;
    std::vector<int> m_otherSweepIndexes;
    std::vector<double> m_frequencies;
    NoiseChoiceList m_devices, m_spotFrequencies, m_sidebands, m_otherSweeps, m_sweepValues;

    DECLARE_MESSAGE_MAP()
};
