// The substrate definition of a circuit design: a named data block that transmission-line
// components name in their "sub" property. It owns a dielectric part (one of the eleven
// kinds) and the metal description, keeps itself as one "SubstrateData" block, writes the
// ".SUB" statement of the netlist, builds the layer stack the layout takes (making
// temporary project materials for layers given only by values) and answers which project
// materials it uses.
#pragma once

#include "module/DataBlock.h"
#include "substrate/DielecBase.h"
#include "substrate/SubsMetal.h"
#include "ui/setup/ValueParam.h"

#include <memory>
#include <set>
#include <vector>

class CMaterial;
class CMaterialDefMgr;
class FloatValue;
class IValueDesign;
class IStackupLayer;
class CLayoutLayers;
class Value;

// Property values of a temporary material, by material property id.
using MaterialPropertyMap = std::map<int, double>;

class CSubstrateDef : public CDataBlock {
public:
    // Names "Substrate", then "Substrate2", "Substrate3", ... (every construction counts).
    explicit CSubstrateDef(CCSCircuit* design, bool stream = true);
    // The copy the substrate dialog edits: same design, name, icon and parts; the counter
    // does not move and the temporary material names start empty.
    CSubstrateDef(const CSubstrateDef& other);
    CSubstrateDef& operator=(const CSubstrateDef&) = delete;
    ~CSubstrateDef() override;

    MUndoableObject* Clone() override;
    void Assign(MUndoableObject* source) override;
    // The name and copies of the parts (not the temporary material names).
    void AssignFrom(const CSubstrateDef& source);
    // Replaces the parts by copies of the source's parts.
    void CopyPartsFrom(const CSubstrateDef& source);
    // Deletes both parts; the caller installs new ones (SetDielectricPart).
    void ClearParts();
    // Takes ownership of a new dielectric part (null: none).
    void SetDielectricPart(CDielecBase* part);
    // Takes ownership of a new metal part (null: none).
    void SetMetalPart(CSubsMetalBase* part);
    CSubsMetalBase* GetMetalPart() const { return m_metal.get(); }

    // The ".SUB" statement; empty for a reference substrate (REF), a definition without a
    // dielectric part, and one whose metal description is kept as read.
    void GetNetlistText(IProductNetlist* netlist, AString& text) override;
    void GetNetlistText(AString& text) override;
    // Reads a "SubstrateData" block: 0, or 2 when an expected item was missing.
    io::ReadError ReadFromBlock(const io::CBlock& block) override;
    // Why a dielectric value is not one of its field (the field table's "substrate" entries:
    // a length, a permittivity, a loss tangent ..., in the design's variables): "Design 'M',
    // substrate 'Sub1': the H: 'nan' is not a finite number."; empty when all are. A
    // reference substrate holds none.
    AString GetValueError() const override;
    // The first dielectric value of the part that its field refuses, naming the field and
    // the text ("the H: '(5ns)' is not a length."); empty when all are taken.
    static AString DielectricValueError(const CCSCircuit* design, const CDielecBase& part);
    // The same for the metals' resistivities and thicknesses and the roughness.
    static AString MetalValueError(const CCSCircuit* design, const CSubsMetalBase& part);
    // A delete or a cut of the definition takes the temporary materials it made out of the
    // project in the same command (unless another definition keeps the name).
    void OnDataBlockCommand(BrevixCommand* command) override;
    AString GetAddScriptCommand() override { return AString(L"AddSubstrateDataBlock"); }
    AString GetEditScriptCommand() override { return AString(L"EditSubstrateDataBlock"); }
    bool Write(io::CBlock& block) override;
    // A script's block: what it leaves out keeps the defaults (answer 2 of the reader).
    bool SetScriptArgBlock(const io::CBlock& block) override;

    // References and use of project materials (definition kind 1).
    void RefreshFromReferences();
    bool IsDefinitionInUse(int kind, const AString& name) const;
    void GetDefinitionsInUse(int kind, std::set<AString>& names) const;

    // The dielectric kind 0..10 (0 microstrip, 10 a reference substrate); -1 without a
    // dielectric part.
    int GetDielectricKind() const { return m_dielectric ? m_dielectric->GetKind() : -1; }
    CDielecBase* GetDielectricPart() const { return m_dielectric.get(); }
    // The metal kind (0 by material, 1 by stackup layer, 2 by surface resistivity; the
    // stored kind when it makes no part).
    int GetMetalKind() const { return m_metal ? m_metal->GetKind() : m_metalKind; }

    // Services of the parts, in the design's variables.
    bool ValidateValueQuietly(AString& text, AString& unit);
    bool ParseFloatValue(const AString& text, FloatValue& value);
    // The SI value of a value text; 0 and false when it does not evaluate.
    bool EvaluateValue(const AString& text, double& out);
    bool EvaluateParam(const SValueParam& param, double& out);
    bool ValidateParam(const SValueParam& param, AString& text, AString& unit);

    // Project materials and the layout stackup of the design's first instance.
    CMaterialDefMgr* GetMaterialManager() const;
    CMaterial* FindMaterial(const AString& name) const;
    bool MaterialExists(const AString& name) const;
    CLayoutLayers* GetStackup() const;
    // The stackup layer of types 0-2 of that name (ignoring case), or null.
    IStackupLayer* FindStackupLayer(const AString& name) const;
    bool SetMetalFromMaterial(const AString& material, SMetalEntry& entry);
    bool GetMaterialResistivityText(const AString& material, AString& out);

    // The layer stack for the layout, bottom first (appended). False when a layer is in it
    // without a material: its temporary material could not be made, or the metal's
    // resistivity does not evaluate.
    // With `make` false (a listing) the stack is read as stored: a temporary material that is
    // not in the project, or no longer matches, is named as it would be made, and nothing of
    // the project or of the definition changes.
    bool GetLayerStack(std::vector<LayerStackEntry>& stack, bool make = true);
    AString GetMetalLayerMaterial(bool& temporary);
    AString GetDielectricLayerMaterial(int layer, bool& temporary);
    // Temporary materials ("_temp_%d").
    bool GetOrCreateTempMaterial(AString& name, const MaterialPropertyMap& map);
    AString GetDielectricTempMaterial(int layer, const MaterialPropertyMap& map);
    AString GetMetalTempMaterial(const MaterialPropertyMap& map);
    AString GetFreeTempMaterialName() const;
    // The stored temporary material `name` when it is in the project with these values;
    // otherwise the name a new one would be given (none given already in this read; one a
    // build would remove is free).
    AString StoredTempMaterial(const AString& name, const MaterialPropertyMap& map);
    // While read as stored: the temporary material `name` a build would remove counts as gone.
    void ForgetTempMaterial(const AString& name);
    static bool MaterialMatches(const CMaterial& material, const MaterialPropertyMap& map);
    bool CreateMaterial(const AString& name, const MaterialPropertyMap& map);
    const AString& GetDielectricTempName(int layer) const { return m_dielecTemp[layer]; }
    const AString& GetMetalTempName() const { return m_metalTemp; }
    // Empties each temporary material name equal to `name` (ignoring case).
    void ForgetTempMaterialName(const AString& name);
    const SMetalEntry& GetMetalLayoutEntry() const { return m_metalEntry; }

    // Type code of the design's data-block factory.
    static constexpr int kType = 18;

private:
    // Whether the metal part's resistivity values evaluate in the design's variables.
    bool MetalValuesEvaluate();

    std::unique_ptr<CDielecBase> m_dielectric;
    std::unique_ptr<CSubsMetalBase> m_metal;
    // The metal items of a block whose metal kind makes no part (3, or a kind this build
    // does not know), kept as read and written back unchanged.
    std::vector<std::shared_ptr<io::CBlock_item>> m_keptMetal;
    int m_metalKind = 0;
    // The dielectric items of a block whose "Type" names no kind, kept as read and written
    // back while the definition keeps them.
    std::vector<std::shared_ptr<io::CBlock_item>> m_keptDielectric;
    // Items of the block this build does not know, written back after the others.
    std::vector<std::shared_ptr<io::CBlock_item>> m_unknownItems;
    AString m_dielecTemp[subs::kDielectricLayers];
    AString m_metalTemp;
    SMetalEntry m_metalEntry;
    // Set while a layer stack is read as stored, with the names it gave materials not made.
    bool m_asStored = false;
    std::vector<AString> m_namedNotMade;
    std::vector<AString> m_freedNotRemoved;  // and those a build would remove
};

// The variables substrate values may use (the project's and the schematic's) for a
// validation made on a definition's design; the caller keeps it.
std::unique_ptr<IValueDesign> MakeSubstrateValueScope(CCSCircuit* design);

// Conversions between resistivity (micro-ohm centimetres) and conductivity (siemens per
// metre): 1e30 below 1e-22, else 1e8 / x.
double ResistivityToConductivity(double x);
// The conductivity of a surface resistance at a frequency: 1e30 below 1e-30, else
// f * 3.1415926 / (rs * rs).
double ConductivityFromSurfaceResistance(double rs, double f);
// A material's property as a value: a simple property's data, else its number or default as
// a bare number; false for a null material or one without the property.
bool GetMaterialPropertyValue(const CMaterial* material, int id, Value& out);
