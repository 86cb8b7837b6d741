// Transmission-line substrates: the dielectric kind a transmission-line component asks for by
// its definition name, the substrate definition of a kind up the design chain, the default
// substrate a placed component gets, and the layout layers made from a substrate's stack
// with their default colours and fill patterns.
#include "module/CSCircuit.h"

#include <array>
#include <atomic>

#include "module/ControlBPC.h"
#include "platform/host/core/Assert.h"
#include "platform/host/design/Layout.h"
#include "substrate/SubstrateDef.h"

namespace {

struct KindNames {
    int kind;
    std::initializer_list<const wchar_t*> names;
};

// In the order the names are compared.
const KindNames kKindNames[] = {
    {0, {L"MSTRL", L"MSTRLE", L"MSTRL_Ref", L"MSTRLE_Ref", L"MSTRLED", L"MSTRLEDE", L"MSTRLED_Ref", L"MSTRLEDE_Ref",
         L"MSTRLG", L"MSTRLGE", L"MSTRLS", L"MSTRLSE", L"MSTRLG_Ref", L"MSTRLGE_Ref", L"MSTRLS_Ref", L"MSTRLSE_Ref",
         L"MSCPL", L"MSCPLE", L"MSCPLA", L"MSCPLAE", L"MSMCPL2", L"MSLANG", L"MSLANGE", L"MSLANGB", L"MSLANGBE",
         L"MSCPLO", L"MSCPLOS"}},
    {1, {L"SLTRL", L"SLTRLE", L"SLTRL_Ref", L"SLTRLE_Ref", L"SLBCL", L"SLBCLE", L"SLCPL", L"SLCPLE", L"SLOCL",
         L"SLOCLE"}},
    {3, {L"CPWTRL", L"CPWTRLE", L"CPWTRL_Ref", L"CPWTRLE_Ref"}},
    {4, {L"GCPWTRL", L"GCPWTRLE", L"GCPWTRL_Ref", L"GCPWTRLE_Ref"}},
    {2, {L"OSLTRL", L"OSLTRLE", L"OSLTRL_Ref", L"OSLTRLE_Ref"}},
};

constexpr int kPaletteSize = 20;
constexpr int kPatternCount = 21;

const std::array<SLayerColor, kPaletteSize>& Palette()
{
    static const std::array<SLayerColor, kPaletteSize> palette = {{
        {127, 127, 127}, {63, 63, 63},  {127, 0, 0},   {0, 127, 0},   {0, 0, 127},   {0, 127, 127}, {127, 0, 127},
        {127, 127, 0},   {255, 0, 0},   {0, 255, 0},   {0, 0, 255},   {0, 255, 255}, {255, 0, 255}, {255, 255, 0},
        {63, 0, 0},      {0, 63, 0},    {0, 0, 63},    {0, 63, 63},   {63, 0, 63},   {63, 63, 0},
    }};
    return palette;
}

// The module's rotating counters: layers made with no colour or pattern of their own take
// the next one, whichever design they belong to.
std::atomic<int> g_colorCounter{0};
std::atomic<int> g_patternCounter{0};

}  // namespace

int SubstrateKindOfComponent(const AString& definitionName)
{
    for (const KindNames& entry : kKindNames)
        for (const wchar_t* name : entry.names)
            if (definitionName.EqualsNoCase(name)) return entry.kind;
    return kAnySubstrateKind;
}

SLayerColor DefaultLayerColor(int index)
{
    if (index >= 0) return Palette()[static_cast<size_t>(index % kPaletteSize)];
    int current = g_colorCounter.load();
    int next = 0;
    do {
        next = (current + 1) % kPaletteSize;
    } while (!g_colorCounter.compare_exchange_weak(current, next));
    return Palette()[static_cast<size_t>(next)];
}

int DefaultLayerPattern(int index)
{
    int current = g_patternCounter.load();
    int next = 0;
    do {
        next = (current + 1) % kPatternCount;
    } while (!g_patternCounter.compare_exchange_weak(current, next));
    const int candidate = index >= 0 ? index % kPatternCount : next;
    return candidate == 0 || candidate == 1 ? 4 : candidate;
}

void ResetDefaultLayerCounters()
{
    g_colorCounter = 0;
    g_patternCounter = 0;
}

CSubstrateDef* CCSCircuit::FindSubstrateDefByKind(int kind) const
{
    for (CCSCircuit* design : GetCircuitChain(this))
        for (CDataBlock* block : design->GetDataBlocks()) {
            auto* substrate = dynamic_cast<CSubstrateDef*>(block);
            if (substrate && (kind == kAnySubstrateKind || substrate->GetDielectricKind() == kind)) return substrate;
        }
    return nullptr;
}

void CCSCircuit::AssignDefaultSubstrate(IComponent* component)
{
    Property* sub = component ? component->GetProps().Find(AString(L"sub")) : nullptr;
    if (!sub) return;
    auto* button = dynamic_cast<ButtonProp*>(sub);
    auto* client = button ? dynamic_cast<CSubstrateBPC*>(button->GetButtonClient()) : nullptr;
    if (!BRV_ASSERT_TEXT("CSCircuit", client != nullptr, "sub_prop")) return;
    if (client->GetLiveDataBlock()) return;
    // A component that names a substrate (one the chain does not hold, say) keeps the name.
    if (!button->GetExtraText().IsEmpty() || !button->GetText().IsEmpty()) return;
    int kind = kAnySubstrateKind;
    const IComponentDef* def = component->GetDefinition();
    if (component->GetProps().Find(AString(L"trl")) && def) kind = SubstrateKindOfComponent(def->GetDefName());
    client->SetDataBlock(FindSubstrateDefByKind(kind));
    button->ResetButtonText();
}

bool CCSCircuit::CreateLayoutLayers(IDesignInstance* owner, const AString& substrateName, const AString& ownerId)
{
    CSubstrateDef* substrate = FindSubstrateDefInHierarchy(substrateName);
    if (!substrate) return false;
    auto* layout = owner ? static_cast<ILayout*>(owner->GetInterface(kILayoutInterfaceId)) : nullptr;
    if (!BRV_ASSERT_TEXT("CSCircuit", layout != nullptr, "pILayout")) return false;
    CLayoutLayers* layers = layout->GetLayers();
    // A layer without a material is still made: the stack keeps its place and thickness.
    // The metals and dielectric layers that name materials or stackup layers take their
    // values from them now, as the netlist does: the stack holds what the netlist tells.
    substrate->RefreshFromReferences();
    std::vector<LayerStackEntry> stack;
    substrate->GetLayerStack(stack);
    double elevation = 0.0;
    for (size_t i = 0; i < stack.size(); ++i) {
        const LayerStackEntry& entry = stack[i];
        const AString name = AString::Format(L"layer_%d", static_cast<int>(i));
        double si = 0.0;
        substrate->EvaluateValue(entry.thickness, si);
        const Value thickness(si, Units::kLengthDefault);
        if (CLayoutLayer* layer = layers ? layers->FindLayer(name) : nullptr) {
            layer->SetMaterial(entry.material);
            layer->SetThickness(thickness);
        } else {
            const int pattern = DefaultLayerPattern(-1);
            const SLayerColor color = DefaultLayerColor(-1);
            layout->AddLayer(ownerId, name, entry.layerType, entry.material, thickness,
                             Value(elevation, Units::kLengthDefault), entry.secondField, pattern, color, true);
        }
        elevation += si;
    }
    return true;
}
