// The periodic transfer function analysis: transfer functions to one output (the probe)
// around a periodic steady state of one or more tones (harmonic balance or oscillator),
// over sidebands of the steady state, swept over the frequency "F". In the netlist it is a
// ".TV_NOISE" statement carrying "+ PXF=1".
#pragma once

#include <vector>

#include "setups/MultiToneText.h"
#include "setups/OrvelSimSetup.h"

class COrvelSimDesign;

class CPXFSetup : public COrvelSimSetup {
public:
    static constexpr int kType = 25;
    static constexpr int kIconId = 1193;
    // GetSidebandList lists no more sidebands than this on either side of the carrier.
    static constexpr int kMaxListedSideband = 1000;

    explicit CPXFSetup(COrvelSimDesign* design, bool mostDerived = true);

    MUndoableObject* Clone() override;
    // From another transfer-function setup: the setup part, the name and every field.
    void Assign(MUndoableObject* source) override;
    // The ".TV_NOISE" statement, then the setup's option lines and ".alter" sections.
    void GetNetlistText(AString& text) override;
    using COrvelSimSetup::GetNetlistText;
    // The texts written unquoted into the statement.
    void GetStatementTexts(std::vector<StatementText>& texts) const override;
    // The value texts of its fields (GetValueError).
    void GetValueTexts(std::vector<ValueText>& texts) const override;
    // 0 when the block read; 1 (the block is unusable) without "PXFData" or with an
    // argument of it that does not read.
    io::ReadError ReadFromBlock(const io::CBlock& block) override;
    bool Write(io::CBlock& block) override;
    AString GetAddScriptCommand() override { return AString(L"AddPXFSetup"); }
    AString GetEditScriptCommand() override { return AString(L"EditPXFSetup"); }

    IItem* CreateTreeItem(CCSCircuitItem* instance) override;
    AString GetNetlistKeyword() override { return AString(L".TV_NOISE"); }
    AString GetTypeName() override { return AString(L"PXF"); }
    int GetAnalysisKind() override { return kAnalysisPXF; }
    int GetOptionGroup() override { return 5; }
    // Each highest harmonic read as a decimal integer (0 when it is none), in tone order.
    void GetMaxHarmonics(std::vector<int>& harmonics) override { AppendMaxHarmonics(m_maxk, harmonics); }
    void GetToneTexts(std::vector<AString>& tones) override { tones.insert(tones.end(), m_tones.begin(), m_tones.end()); }
    AString GetHarmonicsText() override { return m_harmonicsText; }
    void SetHarmonicsText(const AString& text) override { m_harmonicsText = text; }
    // Numbers 1, 2 and 3 (the output probe's name); any other number reads as empty and is
    // ignored when set.
    AString GetNoiseFilterText(int number) override;
    void SetNoiseFilterText(const AString& text, int number) override;
    // Appends "F", then the temperature variable; returns the vector's size.
    int GetIntrinsicVariables(std::vector<Variable*>& variables) override;

    // Appends the sidebands: the explicit ones when they are chosen, else -n .. n for the
    // first maximum sideband n (bounded by kMaxListedSideband), else nothing.
    void GetSidebandList(std::vector<AString>& sidebands) const override;
    // Appends the frequency line (without a frequency sweep: a one-point line of the
    // first other sweep's variable, or a fixed one, with a warning), then "+ SWEEP" and
    // the other sweeps' lines.
    void GetSweepLines(AString& text);
    using COrvelSimSetup::GetSweepLines;

    int GetNumberOfTones() const { return m_toneCount; }
    void SetNumberOfTones(int count) { m_toneCount = count; }
    MaxkMap GetMaxkMap() const { return m_maxk; }
    void SetMaxkMap(const MaxkMap& maxk) { m_maxk = maxk; }
    std::vector<AString> GetTones() const { return m_tones; }
    void SetTones(const std::vector<AString>& tones) { m_tones = tones; }
    std::vector<AString> GetRelHarmNums() const { return m_relHarmNums; }
    void SetRelHarmNums(const std::vector<AString>& numbers) { m_relHarmNums = numbers; }
    std::vector<AString> GetMaxSidebands() const { return m_maxSidebands; }
    void SetMaxSidebands(const std::vector<AString>& sidebands) { m_maxSidebands = sidebands; }
    std::vector<AString> GetSidebands() const { return m_sidebands; }
    void SetSidebands(const std::vector<AString>& sidebands) { m_sidebands = sidebands; }
    bool GetUseExplicitSidebands() const { return m_explicitSidebands; }
    void SetUseExplicitSidebands(bool on) { m_explicitSidebands = on; }
    AString GetSmallSignalAnalysis() const { return m_steadyState; }
    void SetSmallSignalAnalysis(const AString& analysis) { m_steadyState = analysis; }
    AString GetMethod() const { return m_method; }
    void SetMethod(const AString& method) { m_method = method; }
    AString GetAutoRefineSolution() const { return m_autoRefine; }
    void SetAutoRefineSolution(const AString& text) { m_autoRefine = text; }
    double GetTrimTolerance() const { return m_trimTolerance; }
    void SetTrimTolerance(double tolerance) { m_trimTolerance = tolerance; }

private:
    int m_toneCount = 0;
    MaxkMap m_maxk;
    std::vector<AString> m_tones;
    std::vector<AString> m_relHarmNums;
    std::vector<AString> m_maxSidebands;
    std::vector<AString> m_sidebands;
    bool m_explicitSidebands = false;
    AString m_steadyState;
    AString m_method;
    AString m_autoRefine;
    double m_trimTolerance = 0;
    AString m_filterTexts[3];
    AString m_harmonicsText;
};
