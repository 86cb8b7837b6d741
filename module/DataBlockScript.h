// The script modules "DataBlock" and "SimSetup" of a circuit design: automation adds, edits,
// renames, removes and lists the blocks of the design's data-block manager or of its setup
// manager (option blocks and alter blocks) through them, each change one undoable command.
#pragma once

#include "platform/host/design/DesignBase.h"

class CCSCircuit;
class CCSDataBlockMgr;

// The value fields of every setup kind (COrvelSimSetup::GetValueTexts), one a line: "setup
// ADDCOMMAND FIELD KIND [optional]", FIELD with blanks as '-', KIND the unit type's name,
// "Number" for a finite number of any kind or "Count" for a whole number, "optional" when an
// empty text states none; last for each kind the values of
// its sweeps ("sweep-value Number": a frequency for a frequency variable).
AString ListSetupValueFields(CCSCircuit* design);
// The same fields as lines of the field table ("field setup-ADDCOMMAND FIELD KIND range=...
// empty=... names=..."; FieldLine).
AString ListSetupFieldTable(CCSCircuit* design);

class CDataBlockScript : public IScriptModule {
public:
    // `setups`: the manager is the setup manager, whose kinds are option and alter blocks.
    CDataBlockScript(CCSCircuit* design, CCSDataBlockMgr* manager, bool setups = false)
        : m_design(design), m_manager(manager), m_setups(setups) {}

    // Commands: "List"; "Add..." (one block argument, e.g. "AddTemperatureDataBlock");
    // "Edit..." (name, block argument); "Rename" (name, new name); "Remove" (name);
    // "EditCosimulationOptions" (the block "CosimulationOptions" of the new overrides) and
    // "CosimulationText" (their ".OPTIONS" line, as the design's netlist gets it). The setup
    // manager's kinds are "AddAnalysisOptions"/"EditAnalysisOptions" and "AddAlterBlock"/
    // "EditAlterBlock"; there "OptionsText" (name, option group) gives an option block's
    // ".OPTIONS" lines for a setup of that group and "AlterText" (name) an alter block's
    // ".alter" sections; "AddHB1Tone"/"EditHB1Tone" add and edit one-tone harmonic-balance
    // setups, "AddHBnTone"/"EditHBnTone" N-tone ones, "AddEnvelopeSetup"/"EditEnvelopeSetup"
    // envelope setups, "AddLinearNetworkAnalysis"/"EditLinearNetworkAnalysis" linear network
    // ones, "AddTVNoise"/"EditTVNoise" time-varying noise ones, "AddPXFSetup"/"EditPXFSetup"
    // transfer-function ones and the oscillator kinds by the commands they answer
    // (COscillatorSetup and the other two; the argument is the kind's stored block, sweeps
    // included), and "Wizard", "WizardEdit" and "Netlist" are the setups' own (SetupScript.h).
    // A change the manager refuses fails with the refusing command's text (for instance
    // "The name 'X' is taken"); nothing changes and nothing is recorded.
    bool RunScriptCommand(const AString& command, const std::vector<ScriptArgInfo>& arguments, AString& output,
                          AString& error) override;

private:
    IDesignInstance* Instance();

    CCSCircuit* m_design;
    CCSDataBlockMgr* m_manager;
    bool m_setups;
};
