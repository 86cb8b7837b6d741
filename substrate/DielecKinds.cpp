/*
 * Supplies what differs between the dielectric kinds: the record lists for the statement and the
 * "Dielectric" item, the bottom-first layer stack and, for some kinds, defaults of their own. The
 * lists hold indices into the record table of the base class, not values. Except for the
 * rectangular waveguide, which adds nothing, the stack builders copy the template entries handed
 * in, set dielectric and cover thicknesses from the record texts and append the copies. An empty
 * HU or HL text means that the gap is absent, so a zero HU cleared after reading also changes the
 * stack built later.
 */
#include "substrate/DielecKinds.h"

#include "platform/host/values/Units.h"
#include "substrate/SubstrateDef.h"

namespace {

using P = int;
// Short aliases for record indices. The multi-layer kinds also use H, Er and TAND as bases: layer
// n has its records at base + n - 1, so each of the three needs a run of consecutive indices, five
// long for the five-layer kind. Renumbering the table must keep those runs intact.
constexpr P H = kParamH, HU = kParamHU, HL = kParamHL, B = kParamB, BL = kParamBL, Er = kParamEr, TAND = kParamTand,
            TANM = kParamTanm, MSat = kParamMSat, MRem = kParamMRem, Ur = kParamUr;

// The records of the statement under their own names.
template <size_t N>
std::vector<CDielecBase::NamedParam> Own(const P (&records)[N])
{
    std::vector<CDielecBase::NamedParam> out;
    // The empty text stands for the record's own name, whereas Numbered supplies a name with each
    // index.
    for (P r : records) out.push_back({r, AString()});
    return out;
}

// Layers 1..n written as "H" + n, "ER" + n and the loss-tangent word + n.
std::vector<CDielecBase::NamedParam> Numbered(int layers, const wchar_t* lossTangent)
{
    // Index and name run one apart: with i = 1 and the word "TND" the entries are H + 1 as "H2",
    // Er + 1 as "ER2" and TAND + 1 as "TND2". Four layers give twelve entries, grouped by layer.
    std::vector<CDielecBase::NamedParam> out;
    for (int i = 0; i < layers; ++i) {
        const AString n = AString::Format(L"%d", i + 1);
        out.push_back({H + i, L"H" + n});
        out.push_back({Er + i, L"ER" + n});
        out.push_back({TAND + i, lossTangent + n});
    }
    return out;
}

// H1, Er1, TAND1, H2, ... of the "Dielectric" item of the multi-layer kinds.
std::vector<int> Layered(int layers)
{
    // Same grouping by layer as in Numbered, but as bare indices, since the item needs no names
    // here. Keep the two in step when a record is added per layer.
    std::vector<int> out;
    for (int i = 0; i < layers; ++i) {
        out.push_back(H + i);
        out.push_back(Er + i);
        out.push_back(TAND + i);
    }
    return out;
}

// Works on a copy because one template serves several layers of a stack; writing the thickness
// into the template would carry it over to the next layer.
LayerStackEntry With(const LayerStackEntry& entry, const AString& thickness)
{
    LayerStackEntry e = entry;
    e.thickness = thickness;
    return e;
}

// A value text as one term of a difference: a bare number (with or without its unit) as it
// stands, anything else in parentheses, so that "1mm-(a+b)" keeps its meaning.
AString AsTerm(const AString& text)
{
    // With a known unit or none, "2mm" and "2" come back trimmed but otherwise unchanged. "a+b" is
    // no number and becomes "(a+b)"; a number followed by an unknown unit is wrapped as well.
    double number = 0;
    AString unit;
    const AString trimmed = text.Trimmed();
    if (trimmed.IsNumber(number, unit) && (unit.empty() || Units::GetUnitDef(unit, Units::kAnyUnit))) return trimmed;
    return L"(" + trimmed + L")";
}

// [G, A (HL)] below the dielectric and [A (HU), G] above the conductor, when set.
void LowerGap(const CDielecBase& part, std::vector<LayerStackEntry>& stack, const LayerStackEntry& ground,
              const LayerStackEntry& cover)
{
    // Must run before the dielectric is pushed, since the stack grows upward. Without an HL text
    // the ground goes too, so the dielectric is then the lowest entry.
    if (part.Text(HL).empty()) return;
    stack.push_back(ground);
    stack.push_back(With(cover, part.Text(HL)));
}
void UpperGap(const CDielecBase& part, std::vector<LayerStackEntry>& stack, const LayerStackEntry& ground,
              const LayerStackEntry& cover)
{
    // Mirror image of LowerGap: the cover goes on first and the ground closes the stack. Without
    // an HU text the conductor stays on top.
    if (part.Text(HU).empty()) return;
    stack.push_back(With(cover, part.Text(HU)));
    stack.push_back(ground);
}

// MS, GCPW, REF: G, D (H), C, [A (HU), G].
void Microstrip(const CDielecBase& part, std::vector<LayerStackEntry>& stack, const LayerStackEntry& conductor,
                const LayerStackEntry& dielectric, const LayerStackEntry& ground, const LayerStackEntry& cover)
{
    // The lower ground is unconditional here, unlike in Suspended. With H = "1mm" and HU = "5mm"
    // the result is ground, dielectric 1mm, conductor, cover 5mm, ground; with HU empty it ends
    // after the conductor.
    stack.push_back(ground);
    stack.push_back(With(dielectric, part.Text(H)));
    stack.push_back(conductor);
    UpperGap(part, stack, ground, cover);
}

// SS, SLOT (and CPW with its conductor type): [G, A (HL)], D (H), C, [A (HU), G].
void Suspended(const CDielecBase& part, std::vector<LayerStackEntry>& stack, const LayerStackEntry& conductor,
               const LayerStackEntry& dielectric, const LayerStackEntry& ground, const LayerStackEntry& cover)
{
    // HL and HU are tested separately, so the stack has two, four or six entries, depending on
    // which of the gaps are set.
    LowerGap(part, stack, ground, cover);
    stack.push_back(With(dielectric, part.Text(H)));
    stack.push_back(conductor);
    UpperGap(part, stack, ground, cover);
}

// MS4, MS5: G, D1, C, D2, C, D3, C, D4, [D5,] G.
void MultiLayer(CDielecBase& part, int layers, std::vector<LayerStackEntry>& stack, const LayerStackEntry& conductor,
                const LayerStackEntry& dielectric, const LayerStackEntry& ground)
{
    // Appends nine entries for four layers and ten for five, grounds included. The part is not
    // const because the layer material is asked of it for layers above the first.
    stack.push_back(ground);
    for (int i = 0; i < layers; ++i) {
        LayerStackEntry d = With(dielectric, part.Text(H + i));
        if (i > 0) d.material = part.GetLayerMaterial(i, d.temporary);  // layer 1 is the template's
        stack.push_back(d);
        // There are three conductors whatever the layer count, above layers 1, 2 and 3. With five
        // layers, D4 and D5 therefore lie directly on each other.
        if (i < 3) stack.push_back(conductor);
    }
    stack.push_back(ground);
}

// Gives both gaps a height of 5mm, as default text and as current value, so a new part of these
// kinds is stacked with both covers and both grounds. The flag affects HL alone: true shuts out a
// height of zero, false admits it as the lower limit.
void SetGapDefaults(CDielecBase& part, bool lowerExclusive)
{
    const AString fiveMm(L"5mm");
    SValueParam& hu = part.Param(HU);
    hu.SetName(AString(L"HU"), false, true);
    // HU excludes zero for both kinds that come through here.
    hu.m_range.SetRange(0.0, 1e30, false, false);
    hu.SetDefaultText(fiveMm);
    hu.m_strValue = fiveMm;
    SValueParam& hl = part.Param(HL);
    hl.SetName(AString(L"HL"), false, true);
    hl.m_range.SetRange(0.0, 1e30, !lowerExclusive, false);
    hl.SetDefaultText(fiveMm);
    hl.m_strValue = fiveMm;
}

// A zero cover height ("0", "0.0", with or without a unit) means no cover.
void ClearZeroCover(CDielecBase& part)
{
    // The check works on a local copy of the text, so a height other than zero keeps its spelling
    // in the record. Without an owner nothing can be checked and the text stays as read.
    AString text = part.Text(HU), unit;
    CSubstrateDef* owner = part.GetOwner();
    double height = 1;
    // The order counts: the owner's check comes first, and the number is compared only after it
    // has been parsed. An empty HU then makes UpperGap leave out the cover and its ground.
    if (owner && owner->ValidateValueQuietly(text, unit) && text.IsNumber(height) && height == 0)
        part.Param(HU).m_strValue.clear();
}

}  // namespace

// Statement and "Dielectric" item, per kind -----------------------------------------------

std::vector<CDielecBase::NamedParam> CDielecMicrostrip::NetlistParams() const
{
    // HU comes last in the statement but directly after TAND in the item below, so the two lists
    // cannot be merged into one.
    return Own({H, Er, TAND, TANM, MSat, MRem, HU});
}
std::vector<int> CDielecMicrostrip::BlockParams() const { return {H, Er, TAND, HU, TANM, MSat, MRem}; }

std::vector<CDielecBase::NamedParam> CDielecStripline::NetlistParams() const { return Own({B, Er, TAND}); }
std::vector<int> CDielecStripline::BlockParams() const { return {B, Er, TAND}; }

std::vector<CDielecBase::NamedParam> CDielecOffStripline::NetlistParams() const { return Own({B, BL, Er, TAND}); }
std::vector<int> CDielecOffStripline::BlockParams() const { return {B, BL, Er, TAND}; }

std::vector<CDielecBase::NamedParam> CDielecCopWaveguide::NetlistParams() const { return Own({H, Er, TAND, HU, HL}); }
std::vector<int> CDielecCopWaveguide::BlockParams() const { return {H, Er, TAND, HU, HL}; }

std::vector<CDielecBase::NamedParam> CDielecGrCopWaveguide::NetlistParams() const { return Own({H, Er, TAND, HU}); }
std::vector<int> CDielecGrCopWaveguide::BlockParams() const { return {H, Er, TAND, HU}; }

std::vector<CDielecBase::NamedParam> CDielecSusStripline::NetlistParams() const { return Own({H, Er, TAND, HU, HL}); }
std::vector<int> CDielecSusStripline::BlockParams() const { return {H, Er, TAND, HU, HL}; }

std::vector<CDielecBase::NamedParam> CDielecSlotline::NetlistParams() const { return Own({H, Er, TAND, HU, HL}); }
std::vector<int> CDielecSlotline::BlockParams() const { return {H, Er, TAND, HU, HL}; }

// The loss-tangent word differs between the layered kinds: "TND1" to "TND4" here, "TAND1" to
// "TAND5" for five layers. Both use the same records.
std::vector<CDielecBase::NamedParam> CDielecFourLayer::NetlistParams() const { return Numbered(4, L"TND"); }
std::vector<int> CDielecFourLayer::BlockParams() const { return Layered(4); }

std::vector<CDielecBase::NamedParam> CDielecFiveLayer::NetlistParams() const { return Numbered(5, L"TAND"); }
std::vector<int> CDielecFiveLayer::BlockParams() const { return Layered(5); }

std::vector<CDielecBase::NamedParam> CDielecRectWaveguide::NetlistParams() const { return Own({Er, TAND, Ur}); }
std::vector<int> CDielecRectWaveguide::BlockParams() const { return {Er, TAND, Ur}; }

std::vector<CDielecBase::NamedParam> CDielecReference::NetlistParams() const
{
    return Own({H, Er, TAND, TANM, MSat, MRem, HU});
}
std::vector<int> CDielecReference::BlockParams() const { return {H, Er, TAND, HU, TANM, MSat, MRem}; }

void CDielecMicrostrip::AfterRead() { ClearZeroCover(*this); }
void CDielecReference::AfterRead() { ClearZeroCover(*this); }

// Layer stacks, bottom first -----------------------------------------------------------------

bool CDielecMicrostrip::BuildLayerStack(std::vector<LayerStackEntry>& stack, const LayerStackEntry& c,
                                        const LayerStackEntry& d, const LayerStackEntry& g, const LayerStackEntry& a)
{
    Microstrip(*this, stack, c, d, g, a);
    return true;
}

bool CDielecGrCopWaveguide::BuildLayerStack(std::vector<LayerStackEntry>& stack, const LayerStackEntry& c,
                                            const LayerStackEntry& d, const LayerStackEntry& g,
                                            const LayerStackEntry& a)
{
    Microstrip(*this, stack, c, d, g, a);
    return true;
}

bool CDielecReference::BuildLayerStack(std::vector<LayerStackEntry>& stack, const LayerStackEntry& c,
                                       const LayerStackEntry& d, const LayerStackEntry& g, const LayerStackEntry& a)
{
    Microstrip(*this, stack, c, d, g, a);
    return true;
}

bool CDielecStripline::BuildLayerStack(std::vector<LayerStackEntry>& stack, const LayerStackEntry& c,
                                       const LayerStackEntry& d, const LayerStackEntry& g, const LayerStackEntry&)
{
    // The conductor lies midway between the grounds, so each dielectric gets half of B. The
    // parentheses let B be an expression: "a+b" gives "0.5*(a+b)", where without them only a would
    // be halved.
    const AString half = L"0.5*(" + Text(B) + L")";
    stack.insert(stack.end(), {g, With(d, half), c, With(d, half), g});
    return true;
}

bool CDielecOffStripline::BuildLayerStack(std::vector<LayerStackEntry>& stack, const LayerStackEntry& c,
                                          const LayerStackEntry& d, const LayerStackEntry& g, const LayerStackEntry&)
{
    // BL is the height below the conductor and the rest of B lies above it. B = "3mm" and BL =
    // "1mm" give "1mm" and "3mm-1mm"; BL = "x+y" gives "3mm-(x+y)". The difference stays text, so
    // variables in it are not evaluated here.
    stack.insert(stack.end(), {g, With(d, Text(BL)), c, With(d, Text(B) + L"-" + AsTerm(Text(BL))), g});
    return true;
}

bool CDielecCopWaveguide::BuildLayerStack(std::vector<LayerStackEntry>& stack, const LayerStackEntry& c,
                                          const LayerStackEntry& d, const LayerStackEntry& g, const LayerStackEntry& a)
{
    // The template is const and belongs to the caller, so the other layer type is set on a copy.
    // Apart from it the stack equals that of the suspended stripline.
    LayerStackEntry conductor = c;
    conductor.layerType = 2;
    Suspended(*this, stack, conductor, d, g, a);
    return true;
}

bool CDielecSusStripline::BuildLayerStack(std::vector<LayerStackEntry>& stack, const LayerStackEntry& c,
                                          const LayerStackEntry& d, const LayerStackEntry& g, const LayerStackEntry& a)
{
    Suspended(*this, stack, c, d, g, a);
    return true;
}

bool CDielecSlotline::BuildLayerStack(std::vector<LayerStackEntry>& stack, const LayerStackEntry& c,
                                      const LayerStackEntry& d, const LayerStackEntry& g, const LayerStackEntry& a)
{
    Suspended(*this, stack, c, d, g, a);
    return true;
}

bool CDielecFourLayer::BuildLayerStack(std::vector<LayerStackEntry>& stack, const LayerStackEntry& c,
                                       const LayerStackEntry& d, const LayerStackEntry& g, const LayerStackEntry&)
{
    MultiLayer(*this, 4, stack, c, d, g);
    return true;
}

bool CDielecFiveLayer::BuildLayerStack(std::vector<LayerStackEntry>& stack, const LayerStackEntry& c,
                                       const LayerStackEntry& d, const LayerStackEntry& g, const LayerStackEntry&)
{
    MultiLayer(*this, 5, stack, c, d, g);
    return true;
}

bool CDielecRectWaveguide::BuildLayerStack(std::vector<LayerStackEntry>&, const LayerStackEntry&,
                                           const LayerStackEntry&, const LayerStackEntry&, const LayerStackEntry&)
{
    // Success with the stack left as it was: this kind has no layers to contribute, and that is
    // not an error.
    return true;
}

// Kind defaults ------------------------------------------------------------------------------

void CDielecSusStripline::InitDefaults()
{
    // The shared defaults go first, so that the gap values set afterwards are the ones that
    // remain.
    CDielecBase::InitDefaults();
    SetGapDefaults(*this, true);
}

void CDielecSlotline::InitDefaults()
{
    CDielecBase::InitDefaults();
    SetGapDefaults(*this, false);
}

void CDielecRectWaveguide::InitDefaults()
{
    // Same order as for the gap kinds: shared defaults first, then the Er record is overwritten.
    CDielecBase::InitDefaults();
    SValueParam& er = Param(Er);
    er.SetName(AString(L"Er"), false, false);
    // The lower limit is admitted, as it must be, because the default of 1.0 set below lies
    // exactly on it.
    er.m_range.SetRange(1.0, 1e30, true, false);
    er.SetDefaultText(AString(L"1.0"));
    er.m_strValue = AString(L"1.0");
}
