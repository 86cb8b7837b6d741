// The script module "DataBlock" of a circuit design: automation adds, edits, renames,
// removes and lists the design's data blocks through it, each change one undoable command.
#pragma once

#include "platform/host/design/DesignBase.h"

class CCSCircuit;
class CCSDataBlockMgr;

class CDataBlockScript : public IScriptModule {
public:
    CDataBlockScript(CCSCircuit* design, CCSDataBlockMgr* manager) : m_design(design), m_manager(manager) {}

    // Commands: "List"; "Add..." (one block argument, e.g. "AddTemperatureDataBlock");
    // "Edit..." (name, block argument); "Rename" (name, new name); "Remove" (name).
    bool RunScriptCommand(const AString& command, const std::vector<ScriptArgInfo>& arguments, AString& output,
                          AString& error) override;

private:
    IDesignInstance* Instance();

    CCSCircuit* m_design;
    CCSDataBlockMgr* m_manager;
};
