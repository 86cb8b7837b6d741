// Stand-in for the host's command processing behind DesignBase::ExecCommand: runs
// commands, keeps the undo and redo histories and the record of script commands.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/host/core/Command.h"

// One executed command as a script would repeat it.
struct ScriptCommandRecord {
    AString module;
    AString command;
    std::vector<ScriptArgInfo> arguments;
};

// Owns the commands it executes. A project keeps one; it must be cleared (or destroyed)
// before the objects and lists its commands refer to. User-interface thread only.
class CommandProcessor {
public:
    CommandProcessor() = default;
    ~CommandProcessor();
    CommandProcessor(const CommandProcessor&) = delete;
    CommandProcessor& operator=(const CommandProcessor&) = delete;

    // Runs the command (PreDoIt, DoIt, PostDoIt) and takes ownership of it.
    // - Success: the redo history is destroyed, the command joins the undo history
    //   (a non-undoable command is destroyed instead, with the whole history, since
    //   what it changed cannot be undone in step with it), and its script command is
    //   recorded when it has one and is scriptable.
    // - Failure: what the command recorded is rolled back, the command is destroyed and
    //   nothing else changes. Answers the command's result; null answers false.
    // Commands executed from inside another command's do step join the history before
    // it. While undoing or redoing no command can be executed (false).
    bool ExecCommand(BrevixCommand* command);
    // The error code and text of the last command ExecCommand refused (0 and empty when it
    // gave none, or when the last command was done).
    long GetLastErrorCode() const { return lastErrorCode_; }
    const AString& GetLastErrorText() const { return lastErrorText_; }
    // Runs the command as a script asks for it: 0 when it was done; else the command's own
    // error code with its text in `error`, or, when it refused without one, 515 with its
    // undo text and "failed".
    long ExecCommandForScript(BrevixCommand* command, AString& error);

    bool CanUndo() const { return !undo_.empty(); }
    bool CanRedo() const { return !redo_.empty(); }
    // Undoes the newest command (it moves to the redo history) / redoes the newest undone.
    bool Undo();
    bool Redo();
    AString GetUndoText() const;  // undo text of the command Undo would undo, empty when none
    AString GetRedoText() const;
    size_t GetUndoCount() const { return undo_.size(); }
    size_t GetRedoCount() const { return redo_.size(); }
    // Destroys both histories (redo first, then undo, newest first).
    void ClearHistory();
    // What the commands act on was changed without a command (a change the history does not
    // hold): the undone commands are destroyed, as redoing one would play its own values over
    // the change; the undo history stays. Nothing while a command is being done, undone or
    // redone: what changes then is that command's. Answers whether undone commands went.
    bool NoteChangeOutside();
    // Whether a command is being done, undone or redone.
    bool IsBusy() const { return depth_ > 0 || replaying_; }
    // How often the history moved: outer commands done, undos and redos, one each.
    size_t GetMoves() const { return moves_; }
    // Keeps at most `limit` commands for undo (0: no limit); the oldest are destroyed.
    void SetUndoLimit(size_t limit);

    // Called after each command done (a command run inside another's do step is covered by
    // the call for the outer one), undone or redone; not for a command that failed.
    void SetChangeListener(std::function<void()> listener) { listener_ = std::move(listener); }
    // Called whenever what the history holds has settled and before anything it drops is
    // destroyed: after each outer command done or refused (its records rolled back first),
    // undone or redone. Whoever shows the objects the commands move in and out of the
    // design's lists follows the lists here, so nothing shown is one a command holds.
    void SetSettleListener(std::function<void()> listener) { settleListener_ = std::move(listener); }

    const std::vector<ScriptCommandRecord>& GetScriptRecord() const { return script_; }
    void ClearScriptRecord() { script_.clear(); }

private:
    void DestroyRedo();
    void TrimUndo();
    void Changed()
    {
        if (listener_) listener_();
    }
    void Settled()
    {
        if (settleListener_) settleListener_();
    }

    std::vector<std::unique_ptr<BrevixCommand>> undo_;  // oldest first
    std::vector<std::unique_ptr<BrevixCommand>> redo_;  // the next to redo last
    std::vector<ScriptCommandRecord> script_;
    size_t limit_ = 0;
    size_t moves_ = 0;
    long lastErrorCode_ = 0;
    AString lastErrorText_;
    bool replaying_ = false;
    int depth_ = 0;  // commands being done, the outer one included
    std::function<void()> listener_;
    std::function<void()> settleListener_;
};
