/*
 * Implements the items that stand for a circuit's ports and sources: property display, editing,
 * deleting, renaming and the right click menu. Selecting an item puts its properties into the
 * desktop's property editor, and deselecting releases them under the same owner key. A double
 * click sets up an EditScope and calls EditElement, which edits a clone and hands it to a command
 * once the edit is accepted. Renames and deletions run as commands too, and since a command can
 * destroy the item that started it, code after one works from locals.
 */
#include "netlist/CSElementItems.h"

#include "module/CSCircuit.h"
#include "module/CSCircuitItem.h"
#include "module/CSFolders.h"
#include "netlist/CSPortMgr.h"
#include "netlist/CSSourceMgr.h"
#include "netlist/PortSourceCommands.h"
#include "platform/host/core/Assert.h"
#include "platform/host/core/StringTable.h"
#include "platform/host/design/Desktop.h"
#include "platform/host/design/HostMenu.h"
#include "platform/mfc/Dialog.h"
#include "platform/mfc/ModuleState.h"

#include <cwctype>
#include <memory>

namespace {

constexpr unsigned kNameInvalid = 34436;
constexpr unsigned kDeletePortQuestion = 38609;
constexpr unsigned kMenuLoadFailed = 34506;
constexpr unsigned kExcitationMenu = 605;

// A name the schematic takes for a port: letters, digits and "_", beginning with no digit.
bool IsComponentName(const AString& name)
{
    // The empty test comes first because name[0] is read next. P1 and _a pass; 1P and P-1 do not.
    if (name.IsEmpty() || std::iswdigit(name[0])) return false;
    for (wchar_t c : name)
        if (!std::iswalnum(c) && c != L'_') return false;
    return true;
}

// The value parser and variable scope of an edit, restored when the edit ends however it ends.
class EditScope {
public:
    // Members are initialised in the order they are declared, so m_creator is complete before its
    // address is installed as the parser. Keep m_previous last. A null instance is accepted and
    // gives a null scope and project.
    explicit EditScope(CCSCircuitItem* instance)
        : m_names(instance && instance->GetCircuit() ? instance->GetCircuit()->GetSchematic().GetVariableScope() : nullptr,
                  1, 1),
          m_creator(instance ? instance->GetIProject() : nullptr, instance, AString()),
          m_previous(Value::SetValueParser(&m_creator))
    {
    }
    // Runs before the members are destroyed, so the parser setting no longer points to m_creator
    // when that goes. Nested scopes unwind in reverse order, each putting back what it found.
    ~EditScope() { Value::SetValueParser(m_previous); }
    EditScope(const EditScope&) = delete;
    EditScope& operator=(const EditScope&) = delete;

private:
    VariableNameSpace m_names;
    MyAutoVariableCreator m_creator;
    IValueParser* m_previous;
};

}  // namespace

// Excitation commands -------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CCSExcitationCmdTarget, CCmdTarget)

BEGIN_MESSAGE_MAP(CCSExcitationCmdTarget, CCmdTarget)
ON_COMMAND(38440, OnInsertCurrentSource)
ON_UPDATE_COMMAND_UI(38440, OnUpdateInsert)
ON_COMMAND(38441, OnInsertVoltageSource)
ON_UPDATE_COMMAND_UI(38441, OnUpdateInsert)
ON_COMMAND(38442, OnInsertPort)
ON_UPDATE_COMMAND_UI(38442, OnUpdateInsert)
END_MESSAGE_MAP()

void CCSExcitationCmdTarget::Insert(const wchar_t* componentName)
{
    // The design editor's insertion places the component where the user clicks next.
    if (m_instance) m_inserts.emplace_back(componentName);
}

void CCSExcitationCmdTarget::OnInsertCurrentSource()
{
    Insert(L"mhbiasi");
}

void CCSExcitationCmdTarget::OnInsertVoltageSource()
{
    Insert(L"mhbiasv");
}

void CCSExcitationCmdTarget::OnInsertPort()
{
    if (!m_instance) return;
    AFX_MANAGE_STATE(m_instance->GetModuleState());
    CWnd().MessageBox(AString(L"Not implemented yet"), AString(), MB_OK);
}

// Serves the three insert commands of the message map, which are greyed while there is no instance
// to insert into.
void CCSExcitationCmdTarget::OnUpdateInsert(CCmdUI* ui)
{
    if (ui) ui->Enable(m_instance != nullptr);
}

// Value parser -------------------------------------------------------------------------------

MyAutoVariableCreator::MyAutoVariableCreator(IProject* project, IDesignEditorInstance* instance, const AString& caption)
    : AutoVariableCreator(nullptr, nullptr, caption), m_project(project), m_instance(instance)
{
}

// Text that is exactly a property's name, blanks around it aside, is replaced by that property's
// text: with W set to 10, W parses as 10. The instance's properties are searched before the
// design's, so the instance wins on a shared name. An expression such as 2*W does not match the
// property W here and is passed on as it stands.
ValueBase* MyAutoVariableCreator::ParseText(const AString& text, int defaultUnits, AString& error)
{
    // The cast gives null both for a null m_instance and for an instance of another type. The
    // first is parsed plainly without a report; the second trips the assert and is then parsed
    // plainly too.
    auto* instance = dynamic_cast<DesignInstanceBase*>(m_instance);
    if (!m_instance) return AutoVariableCreator::ParseText(text, defaultUnits, error);
    if (!BRV_ASSERT_TEXT("CSPortItem", instance, "ide")) return AutoVariableCreator::ParseText(text, defaultUnits, error);
    const Property* p = instance->GetProps().Find(text.Trimmed());
    DesignBase* design = instance->GetDesignBase();
    if (!p && design) p = design->GetDesignProps().Find(text.Trimmed());
    // The property's own text is parsed without this lookup, so a property naming itself
    // cannot loop.
    return AutoVariableCreator::ParseText(p ? p->GetText() : text, defaultUnits, error);
}

// Common part ---------------------------------------------------------------------------------

void CCSElementItem::OnDeselectItem()
{
    IDesktop* desktop = m_instance ? m_instance->GetInstanceDesktop() : nullptr;
    if (CPropertyEditor* editor = desktop ? desktop->GetPropertyEditor() : nullptr) editor->ReleaseObject(GetPropertyOwner());
}

// EditElement uses m_instance without a test and relies on the check here. The module state is set
// first so that resources are looked up in this module, and the EditScope lasts until EditElement
// returns.
void CCSElementItem::OnDoubleClickItem()
{
    if (!m_instance) return;
    ++m_edits;
    AFX_MANAGE_STATE(m_instance->GetModuleState());
    EditScope scope(m_instance);
    EditElement();
}

void CCSElementItem::ShowProperties(const PropList* properties, std::initializer_list<int> tabKinds)
{
    IDesktop* desktop = m_instance ? m_instance->GetInstanceDesktop() : nullptr;
    CPropertyEditor* editor = desktop ? desktop->GetPropertyEditor() : nullptr;
    // A non-null editor implies a non-null m_instance, as the desktop is reached through it, so
    // the lines below need no further test.
    if (!editor) return;
    AFX_MANAGE_STATE(m_instance->GetModuleState());
    const void* owner = GetPropertyOwner();
    editor->SetObject(owner, m_instance->GetIDesign(), m_instance);
    for (int kind : tabKinds) editor->AddTab(std::make_unique<StandardPropTab>(kind));
    if (editor->AcceptsObject(owner)) {
        // Old contents are cleared even when properties is null, which leaves the editor empty for
        // an item without an element.
        editor->Clear();
        if (properties && editor->AddProperties(*properties)) editor->Show();
    }
    editor->RefreshView();
}

// Without a desktop the answer is 0, which is not IDYES, so a question that could not be shown
// counts as a refusal.
int CCSElementItem::Ask(unsigned stringId, unsigned type)
{
    IDesktop* desktop = m_instance ? m_instance->GetInstanceDesktop() : nullptr;
    if (!desktop) return 0;
    AFX_MANAGE_STATE(m_instance->GetModuleState());
    return desktop->MessageBox(LoadStringById(stringId), AString(), type);
}

// Port item ----------------------------------------------------------------------------------

AString CCSPortItem::GetItemText()
{
    return m_port ? m_port->GetName() : AString();
}

int CCSPortItem::GetItemIcon()
{
    AFX_MANAGE_STATE(m_instance ? m_instance->GetModuleState() : AfxGetModuleState());
    return 603;
}

void* CCSPortItem::GetInterface(int id)
{
    // The caller gets a void pointer to a CCSPortItem and must cast it back to that same type, not
    // to a base.
    return id == 0 || id == 1 ? this : nullptr;
}

bool CCSPortItem::EditProperties()
{
    ShowProperties(m_port ? m_port->GetComponentProperties() : nullptr, {1});
    return m_port != nullptr;
}

void CCSPortItem::OnSelectItem()
{
    EditProperties();
}

void CCSPortItem::EditElement()
{
    CCSCircuit* design = m_instance->GetCircuit();
    CCSPortMgr* ports = design ? design->GetPortMgr() : nullptr;
    // Held in a local because the code after ExecCommand must not read members: this item may be
    // gone by then.
    CCSPort* port = m_port;
    if (!ports || !port) return;
    std::unique_ptr<CCSPort> copy(port->Clone());
    if (!copy || ports->EditPort(copy.get()) != 1) return;  // the copy goes with its edit
    // release passes the copy to the command; otherwise the unique_ptr would free it while the
    // command still refers to it.
    if (!design->ExecCommand(new ChangePortCmd(m_instance, copy.release()))) return;
    // The port's sources belong to the committed port, not to the copy.
    CCSSourceMgr* sources = design->GetSourceMgr();
    // Source numbers start at 1 and the count itself is included. A name with no matching source
    // is skipped.
    for (int i = 1; sources && i <= port->GetSourceCount(); ++i) {
        const auto it = sources->FindSource(port->GetSourceName(i));
        if (it != sources->GetSources().end()) (*it)->SetOwnerPort(port);
    }
}

void CCSPortItem::OnDeleteItem()
{
    CCSCircuit* design = m_instance ? m_instance->GetCircuit() : nullptr;
    if (!design || !m_port) return;
    // The question is put only for a port that has sources. Any answer but IDYES keeps the port.
    if (m_port->GetSourceCount() > 0 && Ask(kDeletePortQuestion, MB_YESNO | MB_ICONQUESTION) != IDYES) return;
    // The command's folder sync destroys this item: nothing of it is used afterwards.
    design->ExecCommand(new DeletePortCmd(m_instance, m_port));
}

bool CCSPortItem::OnRenameItem(const AString& name, bool)
{
    CCSCircuit* design = m_instance ? m_instance->GetCircuit() : nullptr;
    CCSPortMgr* ports = design ? design->GetPortMgr() : nullptr;
    if (!ports || !m_port) return false;
    // The port's own name (in any letter case) is not taken by another.
    const auto holder = ports->FindPortByName(name);
    // Changing P1 to p1 finds the name taken by the port itself, so it is let through, unless a
    // data block has that name too.
    const bool free = ports->IsNameFree(name) ||
                      (holder != ports->GetPorts().end() && *holder == m_port && !design->FindDataBlockByName(name));
    if (!free) {
        Ask(kNameInvalid, MB_OK);
        return false;
    }
    if (IsComponentName(name) && name != m_port->GetName())
        design->ExecCommand(new RenamePortCmd(m_instance, m_port, name));
    return true;
}

// Source item --------------------------------------------------------------------------------

AString CCSSourceItem::GetItemText()
{
    return m_source ? m_source->GetName() : AString();
}

int CCSSourceItem::GetItemIcon()
{
    AFX_MANAGE_STATE(m_instance ? m_instance->GetModuleState() : AfxGetModuleState());
    return 601;
}

bool CCSSourceItem::EditProperties()
{
    ShowProperties(m_source ? m_source->GetProperties() : nullptr, {1, 7});
    return m_source != nullptr;
}

void CCSSourceItem::OnSelectItem()
{
    EditProperties();
}

void CCSSourceItem::EditElement()
{
    CCSCircuit* design = m_instance->GetCircuit();
    CCSSourceMgr* sources = design ? design->GetSourceMgr() : nullptr;
    if (!sources || !m_source) return;
    std::unique_ptr<CCSSource> copy(m_source->Clone());
    // Any result but 1 drops the edit, and the unique_ptr frees the clone.
    if (!copy || sources->EditSource(copy.get()) != 1) return;
    design->ExecCommand(new ChangeSrcCmd(m_instance, copy.release()));
}

void CCSSourceItem::OnDeleteItem()
{
    CCSCircuit* design = m_instance ? m_instance->GetCircuit() : nullptr;
    if (design && m_source) design->ExecCommand(new DeleteSourceCmd(m_instance, m_source));
}

bool CCSSourceItem::OnRenameItem(const AString& name, bool)
{
    CCSCircuit* design = m_instance ? m_instance->GetCircuit() : nullptr;
    CCSSourceMgr* sources = design ? design->GetSourceMgr() : nullptr;
    if (!sources || !m_source) return false;
    const auto holder = sources->FindSource(name);
    // A taken name is still allowed when the taker is this source itself, but not when a pending
    // source or a data block has it as well.
    const bool free = sources->IsNameFree(name) ||
                      (holder != sources->GetSources().end() && *holder == m_source && !sources->FindPendingSource(name) &&
                       !design->FindDataBlockByName(name));
    if (!free || name.IsEmpty()) {
        Ask(kNameInvalid, MB_OK);
        return false;
    }
    if (name == m_source->GetName()) return true;
    // Both are copied because the folder sync below runs after the command, when this item may no
    // longer exist.
    CCSSource* source = m_source;
    CCSCircuitItem* instance = m_instance;
    design->ExecCommand(new RenameSourceCmd(instance, source, name));
    if (CCSExcitationItemFolder* folder = instance->GetExcitationsFolder()) folder->SyncSourceItem(source, true);
    return true;
}

void CCSSourceItem::InsertRightClickMenuItems(CMenu& menu, std::vector<CCmdTarget*>& targets)
{
    if (!m_instance) return;
    AFX_MANAGE_STATE(m_instance->GetModuleState());
    CMenu loaded;
    if (!loaded.LoadMenu(kExcitationMenu)) {
        Ask(kMenuLoadFailed, MB_OK);
        return;
    }
    // The present item count is the insert position, so the loaded entries go to the end of menu.
    // The folder's target is added next to receive their commands; if the menu cannot be loaded,
    // neither step happens.
    InsertMenuItemsIntoBaseMenu(menu, loaded, menu.GetMenuItemCount(), true);
    if (CCSExcitationItemFolder* folder = m_instance->GetExcitationsFolder())
        if (CCmdTarget* target = folder->GetItemCmdTarget()) targets.push_back(target);
}
