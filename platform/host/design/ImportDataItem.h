// Stands for the host's project-tree item of imported data (ImportDataItem): a row that
// holds one imported-data solution of the design's solution manager and shows its name.
#pragma once

#include "platform/host/design/Item.h"

class ImportDataSolution;

class ImportDataItem : public IItem {
public:
    // The solution is not owned; its name is taken now.
    explicit ImportDataItem(ImportDataSolution* solution);

    ImportDataSolution* GetSolution() const { return m_solution; }
    // The solution's name as it was when the item was made or last refreshed: the item
    // never reads a solution its owner has not checked to be there.
    AString GetItemText() override { return m_name; }
    // Takes the solution's name again; only for a solution that is still the manager's.
    void Refresh();

private:
    ImportDataSolution* m_solution;
    AString m_name;
};
