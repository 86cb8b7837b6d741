// The substrate definition of a circuit design: a named data block that transmission-line
// components name in their "sub" property. This form keeps the stored description whole:
// it is read, kept and written back unchanged (under the block's current name), and it
// answers which project materials the description names.
#pragma once

#include "module/DataBlock.h"

#include <set>

class CSubstrateDef : public CDataBlock {
public:
    // Names "Substrate", then "Substrate2", "Substrate3", ... (every construction counts).
    explicit CSubstrateDef(CCSCircuit* design, bool stream = true);
    ~CSubstrateDef() override;

    MUndoableObject* Clone() override;
    void Assign(MUndoableObject* source) override;
    // The ".SUB" statement is written by the full definition; this form writes none.
    void GetNetlistText(AString& text) override;
    using CDataBlock::GetNetlistText;
    // Keeps the block as read; "Name" and the dielectric kind "Type" are taken from it.
    io::ReadError ReadFromBlock(const io::CBlock& block) override;
    void OnDataBlockCommand(BrevixCommand* command) override;
    AString GetAddScriptCommand() override { return AString(L"AddSubstrateDataBlock"); }
    AString GetEditScriptCommand() override { return AString(L"EditSubstrateDataBlock"); }
    // Block "SubstrateData" (the data-block item name while scripting): the stored items in
    // their order with "Name" holding the current name; a new definition writes its name,
    // dielectric kind 0 (microstrip) and metal kind 0.
    bool Write(io::CBlock& block) override;

    // Definition kind 1 (project materials): whether the dielectric layers or, for the metal
    // kind given by materials, the metals name the material (ignoring case).
    bool IsDefinitionInUse(int kind, const AString& name) const;
    void GetDefinitionsInUse(int kind, std::set<AString>& names) const;

    // The dielectric kind 0..10 (0 microstrip, 10 a reference substrate).
    int GetDielectricKind() const { return m_dielectricKind; }
    const io::CBlock& GetStoredBlock() const { return m_stored; }

    // Type code of the design's data-block factory.
    static constexpr int kType = 18;

private:
    // Calls `visit` with each material name the description uses, until it answers true.
    template <class Visit>
    bool VisitMaterials(Visit visit) const;

    io::CBlock m_stored;
    bool m_hasStored = false;
    int m_dielectricKind = 0;
};
