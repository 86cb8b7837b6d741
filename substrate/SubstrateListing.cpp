/*
 * Writes substrate definitions as indented text lines appended to the caller's string.
 * DescribeSubstrateDefs picks the definitions out of a mixed list of blocks and hands each to
 * DescribeSubstrateDef, which first refreshes what the definition takes from its references, then
 * tells its dielectric, metals, layer stack and temporary materials in that order. A missing
 * dielectric or metal part is told as absent, so such a definition still gets its account.
 */
#include "substrate/SubstrateListing.h"

#include "substrate/SubstrateDef.h"
#include "platform/host/core/ControlCharacter.h"

namespace {

// A stored text in quotes, its control characters shown as escapes: it ends no line.
AString Quoted(const AString& text)
{
    return L"'" + EscapeControlCharacters(text) + L"'";
}

// The word for an entry's layer type; a type 1 layer is a cover only when its material is named
// air, in upper or lower case.
const wchar_t* LayerTypeWord(const LayerStackEntry& e)
{
    switch (e.layerType) {
    case 0: return L"conductor";
    case 1: return e.material.EqualsNoCase(AString(L"air")) ? L"cover" : L"dielectric";
    case 2: return L"ground";
    default: return L"layer";
    }
}

// Tells the metals by testing the part's actual type; storedKind is printed only when there is no
// part, so a stored kind of 3 that made none still shows.
void DescribeMetals(const CSubsMetalBase* part, int storedKind, AString& out)
{
    if (!part) {
        out += AString::Format(L"  metals: none (stored metal kind %d)\n", storedKind);
        return;
    }
    if (const auto* r = dynamic_cast<const CSubsMetalInResistivity*>(part)) {
        out += L"  metals by surface resistivity: RS=" + Quoted(r->RS().m_strValue) + L" TS=" +
               Quoted(r->TS().m_strValue) + L" F=" + Quoted(r->F().m_strValue) + L"\n";
    } else if (const auto* list = dynamic_cast<const CSubsMetalList*>(part)) {
        if (const auto* layer = dynamic_cast<const CSubsMetalInLayer*>(part))
            out += L"  metals of stackup layer " + Quoted(layer->GetLayerName()) + L":";
        else
            out += L"  metals by material:";
        out += list->GetList().empty() ? L" none\n" : L"\n";
        int n = 1;
        // An entry without a material is given by value and reads like 1: value MET='2.44'
        // T='1um'.
        for (const SMetalEntry& m : list->GetList())
            out += AString::Format(L"    %d: ", n++) +
                   (m.material.empty() ? AString(L"value") : L"material " + Quoted(m.material)) + L" MET=" +
                   Quoted(m.met.m_strValue) + L" T=" + Quoted(m.thickness.m_strValue) + L"\n";
    }
    if (!part->Roughness().m_strValue.empty()) out += L"  roughness " + part->Roughness().m_strValue + L"\n";
}

}  // namespace

void DescribeSubstrateDef(CSubstrateDef& def, AString& out)
{
    def.RefreshFromReferences();
    const CDielecBase* dielectric = def.GetDielectricPart();
    out += L"substrate " + Quoted(def.GetName()) + L": ";
    if (dielectric)
        out += GetSubstrateKindWord(dielectric->GetKind()) + AString::Format(L" (kind %d)\n", dielectric->GetKind());
    else
        out += L"no dielectric kind this build knows\n";
    if (dielectric) {
        AString params;
        dielectric->WriteNetlistParams(nullptr, params);
        out += L"  parameters:" + (params.empty() ? AString(L" none") : params) + L"\n";
        const DielectricParams& p = dielectric->GetParams();
        for (int layer = 0; layer < dielectric->GetLayerCount(); ++layer) {
            if (p.refKinds[layer] == kRefStackupLayer)
                out += AString::Format(L"  layer %d of stackup layer ", layer) + Quoted(p.refNames[layer]) + L"\n";
            else if (p.refKinds[layer] == kRefMaterial)
                out += AString::Format(L"  layer %d of material ", layer) + Quoted(p.refNames[layer]) + L"\n";
        }
    }
    DescribeMetals(def.GetMetalPart(), def.GetMetalKind(), out);

    std::vector<LayerStackEntry> stack;
    // With false, the stack names the material a build would use without making it, so a new
    // definition can list '_temp_1' here while the temporary materials line below still says none.
    const bool complete = def.GetLayerStack(stack, false);  // a listing makes no material
    out += complete ? L"  layer stack, bottom first:" : L"  layer stack, bottom first (a layer has no material):";
    out += stack.empty() ? L" none\n" : L"\n";
    for (const LayerStackEntry& e : stack)
        out += AString(L"    ") + LayerTypeWord(e) + L" " + Quoted(e.material) + (e.temporary ? L" (temporary)" : L"") +
               L" thickness " + Quoted(e.thickness) + L"\n";

    AString temps;
    for (int layer = 0; layer < subs::kDielectricLayers; ++layer)
        if (!def.GetDielectricTempName(layer).empty())
            temps += AString::Format(L" layer %d ", layer) + Quoted(def.GetDielectricTempName(layer));
    if (!def.GetMetalTempName().empty()) temps += L" conductor " + Quoted(def.GetMetalTempName());
    out += L"  temporary materials:" + (temps.empty() ? AString(L" none") : temps) + L"\n";
}

bool DescribeSubstrateDefs(const std::vector<CDataBlock*>& blocks, const AString& name, AString& out)
{
    bool found = false;
    for (CDataBlock* b : blocks) {
        // Null pointers and blocks of other types both fail the cast and are skipped; the loop
        // runs on after a match, so definitions sharing a name are all listed.
        auto* def = dynamic_cast<CSubstrateDef*>(b);
        if (!def || (!name.empty() && !def->GetName().EqualsNoCase(name))) continue;
        DescribeSubstrateDef(*def, out);
        found = true;
    }
    // Listing everything succeeds even when there is nothing to list.
    return found || name.empty();
}
