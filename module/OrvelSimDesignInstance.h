// The product's design instance: the circuit instance base with the product's icon,
// context menus, "Data" folder menu, "Analysis" folder menu and command target.
#pragma once

#include "module/CSCircuitCmdTarget.h"
#include "module/CSCircuitItem.h"
#include "module/CircuitOptionsTarget.h"

#include <memory>

class BaseSimulationSetup;
class COrvelSimDesign;
class SolutionVariationKey;
class VariableServer;

// The command target of the product's design instance; its commands come with the
// design-instance commands.
class COrvelSimDesignInstanceCmdTarget : public CCSCircuitCmdTarget {
public:
    using CCSCircuitCmdTarget::CCSCircuitCmdTarget;
};

class COrvelSimDesignInstance : public CCSCircuitItem, public ICircuitOptionsTarget {
public:
    // (design, instance name, second text, parent tree item, creating command, initialise)
    COrvelSimDesignInstance(CCSCircuit* design, const AString& name, const AString& text, IItem* parent,
                            BrevixCommand* command, bool initialize);
    ~COrvelSimDesignInstance() override;

    AFX_MODULE_STATE* GetModuleState() override;
    // "Analysis" takes menu 503; the other folders the base's menus.
    void InsertFolderMenu(AFolder* folder, CMenu& menu, int position) override;

    // ".global" with the global nets of this instance and its sub-instances (other than
    // "0"), then one ".connect" per pair of names that one net carries; empty without any.
    AString GetGlobalNetText(IProductNetlist* netlist) override;

    // The netlist of a run: units written, variation values used when `optionKind` is not 0
    // (the key names them), the dialect made for the run's setup; each warning is posted as
    // message 24464/24008. The run's setup then puts its analysis statements in front of
    // the final ".end". False when there were warnings.
    bool BuildNetlist(AString& text, int optionKind, SolutionVariationKey* key, VariableServer* variables,
                      BaseSimulationSetup* setup = nullptr);

    // The instance's data in its block: the DC display options' "DCDisplayOption" block
    // (the bias-shown switch is not kept). Reading answers the options' result, or
    // kReadMissing with the options untouched when the block has none.
    io::ReadError ReadInstanceData(const io::CBlock& block) override;
    bool WriteInstanceData(io::CBlock& block) override;

    // ICircuitOptionsTarget: the design's settings and the undoable commands that change them.
    AString GetDesignName() const override;
    bool GetSparamDefinition() const override;
    int GetIntegrationMethod() const override;
    bool GetRunERC() const override;
    bool GetDynLinkOutputVars() const override;
    BrevixCommand* MakeChangeSparamDefinitionCmd(bool value) override;
    BrevixCommand* MakeChangeIntegrationTypeCmd(int value, int oldValue) override;
    BrevixCommand* MakeChangeRunERCCmd(bool value) override;
    bool ExecCommand(BrevixCommand* command) override;

    COrvelSimDesign* GetOrvelSimDesign() const;
    COrvelSimDesignInstanceCmdTarget* GetProductCmdTarget() const { return m_target.get(); }

private:
    std::unique_ptr<COrvelSimDesignInstanceCmdTarget> m_target;
};
