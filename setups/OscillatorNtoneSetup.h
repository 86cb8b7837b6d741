// The oscillator analysis of several tones: the oscillator tones and the driven tones,
// each with its highest harmonic, and, when asked for, the oscillator noise at one
// harmonic swept over the noise frequency "FNoi". It writes one ".OSC" statement.
#pragma once

#include <vector>

#include "setups/MultiToneText.h"
#include "setups/OscillatorSetup.h"

class COrvelSimDesign;

// Inserts the entries of `from` into `to` one by one; a key `to` holds keeps its value.
void CopyToneMaxkEntries(const MaxkMap& from, MaxkMap& to);
// Reads a stored tone set like ReadToneValues, except that a set stored without any
// entry (both items absent or without arguments) reads back empty instead of as one
// default tone: reopening a project must not add a tone to its analysis. A set the block
// gives replaces the map and list held; a set it does not give leaves them.
int ReadStoredToneSet(const io::CBlock& block, const AString& mapItem, const AString& listItem, MaxkMap& maxk,
                      std::vector<AString>& tones);
// Writes a tone set as two function items: the map's key and harmonic pairs, the tones.
void WriteToneSet(io::CBlock& block, const wchar_t* mapItem, const MaxkMap& maxk, const wchar_t* listItem,
                  const std::vector<AString>& tones);
// "+ MAXK=[...]\n" for a map with entries, then "+ TONES=[...]\n" for a tone list with
// entries (no blank before the line breaks).
AString OscillatorToneLines(const MaxkMap& maxk, const std::vector<AString>& tones);

class COscillatorNtoneSetup : public COrvelSimSetup {
public:
    static constexpr int kType = 23;
    static constexpr int kIconId = 1194;

    explicit COscillatorNtoneSetup(COrvelSimDesign* design, bool mostDerived = true);

    MUndoableObject* Clone() override;
    // From another N-tone oscillator setup: the setup part, the name and every field.
    void Assign(MUndoableObject* source) override;
    // The ".OSC" statement, then the setup's option lines and ".alter" sections.
    void GetNetlistText(AString& text) override;
    using COrvelSimSetup::GetNetlistText;
    // The texts written unquoted into the statement.
    void GetStatementTexts(std::vector<StatementText>& texts) const override;
    // The value texts of its fields (GetValueError).
    void GetValueTexts(std::vector<ValueText>& texts) const override;
    // 0 when the block read; 1 (the block is unusable) without "OscillatorNtoneData" or
    // when one of its arguments does not read.
    io::ReadError ReadFromBlock(const io::CBlock& block) override;
    bool Write(io::CBlock& block) override;
    AString GetAddScriptCommand() override { return AString(L"AddOscillatorNtoneAnalysis"); }
    AString GetEditScriptCommand() override { return AString(L"EditOscillatorNtoneAnalysis"); }

    IItem* CreateTreeItem(CCSCircuitItem* instance) override;
    AString GetNetlistKeyword() override { return AString(L".OSC"); }
    AString GetTypeName() override { return AString(L"OscillatorNtone"); }
    int GetAnalysisKind() override { return kAnalysisOSC; }
    int GetOptionGroup() override { return 4; }
    bool IsNoiseEnabled() override { return m_noise; }
    bool UsesFrequencySweepInitialGuess() override { return OptionsAskForFrequencySweepGuess(*this); }
    // The oscillator tones' highest harmonics, then the driven tones', each in tone order.
    void GetMaxHarmonics(std::vector<int>& harmonics) override;
    // The oscillator tones (found by the engine: empty texts), then the driven tones.
    void GetToneTexts(std::vector<AString>& tones) override;
    AString GetHarmonicsText() override { return m_harmonicsText; }
    void SetHarmonicsText(const AString& text) override { m_harmonicsText = text; }
    AString GetNoiseFilterText(int number) override { return m_noiseFilterTexts.Get(number); }
    void SetNoiseFilterText(const AString& text, int number) override { m_noiseFilterTexts.Set(text, number); }
    int GetIntrinsicVariables(std::vector<Variable*>& variables) override { return AppendOscillatorIntrinsics(variables); }

    // Appends the noise-frequency line and the other sweeps' lines.
    void GetSweepLines(AString& text) { text += OscillatorSweepLines(*this); }
    using COrvelSimSetup::GetSweepLines;

    int GetNumberOfOscillatorTones() const { return m_oscToneCount; }
    void SetNumberOfOscillatorTones(int count) { m_oscToneCount = count; }
    MaxkMap GetMaxkMap() const { return m_oscMaxk; }
    void SetMaxkMap(const MaxkMap& maxk) { m_oscMaxk = maxk; }
    std::vector<AString> GetTones() const { return m_oscTones; }
    void SetTones(const std::vector<AString>& tones) { m_oscTones = tones; }
    int GetNumberOfDrivenTones() const { return m_drivenToneCount; }
    void SetNumberOfDrivenTones(int count) { m_drivenToneCount = count; }
    MaxkMap GetDrivenMaxkMap() const { return m_drivenMaxk; }
    void SetDrivenMaxkMap(const MaxkMap& maxk) { m_drivenMaxk = maxk; }
    std::vector<AString> GetDrivenTones() const { return m_drivenTones; }
    void SetDrivenTones(const std::vector<AString>& tones) { m_drivenTones = tones; }
    int GetHarmonicNumber() const { return m_harmonicNumber; }
    void SetHarmonicNumber(int harmonic) { m_harmonicNumber = harmonic; }
    bool GetNoise() const { return m_noise; }
    void SetNoise(bool noise) { m_noise = noise; }

private:
    int m_oscToneCount = 0;
    MaxkMap m_oscMaxk;
    std::vector<AString> m_oscTones;
    int m_drivenToneCount = 0;
    MaxkMap m_drivenMaxk;
    std::vector<AString> m_drivenTones;
    int m_harmonicNumber = 1;
    bool m_noise = false;
    AString m_harmonicsText;
    NoiseFilterTexts m_noiseFilterTexts;
};
