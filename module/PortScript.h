// The script module "Port" of a circuit design: automation places interface-port
// components on the design's schematic and adds their ports, removes them, changes their
// settings and edits them in the port dialog, each change one undoable command; and lists
// the design's ports.
#pragma once

#include "platform/host/design/DesignBase.h"

#include <functional>
#include <memory>

class CCSCircuit;
class CCSPort;
class CSpiceDefinitionLibrary;

class CPortScript : public IScriptModule {
public:
    explicit CPortScript(CCSCircuit* design);
    ~CPortScript() override;

    // Commands: "PlacePort" (name, net); "RemovePort" (name); "SetImpedance" (name, real,
    // imaginary); "SetRefNode" (name, node or empty); "SetSymbol" (name, 0 or 1);
    // "AddSource" (name, source name: attached as the next source); "RemoveSource" (name,
    // source number); "SetNoise" (name, "on" with an optional temperature, or "off");
    // "AddTuner" (name, tuner name, kind word or index, values...: a new load-pull tuner
    // block named by the port); "Template" (name: the port's netlist template);
    // "EditPort" (name: the port dialog on an edit copy, committed when it ends with OK);
    // "List". The recorded commands of the design's port commands play back as well:
    // "ChangePortProperty" (name, edit), "RenamePort" (name, new name), "DeletePort"
    // (name), "ImportSpiceData" (component name, file: a definition of the design's SPICE
    // library); "SpiceDefinitions" lists that library.
    bool RunScriptCommand(const AString& command, const std::vector<ScriptArgInfo>& arguments, AString& output,
                          AString& error) override;

private:
    // The port of that name, or null with `error` set.
    CCSPort* FindPort(const AString& name, AString& error) const;
    // Runs the change as one undoable command of the design with that undo text.
    bool RunCommand(const AString& undoText, std::function<bool(BrevixCommand*)> change);
    // The recorded port commands; false when `command` is none of them (`handled` false).
    bool RunRecordedCommand(const AString& command, const std::vector<ScriptArgInfo>& args, AString& output,
                            AString& error, bool& handled);

    CCSCircuit* m_design;
    // The component definitions imported from SPICE files for the design.
    std::unique_ptr<CSpiceDefinitionLibrary> m_spiceLibrary;
};
