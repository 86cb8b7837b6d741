// The undoable commands of the setup manager's blocks (analysis setups, solution-option
// sets and alter blocks): the data-block commands plus the host-side setups that follow.
#pragma once

#include <cstddef>
#include <memory>

#include "module/DataBlockCommands.h"

class OrvelSimulationSetup;
class OrvelSolutionMgr;

// Undoing the add takes the setup's host-side setup away with it; redo brings it back under
// the same id.
class COrvelAddSimSetupCmd : public CAddDataBlockCmd {
public:
    using CAddDataBlockCmd::CAddDataBlockCmd;
    ~COrvelAddSimSetupCmd() override;
    bool DoIt() override;
    bool UndoIt() override;
    bool RedoIt() override;

private:
    OrvelSolutionMgr* Solutions() const;
    std::unique_ptr<OrvelSimulationSetup> m_hostSetup;
};

// The removed block stays with the command until it is discarded; undo puts it back and
// gives a setup its host-side setup again under the same id.
class COrvelRemoveSimSetupCmd : public CRemoveDataBlockCmd {
public:
    using CRemoveDataBlockCmd::CRemoveDataBlockCmd;
    ~COrvelRemoveSimSetupCmd() override = default;
    bool DoIt() override;
    // The block returns to the place in the list it was removed from.
    bool UndoIt() override;

private:
    size_t m_position = 0;
};

// A name taken by another block fails the command: nothing changes and nothing is recorded.
class COrvelRenameSimSetupCmd : public CRenameDataBlockCmd {
public:
    COrvelRenameSimSetupCmd(IDesignInstance* instance, CDataBlock* block, CCSDataBlockMgr* manager,
                            const AString& newName)
        : CRenameDataBlockCmd(instance, block, manager, newName), m_target(newName)
    {
    }
    ~COrvelRenameSimSetupCmd() override = default;
    bool DoIt() override;

private:
    AString m_target;
};

// Takes ownership of the edited copy.
class COrvelEditSimSetupCmd : public CEditDataBlockCmd {
public:
    using CEditDataBlockCmd::CEditDataBlockCmd;
    ~COrvelEditSimSetupCmd() override = default;
    bool DoIt() override;
};
