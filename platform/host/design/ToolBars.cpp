/*
 * Copies button tables into toolbar definitions, keeps them in the product's own list and also
 * passes them to the toolbar service when there is one.
 */
#include "platform/host/design/ToolBars.h"

bool CToolBarsData::Add(const AString& name, const ToolBarButton* table, bool category)
{
    if (!table || name.empty()) return false;
    ToolBarDefinition def{m_product, name, {}, category};
    // A table of 256 buttons needs no zero row.
    for (int i = 0; i < 256 && table[i].command != 0; ++i) def.buttons.push_back(table[i]);
    m_definitions.push_back(def);
    if (m_service) m_service->Add(def);
    return true;
}

bool CToolBarsData::DoAddDefaultToolBar(const AString& name, const ToolBarButton* table) { return Add(name, table, false); }

bool CToolBarsData::DoAddCategory(const AString& name, const ToolBarButton* table) { return Add(name, table, true); }
