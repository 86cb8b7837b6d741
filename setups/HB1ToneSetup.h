// The harmonic-balance analysis of one fundamental tone: the tone, the highest harmonic
// kept, an optional solver method and refinement request, and the setup's sweeps. It
// writes one ".HB" statement into the netlist.
#pragma once

#include "setups/OrvelSimSetup.h"

class COrvelSimDesign;

class CHB1ToneSetup : public COrvelSimSetup {
public:
    static constexpr int kType = 9;
    static constexpr int kIconId = 1149;

    explicit CHB1ToneSetup(COrvelSimDesign* design, bool mostDerived = true);

    MUndoableObject* Clone() override;
    // From another one-tone setup: the setup part, the name and the analysis' fields.
    void Assign(MUndoableObject* source) override;
    // The ".HB" statement, then the setup's option lines and ".alter" sections around it.
    void GetNetlistText(AString& text) override;
    using COrvelSimSetup::GetNetlistText;
    // The texts written unquoted into the statement.
    void GetStatementTexts(std::vector<StatementText>& texts) const override;
    // The value texts of its fields (GetValueError).
    void GetValueTexts(std::vector<ValueText>& texts) const override;
    // 0 when the block read; 1 (the block is unusable) without "HB1ToneData" or its
    // harmonic number.
    io::ReadError ReadFromBlock(const io::CBlock& block) override;
    bool Write(io::CBlock& block) override;
    AString GetAddScriptCommand() override { return AString(L"AddHB1Tone"); }
    AString GetEditScriptCommand() override { return AString(L"EditHB1Tone"); }

    IItem* CreateTreeItem(CCSCircuitItem* instance) override;
    AString GetNetlistKeyword() override { return AString(L".HB"); }
    AString GetTypeName() override { return AString(L"HB1Tone"); }
    int GetAnalysisKind() override { return kAnalysisHB; }
    int GetOptionGroup() override { return 5; }
    void GetMaxHarmonics(std::vector<int>& harmonics) override { harmonics.push_back(m_maxHarmonic); }
    void GetToneTexts(std::vector<AString>& tones) override { tones.push_back(m_tone); }
    AString GetHarmonicsText() override { return m_harmonicsText; }
    void SetHarmonicsText(const AString& text) override { m_harmonicsText = text; }
    // Appends the temperature variable; returns the vector's size.
    int GetIntrinsicVariables(std::vector<Variable*>& variables) override;

    // Appends the tone line and, when sweeps give lines, "+ SWEEP " and those lines.
    void GetSweepLines(AString& text);
    using COrvelSimSetup::GetSweepLines;
    // The tone as the netlist takes it: a plain number when it reads as a frequency,
    // else the text between single quotes.
    AString GetToneNetlistText() const;

    AString GetTone() const { return m_tone; }
    void SetTone(const AString& tone) { m_tone = tone; }
    int GetMaxHarmonic() const { return m_maxHarmonic; }
    void SetMaxHarmonic(int harmonic) { m_maxHarmonic = harmonic; }
    AString GetMethod() const { return m_method; }
    void SetMethod(const AString& method) { m_method = method; }
    AString GetAutoRefineSolution() const { return m_autoRefine; }
    void SetAutoRefineSolution(const AString& text) { m_autoRefine = text; }

private:
    // Older projects kept the tone as the single value of a sweep of "F1".
    void TakeToneFromF1Sweep();

    AString m_tone = AString(L"1GHz");
    int m_maxHarmonic = 7;
    AString m_method;
    AString m_autoRefine;
    AString m_harmonicsText;
};
