// The stackup-layer choice of the metal page: the stackup's layers with the materials and
// thicknesses of their sub-layers in a read-only grid; OK answers the chosen layer's name,
// "Unselect" an empty one.
#pragma once

#include "platform/host/ui/BrevixGrid.h"
#include "platform/mfc/Dialog.h"

#include <vector>

class CLayoutLayers;

class CSubstrateLayerSelect : public CDialog {
public:
    enum { IDD = 3139, IDC_GRID = 1014, IDC_UNSELECT = 3 };
    // The layer kind that lists every layer.
    static constexpr int kAllKinds = 22;

    // The layers (not owned; null lists none) of that layer kind.
    CSubstrateLayerSelect(CLayoutLayers* layers, int layerKind, CWnd* parent = nullptr);

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnUnselect();
    // The chosen layer; empty when none was chosen, or after "Unselect" or Cancel.
    AString& GetSelectedLayerName() { return m_result; }
    CBrevixGrid& Grid() { return m_grid; }

protected:
    void DoDataExchange(CDataExchange* dx) override;

private:
    CBrevixGrid m_grid;
    CLayoutLayers* m_layers;
    int m_layerKind;
    AString m_result;
    // The layer each grid row belongs to (a layer takes one row per sub-layer).
    std::vector<AString> m_rowLayers;

    DECLARE_MESSAGE_MAP()
};
