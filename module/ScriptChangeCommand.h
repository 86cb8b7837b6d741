// A change that a design's script module makes, as one undoable command of the design:
// the change runs once when the command is done, undo and redo play back what it
// recorded, and the "Ports", "Excitations" and "Data" folders of the design's instances
// are brought in step after every step.
#pragma once

#include "platform/host/core/Command.h"

#include <functional>

class CCSCircuit;

class CScriptChangeCommand : public BrevixCommand {
public:
    CScriptChangeCommand(CCSCircuit* design, const AString& module, const AString& undoText,
                         std::function<bool(BrevixCommand*)> change);
    bool DoIt() override;
    bool UndoIt() override;
    bool RedoIt() override;
    AString GetUndoString() override { return m_undoText; }
    // Brings the "Ports", "Excitations" and "Data" folders of the design's instances in
    // step with its managers.
    static void SyncDesignFolders(CCSCircuit* design);

private:
    void SyncFolders() const { SyncDesignFolders(m_design); }

    CCSCircuit* m_design;
    AString m_undoText;
    std::function<bool(BrevixCommand*)> m_change;
};
