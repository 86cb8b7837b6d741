/*
 * Carries out the user's commands on one circuit instance and sets the enabled and checked state
 * of the matching menu items. The handlers share m_instance, which may be null, and reach the
 * design through its circuit, so a command without the object it needs does nothing. A toggle
 * handler flips a flag kept in the instance or the design, and its update handler reads that flag
 * back for the check mark. Handlers that open a dialog switch the MFC module state to the
 * instance's module first.
 */
#include "module/CSCircuitCmdTarget.h"

#include "module/CSCircuit.h"
#include "module/CSCircuitItem.h"
#include "module/DesignConversions.h"
#include "platform/host/core/Message.h"
#include "platform/host/design/DesignBase.h"
#include "platform/host/design/Desktop.h"
#include "platform/host/design/Factory.h"
#include "platform/host/design/ProjectTree.h"
#include "platform/host/nport/NportComponentLibrary.h"
#include "platform/mfc/Dialog.h"
#include "platform/mfc/ModuleState.h"
#include "platform/win/Registry.h"
#include "ui/elements/BillOfMaterialsDlg.h"
#include "ui/tools/DCDisplayOptionDlg.h"

// These texts are COM ProgIDs, looked up in the system's registration by exact name, so a changed
// text would no longer resolve.
const wchar_t* const CCSCircuitCmdTarget::kKreltProgId = L"BrevixKrelt.KreltScriptInterface";
const wchar_t* const CCSCircuitCmdTarget::kZarnProgId = L"ZarnExtractor.ScriptInterface";
const wchar_t* const CCSCircuitCmdTarget::kPellowProgId = L"Pellow.Application";

void CCSCircuitCmdTarget::AddSolutionOptions()
{
    CWnd().MessageBox(AString(L"Not inplemented yet!"));
}

void CCSCircuitCmdTarget::OnUpdateUpdateBias(CCmdUI* ui)
{
    // Stricter than the item that shows the bias: a subcircuit instance is refused here even when
    // it holds voltages or currents.
    if (ui) ui->Enable(m_instance && m_instance->IsTopLevelInstance() && m_instance->GetBiasShown());
}

void CCSCircuitCmdTarget::EditDCDisplayOptions()
{
    if (!m_instance) return;
    // Declared outside the block so that the switched module state ends with the dialog, before
    // ShowBiasPointInfo runs.
    INT_PTR result;
    {
        AFX_MANAGE_STATE(m_instance->GetModuleState());
        CDCDisplayOptionDlg dialog(m_instance, CDCDisplayOptionDlg::IDD, nullptr);
        result = dialog.DoModal();
    }
    if (result == IDOK) m_instance->ShowBiasPointInfo();
}

void CCSCircuitCmdTarget::OnUpdateAlways(CCmdUI* ui)
{
    if (ui) ui->Enable(TRUE);
}

// Designs, editors and properties ------------------------------------------------------------

void CCSCircuitCmdTarget::OnInsertSubcircuit()
{
    if (!m_instance) return;
    IDesktop* desktop = m_instance->GetInstanceDesktop();
    // The instance is selected in the project tree before the factory is asked to insert; without
    // a desktop or tree the insertion still goes ahead.
    if (CProjectTree* tree = desktop ? desktop->GetProjectTree() : nullptr) tree->SelectItem(m_instance);
    CCSCircuit* design = m_instance->GetCircuit();
    if (FactoryBase* factory = design ? design->GetFactory() : nullptr) factory->OnInsertDesign(m_instance);
}

void CCSCircuitCmdTarget::OnSchematicEditor()
{
    if (m_instance) m_instance->OpenSchematicEditor();
}

void CCSCircuitCmdTarget::OnLayoutEditor()
{
    if (m_instance) m_instance->OpenLayoutEditor();
}

void CCSCircuitCmdTarget::On3DViewer()
{
    if (!m_instance) return;
    // The design's 3-D layout editor is made on first use; it then follows the design's commands.
    if (CCSCircuit* design = m_instance->GetCircuit()) design->GetEditor3D();
    m_instance->OpenEditor(AString(L"layout3d"));
}

void CCSCircuitCmdTarget::OnCloseEditors()
{
    // Both steps need a design: an instance without one keeps its additional views open too.
    if (!m_instance || !m_instance->GetCircuit()) return;
    m_instance->GetCircuit()->DoCloseEditors(m_instance);
    m_instance->CloseAdditionalViews();
}

void CCSCircuitCmdTarget::OnDesignProperties()
{
    if (m_instance) m_instance->ShowDefinitionPropertyDialog(29, -1);
}

void CCSCircuitCmdTarget::OnPassedParameters()
{
    if (m_instance) m_instance->ShowPropDialog(29, -1);
}

void CCSCircuitCmdTarget::OnUpdatePassedParameters(CCmdUI* ui)
{
    if (!ui) return;
    ICircuitInstance* circuit = m_instance ? GetICircuitInstance(m_instance) : nullptr;
    ui->Enable(circuit && circuit->GetCircuit() && circuit->GetCircuit()->GetDesignParameters() != nullptr);
}

// Reports and solutions ----------------------------------------------------------------------

void CCSCircuitCmdTarget::OnAccumulateReports()
{
    CCSCircuit* design = m_instance ? m_instance->GetCircuit() : nullptr;
    if (!design) return;
    // The new mode is stored before it is applied to the reports. It belongs to the design, so
    // instances that share a design share the mode: from off, one call stores true and passes true
    // on, the next does both with false.
    const bool accumulate = !design->GetAccumulateMode();
    design->SetAccumulateMode(accumulate);
    design->AccumulateAllReports(accumulate);
}

void CCSCircuitCmdTarget::OnUpdateAccumulateReports(CCmdUI* ui)
{
    if (!ui) return;
    CCSCircuit* design = m_instance ? m_instance->GetCircuit() : nullptr;
    ui->Enable(design != nullptr);
    ui->SetCheck(design && design->GetAccumulateMode() ? 1 : 0);
}

void CCSCircuitCmdTarget::OnDeleteAllReports()
{
    CCSCircuit* design = m_instance ? m_instance->GetCircuit() : nullptr;
    // A design found here also proves m_instance non-null, so the calls below use it untested.
    if (!design) return;
    design->SetupVariableNameSpace(1, 1, 0, false);
    m_instance->RemoveAllReports(m_instance->GetResultsFolder());
}

void CCSCircuitCmdTarget::OnUpdateDeleteAllReports(CCmdUI* ui)
{
    if (ui) ui->Enable(m_instance && !m_instance->GetReports().empty());
}

void CCSCircuitCmdTarget::OnImportSolution()
{
    if (CCSCircuit* design = m_instance ? m_instance->GetCircuit() : nullptr) design->OnInsertNetworkSolutionData();
}

void CCSCircuitCmdTarget::OnEditOutputVariables()
{
    CCSCircuit* design = m_instance ? m_instance->GetCircuit() : nullptr;
    if (design) design->CreateOutputVarsAndGetDlgInfo(0, design->GetISolutionMgr(), m_instance);
}

// DC bias display ----------------------------------------------------------------------------

void CCSCircuitCmdTarget::OnShowDCBias()
{
    if (!m_instance) return;
    m_instance->SetBiasShown(!m_instance->GetBiasShown());
    m_instance->UpdateBiasDisplay(false);
}

void CCSCircuitCmdTarget::OnUpdateShowDCBias(CCmdUI* ui)
{
    if (!ui) return;
    // A top-level instance qualifies without any results. A subcircuit instance needs at least one
    // value: no node voltages but one branch current is enough.
    const bool enabled =
        m_instance && (m_instance->IsTopLevelInstance() || !m_instance->GetNodeVoltages().empty() ||
                       !m_instance->GetBranchCurrents().empty());
    ui->Enable(enabled);
    // The check also depends on enabled, so a set flag shows no check mark while the item is
    // disabled.
    ui->SetCheck(enabled && m_instance->GetBiasShown() ? 1 : 0);
}

void CCSCircuitCmdTarget::OnUpdateBias()
{
    if (m_instance) m_instance->UpdateBiasDisplay(true);
}

// Bill of materials and linked N-port models -------------------------------------------------

void CCSCircuitCmdTarget::OnBillOfMaterials()
{
    if (!m_instance) return;
    // The macro declares a local object, so the state holds until the method returns and outlasts
    // the dialog, which is destroyed first.
    AFX_MANAGE_STATE(m_instance->GetModuleState());
    CBillOfMaterialsDlg dialog(m_instance, nullptr);
    dialog.DoModal();
}

// Success means only that the ProgID is registered: the lookup fills a class identifier that is
// then dropped, and no program is started.
void CCSCircuitCmdTarget::EnableIfRegistered(CCmdUI* ui, const wchar_t* progId)
{
    CLSID clsid{};
    if (ui) ui->Enable(SUCCEEDED(CLSIDFromProgID(progId, &clsid)));
}

// Creates a linked model for the command, lets the user edit it, then turns it into a component
// definition and places that. This method owns the model throughout; the library receives it by
// reference, and it is destroyed on return whether or not a component was placed.
void CCSCircuitCmdTarget::InsertLinkedNport(int command)
{
    CCSCircuit* design = m_instance ? m_instance->GetCircuit() : nullptr;
    if (!design) return;
    CNportComponentLibrary& library = GetNportComponentLibrary();
    std::unique_ptr<CDynamicNportDataObject> model = CNportComponentLibrary::CreateLinkedModel(command);
    if (!model) return;
    // The name is generated before the dialog opens, so the model already has one while the user
    // edits it.
    model->AutoGenerateName(true);
    bool accepted = false;
    {
        AFX_MANAGE_STATE(m_instance->GetModuleState());
        accepted = model->ShowBaseComponentDialog();
    }
    if (!accepted) {
        // Cancelled: the model goes, and the desktop's messages belong to this instance again.
        model.reset();
        IDesktop* desktop = m_instance->GetInstanceDesktop();
        if (desktop && desktop->GetMessageHandler())
            desktop->GetMessageHandler()->SetCurrentContext(
                BrevixCommandContext(design->GetIProject(), nullptr, m_instance->GetIDesignEditorInstance(), AString()));
        return;
    }
    // A null definition places nothing, and the method ends without a message of its own.
    if (const IComponentDef* def = library.CreateComponentDefinition(*model))
        design->PlaceNportComponent(def, m_instance->GetIDesignEditorInstance());
}
