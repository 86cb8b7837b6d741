// The " Oscillator Options" page of the option sheet: the oscillator analyses' initial
// guess (a transient with its stop time and step, or a frequency sweep with its start,
// end and number of steps) and nonlinear method. The settings of the chosen initial guess
// are written explicitly, those of the others go back to their defaults; the older step
// option is read once and removed.
#pragma once

#include <memory>

#include "platform/host/values/Value.h"
#include "ui/setup/AnalysisOptionsPage.h"
#include "ui/setup/ValueEdit.h"

class COscillatorOptions : public CAnalysisOptionsPage {
public:
    enum { IDD = 514 };
    enum {
        IDC_STOP_TIME = 1192,
        IDC_STEP = 1291,
        IDC_NUMBER_OF_STEPS = 1190,
        IDC_INITIAL_GUESS = 1183,
        IDC_NONLINEAR_METHOD = 1191,
        IDC_RESULT_AS_INITIAL_GUESS = 1264,
        IDC_FREQUENCY_START = 1189,
        IDC_FREQUENCY_START_UNIT = 1259,
        IDC_FREQUENCY_END = 1198,
        IDC_FREQUENCY_END_UNIT = 1258,
        IDC_GUESS_FRAME = 1184,
        IDC_FIRST_LABEL = 1185,
        IDC_SECOND_LABEL = 1186,
        IDC_NUMBER_OF_STEPS_LABEL = 1187,
    };
    // The drop-downs' entries, in list order (not sorted).
    static constexpr int kInitialGuessCount = 3;
    static const wchar_t* const kInitialGuessNames[kInitialGuessCount];
    static constexpr int kMethodCount = 3;
    static const wchar_t* const kMethodNames[kMethodCount];
    static const wchar_t* const kTransient;          // "transient"
    static const wchar_t* const kFrequencySweep;     // "freq_sweep"
    static constexpr double kDefaultStart = 1e9;     // the sweep's defaults, in unit code 90
    static constexpr double kDefaultEnd = 5e9;
    static constexpr int kDefaultNumberOfSteps = 1000;

    // The set is not owned.
    explicit COscillatorOptions(CAnalysisOptions* options);
    ~COscillatorOptions() override;

    // Makes the frequency fields' validator on the first opening (plain numbers with an
    // optional frequency unit, any range), fills both lists, then loads.
    BOOL OnInitDialog() override;
    // Loads the fields, shows them, selects the lists' entries by value and applies the
    // layout of the initial guess.
    void LoadFromOptions() override;
    // Saving, the frequency fields must hold valid texts while the sweep is the guess.
    void DoDataExchange(CDataExchange* dx) override;
    CAnalysisOptions* GetOptions() const { return m_pOptions; }
    CValueValidation* GetValidation() const { return m_validation.get(); }

    double m_stopTime = 0;
    double m_step = 0;
    int m_numberOfSteps = kDefaultNumberOfSteps;
    AString m_initialGuess;
    AString m_nonlinearMethod;
    bool m_resultAsInitialGuess = false;
    Value m_start;
    Value m_end;

protected:
    void StoreOptions() override;

private:
    // Shows the frame, its labels and the group of the selected initial guess.
    void ApplyLayout();
    void Show(int id, bool shown);

    CAnalysisOptions* m_pOptions;
    std::unique_ptr<CValueValidation> m_validation;
    CValueEdit m_startEdit;
    CValueEdit m_endEdit;
    CUnitCombo m_startUnit;
    CUnitCombo m_endUnit;
    COptionsComboBox m_initialGuessList;
    COptionsComboBox m_methodList;
};
