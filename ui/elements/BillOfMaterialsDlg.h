// The bill of materials of a design instance: one line per component of the design's
// schematic (its name and the definition it places), counted per definition. Read only.
#pragma once

#include "platform/host/core/AString.h"
#include "platform/mfc/Dialog.h"

#include <vector>

class CCSCircuitItem;

class CBillOfMaterialsDlg : public CDialog {
public:
    enum { IDD = 680 };
    enum { IDC_BOM_LIST = 1680, IDC_BOM_SUMMARY = 1681 };

    CBillOfMaterialsDlg(CCSCircuitItem* instance, CWnd* parent);

    BOOL OnInitDialog() override;

    // The lines shown: "<component>\t<definition>" in schematic order (ordinary
    // components only), and the summary "<n> components, <m> kinds".
    static std::vector<AString> BuildLines(CCSCircuitItem* instance, AString& summary);

private:
    CCSCircuitItem* m_instance;
};
