#include "substrate/SubstrateDef.h"

#include "module/CSCircuit.h"
#include "netlist/IProductNetlist.h"
#include "platform/host/core/Assert.h"
#include "platform/host/core/Command.h"
#include "platform/host/core/MultiLine.h"
#include "platform/host/design/EditorServices.h"
#include "platform/host/design/Layout.h"
#include "platform/host/materials/Material.h"
#include "platform/host/values/Value.h"
#include "platform/host/values/Variable.h"
#include "ui/setup/AddEditSweepDlg.h"
#include "ui/setup/ValueValidation.h"

#include <cmath>

namespace {

constexpr const char* kSource = "SubstrateDef";

// Definitions are numbered module-wide from 1; the number never goes back.
int g_counter = 1;

constexpr int kMetalByMaterial = 0;
constexpr int kMetalByResistivity = 2;

const AString kName(L"Name");
const AString kTypeKey(L"Type");
const AString kMetalKind(L"MetalSpecifyType");
const AString kOldMetalKind(L"SpecifyResistivity");
const AString kMetalization(L"Metalization");
const AString kDielectric(L"Dielectric");
const AString kDielectricRef(L"DielectricRef");
const AString kMetalTemp(L"MetalTempMaterial");
const AString kTempPrefix(L"_temp_");

AString DielecTempKey(int layer)
{
    return AString::Format(L"DielecTempMaterial%d", layer);
}

bool IsDielecTempKey(const AString& name)
{
    for (int i = 0; i < subs::kDielectricLayers; ++i)
        if (name == DielecTempKey(i)) return true;
    return false;
}

// Whether the name is one the definition may have made: "_temp_" and a number, in any case.
bool IsTempMaterialName(const AString& name)
{
    if (name.GetLength() <= kTempPrefix.GetLength() || !name.Left(kTempPrefix.GetLength()).EqualsNoCase(kTempPrefix))
        return false;
    for (int i = kTempPrefix.GetLength(); i < name.GetLength(); ++i)
        if (name[static_cast<size_t>(i)] < L'0' || name[static_cast<size_t>(i)] > L'9') return false;
    return true;
}

// The name as it stands in the statement: in double quotes when it holds a blank. Line
// breaks and other control characters would end the statement and a double quote would end
// the quoted name early: they become blanks and single quotes.
AString StatementName(const AString& name)
{
    AString out = ReplaceControlChars(name);
    out.Replace(L'"', L'\'');
    if (out.Find(L' ') >= 0) out = L"\"" + out + L"\"";
    return out;
}

// Whether kept metal items are just what a by-material description without metals and
// without roughness writes ("MetalSpecifyType"=0 and "Metalization" holding "Roughness"('')).
bool IsEmptyMaterialMetal(const std::vector<std::shared_ptr<io::CBlock_item>>& items)
{
    if (items.size() != 2 || items[0]->Name() != kMetalKind || items[1]->Name() != kMetalization ||
        items[0]->ItemKind() != io::CBlock_item::kNamedValue || items[1]->ItemKind() != io::CBlock_item::kBlock)
        return false;
    const io::CBlock_value& kind = static_cast<const io::CBlock_named_value&>(*items[0]).Value();
    const auto& metals = static_cast<const io::CBlock&>(*items[1]);
    const io::CBlock_func* roughness = metals.FindFunc(AString(L"Roughness"));
    AString text;
    int kindNumber = -1;
    return kind.Query(kindNumber) && kindNumber == kMetalByMaterial && metals.Size() == 1 &&
           roughness && roughness->Size() == 1 && roughness->Values()[0].Query(text) && text.empty();
}

// The variables of a circuit design as substrate values see them: the project's and the
// schematic's.
class CSubstrateValueScope : public CCircuitValueScope {
public:
    explicit CSubstrateValueScope(DesignBase* design) : CCircuitValueScope(design), m_design(design) {}
    IVariableServer* GetProjectVariableServer() override
    {
        return m_design ? valueutils::GetProjectVariableServer(m_design) : nullptr;
    }

private:
    DesignBase* m_design;
};

}  // namespace

double ResistivityToConductivity(double x)
{
    return x < 1e-22 ? 1e30 : 1e8 / x;
}

double ConductivityFromSurfaceResistance(double rs, double f)
{
    return rs < 1e-30 ? 1e30 : f * 3.1415926 / (rs * rs);
}

bool GetMaterialPropertyValue(const CMaterial* material, int id, Value& out)
{
    if (!material) return false;
    const CMatProperty* p = material->GetProperty(id);
    if (p && p->IsSimple()) return p->GetData(out);
    double x = 0;
    if (!material->GetMaterialDataOrDefault(id, x)) return false;
    out = Value(x, Units::kNoUnit);
    return true;
}

// Construction and copies ------------------------------------------------------------------

CSubstrateDef::CSubstrateDef(CCSCircuit* design, bool) : CDataBlock(design)
{
    SetType(kType);
    SetName(g_counter == 1 ? AString(L"Substrate") : AString::Format(L"Substrate%d", g_counter));
    ++g_counter;
    SetDielectricPart(CreateDielectricPart(0, this));
}

CSubstrateDef::CSubstrateDef(const CSubstrateDef& other)
    : io::CStreamio_block_object(other), CDataBlock(other.GetOwnerDesign())
{
    SetType(kType);
    SetName(other.GetName());
    SetIconId(other.GetIconId());
    CopyPartsFrom(other);
}

CSubstrateDef::~CSubstrateDef() = default;

MUndoableObject* CSubstrateDef::Clone()
{
    auto* copy = new CSubstrateDef(GetOwnerDesign());
    copy->AssignFrom(*this);
    return copy;
}

void CSubstrateDef::Assign(MUndoableObject* source)
{
    auto* other = dynamic_cast<CSubstrateDef*>(source);
    if (!other || other == this) return;
    AssignBase(*other);
    AssignFrom(*other);
}

void CSubstrateDef::AssignFrom(const CSubstrateDef& source)
{
    SetName(source.GetName());
    CopyPartsFrom(source);
}

void CSubstrateDef::CopyPartsFrom(const CSubstrateDef& source)
{
    if (&source == this) return;
    std::unique_ptr<CDielecBase> part(source.m_dielectric ? source.m_dielectric->Clone() : nullptr);
    if (part) part->SetOwner(this);
    m_keptDielectric = source.m_keptDielectric;
    SetDielectricPart(part.release());
    m_keptMetal = source.m_keptMetal;
    m_metalKind = source.m_metalKind;
    m_unknownItems = source.m_unknownItems;
}

void CSubstrateDef::ClearParts()
{
    m_dielectric.reset();
    m_keptDielectric.clear();
    m_keptMetal.clear();
    m_metalKind = kMetalByMaterial;
}

void CSubstrateDef::SetDielectricPart(CDielecBase* part)
{
    m_dielectric.reset(part);
    if (part) {
        part->SetOwner(this);
        m_keptDielectric.clear();
        SetIconId(part->GetIconId());
    }
}

// Block --------------------------------------------------------------------------------------

io::ReadError CSubstrateDef::ReadFromBlock(const io::CBlock& block)
{
    int result = io::kReadOK;
    m_dielectric.reset();
    m_keptDielectric.clear();
    m_keptMetal.clear();
    m_unknownItems.clear();

    AString name;
    const io::CBlock_named_value* stored = block.FindValue(kName);
    if (stored && stored->Value().Query(name))
        SetName(name);
    else
        result = 2;

    int dielectricResult = 0;
    CDielecBase* part = ReadDielectricPart(block, dielectricResult, this);
    if (!part && !block.FindItem(kTypeKey)) {
        // No kind stored at all: a microstrip reads what the block holds.
        part = CreateDielectricPart(0, this);
        part->ReadFromBlock(block);
    }
    if (part) {
        SetDielectricPart(part);
    } else {
        // A kind this build does not know: the dielectric items stay as read and go back
        // unchanged.
        SetIconId(GetSubstrateKindIcon(-1));
        for (auto it = block.begin(); it != block.end(); ++it) {
            const AString& itemName = io::CBlock::Item(it)->Name();
            if (itemName == kTypeKey || itemName == kDielectric || itemName == kDielectricRef)
                m_keptDielectric.push_back(*it);
        }
    }
    if (dielectricResult != 0) result = 2;

    // The metal description: "MetalSpecifyType", or "SpecifyResistivity" in older blocks.
    bool hasKind = false;
    m_metalKind = kMetalByMaterial;
    if (const io::CBlock_named_value* v = block.FindValue(kMetalKind); v && v->Value().Query(m_metalKind)) {
        hasKind = true;
    } else if (const io::CBlock_named_value* old = block.FindValue(kOldMetalKind)) {
        bool resistivity = false;
        if (old->Value().Query(resistivity)) {
            hasKind = true;
            m_metalKind = resistivity ? kMetalByResistivity : kMetalByMaterial;
        }
    }
    if (!hasKind) result = 2;

    for (int i = 0; i < subs::kDielectricLayers; ++i)
        if (const io::CBlock_named_value* v = block.FindValue(DielecTempKey(i))) v->Value().Query(m_dielecTemp[i]);
    if (const io::CBlock_named_value* v = block.FindValue(kMetalTemp)) v->Value().Query(m_metalTemp);

    for (auto it = block.begin(); it != block.end(); ++it) {
        const AString& itemName = io::CBlock::Item(it)->Name();
        if (itemName == kMetalKind || itemName == kOldMetalKind || itemName == kMetalization)
            m_keptMetal.push_back(*it);
        else if (itemName != kName && itemName != kTypeKey && itemName != kDielectric && itemName != kDielectricRef &&
                 itemName != kMetalTemp && !IsDielecTempKey(itemName))
            m_unknownItems.push_back(*it);
    }
    if (IsEmptyMaterialMetal(m_keptMetal)) m_keptMetal.clear();  // written back the same
    return result;
}

bool CSubstrateDef::Write(io::CBlock& block)
{
    io::CBlock own(IsInScripting() ? CDataBlock::GetItemName() : AString(L"SubstrateData"));
    own << io::CBlock_named_value(kName, io::CBlock_value(GetName()));
    auto appendKept = [&own](const std::vector<std::shared_ptr<io::CBlock_item>>& items, bool metalization) {
        for (const auto& item : items)
            if ((item->Name() == kMetalization) == metalization) own.Append(item);
    };
    if (m_dielectric)
        own << io::CBlock_named_value(kTypeKey, io::CBlock_value(m_dielectric->GetKind()));
    else
        for (const auto& item : m_keptDielectric)
            if (item->Name() == kTypeKey) own.Append(item);
    if (m_keptMetal.empty())
        own << io::CBlock_named_value(kMetalKind, io::CBlock_value(m_metalKind));
    else
        appendKept(m_keptMetal, false);
    for (int i = 0; i < subs::kDielectricLayers; ++i)
        own << io::CBlock_named_value(DielecTempKey(i), io::CBlock_value(m_dielecTemp[i]));
    own << io::CBlock_named_value(kMetalTemp, io::CBlock_value(m_metalTemp));
    if (m_dielectric)
        m_dielectric->WriteToBlock(own);
    else
        for (const auto& item : m_keptDielectric)
            if (item->Name() != kTypeKey) own.Append(item);
    if (m_keptMetal.empty()) {
        // A new definition's metal: by material, no metals yet.
        io::CBlock_func roughness(AString(L"Roughness"));
        roughness << io::CBlock_value(AString());
        io::CBlock metalization(kMetalization);
        metalization << roughness;
        own << metalization;
    } else {
        appendKept(m_keptMetal, true);
    }
    for (const auto& item : m_unknownItems) own.Append(item);
    block << own;
    return !(block.Error() && own.Error());
}

bool CSubstrateDef::SetScriptArgBlock(const io::CBlock& block)
{
    io::CBlock copy(block);
    const io::ReadError r = DoDataExchange(copy, true);
    return r == io::kReadOK || r == io::kReadMissing;
}

void CSubstrateDef::OnDataBlockCommand(BrevixCommand* command)
{
    BRV_ASSERT_TEXT(kSource, command && command->GetIDesignEditorInstance(), "cinst");
}

// Netlist ------------------------------------------------------------------------------------

void CSubstrateDef::GetNetlistText(AString& text)
{
    GetNetlistText(nullptr, text);
}

void CSubstrateDef::GetNetlistText(IProductNetlist* netlist, AString& text)
{
    text.clear();
    // A reference substrate has no statement; a definition without a dielectric kind or
    // with a metal description kept as read has none that could be told.
    if (!m_dielectric || m_dielectric->GetKind() == 10 || !m_keptMetal.empty()) return;
    VariableNameSpace names(0, 1, 0);
    CCSCircuit* design = GetOwnerDesign();
    ICircuit* circuit = design ? design->GetICircuit() : nullptr;
    names.AddVariableServer(design ? valueutils::GetProjectVariableServer(design) : nullptr);
    names.AddVariableServer(circuit ? circuit->GetVariableScope() : nullptr);

    RefreshFromReferences();
    MultiLine line;
    line.AddString(L"\n.SUB " + StatementName(GetName()) + L" " + GetSubstrateKindWord(m_dielectric->GetKind()) +
                   L"(");
    AString params;
    m_dielectric->WriteNetlistParams(netlist, params);
    if (!params.empty()) line.AddNewLine(params);
    // The metal lines of a by-material description without metals.
    text = line.GetString() + L"\n+ MET1=0.0 T1=0.0mm" + L")\n";
}

// References ---------------------------------------------------------------------------------

void CSubstrateDef::RefreshFromReferences()
{
    if (m_dielectric) m_dielectric->ResolveReferences();
}

bool CSubstrateDef::IsDefinitionInUse(int kind, const AString& name) const
{
    if (kind != subs::kMaterialDefinitions) return false;
    std::set<AString> names;
    GetDefinitionsInUse(kind, names);
    for (const AString& n : names)
        if (n.EqualsNoCase(name)) return true;
    return false;
}

void CSubstrateDef::GetDefinitionsInUse(int kind, std::set<AString>& names) const
{
    if (kind != subs::kMaterialDefinitions) return;
    if (m_dielectric) m_dielectric->GetDefinitionsInUse(kind, names);
    if (m_metalKind != kMetalByMaterial) return;
    // Metals given by materials: each "Metal" (material, MET, T) whose MET is not empty.
    for (const auto& item : m_keptMetal) {
        if (item->Name() != kMetalization || item->ItemKind() != io::CBlock_item::kBlock) continue;
        const auto& metals = static_cast<const io::CBlock&>(*item);
        for (auto it = metals.begin(); it != metals.end(); ++it) {
            const io::CBlock_item* m = io::CBlock::Item(it);
            if (m->ItemKind() != io::CBlock_item::kFunc || !m->Name().EqualsNoCase(AString(L"Metal"))) continue;
            const auto& metal = static_cast<const io::CBlock_func&>(*m);
            AString material, met;
            if (metal.Size() >= 2 && metal[0].value.Query(material) && metal[1].value.Query(met) &&
                !met.Trimmed().empty())
                names.insert(material);
        }
    }
}

// Values -------------------------------------------------------------------------------------

bool CSubstrateDef::ValidateValueQuietly(AString& text, AString& unit)
{
    CSubstrateValueScope scope(GetOwnerDesign());
    CValueValidation validation(&scope);
    return validation.ValidateQuietly(text, unit);
}

bool CSubstrateDef::ParseFloatValue(const AString& text, FloatValue& value)
{
    CSubstrateValueScope scope(GetOwnerDesign());
    CValueValidation validation(&scope);
    return validation.ParseFloatValue(text, value);
}

bool CSubstrateDef::EvaluateValue(const AString& text, double& out)
{
    FloatValue value(0.0, Units::kNoUnit);
    const bool ok = ParseFloatValue(text, value);
    out = ok ? value.GetValue() : 0.0;
    return ok;
}

bool CSubstrateDef::EvaluateParam(const SValueParam& param, double& out)
{
    return EvaluateValue(param.m_strValue, out);
}

bool CSubstrateDef::ValidateParam(const SValueParam& param, AString& text, AString& unit)
{
    text = param.m_strValue;
    return ValidateValueQuietly(text, unit);
}

// Materials and stackup ----------------------------------------------------------------------

CMaterialDefMgr* CSubstrateDef::GetMaterialManager() const
{
    CCSCircuit* design = GetOwnerDesign();
    IProject* project = design ? design->GetIProject() : nullptr;
    return project ? project->GetMaterialManager() : nullptr;
}

CMaterial* CSubstrateDef::FindMaterial(const AString& name) const
{
    CMaterialDefMgr* materials = GetMaterialManager();
    return materials ? materials->FindMaterial(name) : nullptr;
}

bool CSubstrateDef::MaterialExists(const AString& name) const
{
    CMaterialDefMgr* materials = GetMaterialManager();
    return materials && materials->MaterialExists(name);
}

CLayoutLayers* CSubstrateDef::GetStackup() const
{
    CCSCircuit* design = GetOwnerDesign();
    if (!design || design->GetDesignInstances().empty()) return nullptr;
    auto* instance = dynamic_cast<DesignInstanceBase*>(design->GetDesignInstances().front().get());
    CLayout* layout = instance ? instance->FindLayout() : nullptr;
    return layout ? layout->GetLayers() : nullptr;
}

IStackupLayer* CSubstrateDef::FindStackupLayer(const AString& name) const
{
    CLayoutLayers* stackup = GetStackup();
    CLayoutLayer* layer = stackup ? stackup->FindLayer(name) : nullptr;
    return layer && layer->GetLayerType() >= 0 && layer->GetLayerType() <= 2 ? layer : nullptr;
}

bool CSubstrateDef::SetMetalFromMaterial(const AString& material, SMetalEntry& entry)
{
    entry.material = material;
    const CMaterial* found = FindMaterial(material);
    if (!found) {
        entry.met.m_strValue.clear();
        return false;
    }
    const CMatProperty* conductivity = found->GetProperty(CMatProperty::kBulkConductivity);
    if (!conductivity) return false;
    double c = 0;
    if (conductivity->IsSimple()) {
        const AString text = conductivity->GetText().Trimmed();
        if (text.IsNumber(c))
            entry.met.m_strValue = AString::Format(L"%.16g", ResistivityToConductivity(c)).Trimmed();
        else
            entry.met.m_strValue = (L"1.0e8/(" + text + L")").Trimmed();
        return true;
    }
    if (!found->GetMaterialDataOrDefault(CMatProperty::kBulkConductivity, c)) return false;
    entry.met.m_strValue = AString::Format(L"%.16g", ResistivityToConductivity(c)).Trimmed();
    return true;
}

bool CSubstrateDef::GetMaterialResistivityText(const AString& material, AString& out)
{
    out.clear();
    const CMaterial* found = FindMaterial(material);
    double c = 0;
    if (!found || !found->GetMaterialData(CMatProperty::kBulkConductivity, c)) return false;
    out = AString::Format(L"%lf", ResistivityToConductivity(c));
    return true;
}

// Layer stack and temporary materials --------------------------------------------------------

AString CSubstrateDef::GetFreeTempMaterialName() const
{
    for (int n = 1;; ++n) {
        const AString name = AString::Format(L"_temp_%d", n);
        if (!MaterialExists(name)) return name;
    }
}

bool CSubstrateDef::MaterialMatches(const CMaterial& material, const MaterialPropertyMap& map)
{
    const int order[] = {CMatProperty::kBulkConductivity, CMatProperty::kRelPermeability,
                         CMatProperty::kRelPermittivity, CMatProperty::kDielectricLossTangent,
                         CMatProperty::kMagneticLossTangent};
    size_t matched = 0;
    for (int id : order) {
        double value = 0;
        if (!material.GetMaterialData(id, value)) continue;
        auto it = map.find(id);
        if (it == map.end() || it->second != value) return false;
        ++matched;
    }
    return matched == map.size();
}

bool CSubstrateDef::CreateMaterial(const AString& name, const MaterialPropertyMap& map)
{
    CMaterialDefMgr* materials = GetMaterialManager();
    if (!materials) return false;
    std::vector<std::pair<AString, double>> properties;
    for (const auto& [id, value] : map) properties.emplace_back(CMatProperty::IDtoName(id), value);
    return materials->AddMaterial(name, properties);
}

bool CSubstrateDef::GetOrCreateTempMaterial(AString& name, const MaterialPropertyMap& map)
{
    CMaterialDefMgr* materials = GetMaterialManager();
    // Only a "_temp_%d" name is taken as one this definition made: a name from the file that
    // is anything else never reaches an existing material, let alone removes it.
    if (materials && IsTempMaterialName(name)) {
        if (const CMaterial* found = materials->FindMaterial(name)) {
            if (MaterialMatches(*found, map)) return true;
            materials->RemoveMaterial(name);
        }
    }
    name = GetFreeTempMaterialName();
    if (CreateMaterial(name, map)) return true;
    name.clear();
    return false;
}

AString CSubstrateDef::GetDielectricTempMaterial(int layer, const MaterialPropertyMap& map)
{
    GetOrCreateTempMaterial(m_dielecTemp[layer], map);
    return m_dielecTemp[layer];
}

AString CSubstrateDef::GetMetalTempMaterial(const MaterialPropertyMap& map)
{
    GetOrCreateTempMaterial(m_metalTemp, map);
    return m_metalTemp;
}

namespace {

// Removes a temporary material the definition made, and forgets its name.
void DropTempMaterial(CMaterialDefMgr* materials, AString& name)
{
    if (materials && IsTempMaterialName(name)) materials->RemoveMaterial(name);
    name.clear();
}

}  // namespace

AString CSubstrateDef::GetMetalLayerMaterial(bool& temporary)
{
    // The metal description of this build has no metals: no resistivity, no thickness.
    m_metalEntry = SMetalEntry();
    m_metalEntry.met.m_strValue = AString(L"0");
    m_metalEntry.thickness.m_strValue = AString(L"0");
    double met = 0;
    EvaluateParam(m_metalEntry.met, met);
    const double conductivity = ResistivityToConductivity(met);
    if (m_metalEntry.material.empty()) {
        temporary = true;
        return GetMetalTempMaterial({{CMatProperty::kBulkConductivity, conductivity}});
    }
    DropTempMaterial(GetMaterialManager(), m_metalTemp);
    temporary = false;
    return m_metalEntry.material;
}

AString CSubstrateDef::GetDielectricLayerMaterial(int layer, bool& temporary)
{
    temporary = false;
    if (!m_dielectric || layer < 0 || layer >= subs::kDielectricLayers) return AString();
    double er = 0, tand = 0;
    EvaluateParam(m_dielectric->Param(kParamEr + layer), er);
    EvaluateParam(m_dielectric->Param(kParamTand + layer), tand);
    const AString& reference = m_dielectric->GetParams().refNames[layer];
    if (reference.empty()) {
        temporary = true;
        return GetDielectricTempMaterial(
            layer, {{CMatProperty::kRelPermittivity, er}, {CMatProperty::kDielectricLossTangent, tand}});
    }
    DropTempMaterial(GetMaterialManager(), m_dielecTemp[layer]);
    return reference;
}

bool CSubstrateDef::GetLayerStack(std::vector<LayerStackEntry>& stack)
{
    if (!m_dielectric) return true;
    LayerStackEntry conductor;
    conductor.layerType = 0;
    conductor.material = GetMetalLayerMaterial(conductor.temporary);
    conductor.thickness = m_metalEntry.thickness.m_strValue;
    conductor.signal = true;
    LayerStackEntry dielectric;
    dielectric.layerType = 1;
    dielectric.material = m_dielectric->GetLayerMaterial(0, dielectric.temporary);
    LayerStackEntry ground = conductor;
    ground.layerType = 2;
    ground.thickness = AString(L"0mm");
    ground.signal = false;
    LayerStackEntry cover;
    cover.layerType = 1;
    cover.material = AString(L"air");
    const size_t first = stack.size();
    m_dielectric->BuildLayerStack(stack, conductor, dielectric, ground, cover);
    if (CMaterialDefMgr* materials = GetMaterialManager())
        for (size_t i = first; i < stack.size(); ++i)
            if (stack[i].material.EqualsNoCase(AString(L"air")) || stack[i].material.EqualsNoCase(AString(L"pec")))
                materials->RequestMaterial(stack[i].material);
    return true;
}
