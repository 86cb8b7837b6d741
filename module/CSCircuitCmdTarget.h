// The command target of a circuit design instance: the design-level commands every circuit
// design offers (sub-designs, editors, properties and passed parameters, reports, solution
// import, output variables, the DC bias display, the bill of materials, linked N-port
// models) and the hooks a product's target fills in, which the project-tree folders' commands
// reach as well. It has no message map of its own: the product's map binds its handlers.
#pragma once

#include "platform/mfc/CmdTarget.h"

class CCSCircuitItem;

class CCSCircuitCmdTarget : public CCmdTarget {
public:
    explicit CCSCircuitCmdTarget(CCSCircuitItem* instance = nullptr) : m_instance(instance) {}
    void SetDesignInstance(CCSCircuitItem* instance) { m_instance = instance; }
    CCSCircuitItem* GetDesignInstance() const { return m_instance; }

    // Hooks.
    virtual void AddSolutionSetup() = 0;
    // A circuit instance without a product override says so in a message box.
    virtual void AddSolutionOptions();
    virtual void ReservedFolderHook() {}
    virtual void AddSubstrateDefinition() {}
    // "Update" of the bias display: enabled for a top-level instance whose bias is shown.
    virtual void OnUpdateUpdateBias(CCmdUI* ui);
    // The generic DC display options dialog (340); on OK the bias is shown again.
    virtual void EditDCDisplayOptions();

    // The ProgIDs of the automation servers behind the three linked N-port models.
    static const wchar_t* const kKreltProgId;
    static const wchar_t* const kZarnProgId;
    static const wchar_t* const kPellowProgId;

protected:
    // Handlers the product's message map binds.
    void OnInsertSubcircuit();
    void OnSchematicEditor();
    void OnLayoutEditor();
    void OnCloseEditors();
    void OnDesignProperties();
    void OnPassedParameters();
    void OnUpdatePassedParameters(CCmdUI* ui);
    void On3DViewer();
    void OnAccumulateReports();
    void OnUpdateAccumulateReports(CCmdUI* ui);
    void OnDeleteAllReports();
    void OnUpdateDeleteAllReports(CCmdUI* ui);
    void OnImportSolution();
    void OnEditOutputVariables();
    void OnShowDCBias();
    void OnUpdateShowDCBias(CCmdUI* ui);
    void OnUpdateBias();
    void OnUpdateBiasState(CCmdUI* ui) { OnUpdateUpdateBias(ui); }
    void OnBillOfMaterials();
    void OnInsertKreltNport() { InsertLinkedNport(34232); }
    void OnInsertZarnModel() { InsertLinkedNport(34235); }
    void OnInsertPellowModel() { InsertLinkedNport(55543); }
    void OnUpdateInsertKreltNport(CCmdUI* ui) { EnableIfRegistered(ui, kKreltProgId); }
    void OnUpdateInsertZarnModel(CCmdUI* ui) { EnableIfRegistered(ui, kZarnProgId); }
    void OnUpdateInsertPellowModel(CCmdUI* ui) { EnableIfRegistered(ui, kPellowProgId); }
    // An explicit handler that enables its command.
    void OnUpdateAlways(CCmdUI* ui);

private:
    static void EnableIfRegistered(CCmdUI* ui, const wchar_t* progId);
    // The linked model of the command's kind: made, named and set up in its dialog; on OK a
    // component of it is placed in the schematic, on Cancel nothing remains of it.
    void InsertLinkedNport(int command);

    CCSCircuitItem* m_instance;
};
