/*
 * Holds the dielectric values of a substrate as parameter texts, with a reference per layer that
 * says whether they were typed in, come from a stackup layer or come from a material. Values are
 * set by upper-case name through one parameter map, and ResolveReferences copies thickness and
 * material data from the owner's definitions into the same texts. Derived kinds supply the
 * parameter order and layer count that drive block reading, block writing and netlist output. Free
 * functions create a part by kind number or from a block.
 */
#include "substrate/DielecBase.h"

#include "platform/host/core/Assert.h"
#include "platform/host/design/Layout.h"
#include "platform/host/materials/Material.h"
#include "platform/host/values/Units.h"
#include "platform/host/values/Value.h"
#include "substrate/DielecKinds.h"
#include "substrate/SubstrateDef.h"

namespace {

constexpr const char* kSource = "DielecBase";
constexpr double kNoBound = 1e30;

struct KindInfo {
    const wchar_t* word;
    int icon;
};
// Indexed by the kind number, so the order must match the cases of CreateDielectricPart: kind 2 is
// OSL here and the offset stripline there.
constexpr KindInfo kKinds[subs::kMaxSubstrateType] = {
    {L"MS", 638},  {L"SL", 643},  {L"OSL", 641}, {L"CPW", 645}, {L"GCPW", 637}, {L"SS", 636},
    {L"SLOT", 644}, {L"MS4", 639}, {L"MS5", 640}, {L"RWG", 642}, {L"REF", 680},
};

// The value text of a number of the host's length unit.
AString LengthText(double units)
{
    return FloatValue(Units::ConvertToSI(units, Units::kLengthDefault), Units::kLengthDefault).GetValueText();
}

// Suffix of layer i's records: empty for the first layer, else its number.
AString LayerSuffix(int i)
{
    return i == 0 ? AString() : AString::Format(L"%d", i + 1);
}

void InitParam(SValueParam& p, const AString& name, bool flag1, bool flag2, double minimum, bool minInclusive,
               const AString& value)
{
    p.SetName(name, flag1, flag2);
    p.m_range.SetRange(minimum, kNoBound, minInclusive, false);
    p.m_range.m_strName = name;
    p.SetDefaultText(value);
    p.m_strValue = value;
}

bool LayerInRange(int layer)
{
    const bool ok = layer >= 0 && layer < subs::kDielectricLayers;
    BRV_ASSERT_TEXT(kSource, ok, "at>=0 && at<5");
    return ok;
}

}  // namespace

CDielecBase::CDielecBase(CSubstrateDef* owner) : m_owner(owner)
{
    // Only the base defaults are set here. A virtual call would not reach a derived class either,
    // because that part of the object does not exist yet.
    CDielecBase::InitDefaults();
}

CDielecBase::~CDielecBase() = default;

int CDielecBase::GetIconId() const
{
    return GetSubstrateKindIcon(GetKind());
}

void CDielecBase::InitDefaults()
{
    const AString oneUnit = LengthText(1.0);
    for (int i = 0; i < subs::kDielectricLayers; ++i) {
        const AString s = LayerSuffix(i);
        // The offset i requires that the indices of one quantity are consecutive for all layers.
        // The first layer is named H without a number, the second H2.
        InitParam(m_params.params[kParamH + i], L"H" + s, false, true, 0.0, false, oneUnit);
        InitParam(m_params.params[kParamEr + i], L"Er" + s, false, false, 1.0, true, AString(L"2.2"));
        InitParam(m_params.params[kParamTand + i], L"TAND" + s, true, false, 0.0, true, AString(L"0.0"));
        m_params.refNames[i].clear();
        m_params.refKinds[i] = kRefValue;
    }
    InitCommonDefaults();
}

void CDielecBase::InitCommonDefaults()
{
    const AString oneUnit = LengthText(1.0);
    InitParam(m_params.params[kParamHU], L"HU", true, true, 0.0, false, AString());
    InitParam(m_params.params[kParamHL], L"HL", true, true, 0.0, false, AString());
    InitParam(m_params.params[kParamB], L"B", false, true, 0.0, false, oneUnit);
    InitParam(m_params.params[kParamBL], L"BL", false, true, 0.0, false, LengthText(0.5));
    InitParam(m_params.params[kParamTanm], L"TANM", true, false, 0.0, true, AString(L"0.0"));
    InitParam(m_params.params[kParamMSat], L"MSat", true, false, 0.0, true, AString(L"0.0"));
    InitParam(m_params.params[kParamMRem], L"MRem", true, false, 0.0, true, AString(L"0.0"));
    InitParam(m_params.params[kParamUr], L"Ur", true, false, 1.0, true, AString(L"1.0"));
}

void CDielecBase::WriteNetlistParams(IProductNetlist* netlist, AString& out) const
{
    out.clear();
    for (const NamedParam& p : NetlistParams()) {
        // Works on a copy, so that a kind's own netlist name is used for this output without
        // changing the stored parameter.
        SValueParam param = m_params.params[p.index];
        if (!p.name.empty()) param.m_strNetlistName = p.name;
        out += param.GetNetlistText(netlist);
    }
}

// Returns 0 when complete and 2 when something is missing or unreadable, but keeps what could be
// read. A missing DielectricRef is no error; an incomplete one is, and the layers concerned keep
// their former reference.
int CDielecBase::ReadFromBlock(const io::CBlock& block)
{
    int result = 0;
    const std::vector<int> order = BlockParams();
    const io::CBlock_func* dielectric = block.FindFunc(AString(L"Dielectric"));
    if (!dielectric) {
        result = 2;
    } else {
        // Layers of three values each (the multi-layer kinds) or one group of all of them:
        // a group is stored only when complete.
        const size_t group = GetLayerCount() > 1 ? 3 : order.size();
        // With groups of three and 7 values in the block, the first two layers are stored and the
        // third, with one value, keeps its old texts. For multi-layer kinds BlockParams must give
        // a multiple of three, since the store below indexes order up to start + 2.
        for (size_t start = 0; start < order.size(); start += group) {
            std::vector<AString> texts;
            for (size_t i = start; i < start + group && i < dielectric->Size(); ++i) {
                AString text;
                if (!(*dielectric)[i].value.Query(text)) break;
                texts.push_back(text);
            }
            if (texts.size() < group) {
                result = 2;
                continue;
            }
            for (size_t i = 0; i < group; ++i) m_params.params[order[start + i]].m_strValue = texts[i].Trimmed();
        }
        // Runs even if some groups were incomplete, and before the references are read.
        AfterRead();
    }
    if (const io::CBlock_func* refs = block.FindFunc(AString(L"DielectricRef"))) {
        for (int layer = 0; layer < GetLayerCount(); ++layer) {
            const size_t at = static_cast<size_t>(2 * layer);
            int kind = 0;
            AString name;
            if (at + 1 < refs->Size() && (*refs)[at].value.Query(kind) && (*refs)[at + 1].value.Query(name)) {
                m_params.refKinds[layer] = kind;
                m_params.refNames[layer] = name;
            } else {
                result = 2;
            }
        }
    }
    return result;
}

bool CDielecBase::WriteToBlock(io::CBlock& block) const
{
    io::CBlock_func dielectric(AString(L"Dielectric"));
    // Values are written without names, so reading relies on BlockParams giving the same order.
    for (int index : BlockParams()) dielectric << io::CBlock_value(m_params.params[index].m_strValue);
    io::CBlock_func refs(AString(L"DielectricRef"));
    for (int layer = 0; layer < GetLayerCount(); ++layer)
        refs << io::CBlock_value(m_params.refKinds[layer]) << io::CBlock_value(m_params.refNames[layer]);
    block << dielectric << refs;
    return !block.Error();
}

void CDielecBase::SetParamValue(const AString& name, double value)
{
    // %g keeps six significant digits, so 1234567 is stored as 1.23457e+06. An unknown name is
    // ignored here because the result is dropped.
    SetParamValue(name, AString::Format(L"%g", value));
}

// The name may have any case, as it is made upper-case to match the map keys. The text is stored
// trimmed and is not checked against the range.
bool CDielecBase::SetParamValue(const AString& name, const AString& text)
{
    std::map<AString, SValueParam*> map;
    BuildParamMap(map);
    AString key = name;
    key.MakeUpper();
    auto it = map.find(key);
    if (it == map.end()) return false;
    it->second->m_strValue = text.Trimmed();
    return true;
}

// Permittivity and dielectric loss belong to the layer, but TANM and UR exist once for the whole
// part, so the last material applied decides them. Properties the material does not give keep
// their old text, and the result is still true.
bool CDielecBase::SetMaterialAt(const CMaterial* material, int layer)
{
    if (!material) return false;
    if (!LayerInRange(layer)) return false;
    const AString number = AString::Format(L"%d", layer + 1);
    struct Applied {
        int id;
        AString name;
    };
    const Applied applied[] = {
        {CMatProperty::kRelPermittivity, L"ER" + number},
        {CMatProperty::kDielectricLossTangent, L"TAND" + number},
        {CMatProperty::kMagneticLossTangent, AString(L"TANM")},
        {CMatProperty::kRelPermeability, AString(L"UR")},
    };
    for (const Applied& a : applied) {
        Value value;
        if (GetMaterialPropertyValue(material, a.id, value)) SetParamValue(a.name, value.GetValueText());
    }
    return true;
}

// Uses only the first sub-layer of the make-up. False can also mean that the thickness was stored
// but its material was not found.
bool CDielecBase::SetLayerAt(ILayerMakeup* makeup, int layer)
{
    if (!makeup) return false;
    if (!LayerInRange(layer)) return false;
    // A make-up without sub-layers has no thickness or material to give.
    if (makeup->GetCount() < 1) return false;
    const Value thickness = makeup->GetThickness(0);
    const AString number = AString::Format(L"%d", layer + 1);
    SetParamValue(L"H" + number, thickness.GetValueText());
    if (layer == 0) {
        AString plain;
        {
            // The scope ends before the unit is added by hand, so that the unit stands after the
            // bracket: a plain text of 0.5 with the unit mm gives "2*(0.5) mm".
            MustWriteUnitsScope noUnits(false);
            plain = thickness.GetValueText();
        }
        AString b = L"2*(" + plain + L")";
        const int explicitUnits = thickness.GetExplicitUnits();
        if (explicitUnits != Units::kNoUnit) b += L" " + Units::GetUnitString(explicitUnits);
        m_params.params[kParamB].m_strValue = b;
    }
    const CMaterial* material = m_owner ? m_owner->FindMaterial(makeup->GetMaterialName(0)) : nullptr;
    return SetMaterialAt(material, layer);
}

// Keys must be upper-case because SetParamValue converts the name first. Layer numbers start at 1,
// and the first layer is also found without one: H and H1 lead to the same parameter.
void CDielecBase::BuildParamMap(std::map<AString, SValueParam*>& map)
{
    for (int i = 0; i < subs::kDielectricLayers; ++i) {
        const AString n = AString::Format(L"%d", i + 1);
        map[L"H" + n] = &m_params.params[kParamH + i];
        map[L"ER" + n] = &m_params.params[kParamEr + i];
        map[L"TAND" + n] = &m_params.params[kParamTand + i];
    }
    map[AString(L"H")] = &m_params.params[kParamH];
    map[AString(L"ER")] = &m_params.params[kParamEr];
    map[AString(L"TAND")] = &m_params.params[kParamTand];
    map[AString(L"HU")] = &m_params.params[kParamHU];
    map[AString(L"HL")] = &m_params.params[kParamHL];
    map[AString(L"B")] = &m_params.params[kParamB];
    map[AString(L"BL")] = &m_params.params[kParamBL];
    map[AString(L"TANM")] = &m_params.params[kParamTanm];
    map[AString(L"MSAT")] = &m_params.params[kParamMSat];
    map[AString(L"MREM")] = &m_params.params[kParamMRem];
    map[AString(L"UR")] = &m_params.params[kParamUr];
}

// Goes through all layers in ascending order, whatever the layer count of the kind. Layers with
// typed values are skipped, and a name the owner cannot find leaves the texts as they are.
void CDielecBase::ResolveReferences()
{
    if (!m_owner) return;
    for (int layer = 0; layer < subs::kDielectricLayers; ++layer) {
        switch (m_params.refKinds[layer]) {
        case kRefStackupLayer:
            if (IStackupLayer* found = m_owner->FindStackupLayer(m_params.refNames[layer]))
                SetLayerAt(found->GetMakeup(), layer);
            break;
        case kRefMaterial: SetMaterialAt(m_owner->FindMaterial(m_params.refNames[layer]), layer); break;
        default: break;
        }
    }
}

bool CDielecBase::IsDefinitionInUse(int kind, const AString& name) const
{
    if (kind != subs::kMaterialDefinitions || name.empty()) return false;
    for (int layer = 0; layer < subs::kDielectricLayers; ++layer)
        if (m_params.refKinds[layer] == kRefMaterial && m_params.refNames[layer].EqualsNoCase(name)) return true;
    return false;
}

// Adds to the set without clearing it. Materials reached through a stackup layer are not reported,
// only those referenced directly.
void CDielecBase::GetDefinitionsInUse(int kind, std::set<AString>& names) const
{
    if (kind != subs::kMaterialDefinitions) return;
    // A layer of material whose name is empty names none.
    for (int layer = 0; layer < subs::kDielectricLayers; ++layer)
        if (m_params.refKinds[layer] == kRefMaterial && !m_params.refNames[layer].empty())
            names.insert(m_params.refNames[layer]);
}

// Typed values ask the owner, which alone can set temporary; a stackup reference gives the
// material of the first sub-layer; a material reference gives its stored name without checking
// that it exists. A missing owner, layer or make-up gives an empty name.
AString CDielecBase::GetLayerMaterial(int layer, bool& temporary)
{
    temporary = false;
    if (layer < 0 || layer >= subs::kDielectricLayers) return AString();
    switch (m_params.refKinds[layer]) {
    case kRefValue: return m_owner ? m_owner->GetDielectricLayerMaterial(layer, temporary) : AString();
    case kRefStackupLayer: {
        IStackupLayer* found = m_owner ? m_owner->FindStackupLayer(m_params.refNames[layer]) : nullptr;
        ILayerMakeup* makeup = found ? found->GetMakeup() : nullptr;
        return makeup ? makeup->GetMaterialName(0) : AString();
    }
    default: return m_params.refNames[layer];
    }
}

// The caller owns the new part. ReadDielectricPart passes the stored Type number straight in, so
// renumbering the cases would change the meaning of existing blocks.
CDielecBase* CreateDielectricPart(int kind, CSubstrateDef* owner)
{
    switch (kind) {
    case 0: return new CDielecMicrostrip(owner);
    case 1: return new CDielecStripline(owner);
    case 2: return new CDielecOffStripline(owner);
    case 3: return new CDielecCopWaveguide(owner);
    case 4: return new CDielecGrCopWaveguide(owner);
    case 5: return new CDielecSusStripline(owner);
    case 6: return new CDielecSlotline(owner);
    case 7: return new CDielecFourLayer(owner);
    case 8: return new CDielecFiveLayer(owner);
    case 9: return new CDielecRectWaveguide(owner);
    case 10: return new CDielecReference(owner);
    default: BRV_ASSERT_TEXT(kSource, false, "0"); return nullptr;
    }
}

// The range is checked first, so the part is not null when it is read. A part can come back
// together with result 2 when its block was incomplete; null means that the type was missing or
// invalid.
CDielecBase* ReadDielectricPart(const io::CBlock& block, int& result, CSubstrateDef* owner)
{
    result = 0;
    int kind = 0;
    const io::CBlock_named_value* type = block.FindValue(AString(L"Type"));
    if (!type || !type->Value().Query(kind) || kind < 0 || kind >= subs::kMaxSubstrateType) {
        result = 2;
        return nullptr;
    }
    CDielecBase* part = CreateDielectricPart(kind, owner);
    result = part->ReadFromBlock(block);
    return part;
}

const AString& GetSubstrateKindWord(int kind)
{
    // Returned by reference, so the words and the empty fallback are static and outlive the call.
    static const std::vector<AString> words = [] {
        std::vector<AString> w;
        for (const KindInfo& k : kKinds) w.emplace_back(k.word);
        return w;
    }();
    static const AString none;
    const bool ok = kind >= 0 && kind < subs::kMaxSubstrateType;
    BRV_ASSERT_TEXT(kSource, ok, "type < subs::kMaxSubstrateType");
    return ok ? words[static_cast<size_t>(kind)] : none;
}

int GetSubstrateKindIcon(int kind)
{
    return kind >= 0 && kind < subs::kMaxSubstrateType ? kKinds[kind].icon : -1;
}
