/*
 * Tracks which instances of a design have an open view and which is current, and keeps the
 * desktop's active instance in step.
 */
#include "platform/host/design/LayoutEditor.h"

#include "platform/host/design/Desktop.h"
#include "platform/host/design/Layout.h"

#include <algorithm>

bool CLayoutEditor::OpenInstanceView(IDesignInstance* instance)
{
    const auto& instances = m_design->GetDesignInstances();
    if (!instance || std::none_of(instances.begin(), instances.end(), [&](const auto& i) { return i.get() == instance; }))
        return false;
    // The view shows the instance's layout, made on first use.
    if (auto* base = dynamic_cast<DesignInstanceBase*>(instance)) base->GetLayout();
    // Reopening makes a view current without moving it in the list.
    if (std::find(m_views.begin(), m_views.end(), instance) == m_views.end()) m_views.push_back(instance);
    m_current = instance;
    if (IDesktop* desktop = m_design->GetDesktop()) {
        m_desktop = desktop;
        desktop->SetActiveDesignInstance(instance);
    }
    return true;
}

void CLayoutEditor::CloseInstanceView(IDesignInstance* instance)
{
    const auto it = std::find(m_views.begin(), m_views.end(), instance);
    if (it == m_views.end()) return;
    m_views.erase(it);
    // The erase comes first, so back() is a remaining view: with A, B, C opened and A reopened,
    // closing A makes C current.
    if (m_current == instance) m_current = m_views.empty() ? nullptr : m_views.back();
    if (m_desktop && m_desktop->GetActiveDesignInstance() == instance) m_desktop->SetActiveDesignInstance(nullptr);
}
