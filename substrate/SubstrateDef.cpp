/*
 * Holds a substrate as one dielectric part and one metal part, and turns them into a stored block,
 * a ".SUB" netlist statement or a layer stack. Items that gave no part when read are kept and
 * written back in the part's place. Building the layer stack evaluates the parts' values and finds
 * or makes "_temp_" materials in the project for layers that name none. The names of those
 * materials are stored with the definition, so a later build finds them again, and removing the
 * definition takes the materials out in the same command. A stack can also be read as stored,
 * which works out the same names without making or removing a temporary material.
 */
#include "substrate/SubstrateDef.h"

#include "module/CSCircuit.h"
#include "module/CSDataBlockMgr.h"
#include "module/DataBlockCommands.h"
#include "module/FieldTable.h"
#include "platform/host/core/ControlCharacter.h"
#include "netlist/IProductNetlist.h"
#include "platform/host/core/Assert.h"
#include "platform/host/core/Command.h"
#include "platform/host/core/MultiLine.h"
#include "platform/host/design/EditorServices.h"
#include "platform/host/design/Project.h"
#include "platform/host/design/Layout.h"
#include "platform/host/materials/Material.h"
#include "platform/host/values/Value.h"
#include "platform/host/values/Variable.h"
#include "ui/setup/AddEditSweepDlg.h"
#include "ui/setup/ValueValidation.h"

#include <cmath>
#include <utility>

namespace {

constexpr const char* kSource = "SubstrateDef";

// Definitions are numbered module-wide from 1; the number never goes back.
int g_counter = 1;


const AString kName(L"Name");
const AString kTypeKey(L"Type");
const AString kMetalKind(L"MetalSpecifyType");
const AString kOldMetalKind(L"SpecifyResistivity");
const AString kMetalization(L"Metalization");
const AString kDielectric(L"Dielectric");
const AString kDielectricRef(L"DielectricRef");
const AString kMetalTemp(L"MetalTempMaterial");

AString DielecTempKey(int layer)
{
    return AString::Format(L"DielecTempMaterial%d", layer);
}

// Compares with the keys of the layers there are, so a key with a higher number is no match and
// ReadFromBlock keeps it among the unknown items.
bool IsDielecTempKey(const AString& name)
{
    for (int i = 0; i < subs::kDielectricLayers; ++i)
        if (name == DielecTempKey(i)) return true;
    return false;
}

// Whether the name is one the definition may have made: "_temp_" and a number, in any case.
bool IsTempMaterialName(const AString& name)
{
    return CMaterialDefMgr::IsTemporaryName(name);
}

// The name as it stands in the statement: in double quotes when it holds a blank. Line
// breaks and other control characters would end the statement and a double quote would end
// the quoted name early: they become blanks and single quotes.
AString StatementName(const AString& name)
{
    AString out = ReplaceControlChars(name);
    // Comes before the outer quotes are put on, which would otherwise be replaced too: a name
    // written as a "b" ends up as "a 'b'".
    out.Replace(L'"', L'\'');
    if (out.Find(L' ') >= 0) out = L"\"" + out + L"\"";
    return out;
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

std::unique_ptr<IValueDesign> MakeSubstrateValueScope(CCSCircuit* design)
{
    return std::make_unique<CSubstrateValueScope>(design);
}

double ResistivityToConductivity(double x)
{
    return x < 1e-22 ? 1e30 : 1e8 / x;
}

double ConductivityFromSurfaceResistance(double rs, double f)
{
    // Zero, negative and very small values give 1e30, as in ResistivityToConductivity, so the
    // division never meets a zero.
    return rs < 1e-30 ? 1e30 : f * 3.1415926 / (rs * rs);
}

bool GetMaterialPropertyValue(const CMaterial* material, int id, Value& out)
{
    if (!material) return false;
    const CMatProperty* p = material->GetProperty(id);
    // A simple property answers with its own data, and its success or failure is the result. A
    // missing or non-simple one falls through to the material's number or default, which is handed
    // out without a unit.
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
    // The first definition is called "Substrate", the next "Substrate2", then "Substrate3". The
    // counter is shared by the designs, so a design's first substrate may well carry a higher
    // number.
    SetName(g_counter == 1 ? AString(L"Substrate") : AString::Format(L"Substrate%d", g_counter));
    ++g_counter;
    // A new definition starts with both parts in place: dielectric kind 0, whose icon it takes,
    // and metals by material.
    SetDielectricPart(CreateDielectricPart(0, this));
    SetMetalPart(CreateMetalPart(kMetalByMaterial, this));
}

CSubstrateDef::CSubstrateDef(const CSubstrateDef& other)
    : io::CStreamio_block_object(other), CDataBlock(other.GetOwnerDesign())
{
    // Takes no number from the counter, unlike the other constructor: the name comes from the
    // source.
    SetType(kType);
    SetName(other.GetName());
    // Needed for a source without a dielectric part, because SetDielectricPart takes the icon from
    // the part and leaves it alone when there is none.
    SetIconId(other.GetIconId());
    CopyPartsFrom(other);
}

CSubstrateDef::~CSubstrateDef() = default;

MUndoableObject* CSubstrateDef::Clone()
{
    // The copy is first made as a new definition, so it uses up a number of the counter before the
    // source's name replaces its own.
    auto* copy = new CSubstrateDef(GetOwnerDesign());
    copy->AssignFrom(*this);
    return copy;
}

void CSubstrateDef::Assign(MUndoableObject* source)
{
    auto* other = dynamic_cast<CSubstrateDef*>(source);
    // A source of another class, or the definition itself, changes nothing.
    if (!other || other == this) return;
    AssignBase(*other);
    AssignFrom(*other);
}

void CSubstrateDef::AssignFrom(const CSubstrateDef& source)
{
    SetName(source.GetName());
    CopyPartsFrom(source);
}

// Clones the parts and copies the kept and unknown items. The names of temporary materials are
// left out: the target keeps those it has, so source and copy do not come to share one material
// through this call.
void CSubstrateDef::CopyPartsFrom(const CSubstrateDef& source)
{
    if (&source == this) return;
    std::unique_ptr<CDielecBase> part(source.m_dielectric ? source.m_dielectric->Clone() : nullptr);
    if (part) part->SetOwner(this);
    // Can stand before SetDielectricPart because that call empties the list only when there is a
    // part, and with a part the items are not wanted.
    m_keptDielectric = source.m_keptDielectric;
    SetDielectricPart(part.release());
    SetMetalPart(source.m_metal ? source.m_metal->Clone() : nullptr);
    m_keptMetal = source.m_keptMetal;
    m_metalKind = source.m_metalKind;
    m_unknownItems = source.m_unknownItems;
}

// Unknown items, the name and the names of temporary materials stay as they are.
void CSubstrateDef::ClearParts()
{
    m_dielectric.reset();
    m_keptDielectric.clear();
    m_metal.reset();
    m_keptMetal.clear();
    m_metalKind = kMetalByMaterial;
}

// Takes ownership of the part. A part makes the items kept from a block obsolete, so they go; with
// null they stay, since Write falls back on them when there is no part.
void CSubstrateDef::SetMetalPart(CSubsMetalBase* part)
{
    m_metal.reset(part);
    if (part) {
        part->SetOwner(this);
        m_keptMetal.clear();
    }
}

// Works as SetMetalPart does, and the icon follows the part's kind. With null the icon stays as it
// was, which is why ReadFromBlock sets the one for an unknown kind itself.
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

AString CSubstrateDef::DielectricValueError(const CCSCircuit* design, const CDielecBase& part)
{
    // A reference names a substrate and holds no values of its own.
    if (part.GetKind() == 10) return AString();
    // A parameter without an entry in the field table is passed over, and the first fault found
    // ends the search.
    for (const SValueParam& param : part.GetParams().params) {
        const FieldEntry* entry = FindFieldEntry(AString(L"substrate"), param.m_strNetlistName);
        if (!entry) continue;
        if (const AString why = FieldFault(design, *entry, param.m_strValue); !why.IsEmpty()) return why;
    }
    return AString();
}

// Checks the resistivity and thickness of each metal the part lists, then the three values of a
// surface resistivity, then the roughness. The first fault is returned; an empty text means none
// was found.
AString CSubstrateDef::MetalValueError(const CCSCircuit* design, const CSubsMetalBase& part)
{
    const auto check = [design](const wchar_t* field, const AString& text) {
        const FieldEntry* entry = FindFieldEntry(AString(L"substrate"), AString(field));
        // A field the table does not know counts as faultless.
        return entry ? FieldFault(design, *entry, text) : AString();
    };
    AString material, met, thickness;
    for (unsigned i = 0; part.GetMetalAt(material, met, thickness, i); ++i) {
        if (AString why = check(L"MET", met); !why.IsEmpty()) return why;
        if (AString why = check(L"T", thickness); !why.IsEmpty()) return why;
    }
    if (const auto* surface = dynamic_cast<const CSubsMetalInResistivity*>(&part)) {
        if (AString why = check(L"RS", surface->RS().m_strValue); !why.IsEmpty()) return why;
        if (AString why = check(L"TS", surface->TS().m_strValue); !why.IsEmpty()) return why;
        if (AString why = check(L"F", surface->F().m_strValue); !why.IsEmpty()) return why;
    }
    return check(L"Roughness", part.Roughness().m_strValue);
}

// Metal values are checked only beside a dielectric part that is not a reference (kind 10).
// GetNetlistText writes no statement in the other cases, so a fault there would not reach a
// netlist. The text returned names the design and the substrate ahead of the fault.
AString CSubstrateDef::GetValueError() const
{
    AString why = m_dielectric ? DielectricValueError(GetOwnerDesign(), *m_dielectric) : AString();
    if (why.IsEmpty() && m_metal && m_dielectric && m_dielectric->GetKind() != 10)
        why = MetalValueError(GetOwnerDesign(), *m_metal);
    if (why.IsEmpty()) return why;
    CCSCircuit* design = GetOwnerDesign();
    return AString(L"Design '") + ShownText(design ? design->GetName() : AString()) + L"', substrate '" +
           ShownText(GetName()) + L"': " + why;
}

// Reads as much as it can: a missing name or a part that reports trouble turns the result into 2,
// but the remaining items are still read.
io::ReadError CSubstrateDef::ReadFromBlock(const io::CBlock& block)
{
    int result = io::kReadOK;
    // Emptied first, so that reading into a definition already in use does not mix its items with
    // those of this block.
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
    // Null has two meanings, told apart by the "Type" item: without one the block is read as kind
    // 0, with one the dielectric items are kept as they stand.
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
                m_keptDielectric.push_back(io::OwnedItem(*it));
        }
    }
    if (dielectricResult != 0) result = 2;

    // The metal part: "MetalSpecifyType", or "SpecifyResistivity" in older blocks.
    int metalResult = 0;
    m_metal.reset();
    // Has to come before the last loop over the block, which keeps the metal items only when no
    // part came of this call.
    SetMetalPart(ReadMetalPart(block, metalResult, this));
    if (metalResult != 0) result = 2;
    // The stored number is held apart from the part, so it is known even when no part could be
    // made from it.
    m_metalKind = kMetalByMaterial;
    if (const io::CBlock_named_value* v = block.FindValue(kMetalKind)) v->Value().Query(m_metalKind);

    // A key the block lacks leaves the name the definition already had.
    for (int i = 0; i < subs::kDielectricLayers; ++i)
        if (const io::CBlock_named_value* v = block.FindValue(DielecTempKey(i))) v->Value().Query(m_dielecTemp[i]);
    if (const io::CBlock_named_value* v = block.FindValue(kMetalTemp)) v->Value().Query(m_metalTemp);

    // Sorts what is left: metal items are kept when there is no metal part, items dealt with above
    // are passed over, and the rest goes back out unchanged through Write.
    for (auto it = block.begin(); it != block.end(); ++it) {
        const AString& itemName = io::CBlock::Item(it)->Name();
        if (itemName == kMetalKind || itemName == kOldMetalKind || itemName == kMetalization) {
            if (!m_metal) m_keptMetal.push_back(io::OwnedItem(*it));  // no part: kept as read
        }
        else if (itemName != kName && itemName != kTypeKey && itemName != kDielectric && itemName != kDielectricRef &&
                 itemName != kMetalTemp && !IsDielecTempKey(itemName))
            m_unknownItems.push_back(io::OwnedItem(*it));
    }
    return result;
}

// Collects the definition in a block of its own, which is appended to the given one at the end.
// Each half comes either from its part or from the items kept when it was read, never from both.
bool CSubstrateDef::Write(io::CBlock& block)
{
    io::CBlock own(IsInScripting() ? CDataBlock::GetItemName() : AString(L"SubstrateData"));
    own << io::CBlock_named_value(kName, io::CBlock_value(GetName()));
    // The kept metal items go out in two turns, so that each stands where a metal part would have
    // put its own: false appends those that tell the kind, true the "Metalization".
    auto appendKept = [&own](const std::vector<std::shared_ptr<io::CBlock_item>>& items, bool metalization) {
        for (const auto& item : items)
            if ((item->Name() == kMetalization) == metalization) own.Append(item);
    };
    if (m_dielectric)
        own << io::CBlock_named_value(kTypeKey, io::CBlock_value(m_dielectric->GetKind()));
    else
        for (const auto& item : m_keptDielectric)
            if (item->Name() == kTypeKey) own.Append(item);
    if (m_metal)
        own << io::CBlock_named_value(kMetalKind, io::CBlock_value(m_metal->GetKind()));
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
    if (m_metal)
        m_metal->WriteToBlock(own);
    else
        appendKept(m_keptMetal, true);
    for (const auto& item : m_unknownItems) own.Append(item);
    // Asked before the move, which takes the content out of the block.
    const bool ownError = own.Error();
    block.Append(std::make_shared<io::CBlock>(std::move(own)));  // moved, not copied
    return !(block.Error() && ownError);
}

// The exchange works on a copy, so the caller's block stays as given. kReadMissing is accepted as
// well as kReadOK; any other result makes the call fail.
bool CSubstrateDef::SetScriptArgBlock(const io::CBlock& block)
{
    io::CBlock copy(block);
    const io::ReadError r = DoDataExchange(copy, true);
    return r == io::kReadOK || r == io::kReadMissing;
}

namespace {

// The temporary materials a definition made, taken out of the project with the definition
// (deleted or cut) as part of that command: an undo puts them back with it, a redo takes them
// out again. A name another definition took meanwhile stays that definition's; the definition
// put back forgets it and makes its material anew when its layer stack is next built.
class CTempMaterialsDelta : public BrevixDeltaState {
public:
    CTempMaterialsDelta(CMaterialDefMgr& materials, CSubstrateDef& owner, std::vector<CMaterial> taken)
        : m_materials(materials), m_owner(owner), m_taken(std::move(taken))
    {
        // Making the delta is what removes the materials, so the constructor stands for the first
        // run of the command. The manager and the definition are held by reference and have to
        // outlive the delta.
        TakeOut();
    }
    bool UndoIt() override
    {
        // An undo with nothing to undo returns false before touching the project; RedoIt has the
        // opposite test.
        if (!IsStateChangeDone()) return false;
        BrevixDeltaState::UndoIt();
        // The manager gets a new copy each time, so the list still holds the materials for a later
        // redo and undo.
        for (const CMaterial& m : m_taken)
            if (!m_materials.AddMaterial(std::make_unique<CMaterial>(m))) m_owner.ForgetTempMaterialName(m.GetName());
        return true;
    }
    bool RedoIt() override
    {
        if (IsStateChangeDone()) return false;
        BrevixDeltaState::RedoIt();
        TakeOut();
        return true;
    }

private:
    void TakeOut()
    {
        for (const CMaterial& m : m_taken) m_materials.RemoveMaterial(m.GetName());
    }

    CMaterialDefMgr& m_materials;
    CSubstrateDef& m_owner;
    std::vector<CMaterial> m_taken;
};

// Whether a definition of the project other than `def`, in its design's list, keeps the
// temporary material name (a design copied with its definitions keeps their names).
bool NameKeptByAnother(const CSubstrateDef& def, const AString& name)
{
    CCSCircuit* design = def.GetOwnerDesign();
    auto* project = design ? dynamic_cast<CProject*>(design->GetIProject()) : nullptr;
    // Without a project there are no other definitions to look through, and the name counts as
    // free.
    if (!project) return false;
    // Goes through the project's circuit designs, the definition's own included, since two
    // definitions of one design may hold the same name too.
    for (const auto& d : project->GetDesigns()) {
        auto* circuit = dynamic_cast<CCSCircuit*>(d.get());
        if (!circuit) continue;
        for (CDataBlock* b : circuit->GetDataBlocks()) {
            auto* other = dynamic_cast<CSubstrateDef*>(b);
            if (!other || other == &def) continue;
            if (other->GetMetalTempName().EqualsNoCase(name)) return true;
            for (int layer = 0; layer < subs::kDielectricLayers; ++layer)
                if (other->GetDielectricTempName(layer).EqualsNoCase(name)) return true;
        }
    }
    return false;
}

}  // namespace

void CSubstrateDef::OnDataBlockCommand(BrevixCommand* command)
{
    if (!BRV_ASSERT_TEXT(kSource, command && command->GetIDesignEditorInstance(), "cinst")) return;
    // Deleted or cut: the temporary materials made for this definition leave the project with
    // it, in the same command. Left behind they would be kept by nothing, saved with the
    // project and take the numbers later definitions would be given.
    auto* blockCommand = dynamic_cast<CDataBlockBaseCmd*>(command);
    // Goes on only when the command removes this very definition.
    if (!blockCommand || blockCommand->GetBlock() != this ||
        blockCommand->GetDelta().GetKind() != CDataBlkCompDelta::kRemove)
        return;
    CCSDataBlockMgr* manager = blockCommand->GetManager();
    CMaterialDefMgr* materials = GetMaterialManager();
    // A definition that its manager still contains has not left the design, so its materials stay.
    if (!materials || (manager && manager->Contains(this))) return;
    auto kept = [&](const AString& name) {
        if (m_metalTemp.EqualsNoCase(name)) return true;
        for (const AString& layer : m_dielecTemp)
            if (layer.EqualsNoCase(name)) return true;
        return false;
    };
    // In the project's order, so that an undo puts them back in it.
    std::vector<CMaterial> taken;
    // Copies are gathered first and the removal waits for the delta, so the project's list does
    // not change while it is walked.
    for (size_t i = 0; i < materials->GetCount(); ++i) {
        const CMaterial* m = materials->GetAt(i);
        // A stored name can be that of an ordinary material, which has to survive the definition.
        // So the name must have the temporary form, be held here and be held by no other
        // definition.
        if (m && IsTempMaterialName(m->GetName()) && kept(m->GetName()) && !NameKeptByAnother(*this, m->GetName()))
            taken.push_back(*m);
    }
    // Creating the delta takes the materials out; adding it to the command ties their return to
    // the command's undo.
    if (!taken.empty()) command->AddDeltaState(new CTempMaterialsDelta(*materials, *this, std::move(taken)));
}

void CSubstrateDef::ForgetTempMaterialName(const AString& name)
{
    for (AString& kept : m_dielecTemp)
        if (kept.EqualsNoCase(name)) kept.clear();
    if (m_metalTemp.EqualsNoCase(name)) m_metalTemp.clear();
}

// Netlist ------------------------------------------------------------------------------------

void CSubstrateDef::GetNetlistText(AString& text)
{
    // Hands the parts a null netlist, so their WriteNetlistParams has to cope with one.
    GetNetlistText(nullptr, text);
}

void CSubstrateDef::GetNetlistText(IProductNetlist* netlist, AString& text)
{
    text.clear();
    // A reference substrate has no statement; a definition without a dielectric kind has
    // none that could be told.
    if (!m_dielectric || m_dielectric->GetKind() == 10) return;
    VariableNameSpace names(0, 1, 0);
    CCSCircuit* design = GetOwnerDesign();
    ICircuit* circuit = design ? design->GetICircuit() : nullptr;
    names.AddVariableServer(design ? valueutils::GetProjectVariableServer(design) : nullptr);
    names.AddVariableServer(circuit ? circuit->GetVariableScope() : nullptr);

    // Done before a parameter is written, so that the statement shows what the references hold
    // now. It works on the parts themselves, so asking for the text can change the definition.
    RefreshFromReferences();
    MultiLine line;
    line.AddString(L"\n.SUB " + StatementName(GetName()) + L" " + GetSubstrateKindWord(m_dielectric->GetKind()) +
                   L"(");
    AString params;
    m_dielectric->WriteNetlistParams(netlist, params);
    if (!params.empty()) line.AddNewLine(params);
    // Without a metal part the metal lines are those of a description without metals.
    AString metals(L"\n+ MET1=0.0 T1=0.0mm");
    // The metal part gets the text of a description without metals to start from.
    if (m_metal) m_metal->WriteNetlistParams(netlist, metals);
    text = line.GetString() + metals + L")\n";
}

// References ---------------------------------------------------------------------------------

void CSubstrateDef::RefreshFromReferences()
{
    if (m_metal) m_metal->ResolveReferences();
    if (m_dielectric) m_dielectric->ResolveReferences();
}

bool CSubstrateDef::IsDefinitionInUse(int kind, const AString& name) const
{
    if (kind != subs::kMaterialDefinitions) return false;
    std::set<AString> names;
    GetDefinitionsInUse(kind, names);
    // Goes through the names one by one because the match has to ignore case.
    for (const AString& n : names)
        if (n.EqualsNoCase(name)) return true;
    return false;
}

void CSubstrateDef::GetDefinitionsInUse(int kind, std::set<AString>& names) const
{
    if (kind != subs::kMaterialDefinitions) return;
    if (m_dielectric) m_dielectric->GetDefinitionsInUse(kind, names);
    // A metal part that is not a CSubsMetalInMaterial adds no names here.
    if (auto* metals = dynamic_cast<const CSubsMetalInMaterial*>(m_metal.get())) metals->GetDefinitionsInUse(kind, names);
}

// Values -------------------------------------------------------------------------------------

bool CSubstrateDef::ValidateValueQuietly(AString& text, AString& unit)
{
    // The validation keeps using the scope it is given, so the scope is declared first and
    // outlives it.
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

// A text that does not parse gives 0 along with false. A caller for whom 0 has a meaning of its
// own has to look at the result, as MetalValuesEvaluate does for a resistivity.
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
    // The check works on the caller's strings and may rewrite them; the parameter stays as it was
    // written.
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
    // Only the design's first instance is asked for its layout, so a design that has no instance
    // has no stackup.
    if (!design || design->GetDesignInstances().empty()) return nullptr;
    auto* instance = dynamic_cast<DesignInstanceBase*>(design->GetDesignInstances().front().get());
    CLayout* layout = instance ? instance->FindLayout() : nullptr;
    return layout ? layout->GetLayers() : nullptr;
}

IStackupLayer* CSubstrateDef::FindStackupLayer(const AString& name) const
{
    CLayoutLayers* stackup = GetStackup();
    CLayoutLayer* layer = stackup ? stackup->FindLayer(name) : nullptr;
    // A layer whose type lies outside 0 to 2 counts as not found, even when the stackup has one of
    // that name.
    return layer && layer->GetLayerType() >= 0 && layer->GetLayerType() <= 2 ? layer : nullptr;
}

// Puts the material's name and the resistivity that follows from its conductivity into the entry.
// The name is set even when the call fails. An unknown material also clears the resistivity, while
// one without a conductivity property leaves the old resistivity standing.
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
        // A plain number is converted at once: 5.8e7 becomes 1.724137931034483. An expression is
        // wrapped instead, so "a+b" becomes "1.0e8/(a+b)" and still follows its variables; without
        // the brackets only a would divide.
        if (text.IsNumber(c))
            entry.met.m_strValue = AString::Format(L"%.16g", ResistivityToConductivity(c)).Trimmed();
        else
            entry.met.m_strValue = (L"1.0e8/(" + text + L")").Trimmed();
        return true;
    }
    // A property that is not simple has no single text to wrap, so its number, or the default, is
    // converted.
    if (!found->GetMaterialDataOrDefault(CMatProperty::kBulkConductivity, c)) return false;
    entry.met.m_strValue = AString::Format(L"%.16g", ResistivityToConductivity(c)).Trimmed();
    return true;
}

bool CSubstrateDef::GetMaterialResistivityText(const AString& material, AString& out)
{
    out.clear();
    const CMaterial* found = FindMaterial(material);
    double c = 0;
    // Takes the material's own number and no default, unlike SetMetalFromMaterial, so a material
    // without a conductivity gives false and an empty text.
    if (!found || !found->GetMaterialData(CMatProperty::kBulkConductivity, c)) return false;
    // All digits: a fixed six decimals would write a small resistivity as 0.
    out = AString::Format(L"%.16g", ResistivityToConductivity(c));
    return true;
}

// Layer stack and temporary materials --------------------------------------------------------

AString CSubstrateDef::GetFreeTempMaterialName() const
{
    // While a stack is read as stored, the names it gave are taken and those a build would
    // remove are free.
    auto among = [](const std::vector<AString>& names, const AString& n) {
        for (const AString& given : names)
            if (given.EqualsNoCase(n)) return true;
        return false;
    };
    // Takes the lowest free number: with "_temp_1" and "_temp_3" in the project the answer is
    // "_temp_2". If a read as stored has marked "_temp_1" as freed, the answer is "_temp_1"
    // although the material is still there. Outside such a read both lists are empty and the
    // project alone decides.
    for (int n = 1;; ++n) {
        const AString name = AString::Format(L"_temp_%d", n);
        if (!among(m_namedNotMade, name) && (!MaterialExists(name) || among(m_freedNotRemoved, name))) return name;
    }
}

// Tells whether the material holds exactly the map's properties among the five listed, with equal
// values and no tolerance. A map of permittivity 4.4 and loss tangent 0.02 does not match a
// material that has only the permittivity, nor one that has a conductivity as well.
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
    // Catches a property of the map that the material lacks; the loop sees only those the material
    // has.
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

// Leaves the name of a material with these properties in "name". One that already fits is reused;
// one that no longer fits is removed and a new one made. On failure the name is empty and the
// result false.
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
    // Asked after the removal, so the number just freed can be given again: when "_temp_2" is
    // removed while "_temp_1" is in use, the new material is "_temp_2" once more.
    name = GetFreeTempMaterialName();
    if (CreateMaterial(name, map)) return true;
    name.clear();
    return false;
}

// Works out the name GetOrCreateTempMaterial would arrive at, but leaves the project and the
// stored name alone. The two have to be changed together, or a stack read as stored would show
// other names than a build gives.
AString CSubstrateDef::StoredTempMaterial(const AString& name, const MaterialPropertyMap& map)
{
    CMaterialDefMgr* materials = GetMaterialManager();
    if (materials && IsTempMaterialName(name)) {
        if (const CMaterial* found = materials->FindMaterial(name)) {
            if (MaterialMatches(*found, map)) return name;
            m_freedNotRemoved.push_back(name);  // a build would remove it, freeing its number
        }
    }
    const AString free = GetFreeTempMaterialName();
    // Noted as taken, so that the next layer of the same read gets another number, as it would if
    // the material had been made.
    m_namedNotMade.push_back(free);
    return free;
}

// Stands in for DropTempMaterial during a read as stored: the material stays, but its number
// counts as free for the layers that follow.
void CSubstrateDef::ForgetTempMaterial(const AString& name)
{
    if (IsTempMaterialName(name) && MaterialExists(name)) m_freedNotRemoved.push_back(name);
}

// The layer is not checked here and has to be a valid index, as GetDielectricLayerMaterial makes
// sure before it calls. The name is empty when the material could not be made.
AString CSubstrateDef::GetDielectricTempMaterial(int layer, const MaterialPropertyMap& map)
{
    if (m_asStored) return StoredTempMaterial(m_dielecTemp[layer], map);
    GetOrCreateTempMaterial(m_dielecTemp[layer], map);
    return m_dielecTemp[layer];
}

AString CSubstrateDef::GetMetalTempMaterial(const MaterialPropertyMap& map)
{
    if (m_asStored) return StoredTempMaterial(m_metalTemp, map);
    GetOrCreateTempMaterial(m_metalTemp, map);
    return m_metalTemp;
}

namespace {

// Removes a temporary material the definition made, and forgets its name.
void DropTempMaterial(CMaterialDefMgr* materials, AString& name)
{
    // A stored name without the temporary form is forgotten, but the material it names stays in
    // the project.
    if (materials && IsTempMaterialName(name)) materials->RemoveMaterial(name);
    name.clear();
}

}  // namespace

// Tests the values a conductivity is worked out from: RS and F of a surface resistivity, or each
// resistivity in a list. Thicknesses are not tested, an empty resistivity in a list is passed
// over, and without a metal part the answer is true.
bool CSubstrateDef::MetalValuesEvaluate()
{
    double x = 0;
    if (auto* r = dynamic_cast<CSubsMetalInResistivity*>(m_metal.get()))
        return EvaluateParam(r->RS(), x) && EvaluateParam(r->F(), x);
    if (auto* list = dynamic_cast<CSubsMetalList*>(m_metal.get()))
        for (const SMetalEntry& m : list->GetList())
            if (!m.met.m_strValue.empty() && !EvaluateParam(m.met, x)) return false;
    return true;
}

// Besides returning the material's name, it leaves the metal it worked with in m_metalEntry, where
// GetLayerStack picks up the thickness.
AString CSubstrateDef::GetMetalLayerMaterial(bool& temporary)
{
    temporary = false;
    m_metalEntry = SMetalEntry();
    if (m_metal) {
        m_metal->GetEffectiveMetal(m_metalEntry);
    } else {
        // No metal part: a perfect conductor of no thickness, as a description without metals.
        m_metalEntry.met.m_strValue = AString(L"0");
        m_metalEntry.thickness.m_strValue = AString(L"0");
    }
    // A resistivity that does not evaluate would count as 0, a perfect conductor: the
    // conductor gets no material instead, and the stack says it is incomplete.
    if (!MetalValuesEvaluate()) return AString();
    double met = 0;
    EvaluateParam(m_metalEntry.met, met);
    // A resistivity of 0 becomes 1e30 here, which is how a definition without a metal part gets
    // its perfect conductor.
    const double conductivity = ResistivityToConductivity(met);
    if (m_metalEntry.material.empty()) {
        temporary = true;
        return GetMetalTempMaterial({{CMatProperty::kBulkConductivity, conductivity}});
    }
    // The metal names a material of its own, so the temporary one from an earlier build is no
    // longer needed.
    if (m_asStored)
        ForgetTempMaterial(m_metalTemp);
    else
        DropTempMaterial(GetMaterialManager(), m_metalTemp);
    return m_metalEntry.material;
}

AString CSubstrateDef::GetDielectricLayerMaterial(int layer, bool& temporary)
{
    temporary = false;
    // The layer indexes the temporary and reference names below, so one out of range gives an
    // empty name.
    if (!m_dielectric || layer < 0 || layer >= subs::kDielectricLayers) return AString();
    double er = 0, tand = 0;
    // The parameter ids of the layers follow one another, so kParamEr + 1 is the second layer's;
    // the loss tangents are laid out the same way.
    EvaluateParam(m_dielectric->Param(kParamEr + layer), er);
    EvaluateParam(m_dielectric->Param(kParamTand + layer), tand);
    const AString& reference = m_dielectric->GetParams().refNames[layer];
    // Without a referenced material the layer gets a temporary one made from its two values; with
    // one, the temporary material of an earlier build is dropped.
    if (reference.empty()) {
        temporary = true;
        return GetDielectricTempMaterial(
            layer, {{CMatProperty::kRelPermittivity, er}, {CMatProperty::kDielectricLossTangent, tand}});
    }
    if (m_asStored)
        ForgetTempMaterial(m_dielecTemp[layer]);
    else
        DropTempMaterial(GetMaterialManager(), m_dielecTemp[layer]);
    return reference;
}

// Appends the definition's layers to the stack. With "make" set, temporary materials are made and
// removed as needed; otherwise their names are only worked out. False means that some layer has no
// material, yet the layers are still appended.
bool CSubstrateDef::GetLayerStack(std::vector<LayerStackEntry>& stack, bool make)
{
    if (!m_dielectric) return true;
    // Read as stored: afterwards the definition is as it was, its kept metal entry too.
    struct AsStored {
        CSubstrateDef& def;
        bool on;
        SMetalEntry entry;
        AsStored(CSubstrateDef& d, bool read) : def(d), on(read), entry(d.m_metalEntry) { def.m_asStored = on; }
        // Runs on whichever way the function is left, so the two lists never carry over into a
        // later read or build.
        ~AsStored()
        {
            if (!on) return;
            def.m_asStored = false;
            def.m_namedNotMade.clear();
            def.m_freedNotRemoved.clear();
            def.m_metalEntry = entry;
        }
    } asStored(*this, !make);
    LayerStackEntry conductor;
    conductor.layerType = 0;
    // Comes before the thickness is read, because this call fills m_metalEntry. It also comes
    // before the dielectric, so the conductor is first to draw a free number.
    conductor.material = GetMetalLayerMaterial(conductor.temporary);
    conductor.thickness = m_metalEntry.thickness.m_strValue;
    conductor.signal = true;
    LayerStackEntry dielectric;
    dielectric.layerType = 1;
    dielectric.material = m_dielectric->GetLayerMaterial(0, dielectric.temporary);
    // The ground shares the conductor's material and its temporary flag, but has no thickness and
    // carries no signal.
    LayerStackEntry ground = conductor;
    ground.layerType = 2;
    ground.thickness = AString(L"0mm");
    ground.signal = false;
    LayerStackEntry cover;
    cover.layerType = 1;
    cover.material = AString(L"air");
    // The caller's stack may already hold layers; only those added from here on are checked below.
    const size_t first = stack.size();
    // The dielectric part decides which of the four layers go in, and in what order.
    m_dielectric->BuildLayerStack(stack, conductor, dielectric, ground, cover);
    CMaterialDefMgr* materials = GetMaterialManager();
    bool complete = true;
    for (size_t i = first; i < stack.size(); ++i) {
        if (materials && (stack[i].material.EqualsNoCase(AString(L"air")) || stack[i].material.EqualsNoCase(AString(L"pec"))))
            materials->RequestMaterial(stack[i].material);
        // A layer whose material could not be made or told is in the stack without one.
        if (stack[i].material.empty()) complete = false;
    }
    return complete;
}
