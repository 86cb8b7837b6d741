// The undoable commands that change a circuit design's settings from the user interface:
// the integration method, the run-ERC flag, the S-parameter definition, and the DC bias
// display of a design instance. The caller hands them to the design's ExecCommand.
#pragma once

#include "platform/host/core/Command.h"

#include <vector>

class CCSCircuit;
class CCSCircuitItem;
class DesignInstanceBase;
class IOrvelDesign;

// Time-to-spectral-domain method of the design (0 "Fourier Integration", 1 "FFT"). Results
// post-processed with the old method are marked for post-processing again.
class ChangeIntegrationTypeCmd : public BrevixCommand {
public:
    ChangeIntegrationTypeCmd(DesignInstanceBase* instance, int newMethod, int oldMethod);

    // A design that is not a product design is reported ("design") and the command fails.
    bool DoIt() override;
    bool UndoIt() override;
    bool RedoIt() override;
    AString GetUndoString() override { return L"IntegrationType"; }
    AString GetScriptCommand() override { return L"IntegrationType"; }
    // The old method, then the new one.
    void GetScriptArguments(std::vector<ScriptArgInfo>& arguments) override;

private:
    IOrvelDesign* GetDesign() const;

    DesignInstanceBase* m_instance;
    int m_new;
    int m_old;
};

// A flag of the circuit design; the solutions are invalidated when it is set. The value it
// had before is restored on undo.
class CircuitFlagCmd : public BrevixCommand {
public:
    bool DoIt() override;
    bool UndoIt() override;
    bool RedoIt() override;
    void GetScriptArguments(std::vector<ScriptArgInfo>& arguments) override;

protected:
    CircuitFlagCmd(DesignInstanceBase* instance, bool value, const char* source);
    virtual bool GetFlag(const CCSCircuit& design) const = 0;
    virtual void SetFlag(CCSCircuit& design, bool value) const = 0;

private:
    CCSCircuit* GetDesign() const;

    DesignInstanceBase* m_instance;
    bool m_new;
    bool m_old = false;
    bool m_done = false;
    const char* m_source;
};

class ChangeRunERCCmd : public CircuitFlagCmd {
public:
    ChangeRunERCCmd(DesignInstanceBase* instance, bool value);
    AString GetUndoString() override { return L"RunERCBeforeSimulation"; }
    AString GetScriptCommand() override { return L"RunERCBeforeSimulation"; }

protected:
    bool GetFlag(const CCSCircuit& design) const override;
    void SetFlag(CCSCircuit& design, bool value) const override;
};

class ChangeSparamDefinitionCmd : public CircuitFlagCmd {
public:
    ChangeSparamDefinitionCmd(DesignInstanceBase* instance, bool value);
    AString GetUndoString() override { return L"UseCircuitSparameterDefinition"; }
    AString GetScriptCommand() override { return L"UseCircuitSparameterDefinition"; }

protected:
    bool GetFlag(const CCSCircuit& design) const override;
    void SetFlag(CCSCircuit& design, bool value) const override;
};

// Shows the DC bias values of a design instance in a display mode (0 none, 1 voltages,
// 2 currents, 3 both). Undo and redo swap the instance's label lists with the saved ones
// and restore the mode and the bias-shown switch; labels are not placed again.
class DisplayBiasPointInfoCmd : public BrevixCommand {
public:
    DisplayBiasPointInfoCmd(int mode, CCSCircuitItem* instance);

    bool DoIt() override;
    bool UndoIt() override;
    bool RedoIt() override;
    AString GetUndoString() override { return L"Display Bias Point Info"; }
    AString GetScriptCommand() override { return L"DisplayBiasPointInfo"; }
    void GetScriptArguments(std::vector<ScriptArgInfo>& arguments) override;

    int GetNewMode() const { return m_newMode; }
    int GetOldMode() const { return m_oldMode; }

private:
    // Gives the instance the saved lists and keeps its current ones instead.
    void SwapLabels();

    int m_newMode;
    int m_oldMode = 0;
    CCSCircuitItem* m_instance;
    std::vector<int> m_voltageLabels;
    std::vector<int> m_currentLabels;
    bool m_shownBefore = false;
    bool m_shownAfter = false;
};
