// The search for the resonant frequencies of an oscillator: the oscillator analysis run
// only up to its initial guess, which a frequency sweep from a start to a stop frequency
// in a number of steps gives. It writes the sweep's ".OPTIONS" line and an ".OSC"
// statement with "+ INITIAL_GUESS_ONLY=YES".
#pragma once

#include <optional>

#include <vector>

#include "setups/MultiToneText.h"
#include "setups/OrvelSimSetup.h"

class COrvelSimDesign;

class COscResonantFrequencySetup : public COrvelSimSetup {
public:
    static constexpr int kType = 24;
    static constexpr int kIconId = 1266;

    explicit COscResonantFrequencySetup(COrvelSimDesign* design, bool mostDerived = true);

    MUndoableObject* Clone() override;
    // From another resonant-frequency search: the setup part, the name and all its fields.
    void Assign(MUndoableObject* source) override;
    // The initial-guess option line and the ".OSC" statement, then the setup's option
    // lines and ".alter" sections.
    void GetNetlistText(AString& text) override;
    // The value texts of its fields (GetValueError).
    void GetValueTexts(std::vector<ValueText>& texts) const override;
    using COrvelSimSetup::GetNetlistText;
    void GetStatementTexts(std::vector<StatementText>& texts) const override;
    // 1 (the block is unusable) only without "OscResonantFrequencyData"; a damaged
    // argument stops the reading of the later ones, which keep their values.
    io::ReadError ReadFromBlock(const io::CBlock& block) override;
    bool Write(io::CBlock& block) override;
    AString GetAddScriptCommand() override { return AString(L"AddOscResonantFrequencySearch"); }
    AString GetEditScriptCommand() override { return AString(L"EditOscResonantFrequencySearch"); }

    IItem* CreateTreeItem(CCSCircuitItem* instance) override;
    AString GetNetlistKeyword() override { return AString(L".OSC"); }
    AString GetTypeName() override { return AString(L"OscResonantFrequency"); }
    int GetAnalysisKind() override { return kAnalysisOSC; }
    int GetOptionGroup() override { return 4; }
    bool UsesFrequencySweepInitialGuess() override { return true; }
    // Each highest harmonic read as a decimal integer (0 when it is none), in tone order.
    void GetMaxHarmonics(std::vector<int>& harmonics) override { AppendMaxHarmonics(m_maxk, harmonics); }
    // Appends the temperature variable; returns the vector's size.
    int GetIntrinsicVariables(std::vector<Variable*>& variables) override;

    // Appends "+ SWEEP" and the sweeps' lines when they give any.
    void GetSweepLines(AString& text);
    using COrvelSimSetup::GetSweepLines;

    int GetNumberOfTones() const { return m_toneCount; }
    void SetNumberOfTones(int count) { m_toneCount = count; }
    MaxkMap GetMaxkMap() const { return m_maxk; }
    void SetMaxkMap(const MaxkMap& maxk) { m_maxk = maxk; }
    std::vector<AString> GetTones() const { return m_tones; }
    void SetTones(const std::vector<AString>& tones) { m_tones = tones; }
    int GetNumberOfSteps() const { return m_steps; }
    void SetNumberOfSteps(int steps) { m_steps = steps; }
    // The start and stop as value texts. A bound is a number (with a unit or not) or an
    // expression of numbers: the search's option line writes it as a number, so it names no
    // variable. A text that is none leaves the value and is kept as refused: the setup
    // then tells it (GetValueError), so every route refuses it, and the setup commands
    // store nothing of it.
    AString GetFrequencyStart() const { return m_start.GetValueText(); }
    bool SetFrequencyStart(const AString& text) { return SetBound(m_start, m_unreadStart, text); }
    AString GetFrequencyStop() const { return m_stop.GetValueText(); }
    bool SetFrequencyStop(const AString& text) { return SetBound(m_stop, m_unreadStop, text); }
    // The value texts of the fields (a refused bound as given), then a bound refused above
    // that is a value only through the design's variables: "Design 'Amp', setup 'S': the
    // start frequency 'x' is not a number: ...".
    AString GetValueError() const override;
    bool GetAddReport() const { return m_addReport; }
    void SetAddReport(bool add) { m_addReport = add; }

private:
    int m_toneCount = 0;
    MaxkMap m_maxk;
    std::vector<AString> m_tones;
    int m_steps = 1000;
    Value m_start;
    Value m_stop;
    bool m_addReport = false;
    static bool SetBound(Value& bound, std::optional<AString>& refused, const AString& text);

    // The start and stop texts last given that the values could not take (the values kept
    // theirs): a route that gave them is refused for them, and a project that stored them
    // keeps them as stored.
    std::optional<AString> m_unreadStart;
    std::optional<AString> m_unreadStop;
};
