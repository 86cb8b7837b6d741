/*
 * Keeps a view for each opened design instance, with its own selection and drawn variables, and
 * gives scripts an automation object that works on one view. Selections hold names instead of
 * component pointers, and GetSelection looks components up again in the design's circuit, so edits
 * to the circuit cannot leave stale pointers in a view. A script call enters through Invoke, which
 * opens the view before it calls the editor's methods. Dependency changes reach the open views
 * through OnDependencyChanged and Draw.
 */
#include "platform/host/design/SchematicEditor.h"

#include "platform/host/design/Desktop.h"
#include "platform/win/Dispatch.h"

#include <algorithm>

namespace {

// The editor's scripting object for one design instance: its members act on the
// selection of that instance's view, which they open first.
//   1 ClearSelection()          empties the selection
//   2 SelectComponent(name)     adds the component of that name (515 when there is none)
//   3 GetSelection() -> array   the names of the selected components, in selection order
class SchematicEditorScript : public IDispatch {
public:
    // The three pointers are plain and take no reference, so the editor and the desktop must
    // outlive every call made through this object.
    SchematicEditorScript(CSchematicEditor* editor, IDesignInstance* instance, IDesktop* desktop)
        : m_editor(editor), m_instance(instance), m_desktop(desktop)
    {
    }
    virtual ~SchematicEditorScript() = default;

    HRESULT QueryInterface(REFIID iid, void** ppv) override
    {
        if (!ppv) return E_POINTER;
        if (iid == IidOf<IUnknown>() || iid == IidOf<IDispatch>()) {
            *ppv = static_cast<IDispatch*>(this);
            // The pointer handed out carries its own reference, which the caller gives back with
            // Release.
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++m_refs; }
    ULONG Release() override
    {
        // The count is copied first because m_refs no longer exists once the object has deleted
        // itself.
        const ULONG left = --m_refs;
        if (left == 0) delete this;
        return left;
    }

    HRESULT GetIDsOfNames(const wchar_t* name, DISPID* id) override
    {
        // The position in this array fixes the number: GetSelection at index 2 gets id 3, the
        // value Invoke tests for. Reordering the names would call the wrong member.
        static const wchar_t* const kMembers[] = {L"ClearSelection", L"SelectComponent", L"GetSelection"};
        for (DISPID i = 0; i < 3; ++i)
            if (name && AString(kMembers[i]).EqualsNoCase(name)) {
                if (id) *id = i + 1;
                return S_OK;
            }
        return DISP_E_UNKNOWNNAME;
    }

    HRESULT Invoke(DISPID id, DISPPARAMS* params, CComVariant* result) override
    {
        const UINT count = params ? params->cArgs : 0;
        // Cleared before the checks, so a call that fails leaves no old value in the result.
        if (result) result->Clear();
        if (id < 1 || id > 3) return DISP_E_MEMBERNOTFOUND;
        // Null params count as zero arguments. Id 2 therefore gets past this line only with
        // exactly one argument, which makes the read of rgvarg[0] below valid.
        if (count != (id == 2 ? 1u : 0u)) return DISP_E_BADPARAMCOUNT;
        // Even a call that only reads the selection makes this view the current one. An instance
        // that is no longer in the design ends the call here.
        if (!m_editor->OpenInstanceView(m_instance)) return ComReturn(m_desktop, kCmdNotFound, L"The view cannot be opened");
        if (id == 1) {
            m_editor->ClearSelection(m_instance);
            return ComReturn(m_desktop, kCmdSuccess);
        }
        if (id == 2) {
            std::wstring name;
            if (!params->rgvarg[0].GetText(name)) return DISP_E_TYPEMISMATCH;
            IComponent* component = m_editor->FindComponentById(AString(name));
            if (!component || !m_editor->SelectComponent(m_instance, component))
                return ComReturn(m_desktop, kCmdNotFound, L"No component named " + name);
            return ComReturn(m_desktop, kCmdSuccess);
        }
        std::vector<CComVariant> names;
        // Selected nets have a null component and are left out of the list.
        for (const SelectedObject& object : m_editor->GetSelection(m_instance))
            if (object.component) names.emplace_back(std::wstring(object.component->GetInstanceName()));
        if (result) *result = CComVariant(std::move(names));
        return ComReturn(m_desktop, kCmdSuccess);
    }

private:
    CSchematicEditor* m_editor;
    IDesignInstance* m_instance;
    IDesktop* m_desktop;
    // Starts at one: this reference belongs to whoever receives the new object from
    // GetScriptObject.
    ULONG m_refs = 1;
};

}  // namespace

// The result points into m_views, so opening or closing a view can invalidate it; use it at once
// and do not store it.
CSchematicEditor::View* CSchematicEditor::FindView(IDesignInstance* instance)
{
    for (View& view : m_views)
        if (view.instance == instance) return &view;
    return nullptr;
}

const CSchematicEditor::View* CSchematicEditor::FindView(IDesignInstance* instance) const
{
    for (const View& view : m_views)
        if (view.instance == instance) return &view;
    return nullptr;
}

bool CSchematicEditor::OpenInstanceView(IDesignInstance* instance)
{
    const auto& instances = m_design->GetDesignInstances();
    // The instance is compared by address only and is not dereferenced, so a pointer to an
    // instance already removed is refused without being touched.
    if (!instance || std::none_of(instances.begin(), instances.end(), [&](const auto& i) { return i.get() == instance; }))
        return false;
    // A view that is already open keeps its selection and its place in the list, and is not drawn
    // again.
    if (!FindView(instance)) {
        m_views.push_back(View{instance, {}, 0, {}});
        Draw(m_views.back());
    }
    m_current = instance;
    if (IDesktop* desktop = m_design->GetDesktop()) {
        // Remembered so that CloseInstanceView can tell the desktop without asking the design for
        // it.
        m_desktop = desktop;
        desktop->SetActiveDesignInstance(instance);
    }
    return true;
}

void CSchematicEditor::CloseInstanceView(IDesignInstance* instance)
{
    const auto it = std::find_if(m_views.begin(), m_views.end(), [&](const View& v) { return v.instance == instance; });
    if (it == m_views.end()) return;
    m_views.erase(it);
    // Falls back to the last view in the list. With A, B and C opened in that order and C current,
    // closing C makes B current, while closing A leaves C current.
    if (m_current == instance) m_current = m_views.empty() ? nullptr : m_views.back().instance;
    if (m_desktop && m_desktop->GetActiveDesignInstance() == instance) m_desktop->SetActiveDesignInstance(nullptr);
}

// Does not open the view; the first valid Invoke does. The caller owns the returned reference and
// must release it.
IUnknown* CSchematicEditor::GetScriptObject(IDesignInstance* instance)
{
    const auto& instances = m_design->GetDesignInstances();
    if (!instance || std::none_of(instances.begin(), instances.end(), [&](const auto& i) { return i.get() == instance; }))
        return nullptr;
    return new SchematicEditorScript(this, instance, m_design->GetDesktop());
}

ICircuit* CSchematicEditor::GetEditedCircuit() const { return m_design->GetICircuit(); }

IComponent* CSchematicEditor::FindComponentById(const AString& id) const
{
    ICircuit* circuit = GetEditedCircuit();
    return circuit && !id.IsEmpty() ? circuit->FindComponent(id) : nullptr;
}

void CSchematicEditor::ClearSelection(IDesignInstance* instance)
{
    if (View* view = FindView(instance)) view->selection.clear();
}

// Selecting an entry twice succeeds but keeps its first position. Names match without regard to
// case, and the kind is part of the match, so a net and a component of the same name can both be
// selected.
bool CSchematicEditor::Select(IDesignInstance* instance, const Entry& entry)
{
    View* view = FindView(instance);
    if (!view) return false;
    const bool known = std::any_of(view->selection.begin(), view->selection.end(), [&](const Entry& e) {
        return e.component == entry.component && e.name.EqualsNoCase(entry.name);
    });
    if (!known) view->selection.push_back(entry);
    return true;
}

bool CSchematicEditor::SelectComponent(IDesignInstance* instance, IComponent* component)
{
    ICircuit* circuit = GetEditedCircuit();
    // Looking the component up by its own name must lead back to the same object. This refuses one
    // from another circuit, which GetSelection could not find again by name.
    if (!component || !circuit || circuit->FindComponent(component->GetInstanceName()) != component) return false;
    return Select(instance, Entry{component->GetInstanceName(), true});
}

bool CSchematicEditor::SelectNet(IDesignInstance* instance, const AString& net)
{
    ICircuit* circuit = GetEditedCircuit();
    if (!circuit || net.IsEmpty()) return false;
    const std::vector<AString> nets = circuit->GetNetNames();
    if (std::none_of(nets.begin(), nets.end(), [&](const AString& n) { return n == net; })) return false;
    return Select(instance, Entry{net, false});
}

std::vector<SelectedObject> CSchematicEditor::GetSelection(IDesignInstance* instance) const
{
    std::vector<SelectedObject> objects;
    const View* view = FindView(instance);
    ICircuit* circuit = GetEditedCircuit();
    if (!view || !circuit) return objects;
    for (const Entry& entry : view->selection) {
        if (!entry.component) {
            // The null component is what tells callers that the entry is a net.
            objects.push_back(SelectedObject{entry.name, nullptr});
            continue;
        }
        // A component taken out of the schematic since (a command undone) is no longer selected.
        if (IComponent* component = circuit->FindComponent(entry.name)) objects.push_back(SelectedObject{entry.name, component});
    }
    return objects;
}

void* CSchematicEditor::GetInterface(int kind)
{
    // The cast has to come before the conversion to void*: with several base classes, the
    // IDependencyHolder part may lie at another address than the editor itself.
    return kind == kIDependencyHolderId ? static_cast<IDependencyHolder*>(this) : nullptr;
}

void CSchematicEditor::Draw(View& view) const
{
    ++view.draws;
    // The list is rebuilt from nothing, so variables removed since the last drawing disappear.
    // Without a circuit or variables it stays empty, but the drawing still counts.
    view.variables.clear();
    const ICircuit* circuit = GetEditedCircuit();
    if (const PropList* variables = circuit ? circuit->GetDesignVariables() : nullptr)
        for (const auto& variable : *variables) view.variables.push_back(variable->GetName() + L"=" + variable->GetText());
}

void CSchematicEditor::OnDependencyChanged()
{
    ++m_changes;
    for (View& view : m_views) Draw(view);
}

int CSchematicEditor::GetDrawCount(IDesignInstance* instance) const
{
    const View* view = FindView(instance);
    return view ? view->draws : 0;
}

std::vector<AString> CSchematicEditor::GetShownVariables(IDesignInstance* instance) const
{
    const View* view = FindView(instance);
    return view ? view->variables : std::vector<AString>{};
}
