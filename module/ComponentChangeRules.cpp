#include "module/ComponentChangeRules.h"

#include "module/CSCircuit.h"
#include "module/ControlBPC.h"
#include "netlist/CSPort.h"
#include "netlist/CSPortMgr.h"
#include "netlist/CSSource.h"
#include "platform/host/core/ControlCharacter.h"
#include "platform/host/schematic/Schematic.h"
#include "platform/host/ui/FileSelect.h"
#include "platform/host/values/Variable.h"

#include <memory>

namespace {

// Why a text cannot name the block a block-binding button binds to: no block of its kind has
// that name in the design or a design above it. An empty text unbinds the button.
template <class TClient>
AString BlockNameRefusal(const IButtonPropClient* client, const AString& text, const wchar_t* kind)
{
    const auto* binding = dynamic_cast<const TClient*>(client);
    if (!binding || text.IsEmpty() || !binding->GetCircuit() || binding->FindBlock(text)) return AString();
    return AString(L"'") + ShownText(text) + L"' names no " + kind + L" of the design or a design above it";
}

// A text for a block-binding button binds the button's client to the block of that name
// (none for an empty text), as choosing it in the button's dialog does: the change becomes
// the button so bound.
template <class TClient>
bool BindByName(const Property& existing, PropChange& change)
{
    // The button as the change hands it (a copy holding the text, as a script's change
    // makes it), else the property's own button taking a plain text.
    const Property& base = change.prop->GetKind() == Property::kButton ? *change.prop : existing;
    const auto* binding = dynamic_cast<const TClient*>(base.GetButtonClient());
    if (!binding || (&base == change.prop.get() && binding->GetText() == change.prop->GetText())) return false;
    std::unique_ptr<Property> bound(base.Clone());
    auto* button = static_cast<ButtonProp*>(bound.get());
    auto* client = static_cast<TClient*>(button->GetButtonClient());
    const AString name = change.prop->GetText();
    client->SetDataBlock(client->FindBlock(name));
    button->SetExtraText(AString());
    button->ResetButtonText();
    button->SetFlags(existing.GetFlags() | change.prop->GetFlags());
    change.prop = std::shared_ptr<const Property>(std::move(bound));
    return true;
}

class ComponentChangeRules : public IPropChangeRules {
public:
    ComponentChangeRules(CCSCircuit* design, const IComponent* component) : m_design(design), m_component(component) {}

    std::unique_ptr<Property> MakeProp(const PropList& list, const AString& name, const AString& text) const override
    {
        // A port's impedance and admittance are values, as the port stores them.
        if (Port()) {
            const std::pair<const wchar_t*, int> parts[] = {
                {L"rz", Units::kOhm}, {L"iz", Units::kOhm}, {L"ry", Units::kSiemens}, {L"iy", Units::kSiemens}};
            for (const auto& [part, units] : parts) {
                if (!name.EqualsNoCase(AString(part))) continue;
                auto made = std::make_unique<ValueProp>(name, text, units);
                made->SetPropFlag(CCSPort::kFlagChanged);
                return made;
            }
            return nullptr;
        }
        // A source's model parameter is a value of its unit kind, read in the design's
        // variables, and one the statement writes.
        const Property* primitive = list.Find(AString(L"primitive"));
        int unitType = Units::kAnyUnit, units = Units::kNoUnit;
        if (!primitive || !CCSSource::GetPropValueKind(primitive->GetText(), name, unitType, units)) return nullptr;
        VariableNameSpace scope(1, 1, 0);
        if (const ICircuit* circuit = m_design->GetICircuit()) scope.AddVariableServer(circuit->GetVariableScope());
        auto made = std::make_unique<ValueProp>(name, text, units);
        made->SetPropFlag(CCSSource::kFlagChanged);
        return made;
    }

    AString CheckPropText(const PropList& list, const AString& name, const AString& text) const override
    {
        if (name.EqualsNoCase(AString(L"noise")) && ProductPort())
            return COrvelSimPort::CheckNoiseSwitchText(text);
        const Property* p = list.Find(name);
        const IButtonPropClient* client = p ? p->GetButtonClient() : nullptr;
        if (AString why = BlockNameRefusal<CSubstrateBPC>(client, text, L"substrate definition"); !why.IsEmpty())
            return why;
        if (AString why = BlockNameRefusal<CNoiseDeviceBPC>(client, text, L"noise-device data"); !why.IsEmpty())
            return why;
        if (name.EqualsNoCase(AString(L"Data")) && IsNportData(p)) {
            // The data file is the engine's to open, as the file of a placed N-port
            // component is: a name the netlist could not write is refused.
            const AString why = CFileSelect::FileNameRefusal(text, CFileSelect::kUsePath, m_design->GetIDesignMgr());
            if (!why.IsEmpty()) return AString(L"the N-port data of '") + ShownText(m_component->GetInstanceName()) +
                                       AString(L"': ") + why;
        }
        return AString();
    }

    void FollowChanges(const PropList& list, std::vector<PropChange>& changes) const override
    {
        for (PropChange& c : changes) {
            if ((c.flags & (PropChange::kAdded | PropChange::kDeleted)) || !c.prop) continue;
            const Property* existing = list.Find(c.name);
            if (existing && !BindByName<CSubstrateBPC>(*existing, c)) BindByName<CNoiseDeviceBPC>(*existing, c);
        }
        if (!Port()) return;
        // The port's statement reads the properties the port itself adds, which it flags so:
        // one added on another route is flagged alike, or the statement would pass it over.
        for (PropChange& c : changes) {
            if ((c.flags & PropChange::kDeleted) || !c.prop || c.prop->GetKind() == Property::kButton ||
                c.prop->TestPropFlag(CCSPort::kFlagChanged) || list.Find(c.name))
                continue;
            std::unique_ptr<Property> flagged(c.prop->Clone());
            flagged->SetPropFlag(CCSPort::kFlagChanged);
            c.prop = std::shared_ptr<const Property>(std::move(flagged));
        }
        if (ProductPort()) COrvelSimPort::FollowNoiseChanges(list, changes);
    }

private:
    const CCSPort* Port() const
    {
        const CCSPortMgr* ports = m_design->GetPortMgr();
        if (!ports) return nullptr;
        for (const CCSPort* port : ports->GetPorts())
            if (port->GetComponent() == m_component) return port;
        return nullptr;
    }
    const COrvelSimPort* ProductPort() const { return dynamic_cast<const COrvelSimPort*>(Port()); }

    // The button of an N-port component's data (its client holds the data file).
    static bool IsNportData(const Property* p)
    {
        const IButtonPropClient* client = p ? p->GetButtonClient() : nullptr;
        return client && client->GetClientKind().EqualsNoCase(AString(L"NportData"));
    }

    CCSCircuit* m_design;
    const IComponent* m_component;
};

}  // namespace

void EquipComponentChangeRules(CCSCircuit* design, IComponent* component)
{
    if (design && component) component->GetProps().SetChangeRules(std::make_shared<ComponentChangeRules>(design, component));
}
