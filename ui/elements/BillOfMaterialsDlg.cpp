#include "ui/elements/BillOfMaterialsDlg.h"

#include "module/CSCircuit.h"
#include "module/CSCircuitItem.h"
#include "platform/host/schematic/Schematic.h"

#include <set>

CBillOfMaterialsDlg::CBillOfMaterialsDlg(CCSCircuitItem* instance, CWnd* parent)
    : CDialog(IDD, parent), m_instance(instance)
{
}

std::vector<AString> CBillOfMaterialsDlg::BuildLines(CCSCircuitItem* instance, AString& summary)
{
    std::vector<AString> lines;
    std::set<AString> kinds;
    CCSCircuit* design = instance ? instance->GetCircuit() : nullptr;
    ICircuit* schematic = design ? design->GetICircuit() : nullptr;
    for (size_t i = 0; schematic && i < schematic->GetComponentCount(); ++i) {
        const IComponent* component = schematic->GetComponent(i);
        if (!component || component->GetComponentKind() != 0) continue;
        const IComponentDef* def = component->GetDefinition();
        const AString defName = def ? def->GetDefName() : AString();
        kinds.insert(defName);
        lines.push_back(component->GetInstanceName() + AString(L"\t") + defName);
    }
    summary = AString::Format(L"%d components, %d kinds", static_cast<int>(lines.size()),
                              static_cast<int>(kinds.size()));
    return lines;
}

BOOL CBillOfMaterialsDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    AString summary;
    const std::vector<AString> lines = BuildLines(m_instance, summary);
    SetDlgItemText(IDC_BOM_LIST, AString::Join(lines, AString(L"\r\n")));
    SetDlgItemText(IDC_BOM_SUMMARY, summary);
    return TRUE;
}
