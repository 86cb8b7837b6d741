// The oscillator analysis of one fundamental tone: the tone, its highest harmonic and,
// when asked for, the oscillator noise at one harmonic swept over the noise frequency
// "FNoi". It writes one ".OSC" statement into the netlist. The pieces the oscillator kinds
// share (noise lines, sweep lines, the initial-guess test) are here too.
#pragma once

#include "setups/OrvelSimSetup.h"
#include "setups/TVNoiseSetup.h"  // NoiseFilterTexts

class COrvelSimDesign;

// Reads the arguments of a stored function item in order into fields: a field whose
// argument is missing from the end keeps its value, and the first argument that does not
// read as its field's type stops the reading (that field and the later ones keep theirs).
class ArgumentReader {
public:
    explicit ArgumentReader(const io::CBlock_func& item) : m_item(item) {}
    // True when the next argument was there and read into `field`.
    template <class T>
    bool operator()(T& field)
    {
        if (m_failed || m_next >= m_item.Size())
            return false;
        T value{};
        if (!m_item[m_next++].value.Query(value)) {
            m_failed = true;
            return false;
        }
        field = value;
        return true;
    }
    // Whether the item held at least one argument and none of those asked for failed.
    bool AllRead() const { return m_item.Size() > 0 && !m_failed; }

private:
    const io::CBlock_func& m_item;
    size_t m_next = 0;
    bool m_failed = false;
};

// True when the setup names a solution-options block of its manager (ignoring case) that
// overrides "osc_initial_guess" with exactly "freq_sweep".
bool OptionsAskForFrequencySweepGuess(COrvelSimSetup& setup);
// With noise on: "+ HARMONIC_NUMBER=<n> \n", then "+ NOISE_OUTPUT=[...] \n" when the setup
// has noise outputs. Nothing with noise off.
AString OscillatorNoiseLines(COrvelSimSetup& setup, bool noise, int harmonicNumber);
// Appends the noise frequency "FNoi", then the temperature variable; returns the vector's size.
int AppendOscillatorIntrinsics(std::vector<Variable*>& variables);
// The sweep lines of an oscillator analysis: the noise-frequency ("FNoi") line first,
// without a variable name, then "+ SWEEP" and the other sweeps' lines.
AString OscillatorSweepLines(COrvelSimSetup& setup);

class COscillatorSetup : public COrvelSimSetup {
public:
    static constexpr int kType = 21;
    static constexpr int kIconId = 1194;

    explicit COscillatorSetup(COrvelSimDesign* design, bool mostDerived = true);

    MUndoableObject* Clone() override;
    // From another oscillator setup: the setup part, the name and the seven fields.
    void Assign(MUndoableObject* source) override;
    // The ".OSC" statement, then the setup's option lines and ".alter" sections.
    void GetNetlistText(AString& text) override;
    // The value texts of its fields (GetValueError).
    void GetValueTexts(std::vector<ValueText>& texts) const override;
    using COrvelSimSetup::GetNetlistText;
    void GetStatementTexts(std::vector<StatementText>& texts) const override;
    // 0 when the block read; 1 (the block is unusable) without "OscillatorData" or when
    // one of its arguments does not read.
    io::ReadError ReadFromBlock(const io::CBlock& block) override;
    bool Write(io::CBlock& block) override;
    AString GetAddScriptCommand() override { return AString(L"AddOscillatorAnalysis"); }
    AString GetEditScriptCommand() override { return AString(L"EditOscillatorAnalysis"); }

    IItem* CreateTreeItem(CCSCircuitItem* instance) override;
    AString GetNetlistKeyword() override { return AString(L".OSC"); }
    AString GetTypeName() override { return AString(L"Oscillator"); }
    int GetAnalysisKind() override { return kAnalysisOSC; }
    int GetOptionGroup() override { return 4; }
    bool IsNoiseEnabled() override { return m_noise; }
    bool UsesFrequencySweepInitialGuess() override { return OptionsAskForFrequencySweepGuess(*this); }
    void GetMaxHarmonics(std::vector<int>& harmonics) override { harmonics.push_back(m_maxHarmonic); }
    // Its tone is the guess the engine starts from: the result holds the oscillation found.
    void GetToneTexts(std::vector<AString>& tones) override { tones.emplace_back(); }
    AString GetHarmonicsText() override { return m_harmonicsText; }
    void SetHarmonicsText(const AString& text) override { m_harmonicsText = text; }
    AString GetNoiseFilterText(int number) override { return m_noiseFilterTexts.Get(number); }
    void SetNoiseFilterText(const AString& text, int number) override { m_noiseFilterTexts.Set(text, number); }
    int GetIntrinsicVariables(std::vector<Variable*>& variables) override { return AppendOscillatorIntrinsics(variables); }

    // Appends the noise-frequency line and the other sweeps' lines.
    void GetSweepLines(AString& text) { text += OscillatorSweepLines(*this); }
    using COrvelSimSetup::GetSweepLines;

    AString GetTone() const { return m_tone; }
    void SetTone(const AString& tone) { m_tone = tone; }
    int GetMaxHarmonic() const { return m_maxHarmonic; }
    void SetMaxHarmonic(int harmonic) { m_maxHarmonic = harmonic; }
    int GetHarmonicNumber() const { return m_harmonicNumber; }
    void SetHarmonicNumber(int harmonic) { m_harmonicNumber = harmonic; }
    bool GetNoise() const { return m_noise; }
    void SetNoise(bool noise) { m_noise = noise; }

private:
    AString m_tone = AString(L"1GHz");
    int m_maxHarmonic = 7;
    int m_harmonicNumber = 1;
    bool m_noise = false;
    AString m_harmonicsText;
    NoiseFilterTexts m_noiseFilterTexts;
};
