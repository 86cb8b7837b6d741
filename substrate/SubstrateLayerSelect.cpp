/*
 * Lists the stackup layers of one kind in a grid and turns the selected row into a layer name.
 * OnInitDialog clears m_result and fills the grid and m_rowLayers in step; OnOK looks the row up
 * there, while OnUnselect ends with the same IDOK but an empty name. Cancelling keeps the empty
 * name set on opening.
 */
#include "substrate/SubstrateLayerSelect.h"

#include "platform/host/core/Assert.h"
#include "platform/host/design/Layout.h"

#include <algorithm>

BEGIN_MESSAGE_MAP(CSubstrateLayerSelect, CDialog)
ON_BN_CLICKED(3, OnUnselect)
END_MESSAGE_MAP()

CSubstrateLayerSelect::CSubstrateLayerSelect(CLayoutLayers* layers, int layerKind, CWnd* parent)
    : CDialog(IDD, parent), m_layers(layers), m_layerKind(layerKind)
{
}

void CSubstrateLayerSelect::DoDataExchange(CDataExchange* dx) { DDX_Control(dx, IDC_GRID, m_grid); }

BOOL CSubstrateLayerSelect::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_result.clear();
    m_rowLayers.clear();
    const int width = (m_grid.GetClientWidth() - 2 * GetSystemMetrics(SM_CXDLGFRAME) -
                       8 * GetSystemMetrics(SM_CXBORDER) - m_grid.GetLeftMargin()) /
                      3;
    for (int column = 0; column < 3; ++column) m_grid.SetColumnWidth(column, width);
    m_grid.SetReadOnly(true);
    m_grid.DeleteAllRows();
    if (!m_layers) return TRUE;
    // Each layer takes a row per sub-layer (at least one), its name on the first of them.
    for (IStackupLayer* layer : m_layers->GetLayersByTypes({0, 1, 2})) {
        if (m_layerKind != kAllKinds && layer->GetKind() != m_layerKind) continue;
        ILayerMakeup* makeup = layer->GetMakeup();
        if (!makeup) {
            BRV_ASSERT_TEXT("SubstrateLayerSelect", false, "pStackup");
            continue;
        }
        const int rows = std::max(makeup->GetCount(), 1);
        for (int i = 0; i < rows; ++i) {
            const int row = m_grid.AddRow();
            // Must grow by one with each AddRow, since OnOK uses the grid row as the index here;
            // the row of a later sub-layer, which shows no name, thus still answers its layer.
            m_rowLayers.push_back(layer->GetName());
            if (i == 0) m_grid.SetCellText(row, 0, layer->GetName());
            if (i < makeup->GetCount()) {
                m_grid.SetCellText(row, 1, makeup->GetMaterialName(i));
                m_grid.SetCellText(row, 2, makeup->GetThickness(i).GetValueText());
            }
        }
    }
    return TRUE;
}

void CSubstrateLayerSelect::OnOK()
{
    const int row = m_grid.GetSelectedRow();
    // With no row selected, m_result keeps the empty name from OnInitDialog.
    if (row >= 0 && static_cast<size_t>(row) < m_rowLayers.size()) m_result = m_rowLayers[static_cast<size_t>(row)];
    CDialog::OnOK();
}

void CSubstrateLayerSelect::OnUnselect()
{
    m_result.clear();
    // Goes past OnOK, which would store the selected row's layer again.
    EndDialog(IDOK);
}
