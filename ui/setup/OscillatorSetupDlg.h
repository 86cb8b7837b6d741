// The setup wizard's page of a one-tone oscillator setup: the maximum harmonic number, the
// initial guess of the oscillation frequency, and the optional noise calculation at one
// harmonic, which brings the noise frequency "FNoi" into the sweeps grid as a fixed row.
#pragma once

#include "setups/OscillatorSetup.h"
#include "ui/setup/AnalysisSetupPage.h"
#include "ui/setup/HarmonicNumberField.h"

// The noise calculation of the oscillator pages: the switch, the harmonic number with its
// spin control, and the noise-output controls that apply only with noise on.
class COscillatorNoiseFields {
public:
    enum {
        IDC_NOISE = 1373,
        IDC_HARMONIC_LABEL = 1223,
        IDC_HARMONIC = 1224,
        IDC_HARMONIC_SPIN = 1225,
        IDC_NOISE_LABEL = 1212,
    };
    // The noise frequency swept by a noise calculation.
    static const wchar_t* const kNoiseVariable;  // "FNoi"

    explicit COscillatorNoiseFields(OrvelSimSetupPP& page);

    // The switch first (its rule holds even when the number does not read), then the
    // harmonic number.
    void Exchange(CDataExchange* dx);
    // From the setup: the harmonic number and the switch; the spin range.
    template <class Setup>
    void Load(const Setup& setup)
    {
        harmonicNumber = setup.GetHarmonicNumber();
        noise = setup.GetNoise();
        m_harmonic.InitSpin();
    }
    // The switch clicked (and once when the page opens): the controls are read; the
    // harmonic number and the noise-output controls are enabled exactly with noise on;
    // noise on puts "FNoi" into the grid as the second row (a fixed, movable variable with
    // the setup's or the remembered sweep), noise off takes the row out and remembers its
    // sweep.
    void Switch();
    // With noise on, a harmonic number below 1 keeps the page (see CHarmonicNumberField).
    bool CheckAtFinish() { return !noise || m_harmonic.CheckAtFinish(); }
    // Into the setup: the harmonic number, then the switch.
    template <class Setup>
    void Apply(Setup& setup) const
    {
        setup.SetHarmonicNumber(harmonicNumber);
        setup.SetNoise(noise);
    }

    bool noise = false;
    int harmonicNumber = 1;

private:
    OrvelSimSetupPP& m_page;
    CHarmonicNumberField m_harmonic;
};

class COscillatorSetupDlg : public TAnalysisSetupPage<COscillatorSetup> {
    DECLARE_DYNCREATE(COscillatorSetupDlg)

public:
    enum {
        IDD = 513,
        IDC_MAX_HARMONIC = 1343,
        IDC_MAX_HARMONIC_SPIN = 1340,
        IDC_TONE = 1168,
    };
    enum { IDS_INVALID_DATA = 38539 };

    COscillatorSetupDlg(COrvelSimSetup* setup, IDesignInstance* instance, bool newSetup);
    // Empty: no setup, no instance.
    COscillatorSetupDlg() : COscillatorSetupDlg(nullptr, nullptr, false) {}
    ~COscillatorSetupDlg() override;

    // The harmonic numbers below 1 and the tone check: a tone that is no value shows the
    // setup's tone again, says "Invalid data found." and keeps the page, so that Finish
    // never stores a guess other than the one the page shows.
    bool CheckPage() override;
    void GetMaxHarmonics(std::vector<int>& harmonics) override { harmonics.push_back(m_maxHarmonic); }
    void DoDataExchange(CDataExchange* dx) override;

    const COscillatorNoiseFields& GetNoiseFields() const { return m_noise; }

protected:
    // The spin ranges, the maximum harmonic number, the noise fields and the tone.
    void LoadOwnFields() override;
    // The noise switch.
    void UpdateEnabling() override { m_noise.Switch(); }
    // The maximum harmonic number, the noise harmonic number, the noise switch and the tone.
    void ApplyOwnFields() override;

private:
    void OnNoiseClicked() { m_noise.Switch(); }
    // Leaving the tone for anything but Cancel runs the tone check.
    void OnToneLeave(CWnd* newWnd);
    // The tone check: false (the edit shows the setup's tone again, with the message) when
    // the edit's text is no frequency; true while the page is not initialised or another
    // one-tone oscillator page checks its tone.
    bool CheckTone();

    // A tone check of a one-tone oscillator page runs (its message may move the focus).
    static bool s_toneCheckRunning;

    int m_maxHarmonic = 7;
    CHarmonicNumberField m_maxHarmonicField{*this, IDC_MAX_HARMONIC, IDC_MAX_HARMONIC_SPIN, m_maxHarmonic};
    COscillatorNoiseFields m_noise{*this};
    CLeaveNotifyEdit m_toneEdit;
    AString m_tone;

    DECLARE_MESSAGE_MAP()
};
