// The list of a vendor component's models: one row per model of the maker's table, one
// column per column of its header. The chosen row's cells are the values the component's
// properties of the same names take.
#pragma once

#include "platform/host/ui/BrevixGrid.h"
#include "platform/mfc/DialogResizer.h"

#include <vector>

class CVendorCompDlg : public CResizableDialog {
public:
    enum { IDD = 676, IDC_GRID = 38644 };

    // (parent, the model-list text: records separated by ";", fields by ","; the column
    // names; the value of the first column the component has now)
    CVendorCompDlg(CWnd* parent, const AString& modelList, const std::vector<AString>& columns,
                   const AString& current);

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    // The selected row's cells become the chosen values; without a selection they stay empty.
    void OnOK() override;

    // The chosen value of a column, empty for a column without one.
    AString GetChosenValue(size_t column) const;
    const std::vector<AString>& GetChosenValues() const { return m_chosen; }
    CBrevixGrid& GetGrid() { return m_grid; }

protected:
    // The grid fills the dialog above the OK button, which stays centred along the bottom.
    void OnSize(UINT type, int width, int height) override;

private:
    AString m_modelList;
    std::vector<AString> m_columns;
    AString m_current;
    std::vector<AString> m_chosen;
    CBrevixGrid m_grid;
};
