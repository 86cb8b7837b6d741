// The project-tree rows of the setup manager's blocks under a design instance's "Analysis"
// folder: COrvelSetupUIItem, the base of every setup-like row (its context menu and its
// manager), and COrvelSimSetupItem, the row of one analysis setup, which also owns the
// setup's noise-contributor viewer.
#pragma once

#include "module/DataBlockItem.h"
#include "ui/tools/NoiseContributorDlgOwner.h"

class BrevixCommand;
class COrvelSimSetup;

class COrvelSetupUIItem : public CDataBlockItem {
public:
    COrvelSetupUIItem(CCSCircuitItem* instance, CDataBlock* block) : CDataBlockItem(instance, block) {}

    // The entries of the menu GetContextMenuId names (nothing for -1); the design
    // instance's command target handles them. A menu that cannot be loaded is reported
    // with message 34506.
    void InsertRightClickMenuItems(CMenu& menu, std::vector<CCmdTarget*>& targets) override;
    // The block's own manager: the design's setup manager.
    CCSDataBlockMgr* GetDataBlockMgr() override;

    // The menu resource of the row's context menu, or -1 for none.
    virtual int GetContextMenuId() { return -1; }
    // The row's block as a setup (options blocks are setups too), or null.
    COrvelSimSetup* GetSetup() const;

protected:
    // Runs the command through the design's command processor (the instance's design, or
    // the manager's without an instance); false, and the command destroyed, without one.
    bool ExecCommand(BrevixCommand* command);
    // Shows a text in a desktop message box with an OK button.
    void ShowMessage(const AString& text);
};

class COrvelSimSetupItem : public COrvelSetupUIItem, public NoiseContributorDlgOwner {
public:
    COrvelSimSetupItem(CCSCircuitItem* instance, COrvelSimSetup* setup);
    // Closes the noise-contributor viewer first.
    ~COrvelSimSetupItem() override;

    // The setup wizard on the setup (product design instances only).
    void OnDoubleClickItem() override;
    // Closes the viewer, then removes the setup through one undoable command.
    void OnDeleteItem() override;
    // An empty name, a name another block has (message 34513) or a name the setup-name
    // rules refuse (their message) runs no command and answers false; otherwise one
    // undoable rename. The setup's own name unchanged runs nothing and answers true.
    bool OnRenameItem(const AString& name, bool flag) override;
    // Menu 506: analyze, browse netlist, export solution, log file, noise contributors and
    // the Monte Carlo plot of the setup.
    int GetContextMenuId() override { return kContextMenuId; }

    static constexpr int kContextMenuId = 506;
};
