// A named solution-options block: a set of simulator options that analysis setups refer
// to by name, kept in the setup manager beside the setups and alter blocks. A setup's
// netlist text starts with the ".OPTIONS" lines of its block for the setup's option group.
#pragma once

#include "setups/AnalysisOptions.h"
#include "setups/OrvelSetupUIItem.h"
#include "setups/OrvelSimSetup.h"

class COrvelSimAnalysisOptions : public CAnalysisOptions, public COrvelSimSetup {
public:
    // A block "Options" without overrides, in the design's setup manager.
    explicit COrvelSimAnalysisOptions(CCSCircuit* owner);
    ~COrvelSimAnalysisOptions() override;

    // MUndoableObject: only the name and the overrides are copied.
    MUndoableObject* Clone() override;
    void Assign(MUndoableObject* source) override;

    // CDataBlock: one ".OPTIONS" line with every override; nothing without overrides.
    void GetNetlistText(AString& text) override;
    using CDataBlock::GetNetlistText;
    io::ReadError ReadFromBlock(const io::CBlock& block) override;
    void OnDataBlockCommand(BrevixCommand*) override {}
    AString GetAddScriptCommand() override { return AString(L"AddAnalysisOptions"); }
    AString GetEditScriptCommand() override { return AString(L"EditAnalysisOptions"); }
    bool Write(io::CBlock& block) override;

    IItem* CreateTreeItem(CCSCircuitItem* instance) override;
    // COrvelSimSetup: an options block has no host-side setup.
    AString GetNetlistKeyword() override { return AString(L".OPTIONS"); }
    OrvelSimulationSetup* GetSimulationSetup() override { return nullptr; }
    bool CreateSimulationSetup() override { return true; }

    // Appends the ".OPTIONS" lines a setup of that option group needs: the general line
    // (group 3), for the oscillator group the harmonic-balance and one-tone lines, for the
    // harmonic-balance kinds the harmonic-balance line, then the group's own line.
    void GetOptionsText(AString& text, int group) const;
    // Appends ".OPTIONS" with every override of the group and a line break; nothing when
    // the group has no override.
    void GetGroupLine(AString& text, int group) const;
    // The block "ModifiedOptions" with one named value per override, into `block`.
    bool WriteModifiedOptions(io::CBlock& block) const;
    // Reads the block "ModifiedOptions" of `block` when there is one: every stored option
    // becomes an override, also one equal to its default; a "name" item names the block.
    io::ReadError ReadModifiedOptions(const io::CBlock& block);

    static const wchar_t* const kDefaultName;       // "Options"
    static const wchar_t* const kModifiedOptions;   // "ModifiedOptions"
};

// The project-tree row of a solution-options block: the setup-like row with no context
// menu of its own.
class COrvelSimAnalysisOptionsItem : public COrvelSetupUIItem {
public:
    COrvelSimAnalysisOptionsItem(CCSCircuitItem* instance, COrvelSimAnalysisOptions* block)
        : COrvelSetupUIItem(instance, block)
    {
    }
};
