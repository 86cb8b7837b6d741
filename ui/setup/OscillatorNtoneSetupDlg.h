// The setup wizard's page of an N-tone oscillator setup: the oscillator tones ("F1", ...)
// and the driven tones ("RF1", ...), each set with its highest harmonics and edited in the
// tone editor, and the optional noise calculation at one harmonic with its "FNoi" row.
#pragma once

#include "setups/OscillatorNtoneSetup.h"
#include "ui/setup/AnalysisSetupPage.h"
#include "ui/setup/OscillatorSetupDlg.h"
#include "ui/setup/PageTones.h"

class COscillatorNtoneSetupDlg : public TAnalysisSetupPage<COscillatorNtoneSetup> {
    DECLARE_DYNCREATE(COscillatorNtoneSetupDlg)

public:
    enum {
        IDD = 519,
        IDC_OSCILLATOR_COUNT = 1255,
        IDC_EDIT_OSCILLATOR_TONES = 1254,
        IDC_DRIVEN_COUNT = 1253,
        IDC_EDIT_DRIVEN_TONES = 1237,
    };
    // The tone editor's captions of the two sets.
    static const wchar_t* const kOscillatorCaption;  // "Edit Oscillator Tones/Max Harmonic number"
    static const wchar_t* const kDrivenCaption;      // "Edit Driven Tones/Max Harmonic number"

    COscillatorNtoneSetupDlg(COrvelSimSetup* setup, IDesignInstance* instance, bool newSetup);
    // Empty: no setup, no instance.
    COscillatorNtoneSetupDlg() : COscillatorNtoneSetupDlg(nullptr, nullptr, false) {}
    ~COscillatorNtoneSetupDlg() override;

    // With noise on, a harmonic number below 1 keeps the page.
    bool CheckPage() override { return m_noise.CheckAtFinish(); }
    // The oscillator tones' highest harmonics in map order, then the driven tones' (0 for
    // one that is no integer).
    void GetMaxHarmonics(std::vector<int>& harmonics) override;
    void DoDataExchange(CDataExchange* dx) override;

    const SPageTones& GetOscillatorTones() const { return m_oscillator; }
    const SPageTones& GetDrivenTones() const { return m_driven; }
    const COscillatorNoiseFields& GetNoiseFields() const { return m_noise; }

protected:
    // The noise fields; the two tone sets, each starting with one tone at "1Ghz" with the
    // highest harmonic 7 ("F1", "RF1") when the setup has none.
    void LoadOwnFields() override;
    // The counts are shown only; the noise switch.
    void UpdateEnabling() override;
    // The noise harmonic number and switch, then the oscillator set (count, map, tones)
    // and the driven set.
    void ApplyOwnFields() override;

private:
    void OnNoiseClicked() { m_noise.Switch(); }
    void OnEditOscillatorTones() { EditTones(m_oscillator, kOscillatorCaption, L"F", IDC_OSCILLATOR_COUNT); }
    void OnEditDrivenTones() { EditTones(m_driven, kDrivenCaption, L"RF", IDC_DRIVEN_COUNT); }
    // The tone editor on one set (new rows named prefix + row number); on OK the set's
    // count control shows its new count (the other fields keep what the user typed).
    void EditTones(SPageTones& tones, const wchar_t* caption, const wchar_t* prefix, int countId);

    COscillatorNoiseFields m_noise{*this};
    SPageTones m_oscillator;
    SPageTones m_driven;

    DECLARE_MESSAGE_MAP()
};
