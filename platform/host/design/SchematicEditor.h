// Stands for the host's schematic editor of a hierarchical design: one view per design
// instance of the design (the view opened last is the current one and its instance the
// desktop's active design instance), a selection kept per view, and the editor's scripting
// object for an instance, whose members select, clear and list that view's selection by
// component name. The editor has a dependency object (interface 24): once the design is
// made its parent, each change of the design redraws every open view.
#pragma once

#include "platform/host/design/DesignBase.h"

#include <vector>

class HierarchyDesignBase;

class CSchematicEditor : public IDesignEditor, public IHierarchicalDesignEditor, public IDependencyHolder {
public:
    static constexpr const wchar_t* kName = L"SchematicEditor";

    explicit CSchematicEditor(HierarchyDesignBase* design) : m_design(design) {}
    CSchematicEditor(const CSchematicEditor&) = delete;
    CSchematicEditor& operator=(const CSchematicEditor&) = delete;

    // IDesignEditor.
    AString GetEditorName() const override { return AString(kName); }
    bool OpenInstanceView(IDesignInstance* instance) override;
    IDesignInstance* GetCurrentInstance() const override { return m_current; }
    void CloseInstanceView(IDesignInstance* instance) override;
    IUnknown* GetScriptObject(IDesignInstance* instance) override;
    // Interface 24: the editor's IDependencyHolder; null for any other.
    void* GetInterface(int kind) override;
    DependencyObject* GetDependencyObject() override { return &m_dependency; }

    // IHierarchicalDesignEditor, on the current view.
    ICircuit* GetEditedCircuit() const override;
    IComponent* FindComponentById(const AString& id) const override;
    void ClearSelection() override { ClearSelection(m_current); }
    bool SelectComponent(IComponent* component) override { return SelectComponent(m_current, component); }
    std::vector<SelectedObject> GetSelection() const override { return GetSelection(m_current); }

    // The same on the view of an instance (false, or nothing, when its view is not open).
    // A net is selected by its name; it belongs to no component.
    void ClearSelection(IDesignInstance* instance);
    bool SelectComponent(IDesignInstance* instance, IComponent* component);
    bool SelectNet(IDesignInstance* instance, const AString& net);
    // The objects still in the schematic, in selection order.
    std::vector<SelectedObject> GetSelection(IDesignInstance* instance) const;
    bool HasView(IDesignInstance* instance) const { return FindView(instance) != nullptr; }

    // Drawing. A view is drawn when it opens and again whenever the editor is told that
    // something it depends on changed: how often the view of an instance was drawn (0 when
    // it is not open), and the design variables it shows ("name=value", in list order).
    int GetDrawCount(IDesignInstance* instance) const;
    std::vector<AString> GetShownVariables(IDesignInstance* instance) const;
    // How often the editor was told that something it depends on changed.
    int GetChangeCount() const { return m_changes; }

private:
    struct Entry {
        AString name;
        bool component = false;
    };
    struct View {
        IDesignInstance* instance = nullptr;
        std::vector<Entry> selection;
        int draws = 0;
        std::vector<AString> variables;
    };
    // The editor's node of the dependency graph: what it depends on changed.
    class Dependency : public DependencyObject {
    public:
        explicit Dependency(CSchematicEditor& editor) : m_editor(editor) {}

    protected:
        void OnParentChanged(DependencyObject& /*changed*/) override { m_editor.OnDependencyChanged(); }

    private:
        CSchematicEditor& m_editor;
    };
    void OnDependencyChanged();
    void Draw(View& view) const;
    View* FindView(IDesignInstance* instance);
    const View* FindView(IDesignInstance* instance) const;
    bool Select(IDesignInstance* instance, const Entry& entry);

    HierarchyDesignBase* m_design;  // owns the editor
    std::vector<View> m_views;      // in the order opened
    IDesignInstance* m_current = nullptr;
    IDesktop* m_desktop = nullptr;  // the desktop told of the views; it outlives the designs
    int m_changes = 0;
    Dependency m_dependency{*this};
};
