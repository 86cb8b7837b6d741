/*
 * Keeps what the property editor shows for one object at a time: SetObject starts afresh, AddTab
 * and AddProperties fill it, and Show marks it shown.
 */
#include "platform/host/design/PropertyEditor.h"

void CPropertyEditor::SetObject(const void* object, IDesign* design, IDesignInstance* instance)
{
    m_object = object;
    m_design = design;
    m_instance = instance;
    m_tabs.clear();
    m_props.Clear();
    m_shown = false;
}

void CPropertyEditor::AddTab(std::unique_ptr<StandardPropTab> tab)
{
    if (tab) m_tabs.push_back(std::move(tab));
}

bool CPropertyEditor::AddProperties(const PropList& list)
{
    if (!m_object) return false;
    for (const auto& p : list) m_props.Add(std::unique_ptr<Property>(p->Clone()));
    return true;
}

void CPropertyEditor::Show()
{
    m_shown = m_object != nullptr;
}

void CPropertyEditor::ReleaseObject(const void* object)
{
    // A late release of an object already replaced must not empty the editor.
    if (!object || object != m_object) return;
    SetObject(nullptr, nullptr, nullptr);
}
