// The dielectric part of a substrate definition: one table of named parameters shared by
// the eleven dielectric kinds (microstrip, striplines, coplanar lines, suspended stripline,
// slotline, four- and five-layer microstrip, rectangular waveguide, reference), with the
// layer references to stackup layers and project materials, the factory, the reader of the
// kind and the kind words and icons. The kinds themselves are in DielecKinds.h.
#pragma once

#include "platform/host/core/AString.h"
#include "platform/host/core/Block.h"
#include "ui/setup/ValueParam.h"

#include <map>
#include <set>
#include <vector>

class CMaterial;
class CSubstrateDef;
class ILayerMakeup;
class IProductNetlist;

namespace subs {
constexpr int kMaxSubstrateType = 11;
constexpr int kDielectricLayers = 5;
constexpr int kParamCount = 23;
// Definition kind of the project's material definitions.
constexpr int kMaterialDefinitions = 1;
}  // namespace subs

// Where a layer's (or a metal's) values come from.
enum ReferenceKind : int { kRefValue = 0, kRefStackupLayer = 1, kRefMaterial = 2 };

// Records of the parameter table.
enum DielectricParam : int {
    kParamH = 0,      // H, H2..H5: 0..4
    kParamHU = 5,
    kParamHL = 6,
    kParamB = 7,
    kParamBL = 8,
    kParamEr = 9,     // Er, Er2..Er5: 9..13
    kParamTand = 14,  // TAND, TAND2..TAND5: 14..18
    kParamTanm = 19,
    kParamMSat = 20,
    kParamMRem = 21,
    kParamUr = 22,
};

// One layer of a substrate's layer stack, bottom first.
struct LayerStackEntry {
    int layerType = 0;  // 0 signal conductor, 1 dielectric (and the air cover), 2 ground
    int secondField = 1;
    AString material;
    bool temporary = false;  // the material is a temporary material of the definition
    AString thickness;       // value text
    bool reserved = false;
    bool signal = false;     // signal conductors only
};

struct DielectricParams {
    SValueParam params[subs::kParamCount];
    AString refNames[subs::kDielectricLayers];
    int refKinds[subs::kDielectricLayers] = {0, 0, 0, 0, 0};
};

class CDielecBase {
public:
    explicit CDielecBase(CSubstrateDef* owner);
    virtual ~CDielecBase();

    virtual CDielecBase* Clone() const = 0;
    virtual int GetKind() const = 0;
    // The project-tree icon of the kind; -1 for a kind outside 0-10.
    virtual int GetIconId() const;
    // The parameter run of the ".SUB" statement: " name=value" per non-empty parameter.
    virtual void WriteNetlistParams(IProductNetlist* netlist, AString& out) const;
    // Reads "Dielectric" and "DielectricRef" of the substrate block: 0, or 2 when an item
    // or argument is missing (what is missing keeps its value).
    virtual int ReadFromBlock(const io::CBlock& block);
    virtual bool WriteToBlock(io::CBlock& block) const;
    // "%g" of the number as the value text; a name not in the map changes nothing.
    virtual void SetParamValue(const AString& name, double value);
    // The text, trimmed, as the value of the parameter of that name (ignoring case); false
    // for a name not in the map.
    virtual bool SetParamValue(const AString& name, const AString& text);
    // The values a project material gives layer `layer` (0-4): Er, TAND, TANM, Ur as far
    // as the material has them; false for a null material or a layer outside 0-4.
    virtual bool SetMaterialAt(const CMaterial* material, int layer);
    // The thickness and material of a stackup layer's first sub-layer for layer `layer`
    // (layer 0 also sets B to twice the thickness); false for a null make-up, one without
    // sub-layers or a layer outside 0-4.
    virtual bool SetLayerAt(ILayerMakeup* makeup, int layer);
    virtual void BuildParamMap(std::map<AString, SValueParam*>& map);
    virtual const DielectricParams& GetParams() const { return m_params; }
    virtual DielectricParams& GetParams() { return m_params; }
    // Appends the kind's layers, bottom first, made from the templates of the signal
    // conductor, the dielectric (layer 1), the ground and the air cover.
    virtual bool BuildLayerStack(std::vector<LayerStackEntry>& stack, const LayerStackEntry& conductor,
                                 const LayerStackEntry& dielectric, const LayerStackEntry& ground,
                                 const LayerStackEntry& cover) = 0;
    virtual void InitDefaults();
    // Layers that refer to a stackup layer or a project material take its current values.
    virtual void ResolveReferences();
    virtual bool IsDefinitionInUse(int kind, const AString& name) const;
    virtual void GetDefinitionsInUse(int kind, std::set<AString>& names) const;

    // The project material of a dielectric layer for the layer stack.
    AString GetLayerMaterial(int layer, bool& temporary);
    // The number of dielectric layers the kind uses (1, 4 or 5).
    virtual int GetLayerCount() const { return 1; }

    CSubstrateDef* GetOwner() const { return m_owner; }
    void SetOwner(CSubstrateDef* owner) { m_owner = owner; }
    const SValueParam& Param(int index) const { return m_params.params[index]; }
    SValueParam& Param(int index) { return m_params.params[index]; }
    const AString& Text(int index) const { return m_params.params[index].m_strValue; }

    // A parameter of the statement: its record and the name it is written under (empty:
    // the record's own name).
    struct NamedParam {
        int index;
        AString name;
    };

protected:
    CDielecBase(const CDielecBase& other) = default;
    CDielecBase& operator=(const CDielecBase&) = delete;

    // The records of the statement, in order, and of the "Dielectric" item, in order.
    virtual std::vector<NamedParam> NetlistParams() const = 0;
    virtual std::vector<int> BlockParams() const = 0;
    // The value texts the kind reads from "Dielectric" are normalised here (MS and REF
    // store a zero cover height as empty).
    virtual void AfterRead() {}
    void InitCommonDefaults();

private:
    DielectricParams m_params;
    CSubstrateDef* m_owner;
};

// A new part of the kind (0-10) owned by the caller; any other kind reports the
// assertion "0" and gives null.
CDielecBase* CreateDielectricPart(int kind, CSubstrateDef* owner);
// The part of the substrate block's "Type" with its items read; result 2 and null when
// "Type" is missing; a "Type" outside 0-10 gives null with result 2 as well.
CDielecBase* ReadDielectricPart(const io::CBlock& block, int& result, CSubstrateDef* owner);
// "MS", "SL", "OSL", "CPW", "GCPW", "SS", "SLOT", "MS4", "MS5", "RWG", "REF"; a kind
// outside 0-10 reports "type < subs::kMaxSubstrateType" and gives the empty text.
const AString& GetSubstrateKindWord(int kind);
// The icon of a dielectric kind, -1 outside 0-10.
int GetSubstrateKindIcon(int kind);
