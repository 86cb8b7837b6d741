// The component bindings of a circuit design and its reactions to the schematic's notices:
// the button clients of the properties that name data blocks, how they follow substrate
// commands, and what placing, removing, restoring and editing components and ports does.
#include "module/CSCircuit.h"

#include "module/CSCircuitItem.h"
#include "module/ComponentChangeRules.h"
#include "module/ComponentNames.h"
#include "module/ComponentValueKinds.h"
#include "module/CSDataBlockMgr.h"
#include "module/ControlBPC.h"
#include "module/DataBlock.h"
#include "module/DataBlockCommands.h"
#include "module/NoiseDeviceBlock.h"
#include "netlist/CSPort.h"
#include "netlist/CSPortMgr.h"
#include "netlist/CSSource.h"
#include "netlist/CSSourceMgr.h"
#include "netlist/NportDataBlock.h"
#include "platform/host/core/Assert.h"
#include "platform/host/design/PropChangeCommand.h"
#include "platform/host/solution/BaseSolutionManager.h"
#include "platform/host/nport/NportDataObject.h"
#include "platform/host/values/ValueKind.h"
#include "substrate/SubstrateDef.h"
#include "ui/elements/VendorCompClient.h"

#include <algorithm>
#include <set>

namespace {

const wchar_t* const kSubProp = L"sub";
const wchar_t* const kNoiseProp = L"noise";
const wchar_t* const kFileProp = L"file";
const wchar_t* const kVendorProp = L"VComp";
const wchar_t* const kDataProp = L"Data";
// The host's instance-property flag of a bound button (bit 1, mask 2) and the display style
// of a file button.
constexpr int kInstanceFlagBit = 1;
constexpr int kFileButtonStyle = 3;

// An empty button property of that name in the list, in the place of one of that name.
ButtonProp* AddEmptyButton(PropList& list, const AString& name)
{
    return static_cast<ButtonProp*>(list.Add(std::make_unique<ButtonProp>(name, nullptr)));
}

template <class TBlock>
TBlock* FindOwnBlock(const CCSCircuit* circuit, const AString& name)
{
    for (CDataBlock* b : circuit->GetDataBlocks())
        if (auto* block = dynamic_cast<TBlock*>(b); block && block->GetName().CompareNoCase(name) == 0) return block;
    return nullptr;
}

// The "sub" button of a component and its substrate client; null when it has none.
ButtonProp* SubstrateButton(IComponent* component, CSubstrateBPC*& client)
{
    client = nullptr;
    auto* button = dynamic_cast<ButtonProp*>(component ? component->GetProps().Find(AString(kSubProp)) : nullptr);
    if (button) client = dynamic_cast<CSubstrateBPC*>(button->GetButtonClient());
    return button;
}

// A client a stored project names but this build read as a placeholder: it is replaced
// quietly, and the text it held is kept as the name to bind.
bool IsStoredClient(const IButtonPropClient* client)
{
    return dynamic_cast<const StoredButtonPropClient*>(client) != nullptr;
}

// The two block-naming properties share their set-up; only the lookup and the client differ.
template <class TClient, class TBlock>
void SetUpBlockProperty(CCSCircuit* design, PropList& props, PropList* definitionList, Property* definition,
                        Property* instance, const AString& name, TBlock* (CCSCircuit::*lookup)(const AString&) const,
                        bool reportForeignClient)
{
    if (!definition) return;
    if (definition->GetKind() != Property::kButton && definitionList)
        definition = AddEmptyButton(*definitionList, name);
    if (auto* defButton = dynamic_cast<ButtonProp*>(definition)) {
        if (auto* own = dynamic_cast<TClient*>(defButton->GetButtonClient()))
            own->SetCircuit(nullptr);
        else
            defButton->SetIButtonPropClient(std::make_unique<TClient>(), false);
    }
    TBlock* block = nullptr;
    AString pending;
    if (instance) {
        pending = instance->GetText();
        if (auto* b = dynamic_cast<ButtonProp*>(instance); b && pending.IsEmpty()) pending = b->GetExtraText();
        block = (design->*lookup)(pending);
    } else {
        instance = AddEmptyButton(props, name);
    }
    if (instance->GetKind() != Property::kButton) instance = AddEmptyButton(props, name);
    instance->SetPropFlag(kInstanceFlagBit);
    auto* button = static_cast<ButtonProp*>(instance);
    IButtonPropClient* client = button->GetButtonClient();
    if (auto* own = dynamic_cast<TClient*>(client)) {
        own->SetCircuit(design);
        // A client copied from the definition binds nothing yet: it takes the name given.
        if (!own->GetLiveDataBlock()) {
            own->SetDataBlock(block);
            button->SetExtraText(block ? AString() : pending);
        }
    } else {
        if (client && !IsStoredClient(client) && reportForeignClient) BRV_ASSERT_TEXT("CSCircuit", false, "sub_prop");
        // A property read back bound by the name it was saved with as its extra text (script
        // playback leaves the name there) keeps it, so that saving it again writes what was read.
        const bool keep = IsStoredClient(client) && block && !button->GetText().IsEmpty() &&
                          button->GetExtraText() == button->GetText();
        button->SetIButtonPropClient(std::make_unique<TClient>(block, design), false);
        // A name that binds to nothing yet is kept, so that it binds once such a block exists.
        if (!keep) button->SetExtraText(block ? AString() : pending);
    }
    button->ResetButtonText();
}

}  // namespace

// Lookups ------------------------------------------------------------------------------

CCSCircuitItem* CCSCircuit::GetFirstCircuitItem() const
{
    const auto& instances = GetDesignInstances();
    return instances.empty() ? nullptr : dynamic_cast<CCSCircuitItem*>(instances.front().get());
}

CSubstrateDef* CCSCircuit::FindSubstrateDef(const AString& name) const
{
    return FindOwnBlock<CSubstrateDef>(this, name);
}

CSubstrateDef* CCSCircuit::FindSubstrateDefInHierarchy(const AString& name) const
{
    for (const CCSCircuit* c : GetCircuitChain(this))
        if (CSubstrateDef* found = c->FindSubstrateDef(name)) return found;
    return nullptr;
}

CNoiseDeviceBlock* CCSCircuit::FindNoiseDeviceBlock(const AString& name) const
{
    for (const CCSCircuit* c : GetCircuitChain(this))
        if (auto* found = FindOwnBlock<CNoiseDeviceBlock>(c, name)) return found;
    return nullptr;
}

// Property set-up ----------------------------------------------------------------------

AString CCSCircuit::CheckValueOfKind(const AString& text, int unitType, int defaultUnits, const AString& what,
                                     ValueNames names) const
{
    const ValueKindFault fault = ReadValueInDesign(this, text, unitType, defaultUnits, names);
    if (fault == ValueKindFault::kNone) return AString();
    if (fault == ValueKindFault::kEmpty) return ValueKindFaultText(fault, text, unitType, AString(L"value of ") + what);
    return what + AString(L": ") + ValueKindFaultText(fault, text, unitType, AString());
}

AString CCSCircuit::CheckComponentPropText(const IComponent* component, const PropList& list, const AString& name,
                                           const AString& text, bool unitKinds) const
{
    if (const Property* primitive = list.Find(AString(L"primitive")))
        return CCSSource::CheckSourcePropertyText(this, primitive->GetText(), name, text, unitKinds);
    const CCSPortMgr* ports = GetPortMgr();
    if (!ports) return AString();
    for (const CCSPort* port : ports->GetPorts())
        if (port->GetComponent() == component) return CCSPort::CheckPortPropertyText(this, name, text, unitKinds);
    return AString();
}

bool CCSCircuit::GetComponentPropValueKind(const IComponent* component, const PropList& list, const AString& name,
                                           int& unitType, int& defaultUnits, ValueNames& names) const
{
    names = ValueNames::kDefinedNames;
    if (const Property* primitive = list.Find(AString(L"primitive")))
        return CCSSource::GetPropValueKind(primitive->GetText(), name, unitType, defaultUnits);
    const CCSPortMgr* ports = GetPortMgr();
    if (!ports) return false;
    for (const CCSPort* port : ports->GetPorts())
        if (port->GetComponent() == component) {
            names = CCSPort::kPropValueNames;
            return CCSPort::GetPropValueKind(name, unitType, defaultUnits);
        }
    return false;
}

AString CCSCircuit::CheckNewComponentName(const AString& id) const
{
    return CheckNewComponentNameText(this, id);
}

void CCSCircuit::SetUpComponentProperties(PropList& props, IComponent* component)
{
    if (component && &props == &component->GetProps()) {
        EquipComponentValueKinds(this, component);
        EquipComponentChangeRules(this, component);
    }
    const IComponentDef* def = component ? component->GetDefinition() : nullptr;
    PropList* definitionList = def ? def->GetDefinitionPropsForEdit() : nullptr;
    if (!definitionList) return;
    using SetUp = void (CCSCircuit::*)(PropList&, IComponent*, PropList*, Property*, Property*);
    const std::pair<const wchar_t*, SetUp> steps[] = {
        {kSubProp, &CCSCircuit::SetUpSubstrateProperty},
        {kNoiseProp, &CCSCircuit::SetUpNoiseProperty},
        {kFileProp, &CCSCircuit::SetUpFileProperty},
        {kVendorProp, &CCSCircuit::SetUpVendorProperty},
    };
    for (const auto& [name, setUp] : steps) {
        Property* definition = definitionList->Find(AString(name));
        if (definition) (this->*setUp)(props, component, definitionList, definition, props.Find(AString(name)));
    }
}

void CCSCircuit::SetUpSubstrateProperty(PropList& props, IComponent*, PropList* definitionList, Property* definition,
                                        Property* instance)
{
    SetUpBlockProperty<CSubstrateBPC, CSubstrateDef>(this, props, definitionList, definition, instance,
                                                     AString(kSubProp), &CCSCircuit::FindSubstrateDefInHierarchy, true);
}

void CCSCircuit::SetUpNoiseProperty(PropList& props, IComponent*, PropList* definitionList, Property* definition,
                                    Property* instance)
{
    SetUpBlockProperty<CNoiseDeviceBPC, CNoiseDeviceBlock>(this, props, definitionList, definition, instance,
                                                           AString(kNoiseProp), &CCSCircuit::FindNoiseDeviceBlock, false);
}

void CCSCircuit::SetUpFileProperty(PropList& props, IComponent*, PropList* definitionList, Property* definition,
                                   Property* instance)
{
    auto equip = [&](PropList* list, Property* prop) {
        if (!prop) return;
        const AString text = prop->GetText();
        if (prop->GetKind() != Property::kButton) {
            if (!list) return;
            prop = AddEmptyButton(*list, AString(kFileProp));
        }
        auto* button = static_cast<ButtonProp*>(prop);
        if (button->GetButtonClient() && !IsStoredClient(button->GetButtonClient())) return;
        // The path the property held (as text, or in a stored button) stays the file's.
        button->SetIButtonPropClient(
            std::make_unique<FileNameButtonPropClient>(AString(L"Select File"), AString(L"All Files (*.*)|*.*|"),
                                                       AString(L"*"), text),
            true);
        button->SetDisplayStyle(kFileButtonStyle);
    };
    equip(definitionList, definition);
    equip(&props, instance);
}

void CCSCircuit::SetUpVendorProperty(PropList& props, IComponent* component, PropList* definitionList,
                                     Property* definition, Property* instance)
{
    if (!definition) return;
    if (definition->GetKind() != Property::kButton && definitionList)
        definition = AddEmptyButton(*definitionList, AString(kVendorProp));
    if (auto* defButton = dynamic_cast<ButtonProp*>(definition)) {
        if (auto* own = dynamic_cast<CVendorCompClient*>(defButton->GetButtonClient()))
            own->SetDesign(nullptr);
        else
            defButton->SetIButtonPropClient(std::make_unique<CVendorCompClient>(nullptr, component), false);
    }
    if (!instance) instance = props.Add(std::unique_ptr<Property>(definition->Clone()));
    if (instance->GetKind() != Property::kButton) instance = AddEmptyButton(props, AString(kVendorProp));
    instance->SetPropFlag(kInstanceFlagBit);
    auto* button = static_cast<ButtonProp*>(instance);
    if (auto* own = dynamic_cast<CVendorCompClient*>(button->GetButtonClient()))
        own->SetDesign(this);
    else
        button->SetIButtonPropClient(std::make_unique<CVendorCompClient>(this, component), false);
}

// Substrate bindings --------------------------------------------------------------------

bool CCSCircuit::UpdateSubstrateProperty(IComponent* component, CDataBlkCompDelta& delta)
{
    Property* prop = component ? component->GetProps().Find(AString(kSubProp)) : nullptr;
    if (!prop) return false;
    // The name the property holds: the text it shows, or the one it waits to bind.
    AString value = prop->GetText();
    if (auto* b = dynamic_cast<ButtonProp*>(prop); b && value.IsEmpty()) value = b->GetExtraText();
    if (value.CompareNoCase(delta.GetOldName()) != 0 && value.CompareNoCase(delta.GetNewName()) != 0) return false;
    CSubstrateBPC* client = nullptr;
    ButtonProp* button = SubstrateButton(component, client);
    if (!BRV_ASSERT_TEXT("CSCircuit", button && client, "sub_prop")) return false;
    const void* key = static_cast<const void*>(component);
    switch (delta.GetKind()) {
    case CDataBlkCompDelta::kAdd:
    case CDataBlkCompDelta::kRemove: {
        const AString& name = delta.GetKind() == CDataBlkCompDelta::kRemove ? delta.GetOldName() : delta.GetNewName();
        if (value.CompareNoCase(name) != 0) return false;
        CSubstrateDef* found = FindSubstrateDefInHierarchy(name);
        if (found == client->GetDataBlock()) return false;
        delta.RememberComponentValue(key, value);
        client->SetDataBlock(found);
        // A name nothing defines any more is kept, to bind again when it is defined.
        button->SetExtraText(found ? AString() : value);
        button->ResetButtonText();
        component->OnPropertiesChanged();
        return true;
    }
    case CDataBlkCompDelta::kRename:
    case CDataBlkCompDelta::kEdit: {
        // A component of another design first keeps a block of the old name of its own.
        CSubstrateDef* found = nullptr;
        if (delta.GetCircuit() != this) found = FindSubstrateDefInHierarchy(value);
        if (!found) found = FindSubstrateDefInHierarchy(delta.GetNewName());
        const bool changed = found != client->GetDataBlock();
        if (changed) client->SetDataBlock(found);
        button->SetExtraText(found ? AString() : value);
        button->ResetButtonText();
        // The text it showed is remembered whenever it changes, so that undo shows it again.
        if (changed || button->GetText() != value) delta.RememberComponentValue(key, value);
        if (delta.GetKind() == CDataBlkCompDelta::kEdit || changed) {
            component->OnPropertiesChanged();
            return true;
        }
        return false;
    }
    default: return false;
    }
}

bool CCSCircuit::RebindSubstrateProperty(IComponent* component, const AString& name)
{
    if (!component || !component->GetProps().Find(AString(kSubProp))) return false;
    CSubstrateBPC* client = nullptr;
    ButtonProp* button = SubstrateButton(component, client);
    if (!BRV_ASSERT_TEXT("CSCircuit", button && client, "sub_prop")) return false;
    CSubstrateDef* found = FindSubstrateDefInHierarchy(name);
    client->SetDataBlock(found);
    button->SetExtraText(found ? AString() : name);
    button->ResetButtonText();
    component->OnPropertiesChanged();
    return true;
}

bool CCSCircuit::UpdateSubstratePropertiesForCommand(BrevixCommand* command)
{
    auto* blockCommand = dynamic_cast<CDataBlockBaseCmd*>(command);
    if (!blockCommand || !dynamic_cast<CSubstrateDef*>(blockCommand->GetBlock())) return true;
    CDataBlkCompDelta& delta = blockCommand->GetDelta();
    auto* item = dynamic_cast<CCSCircuitItem*>(delta.GetInstance());
    if (!item) return true;
    if (command->IsDo()) {
        item->PropagateSubstrateChange(delta, true);
        return true;
    }
    if (!command->IsUndo() && !command->IsRedo()) return true;
    const auto& remembered = delta.GetPreviousTexts();
    if (remembered.empty()) return true;
    // Redo binds what the do step bound: the added or renamed block by its new name, and
    // for a removal the block of the removed one's name further up.
    const AString redoName =
        delta.GetKind() == CDataBlkCompDelta::kRemove ? delta.GetOldName() : delta.GetNewName();
    // Every recorded component still in the instance's hierarchy, found by address in one
    // pass over the schematics (each design once).
    std::vector<IDesignInstance*> pending{item};
    std::set<const IDesignInstance*> seenInstances;
    std::set<const CCSCircuit*> seenDesigns;
    while (!pending.empty()) {
        IDesignInstance* at = pending.back();
        pending.pop_back();
        if (!seenInstances.insert(at).second) continue;
        auto* circuitItem = dynamic_cast<CCSCircuitItem*>(at);
        if (!circuitItem) continue;
        std::vector<IDesignInstance*> subs;
        circuitItem->GetSubDesignInstances(subs);
        pending.insert(pending.end(), subs.begin(), subs.end());
        CCSCircuit* design = circuitItem->GetCircuit();
        if (!design || !seenDesigns.insert(design).second || !design->GetICircuit()) continue;
        const ICircuit* schematic = design->GetICircuit();
        for (size_t i = 0; i < schematic->GetComponentCount(); ++i) {
            IComponent* component = schematic->GetComponent(i);
            const auto it = remembered.find(static_cast<const void*>(component));
            if (it == remembered.end()) continue;
            design->RebindSubstrateProperty(component, command->IsUndo() ? it->second : redoName);
        }
    }
    return true;
}

void CCSCircuitItem::PropagateSubstrateChange(CDataBlkCompDelta& delta, bool recursive)
{
    std::vector<CCSCircuitItem*> pending{this};
    std::set<const CCSCircuitItem*> seen;
    while (!pending.empty()) {
        CCSCircuitItem* at = pending.back();
        pending.pop_back();
        if (!seen.insert(at).second) continue;
        CCSCircuit* design = at->GetCircuit();
        if (const ICircuit* schematic = design ? design->GetICircuit() : nullptr)
            for (size_t i = 0; i < schematic->GetComponentCount(); ++i)
                design->UpdateSubstrateProperty(schematic->GetComponent(i), delta);
        if (!recursive) break;
        std::vector<IDesignInstance*> subs;
        at->GetSubDesignInstances(subs);
        for (IDesignInstance* sub : subs)
            if (auto* circuitItem = dynamic_cast<CCSCircuitItem*>(sub)) pending.push_back(circuitItem);
    }
}

// Schematic notifications -----------------------------------------------------------------

namespace {

void Invalidate(CCSCircuit* design, BrevixCommand* command)
{
    if (BaseSolutionManager* solutions = design->GetISolutionMgr()) solutions->Invalidate(command, 0xFFFF);
}

// The port of the component, if it has one.
CCSPort* PortOfComponent(CCSPortMgr* ports, const IComponent* component)
{
    if (!ports || !component) return nullptr;
    const auto it = ports->FindPortByName(component->GetInstanceName());
    return it != ports->GetPorts().end() && (*it)->GetComponent() == component ? *it : nullptr;
}

// A port keeps its impedance and admittance as values in their units, as it reads them: an
// edit of its component that gave one as a text has it converted under the same command.
// Whether the component is a port's.
bool KeepPortImpedanceValues(CCSPortMgr* ports, const IComponent* component, BrevixCommand* command)
{
    CCSPort* port = PortOfComponent(ports, component);
    if (port && command) port->ConvertImpedanceTextsToValues(command);
    return port != nullptr;
}

}  // namespace

void CCSCircuit::OnComponentAdded(IComponent* component, BrevixCommand* command)
{
    if (!component) return;
    // An N-port component gets its data block and template; it answers whether there is a "Data".
    const bool hasData = AddNportDataBlockOfComponent(command, component);
    if (!hasData && CCSSource::IsSourceComponent(component) && m_sourceMgr)
        m_sourceMgr->AddComponentSource(component, command, true);
    SetUpComponentProperties(component->GetProps(), component);
    AssignDefaultSubstrate(component);
    Invalidate(this, command);
}

void CCSCircuit::OnComponentRemoved(IComponent* component, BrevixCommand* command)
{
    if (!component) return;
    // The component of a port, whatever its definition, takes its port with it.
    if (PortOfComponent(GetPortMgr(), component)) {
        OnPortRemoved(component, command);
        return;
    }
    if (CCSSource::IsSourceComponent(component)) {
        if (m_sourceMgr) m_sourceMgr->RemoveSourceOfComponent(component, command);
    } else if (Property* data = component->GetProps().Find(AString(kDataProp))) {
        auto* button = dynamic_cast<ButtonProp*>(data);
        if (BRV_ASSERT_TEXT("CSCircuit", button, "bp")) {
            auto* componentData = dynamic_cast<IComponentData*>(button->GetButtonClient());
            if (BRV_ASSERT_TEXT("CSCircuit", componentData, "!\"Not a component data\"") && m_dataBlocks) {
                CNportDataBlock* linked = nullptr;
                for (CDataBlock* b : m_dataBlocks->GetDataBlocks())
                    if (auto* nport = dynamic_cast<CNportDataBlock*>(b); nport && nport->GetComponent() == component)
                        linked = nport;
                if (linked) m_dataBlocks->RemoveDataBlockUndoable(linked, command);
            }
        }
    }
    Invalidate(this, command);
}

void CCSCircuit::OnComponentEdited(IComponent* component, BrevixCommand* command)
{
    if (command && command->IsDo()) KeepPortImpedanceValues(GetPortMgr(), component, command);
    if (command && command->IsDo()) Invalidate(this, command);
}

void CCSCircuit::OnPortAdded(IComponent* component, BrevixCommand* command)
{
    if (m_portMgr && component) m_portMgr->AddPort(component, command, true);
    Invalidate(this, command);
}

void CCSCircuit::OnPortRemoved(IComponent* component, BrevixCommand* command)
{
    if (m_portMgr && component) m_portMgr->RemovePortOfComponent(component, command);
    Invalidate(this, command);
}

void CCSCircuit::OnPortRestored(IComponent* component, BrevixCommand* command)
{
    // Only a port component has a port to restore.
    if (!m_portMgr || !component || !IsInterfacePortDefinition(component->GetDefinition())) return;
    const int freeNumber = m_portMgr->GetNextFreePortNumber();
    const int ownNumber = CCSPort::GetComponentPortNumber(component);
    const auto it = m_portMgr->FindPortByName(component->GetInstanceName());
    if (it == m_portMgr->GetPorts().end()) {
        // Its port was removed on its own: the component brings it back.
        OnPortAdded(component, command);
        return;
    }
    // Its number goes to the first free one when one below it is free, or when another port
    // holds it: a number is one port's.
    bool taken = false;
    for (const CCSPort* other : m_portMgr->GetPorts())
        taken = taken || (other != *it && CCSPort::GetComponentPortNumber(other->GetComponent()) == ownNumber);
    if (freeNumber < ownNumber || taken) (*it)->SetPortNumber(freeNumber, command);
    (*it)->AttachEditPortButton(command);
    Invalidate(this, command);
}

void CCSCircuit::OnSchematicChanged(BrevixCommand* command)
{
    Invalidate(this, command);
}

void CCSCircuit::OnPropertyChange(BrevixCommand* command, IDesignInstance*)
{
    auto* change = dynamic_cast<PropChangeCommand*>(command);
    if (!change || !change->IsDo()) return;
    bool port = false;
    for (const PropChangeCommand::Server& server : change->GetServers()) {
        if (!server.component) continue;
        port = KeepPortImpedanceValues(GetPortMgr(), server.component, command) || port ||
               IsInterfacePortDefinition(server.component->GetDefinition());
    }
    if (port) Invalidate(this, command);
}
