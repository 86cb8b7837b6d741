// Stands for the host desktop's property editor (the window that shows the properties of
// the selected project-tree object) and its standard tabs (StandardPropTab). Nothing is
// drawn: the editor keeps what it was handed, for its callers and tests to read.
#pragma once

#include "platform/host/core/AString.h"
#include "platform/host/schematic/Property.h"

#include <memory>
#include <vector>

class IDesign;
class IDesignInstance;

// One tab of the editor: its kind (1 the object's own properties, 7 a source's), the
// property types it shows and its caption.
class StandardPropTab {
public:
    // The property types a tab shows by default.
    static constexpr int kBasePropTypes = 0xFF;

    StandardPropTab(int kind, int propTypes = kBasePropTypes, const AString& caption = AString())
        : m_kind(kind), m_propTypes(propTypes), m_caption(caption) {}
    int GetKind() const { return m_kind; }
    int GetPropTypes() const { return m_propTypes; }
    const AString& GetCaption() const { return m_caption; }

private:
    int m_kind;
    int m_propTypes;
    AString m_caption;
};

class CPropertyEditor {
public:
    // Hands the editor an object (identified by its address), with its design and design
    // instance; the tabs and properties of the previous object go.
    void SetObject(const void* object, IDesign* design, IDesignInstance* instance);
    void AddTab(std::unique_ptr<StandardPropTab> tab);
    // Whether the editor holds that object.
    bool AcceptsObject(const void* object) const { return object && object == m_object; }
    // Empties the property list shown for the object.
    void Clear() { m_props.Clear(); }
    // Adds copies of the list's properties; false when the editor holds no object.
    bool AddProperties(const PropList& list);
    void Show();
    // The editor lets go of the object (nothing when it holds another one).
    void ReleaseObject(const void* object);
    // The instance's property view was asked to refresh.
    void RefreshView() { ++m_refreshes; }

    const void* GetObject() const { return m_object; }
    IDesign* GetDesign() const { return m_design; }
    IDesignInstance* GetDesignInstance() const { return m_instance; }
    const std::vector<std::unique_ptr<StandardPropTab>>& GetTabs() const { return m_tabs; }
    const PropList& GetProperties() const { return m_props; }
    bool IsShown() const { return m_shown; }
    int GetRefreshCount() const { return m_refreshes; }

private:
    const void* m_object = nullptr;
    IDesign* m_design = nullptr;
    IDesignInstance* m_instance = nullptr;
    std::vector<std::unique_ptr<StandardPropTab>> m_tabs;
    PropList m_props;
    bool m_shown = false;
    int m_refreshes = 0;
};
