// The "HB Advanced" dialog of the harmonic-balance options page: solver switches, the
// initial guess with the stop time and step of its transient kinds, and the continuation
// with its step limit. The page fills its settings and takes them back after OK.
#pragma once

#include "platform/mfc/Dialog.h"
#include "platform/mfc/SpinButton.h"
#include "ui/setup/AnalysisOptionsPage.h"

// The harmonic-balance settings that only the advanced dialog shows, with their defaults.
struct HBAdvancedSettings {
    int stronglyNonlinear = 0;
    int preconditioner = 1;
    bool powerOfTwo = true;
    bool memoryOverSpeed = false;
    AString initialGuess;
    double transientStopTime = 0;
    double transientStep = 0;
    double fewerTonesStopTime = 0;
    double fewerTonesStep = 0;
    AString continuation;
    double maxH = 5000;
};

class CHBOptionsAdvanced : public CDialog {
public:
    enum { IDD = 501 };
    enum {
        IDC_STRONGLY_NONLINEAR = 2083,
        IDC_STRONGLY_NONLINEAR_SPIN = 1208,
        IDC_PRECONDITIONER = 1203,
        IDC_PRECONDITIONER_SPIN = 1204,
        IDC_MEMORY_OVER_SPEED = 2084,
        IDC_POWER_OF_TWO = 2087,
        IDC_INITIAL_GUESS = 2080,
        IDC_TRANSIENT_STOP_TIME = 2088,
        IDC_TRANSIENT_STEP = 2090,
        IDC_FEWER_TONES_STOP_TIME = 2089,
        IDC_FEWER_TONES_STEP = 2091,
        IDC_CONTINUATION = 2081,
        IDC_MAX_H = 2085,
        IDC_STOP_TIME_LABEL = 1209,
        IDC_STEP_LABEL = 1210,
        IDC_MAX_H_LABEL = 1211,
    };
    // The drop-downs' entries, in list order (not sorted).
    static constexpr int kInitialGuessCount = 5;
    static const wchar_t* const kInitialGuessNames[kInitialGuessCount];
    static constexpr int kContinuationCount = 2;
    static const wchar_t* const kContinuationNames[kContinuationCount];
    static const wchar_t* const kTransient;            // "transient"
    static const wchar_t* const kFewerTonesTransient;  // "fewer_tones_transient"
    static const wchar_t* const kPseudoTransient;      // "pseudo_transient"
    static constexpr double kDefaultMaxH = 5000;

    explicit CHBOptionsAdvanced(CWnd* parent = nullptr) : CDialog(IDD, parent) {}

    // Shows the settings, fills and selects both lists, applies their layout rules and
    // sets the spin ranges (0 to 2, 1 to 3).
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    // Reads every control (a malformed number keeps the dialog open); closing, the
    // settings of the methods not chosen go back to their defaults.
    void OnOK() override;

    HBAdvancedSettings m_settings;

private:
    // Shows the stop time and step of the selected transient kind, or neither.
    void ApplyInitialGuessLayout();
    // Shows Max_h for the pseudo-transient continuation only.
    void ApplyContinuationLayout();
    void Show(int id, bool shown);

    COptionsComboBox m_initialGuess;
    COptionsComboBox m_continuation;
    CSpinButtonCtrl m_nonlinearSpin;
    CSpinButtonCtrl m_preconditionerSpin;
};
