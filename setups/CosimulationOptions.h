// The design's co-simulation options: one option set per design, outside the setup
// manager, whose overrides go into the design's netlist as one ".OPTIONS" line, and the
// undoable command that applies an edited copy of them.
#pragma once

#include "setups/OrvelSimAnalysisOptions.h"

#include <memory>
#include <vector>

class IDesign;
class IDesignInstance;

class CCosimulationOptions : public COrvelSimAnalysisOptions {
public:
    static const wchar_t* const kItemName;  // "CosimulationOptions"

    CCosimulationOptions(CCSCircuit* owner, bool mostDerived);

    MUndoableObject* Clone() override;
    // Copies only from other co-simulation options (a plain options block changes nothing):
    // the name, the option table, the overrides and the items kept from the project file.
    void Assign(MUndoableObject* source) override;
    // Reads the "ModifiedOptions" of the given block in place of the overrides: every stored
    // option becomes an override, also one equal to its default; an item "name" renames.
    // Values other writers leave (a number for a value option, 0 or 1 for a switch, a number
    // as text) read as the option's kind (CAnalysisOptions::ReadStoredItem). Items beside
    // "ModifiedOptions" are kept and written back after it. Always 0.
    io::ReadError ReadFromBlock(const io::CBlock& block) override;
    // Appends "ModifiedOptions" to the given block; for a script command the whole block
    // "CosimulationOptions" holding it, so that the recorded command carries the overrides.
    bool Write(io::CBlock& block) override;
    // A script's block gives the overrides only: the items kept from the project stay.
    bool SetScriptArgBlock(const io::CBlock& block) override;
    AString GetItemName() const override { return AString(kItemName); }
    // "Co-simulation options of design 'Amp'".
    AString GetMessageTitle() const override;
    AString GetEditScriptCommand() override { return AString(L"EditCosimulationOptions"); }

    const std::vector<std::shared_ptr<io::CBlock_item>>& GetKeptItems() const { return m_kept; }

private:
    std::vector<std::shared_ptr<io::CBlock_item>> m_kept;
};

// Applies an edited copy to the design's co-simulation options; undo brings back the
// overrides they had before, redo applies the copy again.
class CCosimulationOptionsCmd : public BrevixCommand {
public:
    // Takes ownership of the edited copy.
    CCosimulationOptionsCmd(IDesignInstance* instance, CCosimulationOptions* copy);
    ~CCosimulationOptionsCmd() override;
    bool DoIt() override;
    AString GetUndoString() override { return AString(L"Edit Cosimulation Options"); }
    AString GetScriptCommand() override { return AString(L"EditCosimulationOptions"); }
    // The copy's block "CosimulationOptions" with its "ModifiedOptions".
    void GetScriptArguments(std::vector<ScriptArgInfo>& arguments) override;

private:
    CCosimulationOptions* m_copy;
    IDesignInstance* m_instance;
};

// The co-simulation options of a circuit design of this product; null for any other design.
CCosimulationOptions* GetDesignCosimulationOptions(IDesign* design);
