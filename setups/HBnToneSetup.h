// The harmonic-balance analysis driven by several tones: the tones in their order with the
// highest harmonic of each, the solver method (used with one tone), the refinement request
// and the trim tolerance (used with three tones or more). It writes one ".HB" statement,
// and can be made from, or matched against, a host frequency solution definition.
#pragma once

#include <vector>

#include "setups/MultiToneText.h"
#include "setups/OrvelSimSetup.h"

class COrvelSimDesign;

class CHBnToneSetup : public COrvelSimSetup {
public:
    static constexpr int kType = 17;
    static constexpr int kIconId = 1149;

    explicit CHBnToneSetup(COrvelSimDesign* design, bool mostDerived = true);

    MUndoableObject* Clone() override;
    // From another N-tone setup: the setup part, the name and the analysis' fields.
    void Assign(MUndoableObject* source) override;
    // The ".HB" statement, then the setup's option lines and ".alter" sections around it.
    void GetNetlistText(AString& text) override;
    using COrvelSimSetup::GetNetlistText;
    // The texts written unquoted into the statement.
    void GetStatementTexts(std::vector<StatementText>& texts) const override;
    // The value texts of its fields (GetValueError).
    void GetValueTexts(std::vector<ValueText>& texts) const override;
    // Reads the current layout (tones in "HBnValues") and the older one (each tone the
    // single value of a sweep "F<n>"). 0 when the block read; 1 (the block is unusable)
    // without "HBnTone", with an argument of it that does not read, or with an
    // "HBnValues" that is no function item.
    io::ReadError ReadFromBlock(const io::CBlock& block) override;
    bool Write(io::CBlock& block) override;
    AString GetAddScriptCommand() override { return AString(L"AddHBnTone"); }
    AString GetEditScriptCommand() override { return AString(L"EditHBnTone"); }

    IItem* CreateTreeItem(CCSCircuitItem* instance) override;
    AString GetNetlistKeyword() override { return AString(L".HB"); }
    AString GetTypeName() override { return AString(L"HBnTone"); }
    int GetAnalysisKind() override { return kAnalysisHB; }
    int GetOptionGroup() override { return 6; }
    // Each highest harmonic read as a decimal integer (0 when it is none), in tone order.
    void GetMaxHarmonics(std::vector<int>& harmonics) override { AppendMaxHarmonics(m_maxk, harmonics); }
    void GetToneTexts(std::vector<AString>& tones) override { tones.insert(tones.end(), m_tones.begin(), m_tones.end()); }
    AString GetHarmonicsText() override { return m_harmonicsText; }
    void SetHarmonicsText(const AString& text) override { m_harmonicsText = text; }
    // Appends the temperature variable; returns the vector's size.
    int GetIntrinsicVariables(std::vector<Variable*>& variables) override;

    // The "Data" item of a host frequency solution definition: the highest harmonic of
    // every tone (7 when it is not positive), the additional options and the tones, up
    // to the first argument that does not read.
    void ApplyDefinitionData(const io::CBlock& definition);
    // Whether the definition asks for this analysis: the same additional options and the
    // same tones, each with the harmonic ApplyDefinitionData gives it (the sweeps are not
    // compared).
    bool MatchesDefinitionData(const io::CBlock& definition) const override;

    // Appends the tone line and, when sweeps give lines, "+ SWEEP " and those lines.
    void GetSweepLines(AString& text);
    using COrvelSimSetup::GetSweepLines;

    int GetNumberOfTones() const { return m_toneCount; }
    void SetNumberOfTones(int count) { m_toneCount = count; }
    MaxkMap GetMaxkMap() const { return m_maxk; }
    void SetMaxkMap(const MaxkMap& maxk) { m_maxk = maxk; }
    // Appends the tones to `tones`.
    void GetTones(std::vector<AString>& tones) const { tones.insert(tones.end(), m_tones.begin(), m_tones.end()); }
    std::vector<AString> GetTones() const { return m_tones; }
    void SetTones(const std::vector<AString>& tones) { m_tones = tones; }
    AString GetMethod() const { return m_method; }
    void SetMethod(const AString& method) { m_method = method; }
    AString GetAutoRefineSolution() const { return m_autoRefine; }
    void SetAutoRefineSolution(const AString& text) { m_autoRefine = text; }
    double GetTrimTolerance() const { return m_trimTolerance; }
    void SetTrimTolerance(double tolerance) { m_trimTolerance = tolerance; }

private:
    // Older projects kept each tone as the single value of a sweep "F<n>".
    void TakeTonesFromSweeps();

    int m_toneCount = 0;
    MaxkMap m_maxk;
    std::vector<AString> m_tones;
    AString m_method;
    AString m_autoRefine;
    double m_trimTolerance = 0;
    AString m_harmonicsText;
};
