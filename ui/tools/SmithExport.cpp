// The export of the matching network drawn on the Smith chart into a new circuit design.
#include "module/OrvelSimDesign.h"
#include "module/OrvelSimDesignInstance.h"
#include "platform/host/core/StringTable.h"
#include "platform/host/design/Desktop.h"
#include "platform/host/design/Factory.h"
#include "platform/host/design/Project.h"
#include "platform/host/schematic/Schematic.h"
#include "platform/host/values/Units.h"
#include "ui/tools/SmithMatching.h"
#include "ui/tools/SmithTool.h"

namespace {

// Values for the planned x positions: the first part kept sits at kStartX and each further one
// kStep to the right, so the third is at 0.0508 + 2 * 0.02032 = 0.09144.
constexpr double kStartX = 0.0508;
constexpr double kStep = 0.02032;
constexpr double kShuntDrop = 0.02032;
constexpr double kGroundDrop = 0.00508;
constexpr double kQuarterTurn = 1.5707963;

// The component of each kind and the property its nominal value goes to.
struct KindPart {
    int kind;
    const wchar_t* component;
    const wchar_t* property;
};
// Series and shunt variants of one element share a component; only the switch in PlanExport sets
// them apart, by pins and rotation. An element whose kind has no row here is left out of the plan.
const KindPart kParts[] = {
    {kMatchSeriesRes, L"RES_", L"R"},  {kMatchSeriesCap, L"CAP_", L"C"},   {kMatchSeriesInd, L"IND_", L"L"},
    {kMatchSeriesLine, L"TRL_T", L"Z0"}, {kMatchTransformer, L"VCVS_Transformer", L"TURN_RATIO"},
    {kMatchShuntRes, L"RES_", L"R"},   {kMatchShuntCap, L"CAP_", L"C"},    {kMatchShuntInd, L"IND_", L"L"},
};

// A design name the project does not hold yet: the base followed by 1, 2, ...
AString NewDesignName(IProject* project, const AString& base)
{
    // Null when the project is not a CProject; the names it reports are then the only check.
    // Without a project the first candidate, base plus 1, is taken.
    auto* held = dynamic_cast<CProject*>(project);
    for (int n = 1;; ++n) {
        const AString name = base + AString(std::to_wstring(n));
        bool taken = project && project->IsNameReported(name);
        // Held designs are compared without regard to case: with MatchingNetwork1 and
        // matchingnetwork2 held, the answer is MatchingNetwork3.
        if (held)
            for (const auto& design : held->GetDesigns())
                if (auto* d = dynamic_cast<DesignBase*>(design.get()); d && d->GetName().EqualsNoCase(name)) taken = true;
        if (!taken) return name;
    }
}

}  // namespace

// Turns the chain into a list of parts without touching a design. The list keeps the chain's
// order, which ExportMatchingNetwork relies on when it wires the parts one after another.
std::vector<MatchExportPart> CTarvicSmithMatchingTab::PlanExport(const std::vector<MatchElement>& chain,
                                                                 const MatchArithmetic& math, double frequency)
{
    std::vector<MatchExportPart> parts;
    double x = kStartX;
    for (const MatchElement& e : chain) {
        const KindPart* kind = nullptr;
        for (const KindPart& k : kParts)
            if (k.kind == e.kind) kind = &k;
        if (!kind) continue;  // the start point, or a kind this tool does not make
        MatchExportPart part;
        part.component = AString(kind->component);
        part.id = math.GetElementTexts(e, frequency).label;
        part.properties.emplace_back(AString(kind->property), math.GetElementValueText(e, frequency));
        part.x = x;
        switch (e.kind) {
        case kMatchSeriesLine: {
            // The factor turns radians into degrees: a length of 1.5708 is written as "90.0 deg".
            part.properties.emplace_back(AString(L"NL"),
                                         AString::Format(L"%.1f deg", math.ElectricalLength(e) * 57.29578f));
            // Lives until the closing brace of this case, so it spans the making of the F text but
            // not the value texts of other elements.
            MustWriteUnitsScope units(true);
            part.properties.emplace_back(
                AString(L"F"), Units::FloatToText(frequency, Units::GetScaleUnits(frequency, Units::kHz)));
            // The line has four pins: 0 and 2 carry the chain, 1 and 3 go to ground.
            part.inPin = 0;
            part.outPin = 2;
            part.groundedPins = {1, 3};
            break;
        }
        case kMatchTransformer: part.groundedPins = {2, 3}; break;
        case kMatchShuntRes:
        case kMatchShuntCap:
        case kMatchShuntInd:
            // Standing upright below the chain: its upper pin joins it, the lower is grounded.
            part.rotation = e.kind == kMatchShuntRes ? kQuarterTurn : -kQuarterTurn;
            part.y = -kShuntDrop;
            // Equal in and out pins mark a shunt part: the wiring loop then joins it to the
            // present net and starts no new one.
            part.inPin = part.outPin = 0;
            part.groundedPins = {1};
            break;
        default: break;
        }
        parts.push_back(std::move(part));
        x += kStep;
    }
    return parts;
}

CTarvicSmithMatchingTab::CTarvicSmithMatchingTab(CSmithTool* tool) : CSmithMatchingTab(tool) {}

BOOL CTarvicSmithMatchingTab::OnInitDialog()
{
    CSmithMatchingTab::OnInitDialog();
    // Neither of these two kinds has a row in kParts, so an export would drop them from the
    // network.
    SetOffered(kMatchShuntLine, false);
    SetOffered(kMatchStub, false);
    return TRUE;
}

// Works in stages: copy the chain, create the design, place every part, then wire them and add
// ports and grounds. Wiring starts only once all parts are placed.
void CTarvicSmithMatchingTab::ExportMatchingNetwork()
{
    // Cleared first, so an early return does not leave the design of a previous export here.
    m_exported = nullptr;
    CollectElements();
    // A copy, taken before StopCollecting, so the export no longer depends on the tab's collected
    // list.
    const std::vector<MatchElement> chain = GetCollected();
    StopCollecting();
    COrvelSimDesignInstance* instance = GetTool() ? GetTool()->GetDesignInstance() : nullptr;
    COrvelSimDesign* design = instance ? instance->GetOrvelSimDesign() : nullptr;
    IDesktop* desktop = instance ? instance->GetInstanceDesktop() : nullptr;
    const auto tell = [&](const AString& text) {
        if (desktop)
            desktop->MessageBox(text, AString(), MB_OK);
        else
            MessageBox(text);
    };
    FactoryBase* factory = design ? design->GetFactory() : nullptr;
    IProject* project = design ? design->GetIProject() : nullptr;
    if (!factory || !project) {
        tell(LoadStringById(60541));
        return;
    }
    // A new circuit design of the project.
    const AString name = NewDesignName(project, AString(L"MatchingNetwork"));
    // The cast gives null both when no design was created and when it is of another type.
    auto* made = dynamic_cast<COrvelSimDesign*>(factory->CreateDesign(project, name, 0));
    if (!made) {
        tell(LoadStringById(60541));
        return;
    }
    project->AddDesign(made);
    m_exported = made;
    CCircuit& schematic = made->GetSchematic();
    const ICircuitMgr* library = schematic.GetDefinitions();

    struct Placed {
        CComponent* component;
        const MatchExportPart* part;
    };
    // Each entry points into parts, which must therefore outlive this list and stay unchanged
    // while it is in use.
    std::vector<Placed> placed;
    const std::vector<MatchExportPart> parts = PlanExport(chain, Arithmetic(), GetCurrentFrequency());
    for (const MatchExportPart& part : parts) {
        const IComponentDef* def = library ? library->FindDefinition(part.component) : nullptr;
        CComponent* component = def ? schematic.PlaceComponent(part.id, def, nullptr) : nullptr;
        if (!component) {
            // What was placed so far stays in the new design.
            tell(LoadStringById(60541));
            return;
        }
        // ChangeProp is tried first; only when it returns false is the value added as a new text
        // property.
        for (const auto& [property, text] : part.properties)
            if (!component->GetProps().ChangeProp(property, text)) component->GetProps().AddText(property, text);
        placed.push_back(Placed{component, &part});
    }

    // Wired in series, a port at each end, grounds on net "0".
    int nets = 0, grounds = 0, ports = 0;
    // Without the port definition the port is left out silently, whereas a part without a
    // definition ends the export.
    const auto addPort = [&](const AString& net) {
        const IComponentDef* def = library ? library->FindDefinition(AString(L"defaultinterfaceport")) : nullptr;
        const AString id = AString::Format(L"Port%d", ++ports);
        if (CComponent* port = def ? schematic.PlaceComponent(id, def, nullptr) : nullptr) port->ConnectPin(0, net);
    };
    if (!placed.empty()) {
        // The net at the chain's end so far: a shunt part joins it with one pin.
        AString net = AString::Format(L"net_%d", ++nets);
        addPort(net);
        // For series, shunt, series: the first part runs from net_1 to net_2, the shunt hangs on
        // net_2, the last runs from net_2 to net_3. Port1 is then on net_1 and Port2 on net_3. A
        // chain of shunts alone has both ports on net_1.
        for (const Placed& p : placed) {
            p.component->ConnectPin(p.part->inPin, net);
            if (p.part->outPin == p.part->inPin) continue;
            net = AString::Format(L"net_%d", ++nets);
            p.component->ConnectPin(p.part->outPin, net);
        }
        addPort(net);
    }
    const IComponentDef* ground = library ? library->FindDefinition(AString(L"ground_earth")) : nullptr;
    // Each grounded pin gets its own ground symbol, so a line adds two. The pin joins net "0" even
    // when no symbol can be placed.
    for (const Placed& p : placed)
        for (int pin : p.part->groundedPins) {
            p.component->ConnectPin(pin, AString(L"0"));
            if (CComponent* g = ground ? schematic.PlaceComponent(AString::Format(L"gnd_%d", ++grounds), ground, nullptr)
                                       : nullptr)
                g->ConnectPin(0, AString(L"0"));
        }
    tell(name + AString(L" : ") + LoadStringById(60540));
}
