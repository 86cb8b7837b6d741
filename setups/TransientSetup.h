// The time-domain analysis: a time step and a stop time, kept as entered, and the
// setup's sweeps. It writes one ".TRAN" statement into the netlist.
#pragma once

#include "setups/OrvelSimSetup.h"

#include <map>

class COrvelSimDesign;

class CTransientSetup : public COrvelSimSetup {
public:
    static constexpr int kType = 10;
    static constexpr int kIconId = 232;
    // Time step text -> stop time text, ordered by the step text; the setup page keeps one pair.
    using StepStopMap = std::map<AString, AString>;

    explicit CTransientSetup(COrvelSimDesign* design, bool mostDerived = true);

    MUndoableObject* Clone() override;
    // From another transient setup: the setup part, the name and the step/stop pairs.
    void Assign(MUndoableObject* source) override;
    // The ".TRAN" statement, then the setup's option lines and ".alter" sections around it.
    void GetNetlistText(AString& text) override;
    using COrvelSimSetup::GetNetlistText;
    // The texts written unquoted into the statement.
    void GetStatementTexts(std::vector<StatementText>& texts) const override;
    // The value texts of its fields (GetValueError).
    void GetValueTexts(std::vector<ValueText>& texts) const override;
    // 0 when the block read; 1 (the block is unusable) without "TransientData" or when
    // its last step/stop pair is incomplete.
    io::ReadError ReadFromBlock(const io::CBlock& block) override;
    bool Write(io::CBlock& block) override;
    AString GetAddScriptCommand() override { return AString(L"AddTransient"); }
    AString GetEditScriptCommand() override { return AString(L"EditTransient"); }

    IItem* CreateTreeItem(CCSCircuitItem* instance) override;
    AString GetNetlistKeyword() override { return AString(L".TRAN"); }
    AString GetTypeName() override { return AString(L"Transient"); }
    int GetAnalysisKind() override { return kAnalysisTRAN; }
    int GetOptionGroup() override { return 2; }
    // Appends the temperature variable; returns 1.
    int GetIntrinsicVariables(std::vector<Variable*>& variables) override;

    const StepStopMap& GetStepStopMap() const { return m_stepStop; }
    // The pair the ".TRAN" statement writes (of several, the one with the greatest step
    // text); null when there is none. The setup page shows and keeps this one.
    const StepStopMap::value_type* GetStatementPair() const
    {
        return m_stepStop.empty() ? nullptr : &*m_stepStop.rbegin();
    }
    // Inserts a pair; a step already present keeps its stop time.
    void AddStepStop(const AString& step, const AString& stop) { m_stepStop.emplace(step, stop); }
    // What the setup page does on confirming: exactly this one pair.
    void SetStepStop(const AString& step, const AString& stop)
    {
        m_stepStop.clear();
        AddStepStop(step, stop);
    }

private:
    StepStopMap m_stepStop;
};
