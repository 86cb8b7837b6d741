/*
 * Takes the row's text from its solution at construction and at each refresh.
 */
#include "platform/host/design/ImportDataItem.h"

#include "platform/host/solution/ImportData.h"

ImportDataItem::ImportDataItem(ImportDataSolution* solution) : m_solution(solution)
{
    Refresh();
}

void ImportDataItem::Refresh()
{
    // Without a solution the name stays as it was, which is empty for a new item.
    if (m_solution) m_name = m_solution->GetName();
}
