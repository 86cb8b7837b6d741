// The design's co-simulation options: one option set per design, outside the setup
// manager, whose overrides go into the design's netlist as one ".OPTIONS" line.
#pragma once

#include "module/DataBlock.h"

#include <memory>
#include <vector>

class IDesign;

class CCosimulationOptions : public CDataBlock {
public:
    CCosimulationOptions(CCSCircuit* owner, bool mostDerived);

    MUndoableObject* Clone() override;
    // Copies only from other co-simulation options; anything else changes nothing.
    void Assign(MUndoableObject* source) override;
    // ".OPTIONS" and " key=value" per override in list order, then "\n"; nothing without overrides.
    void GetNetlistText(AString& text) override;
    // Reads the "ModifiedOptions" of the given block: every named value becomes an
    // override (even one equal to a default); an item "name" renames. Always 0.
    io::ReadError ReadFromBlock(const io::CBlock& block) override;
    // Appends "ModifiedOptions" (one named value per override) to the given block.
    bool Write(io::CBlock& block) override;
    AString GetItemName() const override { return AString(L"CosimulationOptions"); }
    AString GetAddScriptCommand() override { return AString(L"AddAnalysisOptions"); }
    AString GetEditScriptCommand() override { return AString(L"EditCosimulationOptions"); }

    // Overrides: option name and stored value, in the order they were added; names are
    // unique ignoring case.
    const std::vector<io::CBlock_named_value>& GetOverrides() const { return m_overrides; }
    const io::CBlock_named_value* FindOverride(const AString& name) const;
    // Adds the override, or replaces the value of the one of that name in its place.
    void SetOverride(const AString& name, const io::CBlock_value& value);
    bool RemoveOverride(const AString& name);
    void ClearOverrides() { m_overrides.clear(); }

    // Items of the stored block beside "ModifiedOptions": kept and written back after it.
    const std::vector<std::shared_ptr<io::CBlock_item>>& GetKeptItems() const { return m_kept; }

private:
    std::vector<io::CBlock_named_value> m_overrides;
    std::vector<std::shared_ptr<io::CBlock_item>> m_kept;
};

// The co-simulation options of a circuit design of this product; null for any other design.
CCosimulationOptions* GetDesignCosimulationOptions(IDesign* design);
