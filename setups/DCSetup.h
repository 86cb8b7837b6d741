// The DC operating-point analysis with optional sweeps. It writes one ".DC" statement
// into the netlist and carries, while the design instance runs its DC bias with it, the
// bias-run flag (never stored and never copied).
#pragma once

#include "setups/OrvelSimSetup.h"

class COrvelSimDesign;

class CDCSetup : public COrvelSimSetup {
public:
    static constexpr int kType = 15;
    static constexpr int kIconId = 228;

    explicit CDCSetup(COrvelSimDesign* design, bool mostDerived = true);

    // A copy with the bias-run flag clear.
    MUndoableObject* Clone() override;
    // From another DC setup: the setup part and the name; the bias-run flag stays.
    void Assign(MUndoableObject* source) override;
    // The ".DC" statement, then the setup's option lines and ".alter" sections around it.
    void GetNetlistText(AString& text) override;
    using COrvelSimSetup::GetNetlistText;
    // Always 0: a DC block carries nothing that could make it unusable.
    io::ReadError ReadFromBlock(const io::CBlock& block) override;
    bool Write(io::CBlock& block) override;
    AString GetAddScriptCommand() override { return AString(L"AddDCAnalysis"); }
    AString GetEditScriptCommand() override { return AString(L"EditDCAnalysis"); }

    IItem* CreateTreeItem(CCSCircuitItem* instance) override;
    AString GetNetlistKeyword() override { return AString(L".DC"); }
    AString GetTypeName() override { return AString(L"DCAnalysis"); }
    int GetAnalysisKind() override { return kAnalysisDC; }
    int GetOptionGroup() override { return 0; }
    bool IsDCBiasRun() override { return m_biasRun; }
    // Appends the temperature variable; returns 1.
    int GetIntrinsicVariables(std::vector<Variable*>& variables) override;

    // Set by the design instance for the length of a DC bias run.
    void SetDCBiasRun(bool biasRun) { m_biasRun = biasRun; }

private:
    bool m_biasRun = false;
};
