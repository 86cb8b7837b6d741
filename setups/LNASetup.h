// The linear (small-signal) frequency-domain network analysis: a sweep of the frequency
// "F", optional group delay with its perturbation, optional noise with an input noise
// probe, and further sweeps. It writes one ".LNA" statement into the netlist.
#pragma once

#include "setups/OrvelSimSetup.h"
#include "setups/TVNoiseSetup.h"  // NoiseFilterTexts

class COrvelSimDesign;

class CLNASetup : public COrvelSimSetup {
public:
    static constexpr int kType = 16;
    static constexpr int kIconId = 229;

    explicit CLNASetup(COrvelSimDesign* design, bool mostDerived = true);

    MUndoableObject* Clone() override;
    // From another linear network setup: the setup part, the name and the analysis' fields.
    void Assign(MUndoableObject* source) override;
    // The ".LNA" statement, then the setup's option lines and ".alter" sections around it.
    void GetNetlistText(AString& text) override;
    using COrvelSimSetup::GetNetlistText;
    // 0 when the block read; 1 (the block is unusable) without "LinearFrequencyData" or
    // when the last of its arguments read does not read.
    io::ReadError ReadFromBlock(const io::CBlock& block) override;
    bool Write(io::CBlock& block) override;
    // The value fields (GetValueError): the group delay's perturbation.
    void GetValueTexts(std::vector<ValueText>& texts) const override;
    AString GetAddScriptCommand() override { return AString(L"AddLinearNetworkAnalysis"); }
    AString GetEditScriptCommand() override { return AString(L"EditLinearNetworkAnalysis"); }

    IItem* CreateTreeItem(CCSCircuitItem* instance) override;
    AString GetNetlistKeyword() override { return AString(L".LNA"); }
    AString GetTypeName() override { return AString(L"LinearFrequency"); }
    int GetAnalysisKind() override { return kAnalysisLNA; }
    int GetOptionGroup() override { return 0; }
    bool IsGroupDelayEnabled() override { return m_groupDelay; }
    bool IsNoiseEnabled() override { return m_noise; }
    bool HasInputNoiseProbe() override { return !m_inputProbe.IsEmpty(); }
    AString GetNoiseFilterText(int number) override { return m_noiseFilterTexts.Get(number); }
    void SetNoiseFilterText(const AString& text, int number) override { m_noiseFilterTexts.Set(text, number); }
    // Appends "F", then the temperature variable; returns the vector's size.
    int GetIntrinsicVariables(std::vector<Variable*>& variables) override;

    // The "Data" item of a host frequency solution definition's block: group delay,
    // perturbation and noise, up to the first argument that does not read.
    void ApplyDefinitionData(const io::CBlock& definition);
    // Whether the definition asks for this analysis: same group delay and noise flags,
    // and the same perturbation when group delay is on (the sweeps are not compared).
    bool MatchesDefinitionData(const io::CBlock& definition) const override;

    // Appends the frequency sweep's line, then "+ SWEEP" and the other sweeps' lines.
    void GetSweepLines(AString& text);
    using COrvelSimSetup::GetSweepLines;

    bool GetGroupDelay() const { return m_groupDelay; }
    void SetGroupDelay(bool on) { m_groupDelay = on; }
    double GetGroupDelayPerturbation() const { return m_perturbation; }
    void SetGroupDelayPerturbation(double percent) { m_perturbation = percent; }
    bool GetNoise() const { return m_noise; }
    void SetNoise(bool on) { m_noise = on; }
    AString GetInputProbe() const { return m_inputProbe; }
    void SetInputProbe(const AString& probe) { m_inputProbe = probe; }

private:
    bool m_groupDelay = false;
    double m_perturbation = 0.1;
    bool m_noise = false;
    NoiseFilterTexts m_noiseFilterTexts;
    AString m_inputProbe;
};
