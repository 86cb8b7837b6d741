#include "substrate/SubstrateDef.h"

#include "platform/host/core/Assert.h"
#include "platform/host/core/Command.h"

namespace {

// Definitions are numbered module-wide from 1; the number never goes back.
int g_counter = 1;

// Project-tree icons of the dielectric kinds 0..10.
constexpr int kKindIcons[] = {638, 643, 641, 645, 637, 636, 644, 639, 640, 642, 680};
constexpr int kKindCount = static_cast<int>(sizeof(kKindIcons) / sizeof(kKindIcons[0]));
// Definition kind of the project's material definitions.
constexpr int kMaterialDefinitions = 1;
// Reference kind of a dielectric layer taken from a project material; metal kind given by
// materials.
constexpr int kLayerFromMaterial = 2;
constexpr int kMetalByMaterial = 0;

int ReadInt(const io::CBlock& block, const wchar_t* key, int fallback, bool* found = nullptr)
{
    const io::CBlock_named_value* value = block.FindValue(AString(key));
    int v = fallback;
    const bool ok = value && value->Value().Query(v);
    if (found) *found = ok;
    return ok ? v : fallback;
}

}  // namespace

CSubstrateDef::CSubstrateDef(CCSCircuit* design, bool) : CDataBlock(design)
{
    SetType(kType);
    SetName(g_counter == 1 ? AString(L"Substrate") : AString::Format(L"Substrate%d", g_counter));
    ++g_counter;
    SetIconId(kKindIcons[0]);
}

CSubstrateDef::~CSubstrateDef() = default;

MUndoableObject* CSubstrateDef::Clone()
{
    auto* copy = new CSubstrateDef(GetOwnerDesign());
    copy->Assign(this);
    return copy;
}

void CSubstrateDef::Assign(MUndoableObject* source)
{
    auto* other = dynamic_cast<CSubstrateDef*>(source);
    if (!other || other == this) return;
    AssignBase(*other);
    m_stored = other->m_stored;
    m_hasStored = other->m_hasStored;
    m_dielectricKind = other->m_dielectricKind;
}

void CSubstrateDef::GetNetlistText(AString& text)
{
    text.clear();
}

io::ReadError CSubstrateDef::ReadFromBlock(const io::CBlock& block)
{
    m_stored = block;
    m_hasStored = true;
    AString name;
    const io::CBlock_named_value* stored = block.FindValue(AString(L"Name"));
    if (stored && stored->Value().Query(name)) SetName(name);
    const int kind = ReadInt(block, L"Type", 0);
    m_dielectricKind = kind >= 0 && kind < kKindCount ? kind : 0;
    SetIconId(kKindIcons[m_dielectricKind]);
    // Nothing of the description is interpreted here, so nothing can be lost: the block
    // always reads as it stands.
    return io::kReadOK;
}

void CSubstrateDef::OnDataBlockCommand(BrevixCommand* command)
{
    BRV_ASSERT_TEXT("SubstrateDef", command && command->GetIDesignEditorInstance(), "cinst");
}

bool CSubstrateDef::Write(io::CBlock& block)
{
    io::CBlock own(IsInScripting() ? CDataBlock::GetItemName() : AString(L"SubstrateData"));
    const io::CBlock_named_value name(AString(L"Name"), io::CBlock_value(GetName()));
    if (!m_hasStored) {
        own << name;
        own << io::CBlock_named_value(AString(L"Type"), io::CBlock_value(m_dielectricKind));
        own << io::CBlock_named_value(AString(L"MetalSpecifyType"), io::CBlock_value(kMetalByMaterial));
    } else {
        // The stored items in their order; the first "Name" holds the current name (a block
        // stored without one gets it first).
        bool named = false;
        for (auto it = m_stored.begin(); it != m_stored.end(); ++it) {
            const io::CBlock_item* item = io::CBlock::Item(it);
            if (!named && item->ItemKind() == io::CBlock_item::kNamedValue && item->Name().CompareNoCase(AString(L"Name")) == 0) {
                own << name;
                named = true;
                continue;
            }
            own.Append(*it);
        }
        if (!named) {
            io::CBlock ordered(own.Name());
            ordered << name;
            for (auto it = own.begin(); it != own.end(); ++it) ordered.Append(*it);
            own = std::move(ordered);
        }
    }
    block << own;
    return !(block.Error() && own.Error());
}

template <class Visit>
bool CSubstrateDef::VisitMaterials(Visit visit) const
{
    if (!m_hasStored) return false;
    // Dielectric layers: "DielectricRef" holds a (reference kind, name) pair per layer.
    if (const io::CBlock_func* refs = m_stored.FindFunc(AString(L"DielectricRef"))) {
        for (size_t i = 0; i + 1 < refs->Size(); i += 2) {
            int kind = 0;
            AString name;
            if ((*refs)[i].value.Query(kind) && (*refs)[i + 1].value.Query(name) && kind == kLayerFromMaterial &&
                visit(name))
                return true;
        }
    }
    // Metals given by materials: each "Metal" (material, MET, T) of "Metalization" whose MET
    // text is not empty names its material. Older blocks say "SpecifyResistivity" instead.
    bool hasKind = false;
    int metalKind = ReadInt(m_stored, L"MetalSpecifyType", kMetalByMaterial, &hasKind);
    if (!hasKind) {
        const io::CBlock_named_value* old = m_stored.FindValue(AString(L"SpecifyResistivity"));
        bool resistivity = false;
        if (old && old->Value().Query(resistivity)) metalKind = resistivity ? 2 : kMetalByMaterial;
    }
    if (metalKind != kMetalByMaterial) return false;
    const io::CBlockPtr metals = m_stored.FindBlock(AString(L"Metalization"));
    if (!metals || !m_stored.Found()) return false;
    for (auto it = metals->begin(); it != metals->end(); ++it) {
        const io::CBlock_item* item = io::CBlock::Item(it);
        if (item->ItemKind() != io::CBlock_item::kFunc || item->Name().CompareNoCase(AString(L"Metal")) != 0) continue;
        const auto& metal = static_cast<const io::CBlock_func&>(*item);
        AString name, met;
        if (metal.Size() < 2 || !metal[0].value.Query(name) || !metal[1].value.Query(met)) continue;
        if (!met.Trimmed().empty() && visit(name)) return true;
    }
    return false;
}

bool CSubstrateDef::IsDefinitionInUse(int kind, const AString& name) const
{
    if (kind != kMaterialDefinitions) return false;
    return VisitMaterials([&](const AString& material) { return material.CompareNoCase(name) == 0; });
}

void CSubstrateDef::GetDefinitionsInUse(int kind, std::set<AString>& names) const
{
    if (kind != kMaterialDefinitions) return;
    VisitMaterials([&](const AString& material) {
        names.insert(material);
        return false;
    });
}
