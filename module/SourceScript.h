// The script module "Source" of a circuit design: automation places source components
// (which get their model keyword and required parameters), attaches new port sources to
// ports, changes, renames and removes sources, each change one undoable command; and
// lists the design's sources.
#pragma once

#include "platform/host/design/DesignBase.h"

#include <functional>

class CCSCircuit;
class CCSSource;

class CSourceScript : public IScriptModule {
public:
    explicit CSourceScript(CCSCircuit* design) : m_design(design) {}

    // Commands: "PlaceSource" (component name, model keyword, net, net); "AddPortSource"
    // (port, model keyword[, source name]); "SetProperty" (source, property, text);
    // "DeleteProperty" (source, property); "Rename" (source, new name); "Remove" (source);
    // "List". The recorded commands of the design's source commands play back as well:
    // "ChangeSourceProperty" (name, edit), "RenameSource" (name, new name), "DeleteSource"
    // (name).
    bool RunScriptCommand(const AString& command, const std::vector<ScriptArgInfo>& arguments, AString& output,
                          AString& error) override;

private:
    // The source of that name, or null with `error` set.
    CCSSource* FindSource(const AString& name, AString& error) const;
    // Runs the change as one undoable command of the design with that undo text.
    bool RunCommand(const AString& undoText, std::function<bool(BrevixCommand*)> change);
    // Edits a copy of the source and commits it as one command.
    bool EditSource(CCSSource* source, std::function<bool(CCSSource&)> edit, AString& error);

    CCSCircuit* m_design;
};
