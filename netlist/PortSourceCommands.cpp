/*
 * Carries out the edits of a circuit's ports and sources as commands: renaming, deleting,
 * committing an edit copy and importing SPICE data. The DoIt of a port or source command passes
 * the command itself to the objects it changes, then notifies the editor instance and syncs the
 * design's folders. Undo and redo of these commands run through HostStep, which leaves the
 * restoring to the host's base command. Names and edit arguments are kept for the script record,
 * and the two playback functions turn a recorded edit back into a change command.
 */
#include "netlist/PortSourceCommands.h"

#include "module/CSCircuit.h"
#include "module/ScriptChangeCommand.h"
#include "netlist/CSPortMgr.h"
#include "netlist/CSSourceMgr.h"
#include "platform/host/core/Assert.h"
#include "platform/host/design/DesignBase.h"
#include "platform/host/solution/BaseSolutionManager.h"
#include "platform/host/nport/SpcDataObject.h"

#include <algorithm>

namespace {

// Null for a missing instance and also for a design that is not a circuit, so the commands test
// GetDesign() before using it.
CCSCircuit* CircuitOf(DesignInstanceBase* instance)
{
    return instance ? dynamic_cast<CCSCircuit*>(instance->GetDesignBase()) : nullptr;
}

IProject* ProjectOf(DesignInstanceBase* instance)
{
    DesignBase* design = instance ? instance->GetDesignBase() : nullptr;
    return design ? design->GetIProject() : nullptr;
}

std::vector<ScriptArgInfo> Texts(std::initializer_list<AString> texts)
{
    std::vector<ScriptArgInfo> args;
    for (const AString& t : texts) args.emplace_back(AString(), t);
    return args;
}

// The port of the design that lists the source among its sources: the source's own port
// when it is a live port of the manager, else the first port whose entries name it.
CCSPort* PortListing(CCSCircuit* design, const CCSSource& source)
{
    CCSPortMgr* ports = design ? design->GetPortMgr() : nullptr;
    if (!ports) return nullptr;
    const auto& list = ports->GetPorts();
    CCSPort* owner = source.GetOwnerPort();
    // The owner pointer is checked for being live and then just compared with the manager's list,
    // never followed here. The port is returned without a look at its entries, so the caller still
    // has to ask PositionIn whether the source is listed.
    if (CCSPort::IsLivePort(owner) && std::find(list.begin(), list.end(), owner) != list.end()) return owner;
    const AString name = source.GetName();
    for (CCSPort* port : list)
        for (int i = 1; i <= port->GetSourceCount(); ++i)
            if (port->GetSourceName(i) == name) return port;
    return nullptr;
}

// The 1-based position of the source's name among the port's sources, 0 when not listed.
int PositionIn(const CCSPort& port, const AString& name)
{
    for (int i = 1; i <= port.GetSourceCount(); ++i)
        if (port.GetSourceName(i) == name) return i;
    return 0;
}

}  // namespace

// Common part ---------------------------------------------------------------------------

CPortSourceCmdBase::CPortSourceCmdBase(DesignInstanceBase* instance, IProject* project, const AString& module)
    : BrevixCommand(project, instance ? instance->GetIDesignEditorInstance() : nullptr, module),
      m_design(CircuitOf(instance))
{
}

void CPortSourceCmdBase::NotifyInstance()
{
    if (auto* instance = dynamic_cast<IDesignInstance*>(GetIDesignEditorInstance())) instance->PropertiesHaveChanged(this);
}

void CPortSourceCmdBase::SyncFolders() const
{
    CScriptChangeCommand::SyncDesignFolders(m_design);
}

// Shared undo and redo step. The base command does the restoring or repeating; `notice` says
// whether the instance is told before it, after it or not at all. The folders are synced in each
// case, even when the base step fails, and the base result is what the caller gets.
bool CPortSourceCmdBase::HostStep(bool undo, Notice notice)
{
    if (notice == Notice::kBefore) NotifyInstance();
    const bool ok = undo ? BrevixCommand::UndoIt() : BrevixCommand::RedoIt();
    if (notice == Notice::kAfter) NotifyInstance();
    SyncFolders();
    return ok;
}

// Shared DoIt of the two change commands. The script arguments are collected before CommitEdit,
// while the copy still holds its edit as pending. A null copy or a refused commit returns false
// before solutions, instance or folders are touched. After a commit the solutions are invalidated,
// as they were computed from the old values. The template is defined in this source file, so a use
// from another one would not find its body.
template <class Edited>
bool CPortSourceCmdBase::CommitEdited(Edited* edited)
{
    m_recorded.clear();
    if (edited) edited->GetScriptArguments(m_recorded, this);
    if (!edited || !edited->CommitEdit(this, true)) return false;
    AddInfo(14, new BrevixCommandInfo(1, 4));
    if (BaseSolutionManager* solutions = m_design ? m_design->GetISolutionMgr() : nullptr)
        solutions->Invalidate(this, 0xFFFF);
    NotifyInstance();
    SyncFolders();
    return true;
}

// Puts the name in front of the arguments kept by CommitEdited. Playback accepts exactly two
// arguments, a name and a block, so the recorded part has to be a single block for the pair to be
// replayed.
void CPortSourceCmdBase::GetRecordedArguments(const AString& name, std::vector<ScriptArgInfo>& arguments) const
{
    arguments = Texts({name});
    arguments.insert(arguments.end(), m_recorded.begin(), m_recorded.end());
}

// Renaming -------------------------------------------------------------------------------

bool CPortSourceCmdBase::RefuseName(const AString& name, bool taken)
{
    // Returns true when the name may be used; false means that an error has been set and DoIt must
    // stop. A name of blanks alone counts as empty, and this test comes first, so such a name is
    // reported as empty even if it is also taken.
    if (name.Trimmed().IsEmpty()) {
        SetError(kCmdArgumentsRejected, AString(L"Name cannot be empty."));
        return false;
    }
    if (taken) {
        SetError(kCmdAlreadyExists, AString(L"The name '") + name + AString(L"' is taken"));
        return false;
    }
    return true;
}

RenameSourceCmd::RenameSourceCmd(DesignInstanceBase* instance, CCSSource* source, const AString& newName)
    : CPortSourceCmdBase(instance, ProjectOf(instance), GetSourceModuleName()),
      m_source(source),
      m_oldName(source ? source->GetName() : AString()),
      m_newName(newName)
{
}

bool RenameSourceCmd::DoIt()
{
    if (!BRV_ASSERT_TEXT("RenameSourceCmd", m_source, "m_pSource")) return false;
    CCSSourceMgr* sources = GetDesign() ? GetDesign()->GetSourceMgr() : nullptr;
    // Without a manager this is a default-constructed iterator, which may not be compared with
    // anything; the `sources &&` in the next line keeps it from being used.
    const auto found = sources ? sources->FindSource(m_newName) : CCSSourceMgr::const_iterator();
    // Finding the source itself is not a clash, so a rename to the name it already has passes.
    // Just a different source under that name counts as taken.
    if (!RefuseName(m_newName, sources && found != sources->GetSources().end() && *found != m_source)) return false;
    m_source->SetName(m_newName, this);
    NotifyInstance();
    SyncFolders();
    return true;
}

// Both renames: the instance hears of the change before the host restores or repeats it.
bool RenameSourceCmd::UndoIt()
{
    return HostStep(true, Notice::kBefore);
}

bool RenameSourceCmd::RedoIt()
{
    return HostStep(false, Notice::kBefore);
}

void RenameSourceCmd::GetScriptArguments(std::vector<ScriptArgInfo>& arguments)
{
    // Asked after the rename, the source would already answer the new name: the record
    // names the source as it was.
    arguments = Texts({m_oldName, m_newName});
}

RenamePortCmd::RenamePortCmd(DesignInstanceBase* instance, CCSPort* port, const AString& newName)
    : CPortSourceCmdBase(instance, ProjectOf(instance), GetPortModuleName()), m_port(port), m_newName(newName)
{
}

bool RenamePortCmd::DoIt()
{
    if (!BRV_ASSERT_TEXT("RenamePortCmd", m_port, "m_pPort")) return false;
    CCSPortMgr* ports = GetDesign() ? GetDesign()->GetPortMgr() : nullptr;
    const auto found = ports ? ports->FindPortByName(m_newName) : CCSPortMgr::const_iterator();
    if (!RefuseName(m_newName, ports && found != ports->GetPorts().end() && *found != m_port)) return false;
    m_port->Rename(m_newName, this);
    NotifyInstance();
    SyncFolders();
    return true;
}

bool RenamePortCmd::UndoIt()
{
    return HostStep(true, Notice::kBefore);
}

bool RenamePortCmd::RedoIt()
{
    return HostStep(false, Notice::kBefore);
}

void RenamePortCmd::GetScriptArguments(std::vector<ScriptArgInfo>& arguments)
{
    arguments = Texts({m_port ? m_port->GetName() : AString(), m_newName});
}

// Deleting ---------------------------------------------------------------------------------

DeleteSourceCmd::DeleteSourceCmd(DesignInstanceBase* instance, CCSSource* source)
    : CPortSourceCmdBase(instance, instance ? instance->GetIProject() : nullptr, GetSourceModuleName()), m_source(source)
{
    // The name is kept at construction because the script record may be asked for after DoIt has
    // removed the source.
    if (source) m_names.push_back(source->GetName());
}

bool DeleteSourceCmd::DoIt()
{
    CCSCircuit* design = GetDesign();
    CCSSourceMgr* sources = design ? design->GetSourceMgr() : nullptr;
    if (!m_source || !sources) return false;
    if (IComponent* component = m_source->GetComponent()) {
        // An in-circuit source goes with its component; the design's handling of the removed
        // component takes the source out of the manager and invalidates the solutions.
        const AString id = component->GetInstanceName();
        bool removed = sources->RemoveSourceOfComponent(component, this);
        // The call stands to the left of `||` so that it runs even when the manager has already
        // removed the source; the other way round, the component would stay in the schematic. The
        // id was copied beforehand because the component may be gone by now.
        removed = design->GetSchematic().RemoveComponent(id, this) || removed;
        if (removed)
            if (BaseSolutionManager* solutions = design->GetISolutionMgr()) solutions->Invalidate(this, 0xFFFF);
        NotifyInstance();
        SyncFolders();
        return removed;
    }
    // From here on the source belongs to a port. Its name is copied first, since it is needed
    // again after the port has dropped its entry. The port's entry goes before the source itself,
    // so the port is not left listing a source that the manager no longer has.
    const AString name = m_source->GetName();
    if (CCSPort* port = PortListing(design, *m_source)) {
        // Positions start at 1, so 0 can mean "not listed" and skips the port. With sources A, B
        // and C, deleting B gives position 2. The source leaves the manager below in either case.
        if (const int position = PositionIn(*port, name)) {
            port->RemoveSource(position, this);
            // The port's statement follows the sources it still has.
            if (auto* product = dynamic_cast<COrvelSimPort*>(port)) product->UpdateNetlistTemplate(this);
            port->UpdateSymbol(this);
        }
    }
    const bool removed = sources->RemoveSource(name, this);
    NotifyInstance();
    SyncFolders();
    return removed;
}

// The instance is told after the host step, the reverse of the renames, so by then the host has
// already put the source back.
bool DeleteSourceCmd::UndoIt()
{
    return HostStep(true, Notice::kAfter);
}

bool DeleteSourceCmd::RedoIt()
{
    return HostStep(false, Notice::kAfter);
}

void DeleteSourceCmd::GetScriptArguments(std::vector<ScriptArgInfo>& arguments)
{
    arguments.clear();
    for (const AString& name : m_names) arguments.emplace_back(AString(), name);
}

DeletePortCmd::DeletePortCmd(DesignInstanceBase* instance, CCSPort* port)
    : CPortSourceCmdBase(instance, instance ? instance->GetIProject() : nullptr, GetPortModuleName()), m_port(port)
{
    if (port) m_names.push_back(port->GetName());
}

bool DeletePortCmd::DoIt()
{
    CCSCircuit* design = GetDesign();
    CCSPortMgr* ports = design ? design->GetPortMgr() : nullptr;
    if (!m_port || !ports) return false;
    // A port without a component leaves the id empty, and the schematic step below is then
    // skipped. The id is copied now because removing the port may take the component with it.
    IComponent* component = m_port->GetComponent();
    const AString id = component ? component->GetInstanceName() : AString();
    // The port, with the sources it lists, leaves the manager with its component.
    bool removed = ports->RemovePortOfComponent(component, this);
    removed = (!id.IsEmpty() && design->GetSchematic().RemoveComponent(id, this)) || removed;
    if (removed)
        if (BaseSolutionManager* solutions = design->GetISolutionMgr()) solutions->Invalidate(this, 0xFFFF);
    NotifyInstance();
    SyncFolders();
    return removed;
}

bool DeletePortCmd::UndoIt()
{
    return HostStep(true, Notice::kAfter);
}

bool DeletePortCmd::RedoIt()
{
    return HostStep(false, Notice::kAfter);
}

void DeletePortCmd::GetScriptArguments(std::vector<ScriptArgInfo>& arguments)
{
    arguments.clear();
    for (const AString& name : m_names) arguments.emplace_back(AString(), name);
}

// Committing edit copies --------------------------------------------------------------------

ChangePortCmd::ChangePortCmd(DesignInstanceBase* instance, CCSPort* edited)
    : CPortSourceCmdBase(instance, ProjectOf(instance), GetPortModuleName()),
      m_edited(edited),
      m_componentName(edited ? edited->GetName() : AString())
{
}

// The edit copy lives as long as the command: DoIt passes it on with get() and does not release
// it, so it is destroyed here.
ChangePortCmd::~ChangePortCmd() = default;

bool ChangePortCmd::DoIt()
{
    return CommitEdited(m_edited.get());
}

// Unlike renaming and deleting, undo and redo of an edit send the instance no notice from this
// class; HostStep just syncs the folders.
bool ChangePortCmd::UndoIt()
{
    return HostStep(true, Notice::kNone);
}

bool ChangePortCmd::RedoIt()
{
    return HostStep(false, Notice::kNone);
}

void ChangePortCmd::GetScriptArguments(std::vector<ScriptArgInfo>& arguments)
{
    GetRecordedArguments(m_componentName, arguments);
}

// Takes over the edit copy. The name kept is the committed one, not a pending new one, because
// playback looks the source up under the name it has before the edit: if the edit renames "A" to
// "B", the record has to say "A".
ChangeSrcCmd::ChangeSrcCmd(DesignInstanceBase* instance, CCSSource* edited)
    : CPortSourceCmdBase(instance, ProjectOf(instance), GetSourceModuleName()),
      m_edited(edited),
      m_sourceName(edited ? edited->GetCommittedName() : AString())
{
}

ChangeSrcCmd::~ChangeSrcCmd() = default;

bool ChangeSrcCmd::DoIt()
{
    return CommitEdited(m_edited.get());
}

bool ChangeSrcCmd::UndoIt()
{
    return HostStep(true, Notice::kNone);
}

bool ChangeSrcCmd::RedoIt()
{
    return HostStep(false, Notice::kNone);
}

void ChangeSrcCmd::GetScriptArguments(std::vector<ScriptArgInfo>& arguments)
{
    GetRecordedArguments(m_sourceName, arguments);
}

// Importing SPICE data --------------------------------------------------------------------

ImportSpcDataCmd::ImportSpcDataCmd(const AString& componentName, const AString& file,
                                   CSpiceDefinitionLibrary* library, DesignInstanceBase* editorInstance)
    : BrevixCommand(editorInstance ? editorInstance->GetIProject() : nullptr,
                    editorInstance ? editorInstance->GetIDesignEditorInstance() : nullptr,
                    CPortSourceCmdBase::GetPortModuleName()),
      m_componentName(componentName),
      m_file(file),
      m_library(library)
{
    Initialize(false, true);
}

// Clears the error of an earlier run first, then leaves the work to Import. The receiver is
// written on failure alone, so after a success it still holds whatever it held before.
bool ImportSpcDataCmd::DoIt()
{
    m_error.Empty();
    const bool ok = Import();
    if (!ok && m_errorReceiver) *m_errorReceiver = m_error;
    return ok;
}

bool ImportSpcDataCmd::Import()
{
    if (!m_library || m_componentName.IsEmpty()) {
        m_error = AString(L"no component name or definition library");
        return false;
    }
    // A name clash is refused before the file is read, and the existing definition stays as it is.
    if (m_library->FindDefinition(m_componentName)) {
        m_error = AString(L"a definition named '") + m_componentName + AString(L"' exists");
        return false;
    }
    SpcDataObject data(m_library);
    data.SetName(m_componentName);
    data.SetFile(m_file);
    // A file that cannot be read imports nothing, and the command says so.
    if (!data.ReadSPCData(m_error)) return false;
    std::unique_ptr<CComponentDef> def = data.CreateComponent();
    if (!def) {
        m_error = AString(L"no component could be made");
        return false;
    }
    // Has to come before the std::move below, which hands the definition to the library and leaves
    // `def` empty.
    data.InitializeComp(*def);
    return m_library->AddDefinition(std::move(def));
}

void ImportSpcDataCmd::GetScriptArguments(std::vector<ScriptArgInfo>& arguments)
{
    arguments = Texts({m_componentName, m_file});
}

// Playback ------------------------------------------------------------------------------------

namespace {

// The recorded (name, edit block) pair of a change command.
bool NameAndEdit(const std::vector<ScriptArgInfo>& arguments, AString& name, const ScriptArgInfo*& edit, AString& error)
{
    // Accepts exactly two arguments, a non-empty name and a block, the form GetRecordedArguments
    // writes. On success `edit` points into the caller's vector and is no copy, so the vector must
    // outlive its use. On failure `edit` is left unset.
    if (arguments.size() != 2 || !arguments[0].GetValue(name) || name.IsEmpty() ||
        arguments[1].GetKind() != ScriptArgInfo::kBlock) {
        error = AString(L"expected a name and the arguments of an edit");
        return false;
    }
    edit = &arguments[1];
    return true;
}

}  // namespace

// Replays a recorded port edit. The block is applied to a clone, and the live port changes when
// ChangePortCmd commits that clone, so an edit that fails halfway leaves the port as it was. Each
// early return sets `error`, and the unique_ptr deletes the clone.
bool PlayChangePortProperty(DesignInstanceBase* instance, const std::vector<ScriptArgInfo>& arguments, AString& error)
{
    CCSCircuit* design = CircuitOf(instance);
    CCSPortMgr* ports = design ? design->GetPortMgr() : nullptr;
    AString name;
    const ScriptArgInfo* edit = nullptr;
    if (!ports) {
        error = AString(L"the design has no ports");
        return false;
    }
    if (!NameAndEdit(arguments, name, edit, error)) return false;
    const auto it = ports->FindPortByName(name);
    if (it == ports->GetPorts().end()) {
        error = AString(L"no port named '") + name + AString(L"'");
        return false;
    }
    std::unique_ptr<CCSPort> copy((*it)->Clone());
    if (!copy) {
        error = AString(L"the port cannot be edited");
        return false;
    }
    if (!copy->ApplyScriptArguments(*edit, instance)) {
        error = copy->GetValueError();
        return false;
    }
    // release() gives the clone to the command, which keeps it in m_edited; `copy` is empty
    // afterwards and must not be used again.
    if (!design->ExecCommand(new ChangePortCmd(instance, copy.release()))) {
        error = AString(L"the edit changes nothing");
        return false;
    }
    return true;
}

// Follows the same steps as the port version, with the source found by its recorded name.
// COrvelSimSource::Clone answers null when the design is not of its product, and that ends here as
// "the source cannot be edited".
bool PlayChangeSourceProperty(DesignInstanceBase* instance, const std::vector<ScriptArgInfo>& arguments, AString& error)
{
    CCSCircuit* design = CircuitOf(instance);
    CCSSourceMgr* sources = design ? design->GetSourceMgr() : nullptr;
    AString name;
    const ScriptArgInfo* edit = nullptr;
    if (!sources) {
        error = AString(L"the design has no sources");
        return false;
    }
    if (!NameAndEdit(arguments, name, edit, error)) return false;
    const auto it = sources->FindSource(name);
    if (it == sources->GetSources().end()) {
        error = AString(L"no source named '") + name + AString(L"'");
        return false;
    }
    std::unique_ptr<CCSSource> copy((*it)->Clone());
    if (!copy) {
        error = AString(L"the source cannot be edited");
        return false;
    }
    if (!copy->ApplyScriptArguments(*edit, instance)) {
        error = copy->GetValueError();
        return false;
    }
    if (!design->ExecCommand(new ChangeSrcCmd(instance, copy.release()))) {
        error = AString(L"the edit changes nothing");
        return false;
    }
    return true;
}
