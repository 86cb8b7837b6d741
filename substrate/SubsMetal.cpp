/*
 * Holds the metalization of a substrate in three forms: a list of metals given by material or
 * value, a list taken from a stackup layer, and a surface resistivity with thickness and
 * frequency. Each form reads and writes its "Metalization" block, produces continuation lines for
 * the netlist statement and can be reduced to one effective metal. ReadMetalPart picks the form
 * from the stored keys, creates it through CreateMetalPart and lets it read itself. In the lists,
 * an empty met text marks an entry as unused. Readers return 0 for success and 2 when something
 * expected is absent.
 */
#include "substrate/SubsMetal.h"

#include "platform/host/core/Assert.h"
#include "platform/host/design/Layout.h"
#include "substrate/SubstrateDef.h"

#include <memory>

namespace {

const AString kMetal(L"Metal");
const AString kLayer(L"Layer");
const AString kResistivity(L"Resistivity");
const AString kRoughness(L"Roughness");
const AString kMetalization(L"Metalization");

// The n-th text argument of a function item, or false.
bool ArgText(const io::CBlock_func& f, size_t i, AString& out)
{
    // The size test comes first, so an item with too few arguments gives false instead of an
    // access past its end.
    return i < f.Size() && f[i].value.Query(out);
}

// Number formatting of the effective metal: "%g", trimmed.
AString G(double x)
{
    // "%g" keeps six significant digits, so 1234567 becomes "1.23457e+06". Effective values are
    // therefore rounded and should not replace the stored texts.
    return AString::Format(L"%g", x).Trimmed();
}

}  // namespace

CSubsMetalBase::CSubsMetalBase(CSubstrateDef* owner) : m_owner(owner)
{
    m_roughness.SetName(AString(L"RGH"), false, false);
}

CSubsMetalBase::~CSubsMetalBase() = default;

void CSubsMetalBase::WriteRoughnessLine(IProductNetlist* netlist, AString& out) const
{
    const AString rgh = m_roughness.GetNetlistText(netlist);
    // The "+" continues the statement on a new line; with no roughness text the line is left out,
    // so no bare "+" appears.
    if (!rgh.empty()) out += L"\n+" + rgh;
}

void CSubsMetalBase::WriteRoughness(io::CBlock& block) const
{
    // Written even when the text is empty, so that ReadRoughness finds the item again and does not
    // report 2.
    io::CBlock_func f(kRoughness);
    f << io::CBlock_value(m_roughness.m_strValue);
    block << f;
}

int CSubsMetalBase::ReadRoughness(const io::CBlock& block)
{
    const io::CBlock_func* f = block.FindFunc(kRoughness);
    AString text;
    // When the item or its argument is absent, the roughness held so far is kept.
    if (!f || !ArgText(*f, 0, text)) return 2;
    m_roughness.m_strValue = text.Trimmed();
    return 0;
}

double CSubsMetalBase::Evaluate(const SValueParam& param) const
{
    // Without an owner the result is 0, which the averaging in GetEffectiveMetal then treats like
    // any other value.
    double x = 0;
    if (m_owner) m_owner->EvaluateParam(param, x);
    return x;
}

// List kinds -------------------------------------------------------------------------------

void CSubsMetalList::WriteNetlistParams(IProductNetlist* netlist, AString& out)
{
    out.clear();
    // Counts the metals written, not the entries, so the numbers have no gaps: if the second of
    // three entries is empty, the output holds MET1, T1, MET2 and T2.
    int number = 1;
    for (SMetalEntry& metal : m_metals) {
        // The name has to be set before the text is requested, because it depends on the current
        // number. This is why the loop needs entries it can change.
        metal.met.m_strNetlistName = AString::Format(L"MET%d", number);
        const AString met = metal.met.GetNetlistText(netlist).Trimmed();
        if (met.empty()) continue;
        metal.thickness.m_strNetlistName = AString::Format(L"T%d", number);
        out += L"\n+" + met + metal.thickness.GetNetlistText(netlist);
        ++number;
    }
    // The number is still 1 only if nothing was written; the statement then gets one metal with
    // zero values.
    if (number == 1) out += L"\n+ MET1=0.0 T1=0.0mm";
    WriteRoughnessLine(netlist, out);
}

bool CSubsMetalList::GetEffectiveMetal(SMetalEntry& out)
{
    // Pointers into m_metals avoid copying entries; they hold only as long as the list is not
    // changed.
    std::vector<const SMetalEntry*> used;
    for (const SMetalEntry& m : m_metals)
        if (!m.met.m_strValue.empty()) used.push_back(&m);
    double met = 0, thickness = 0;
    AString name;
    if (used.size() == 1) {
        name = used[0]->material;
        met = Evaluate(used[0]->met);
        thickness = Evaluate(used[0]->thickness);
    } else if (used.size() > 1) {
        double sum = 0, weighted = 0, plain = 0;
        for (const SMetalEntry* m : used) {
            const double t = Evaluate(m->thickness);
            const double r = Evaluate(m->met);
            sum += t;
            plain += r;
            if (t > 0) weighted += r * t;
        }
        // Averages the resistivities weighted by thickness. Values 2 and 4 with thicknesses 1 and
        // 3 give (2*1 + 4*3) / 4 = 3.5 and a total thickness of 4. If the thicknesses add up to
        // zero, the plain mean, here 3, avoids a division by zero.
        met = sum != 0 ? weighted / sum : plain / static_cast<double>(used.size());
        thickness = sum != 0 ? sum : 0;
    }
    // The output is reset in full, so nothing from the caller's entry survives. With no used metal
    // both values become "0".
    out = SMetalEntry();
    out.material = name;
    out.met.m_strValue = G(met);
    out.thickness.m_strValue = G(thickness);
    out.referenceKind = kRefValue;
    // True only for a single used metal that has a material name; a mixture has none, though its
    // values are still filled in.
    return !name.empty();
}

std::vector<SMetalEntry>& CSubsMetalList::GetMetals(std::vector<SMetalEntry>& out)
{
    // Appends to the caller's vector without clearing it, and returns that same vector. Unused
    // entries are left out, so positions here can differ from the indices of GetMetalAt.
    for (const SMetalEntry& m : m_metals)
        if (!m.met.m_strValue.empty()) out.push_back(m);
    return out;
}

bool CSubsMetalList::GetMetalAt(AString& material, AString& met, AString& thickness, unsigned index) const
{
    // The index counts all entries, including those with an empty met text. Past the end, the
    // outputs stay untouched.
    if (index >= m_metals.size()) return false;
    material = m_metals[index].material;
    met = m_metals[index].met.m_strValue;
    thickness = m_metals[index].thickness.m_strValue;
    return true;
}

void CSubsMetalList::WriteMetals(io::CBlock& block) const
{
    // Each item is made in place: appending a finished item would copy it whole.
    for (const SMetalEntry& m : m_metals) {
        // Material, met and thickness go out in this order because ReadMetals takes them by
        // position. The reference kind is not stored.
        auto f = std::make_shared<io::CBlock_func>(kMetal);
        *f << io::CBlock_value(m.material) << io::CBlock_value(m.met.m_strValue)
           << io::CBlock_value(m.thickness.m_strValue);
        block.Append(std::move(f));
    }
}

void CSubsMetalList::ReadMetals(const io::CBlock& block)
{
    m_metals.clear();
    // The list is sized once: a block may hold any number of metals.
    size_t count = 0;
    // Counts function items of any name, so "Layer" and "Roughness" are included; the reservation
    // may be a little too large but not too small.
    for (auto it = block.begin(); it != block.end(); ++it)
        if (io::CBlock::Item(it)->ItemKind() == io::CBlock_item::kFunc) ++count;
    m_metals.reserve(count);
    for (auto it = block.begin(); it != block.end(); ++it) {
        const io::CBlock_item* item = io::CBlock::Item(it);
        // The kind is tested before the cast below, which is valid for function items only. Names
        // are compared without regard to case.
        if (item->ItemKind() != io::CBlock_item::kFunc || !item->Name().EqualsNoCase(kMetal)) continue;
        const auto& f = static_cast<const io::CBlock_func&>(*item);
        SMetalEntry entry;
        AString met, thickness;
        // Results are ignored on purpose of tolerance: an absent argument leaves its text empty
        // and the entry is still added, so a metal without a met text counts as unused.
        ArgText(f, 0, entry.material);
        ArgText(f, 1, met);
        ArgText(f, 2, thickness);
        entry.met.m_strValue = met.Trimmed();
        entry.thickness.m_strValue = thickness.Trimmed();
        m_metals.push_back(std::move(entry));
    }
}

// By material ------------------------------------------------------------------------------

int CSubsMetalInMaterial::ReadFromBlock(const io::CBlock& block)
{
    const io::CBlockPtr metals = block.FindBlock(kMetalization);
    // Returns before ReadMetals, so the present list survives when the block is absent.
    if (!metals || !block.Found()) return 2;
    ReadMetals(*metals);
    return ReadRoughness(*metals);
}

bool CSubsMetalInMaterial::WriteToBlock(io::CBlock& block) const
{
    io::CBlock metals(kMetalization);
    WriteMetals(metals);
    WriteRoughness(metals);
    block.Append(std::make_shared<io::CBlock>(std::move(metals)));  // moved, not copied
    return !block.Error();
}

bool CSubsMetalInMaterial::AddMetal(const AString& metal, const AString& thickness, int referenceKind, int)
{
    AString name, met;
    // A value is taken as the resistivity itself and leaves the material name empty; a material is
    // looked up through the owner, and without one its met text stays empty.
    if (referenceKind == kRefValue) {
        met = metal;
    } else if (referenceKind == kRefMaterial) {
        name = metal;
        if (GetOwner()) GetOwner()->GetMaterialResistivityText(name, met);
    } else {
        BRV_ASSERT_TEXT("SubsMetalInMaterial", false, "0");
    }
    // At most three metals can be added this way: sizes 0, 1 and 2 pass, and a fourth is refused.
    // Lists read from a block do not go through this limit.
    if (GetList().size() > 2) return false;
    SMetalEntry entry;
    entry.material = name;
    entry.met.m_strValue = met.Trimmed();
    entry.thickness.m_strValue = thickness.Trimmed();
    entry.referenceKind = referenceKind;
    GetList().push_back(std::move(entry));
    return true;
}

bool CSubsMetalInMaterial::ResolveReferences()
{
    for (SMetalEntry& m : GetList()) {
        // The material name decides, not the reference kind, since entries read from a block carry
        // no stored kind. Metals given by value keep their text.
        if (m.material.empty()) continue;
        AString text;
        if (GetOwner()) GetOwner()->GetMaterialResistivityText(m.material, text);
        // If no text comes back, met becomes empty and the metal drops out of the netlist and the
        // effective metal.
        m.met.m_strValue = text.Trimmed();
    }
    return true;
}

bool CSubsMetalInMaterial::IsDefinitionInUse(int kind, const AString& name) const
{
    // Only material definitions can be referenced from here, and an empty name would otherwise
    // match metals given by value.
    if (kind != subs::kMaterialDefinitions || name.empty()) return false;
    for (const SMetalEntry& m : GetList())
        if (!m.met.m_strValue.empty() && m.material.EqualsNoCase(name)) return true;
    return false;
}

void CSubsMetalInMaterial::GetDefinitionsInUse(int kind, std::set<AString>& names) const
{
    if (kind != subs::kMaterialDefinitions) return;
    // A metal given by value names no material: its empty name is no definition.
    for (const SMetalEntry& m : GetList())
        if (!m.met.m_strValue.empty() && !m.material.empty()) names.insert(m.material);
}

// By stackup layer ---------------------------------------------------------------------------

int CSubsMetalInLayer::ReadFromBlock(const io::CBlock& block)
{
    const io::CBlockPtr metals = block.FindBlock(kMetalization);
    if (!metals || !block.Found()) return 2;
    int result = 0;
    const io::CBlock_func* layer = metals->FindFunc(kLayer);
    // An absent layer name is reported at the end, but reading goes on, so the metals and
    // roughness stored beside it are still loaded.
    if (!layer || !ArgText(*layer, 0, m_layerName)) result = 2;
    ReadMetals(*metals);
    if (ReadRoughness(*metals) != 0) result = 2;
    return result;
}

bool CSubsMetalInLayer::WriteToBlock(io::CBlock& block) const
{
    io::CBlock metals(kMetalization);
    io::CBlock_func layer(kLayer);
    layer << io::CBlock_value(m_layerName);
    metals << layer;
    WriteMetals(metals);
    WriteRoughness(metals);
    block.Append(std::make_shared<io::CBlock>(std::move(metals)));  // moved, not copied
    return !block.Error();
}

bool CSubsMetalInLayer::AddMetal(const AString&, const AString&, int referenceKind, int)
{
    // Adds nothing: this kind gets its list from LoadFromLayer or from the block. The reference
    // kind is merely checked.
    return BRV_ASSERT_TEXT("SubsMetalInLayer", referenceKind == kRefStackupLayer, "0");
}

bool CSubsMetalInLayer::LoadFromLayer(const AString& layerName)
{
    // No name means there is nothing to load; the present metals stay and the call succeeds.
    if (layerName.empty()) return true;
    IStackupLayer* layer = GetOwner() ? GetOwner()->FindStackupLayer(layerName) : nullptr;
    if (!layer) return false;
    // Cleared only once the layer is found, so an unknown layer leaves the metals read from the
    // block in place. A layer without a makeup ends with an empty list and still returns true.
    GetList().clear();
    ILayerMakeup* makeup = layer->GetMakeup();
    const int count = makeup ? makeup->GetCount() : 0;
    for (int i = 0; i < count; ++i) {
        SMetalEntry entry;
        // The first material that cannot be resolved ends the loop; the metals before it are kept
        // and the result is still true.
        if (!GetOwner()->SetMetalFromMaterial(makeup->GetMaterialName(i), entry)) break;
        entry.thickness.m_strValue = makeup->GetThickness(i).GetValueText();
        // There is one roughness for the whole part, so the first metal of the makeup supplies it.
        if (i == 0) Roughness().m_strValue = makeup->GetRoughness(i).GetValueText();
        GetList().push_back(std::move(entry));
    }
    return true;
}

// By surface resistivity ---------------------------------------------------------------------

CSubsMetalInResistivity::CSubsMetalInResistivity(CSubstrateDef* owner) : CSubsMetalBase(owner)
{
    m_rs.SetName(AString(L"RS"), false, false);
    m_ts.SetName(AString(L"TS"), false, false);
    m_f.SetName(AString(L"F"), false, false);
}

void CSubsMetalInResistivity::WriteNetlistParams(IProductNetlist* netlist, AString& out)
{
    // Starts the text afresh and puts all three values on one continuation line; the roughness
    // follows on its own.
    out = L"\n+" + m_rs.GetNetlistText(netlist) + m_ts.GetNetlistText(netlist) + m_f.GetNetlistText(netlist);
    WriteRoughnessLine(netlist, out);
}

int CSubsMetalInResistivity::ReadFromBlock(const io::CBlock& block)
{
    const io::CBlockPtr metals = block.FindBlock(kMetalization);
    if (!metals || !block.Found()) return 2;
    int result = 0;
    const io::CBlock_func* r = metals->FindFunc(kResistivity);
    AString rs, ts, f;
    // All three arguments are needed before any is stored, so an incomplete item cannot mix new
    // values with old ones.
    if (r && ArgText(*r, 0, rs) && ArgText(*r, 1, ts) && ArgText(*r, 2, f)) {
        m_rs.m_strValue = rs.Trimmed();
        m_ts.m_strValue = ts.Trimmed();
        m_f.m_strValue = f.Trimmed();
    } else {
        result = 2;
    }
    if (ReadRoughness(*metals) != 0) result = 2;
    return result;
}

bool CSubsMetalInResistivity::WriteToBlock(io::CBlock& block) const
{
    io::CBlock metals(kMetalization);
    io::CBlock_func r(kResistivity);
    r << io::CBlock_value(m_rs.m_strValue) << io::CBlock_value(m_ts.m_strValue) << io::CBlock_value(m_f.m_strValue);
    metals << r;
    WriteRoughness(metals);
    block.Append(std::make_shared<io::CBlock>(std::move(metals)));  // moved, not copied
    return !block.Error();
}

bool CSubsMetalInResistivity::GetEffectiveMetal(SMetalEntry& out)
{
    const double conductivity = ConductivityFromSurfaceResistance(Evaluate(m_rs), Evaluate(m_f));
    out = SMetalEntry();
    // The met text is derived from surface resistance and frequency together, so a change to
    // either alters it. The thickness below is copied as a whole parameter and keeps its original
    // text.
    out.met.m_strValue = G(ResistivityToConductivity(conductivity));
    out.thickness = m_ts;
    out.referenceKind = kRefValue;
    // False because there is no material name to give, not because the values are unusable.
    return false;
}

bool CSubsMetalInResistivity::AddMetal(const AString&, const AString&, int referenceKind, int)
{
    return BRV_ASSERT_TEXT("SubsMetalInResistivity", referenceKind == kRefValue, "0");
}

std::vector<SMetalEntry>& CSubsMetalInResistivity::GetMetals(std::vector<SMetalEntry>& out)
{
    SMetalEntry entry;
    // The result is ignored since it only tells whether a material name exists; exactly one entry
    // is appended each time.
    GetEffectiveMetal(entry);
    out.push_back(std::move(entry));
    return out;
}

// Factory and reader -------------------------------------------------------------------------

CSubsMetalBase* CreateMetalPart(int kind, CSubstrateDef* owner)
{
    // The caller owns the new part. Any other kind, kNoMetalPart included, raises the assertion
    // and gives null.
    switch (kind) {
    case kMetalByMaterial: return new CSubsMetalInMaterial(owner);
    case kMetalByLayer: return new CSubsMetalInLayer(owner);
    case kMetalByResistivity: return new CSubsMetalInResistivity(owner);
    default: BRV_ASSERT_TEXT("SubsMetalBase", false, "0"); return nullptr;
    }
}

CSubsMetalBase* ReadMetalPart(const io::CBlock& block, int& result, CSubstrateDef* owner)
{
    result = 0;
    int kind = kMetalByMaterial;
    const io::CBlock_named_value* stored = block.FindValue(AString(L"MetalSpecifyType"));
    if (!stored || !stored->Value().Query(kind)) {
        // Set again because the failed query may have altered kind. The older boolean key then
        // decides: true selects resistivity, false selects materials.
        kind = kMetalByMaterial;
        bool resistivity = false;
        const io::CBlock_named_value* old = block.FindValue(AString(L"SpecifyResistivity"));
        if (old && old->Value().Query(resistivity))
            kind = resistivity ? kMetalByResistivity : kMetalByMaterial;
        else
            result = 2;  // neither key: the metals are read as given by materials
    }
    // A stored kind of "no part" is a valid choice: null is returned while result stays 0.
    if (kind == kNoMetalPart) return nullptr;
    // The range test keeps a stored number outside the known kinds away from the factory and its
    // assertion; the caller gets null.
    CSubsMetalBase* part = kind >= 0 && kind < kNoMetalPart ? CreateMetalPart(kind, owner) : nullptr;
    if (!part) return nullptr;
    const int read = part->ReadFromBlock(block);
    // A successful read does not clear a 2 set above for absent keys. The part is returned even
    // when result is not 0, so the caller has to look at both.
    if (read != 0) result = read;
    return part;
}
