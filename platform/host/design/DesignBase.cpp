/*
 * Holds what all designs share, namely command history, editors, instances and derived data, and
 * adds for hierarchical designs a schematic, a placement symbol and their storage in blocks. A
 * design owns its instances, and before one is destroyed its views are closed and its derived data
 * is told. Reading takes the name, the schematic and then the instances, and writing keeps that
 * order. A schematic that could not be read is held as its original block and written back in
 * place of the live one.
 */
#include "platform/host/design/DesignBase.h"

#include "platform/host/core/Command.h"
#include "platform/host/core/Message.h"
#include "platform/host/design/DesignMessageHandler.h"
#include "platform/host/design/Factory.h"
#include "platform/host/design/Layout.h"
#include "platform/host/design/SchematicEditor.h"
#include "platform/host/nport/NportComponentLibrary.h"
#include "platform/host/solution/BaseSolutionManager.h"
#include "platform/host/solution/DesignDerivedDataManager.h"

#include <algorithm>

DesignBase::DesignBase(FactoryBase* factory, IProject* project, const AString& name)
    : m_factory(factory), m_project(project), m_name(name)
{
    // Both listeners capture this, so the command processor must not call them once the design is
    // gone.
    m_commands.SetChangeListener([this] { m_dependency.NotifyChanged(); });
    m_commands.SetSettleListener([this] { OnHistorySettled(); });
    if (!m_factory) return;
    // An identifier of 0 means the factory has no such command, so it gets no bitmap entry.
    for (unsigned command : {m_factory->GetFirstCommandID(), m_factory->GetInsertCommandID()})
        if (command != 0) m_commandBitmaps.emplace_back(command, 0u);
}

DesignBase::~DesignBase()
{
    // Commands refer to the design's objects: they go first.
    m_commands.ClearHistory();
    // Done here and not left to the members' destructors, because it still needs the editors and
    // the derived data.
    DestroyDesignInstances();
}

// Takes ownership and destroys the manager held before; null just clears it. A manager already
// tied to a design keeps that tie.
void DesignBase::SetSolutionManager(BaseSolutionManager* manager)
{
    if (manager && !manager->GetIDesign()) manager->SetIDesign(this);
    m_solutionMgr.reset(manager);
}

// Made on first request. The deletion code tests the member directly, so removing an instance does
// not create a manager for nothing.
DesignDerivedDataManager* DesignBase::GetDerivedDataManager()
{
    if (!m_derivedData) m_derivedData = std::make_unique<DesignDerivedDataManager>();
    return m_derivedData.get();
}

// The factory's desktop takes precedence; the design's own serves when the factory is missing or
// has none.
IDesktop* DesignBase::GetDesktop() const
{
    IDesktop* desktop = m_factory ? m_factory->GetBaseDesktop() : nullptr;
    return desktop ? desktop : m_desktop;
}

// The base makes no instances. Callers must expect null: AddDesignInstanceTree fails on it and
// ReadItem skips the block.
IDesignInstance* DesignBase::CreateDesignInstance(BrevixCommand*, IItem*, int, int)
{
    return nullptr;
}

// Answers false for an instance this design does not own. The instance, the editors and the
// derived data are told while it is still in the list.
bool DesignBase::DeleteDesignInstance(IDesignInstance* instance)
{
    auto it = std::find_if(m_instances.begin(), m_instances.end(), [&](const auto& p) { return p.get() == instance; });
    if (it == m_instances.end()) return false;
    instance->OnDeleteInstance();
    for (const auto& editor : m_editors) editor->CloseInstanceView(instance);
    // The reports of the instance go before it does.
    if (m_derivedData) m_derivedData->OnDeleteInstance(instance);
    // Moved out before the erase, so the instance is destroyed on return, when the list no longer
    // holds it.
    std::unique_ptr<IDesignInstance> gone = std::move(*it);
    m_instances.erase(it);
    return true;
}

// Each instance leaves the list before its views and reports go, and dies at the end of its round,
// so nothing called meanwhile finds it in the list. Unlike DeleteDesignInstance, this does not
// call the instance's own OnDeleteInstance.
void DesignBase::DestroyDesignInstances()
{
    while (!m_instances.empty()) {
        std::unique_ptr<IDesignInstance> gone = std::move(m_instances.back());
        m_instances.pop_back();
        for (const auto& editor : m_editors) editor->CloseInstanceView(gone.get());
        // Its reports go with it.
        if (m_derivedData) m_derivedData->OnDeleteInstance(gone.get());
    }
}

void* DesignBase::GetInterface(int)
{
    return nullptr;
}

// Takes ownership. Only an instance with identifier 0 in a design with a project gets a new
// number; one already set stays, since circuits are looked up by it.
void DesignBase::AddDesignInstance(IDesignInstance* instance, BrevixCommand*)
{
    if (!instance) return;
    if (auto* base = dynamic_cast<DesignInstanceBase*>(instance); base && base->GetInstanceId() == 0 && m_project)
        base->SetInstanceId(m_project->NewInstanceId());
    m_instances.emplace_back(instance);
}

void DesignBase::SetMenuIds(int designMenu, int subDesignMenu, int insertMenu, int subInsertMenu)
{
    m_menuIds[0] = designMenu;
    m_menuIds[1] = subDesignMenu;
    m_menuIds[2] = insertMenu;
    m_menuIds[3] = subInsertMenu;
}

bool DesignBase::WriteItem(io::CBlock& block, bool, int)
{
    block << io::CBlock_named_value(AString(L"name"), io::CBlock_value(m_name));
    return true;
}

// A missing or unusable name leaves the present one and is not an error.
io::ReadError DesignBase::ReadItem(const io::CBlock& block, int, CloneContext*)
{
    const io::CBlock_named_value* v = block.FindValue(AString(L"name"));
    AString name;
    if (v && v->Value().Query(name)) m_name = name;
    return io::kReadOK;
}

bool HierarchyDesignBase::Synchronize(BrevixCommand*)
{
    ++m_synchronizeCount;
    return true;
}

HierarchyDesignBase::HierarchyDesignBase(FactoryBase* factory, IProject* project, const AString& name)
    : DesignBase(factory, project, name)
{
    AddEditor(std::make_unique<CSchematicEditor>(this));
}

HierarchyDesignBase::~HierarchyDesignBase() = default;

IDesignEditor* DesignBase::GetEditorByName(const AString& name) const
{
    for (const auto& editor : m_editors)
        if (editor->GetEditorName().EqualsNoCase(name)) return editor.get();
    return nullptr;
}

void DesignBase::AddEditor(std::unique_ptr<IDesignEditor> editor)
{
    if (editor) m_editors.push_back(std::move(editor));
}

bool DesignBase::RemoveEditor(const AString& name)
{
    auto it = std::find_if(m_editors.begin(), m_editors.end(),
                           [&](const auto& editor) { return editor->GetEditorName().EqualsNoCase(name); });
    if (it == m_editors.end()) return false;
    // Views are closed while the editor still exists, and the current editor is cleared below so
    // that it does not point at a destroyed one.
    for (const auto& instance : m_instances) (*it)->CloseInstanceView(instance.get());
    if (m_currentEditor == it->get()) m_currentEditor = nullptr;
    m_editors.erase(it);
    return true;
}

AString HierarchyDesignBase::GetProductName() const
{
    FactoryBase* factory = GetFactory();
    return factory ? factory->GetProductName() : m_productName;
}

// The symbol is made once and then updated, so components can keep the pointer while ports come
// and go. The pins are brought up to date only here, at each call.
const CComponentDef* HierarchyDesignBase::GetPlacementSymbol()
{
    if (!m_symbol) {
        m_symbol = std::make_unique<CComponentDef>(GetName(), std::vector<AString>());
        m_symbol->SetDefinitionDesign(this);
    }
    std::vector<AString> pins;
    if (!GetPortNamesByNumber(pins)) {
        // Drops whatever the failed attempt may have left before the names are taken in port set
        // order.
        pins.clear();
        for (const IComponent* port : m_schematic.GetPortSet()) pins.push_back(port->GetInstanceName());
    }
    if (pins != m_symbol->GetPinNames()) m_symbol->SetPinNames(std::move(pins));
    return m_symbol.get();
}

void* HierarchyDesignBase::GetInterface(int kind)
{
    // The cast matters: the interface may lie at another address than the object, and a void
    // pointer cannot be adjusted later. The caller must turn it back into IHierarchyDesign and
    // nothing else.
    if (kind == kIHierarchyDesignId) return dynamic_cast<IHierarchyDesign*>(this);
    return DesignBase::GetInterface(kind);
}

AString DesignBase::GetDesignTypeName() const
{
    return m_factory ? m_factory->GetDesignKindName() : m_typeName;
}

AString HierarchyDesignBase::GetInstanceBlockNameOf(bool alternative) const
{
    FactoryBase* factory = GetFactory();
    if (!factory) return m_instanceBlockNames[alternative ? 1 : 0];
    return alternative ? factory->GetAlternateDesignTypeKey() : factory->GetDesignTypeKey();
}

bool HierarchyDesignBase::IsHierarchyDesignItem(const AString& name) const
{
    if (name.EqualsNoCase(AString(L"Circuit"))) return true;
    const AString first = GetInstanceBlockNameOf(false), second = GetInstanceBlockNameOf(true);
    // Empty block names are left out, or an item without a name would match them.
    return (!first.IsEmpty() && name.EqualsNoCase(first)) || (!second.IsEmpty() && name.EqualsNoCase(second));
}

bool HierarchyDesignBase::WriteItem(io::CBlock& block, bool flag, int readMethod)
{
    const bool ok = DesignBase::WriteItem(block, flag, readMethod);
    // The unread block takes precedence over the live schematic, so a save after a failed read
    // does not replace the stored circuit with an incomplete one.
    if (m_unreadSchematic) {
        block << *m_unreadSchematic;
    } else if (m_hasSchematic || m_schematic.GetComponentCount() > 0 || !m_schematic.GetDesignVariables()->Empty() ||
               !m_schematic.GetLocalVariables()->Empty() || !m_schematic.GetDesignParameters()->Empty()) {
        // A schematic without components still keeps its variables and parameters.
        io::CBlock circuit(AString(L"Circuit"));
        m_schematic.WriteToBlock(circuit);
        // The N-port models the components are made from go with them.
        GetNportComponentLibrary().WriteUsedDefinitions(m_schematic, circuit);
        block << circuit;
    }
    for (const auto& instance : GetDesignInstances()) instance->Write(block, readMethod);
    return ok;
}

// A schematic that fails is reported through m_schematicError and the message, not through the
// result. The instances are read either way.
io::ReadError HierarchyDesignBase::ReadItem(const io::CBlock& block, int readMethod, CloneContext* context)
{
    io::ReadError result = DesignBase::ReadItem(block, readMethod, context);
    if (io::CBlockPtr circuit = block.FindBlock(AString(L"Circuit"))) {
        m_hasSchematic = true;
        AString error;
        // The N-port models go back into the library before the components that use them.
        const io::CBlockPtr nports = circuit->FindBlock(AString(CNportComponentLibrary::kBlockName));
        const CProjectDefinitionLookup defs(m_schematic.GetDefinitions());
        // The steps stop at the first failure, whose text stays in error: models, then components,
        // then the component data that needs both. Without stored models the first and last are
        // skipped.
        if ((!nports || GetNportComponentLibrary().RestoreDefinitions(*nports, error)) &&
            m_schematic.ReadFromBlock(*circuit, &defs, error) &&
            (!nports || GetNportComponentLibrary().RestoreComponentData(*nports, m_schematic, error))) {
            GetNportComponentLibrary().RebindComponentData(m_schematic);
            // A good read also clears what an earlier failed one left, so that WriteItem uses the
            // live schematic again.
            m_unreadSchematic.reset();
            m_schematicError.Empty();
        } else {
            // Kept as read, so that saving loses nothing; the user is told.
            m_unreadSchematic = io::OwnedItem(circuit.shared());
            m_schematicError = error;
            if (IDesktop* desktop = GetDesktop(); desktop && desktop->GetMessageHandler()) {
                BrevixMessage m(BrevixMessage::kError, 0, 0, 0, 0);
                m.AddArgument(GetName());
                m.AddArgument(AString(L"schematic not read: ") + error);
                m.SetMessageText(AString::Format(L"The schematic of design '%s' was not read: %s.", GetName(), error));
                desktop->GetMessageHandler()->Post(m);
            }
        }
    }
    const AString first = GetInstanceBlockNameOf(false), second = GetInstanceBlockNameOf(true);
    for (auto it = block.begin(); it != block.end(); ++it) {
        const io::CBlock_item* item = io::CBlock::Item(it);
        // The cast to a block further down relies on this test.
        if (item->ItemKind() != io::CBlock_item::kBlock) continue;
        const bool isInstance = (!first.IsEmpty() && item->Name().EqualsNoCase(first)) ||
                                (!second.IsEmpty() && item->Name().EqualsNoCase(second));
        if (!isInstance) continue;
        IDesignInstance* instance = CreateDesignInstance(nullptr, nullptr, 0, 0);
        if (!instance) continue;
        // Only the value 1 from an instance is passed on, and it does not replace an earlier
        // error.
        if (instance->Read(static_cast<const io::CBlock&>(*item)) == 1 && result == io::kReadOK) result = 1;
    }
    return result;
}

// Carries the schematic over by writing it to a block and reading that into the target, with this
// design's definitions. Name and instances stay behind. The design itself or a target of another
// kind is refused.
bool HierarchyDesignBase::Translate(IDesign* target)
{
    auto* to = dynamic_cast<HierarchyDesignBase*>(target);
    if (!to || to == this) return false;
    io::CBlock block(AString(L"Circuit"));
    m_schematic.WriteToBlock(block);
    AString error;
    return to->m_schematic.ReadFromBlock(block, m_schematic.GetDefinitions(), error);
}
