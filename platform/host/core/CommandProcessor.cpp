/*
 * Runs commands and moves them between two stacks: a finished undoable command goes on the undo
 * list, Undo moves the newest one to the redo list and Redo moves it back. A command that fails is
 * rolled back and destroyed. Nested commands are counted in depth_, and replaying_ bars new
 * commands during playback. Listeners hear that the lists have settled before dropped commands are
 * destroyed.
 */
#include "platform/host/core/CommandProcessor.h"

#include "platform/host/core/Assert.h"

CommandProcessor::~CommandProcessor() { ClearHistory(); }

void CommandProcessor::DestroyRedo() {
    // Take the commands out first: destroying one may run code that looks at the history.
    // Newest first: the front of the redo list was undone first, so it is the newest.
    std::vector<std::unique_ptr<BrevixCommand>> doomed;
    doomed.swap(redo_);
    for (auto& command : doomed) command.reset();
}

void CommandProcessor::ClearHistory() {
    DestroyRedo();
    std::vector<std::unique_ptr<BrevixCommand>> doomed;
    doomed.swap(undo_);
    while (!doomed.empty()) doomed.pop_back();
}

bool CommandProcessor::NoteChangeOutside() {
    if (IsBusy() || redo_.empty()) return false;
    // What is shown of the lists follows them before the commands that hold objects go.
    Settled();
    DestroyRedo();
    return true;
}

void CommandProcessor::TrimUndo() {
    if (limit_ == 0 || undo_.size() <= limit_) return;
    std::vector<std::unique_ptr<BrevixCommand>> doomed;
    // With a limit of 3 and 5 commands the excess is 2: entries 0 and 1 leave the list first, then
    // entry 1 is destroyed before entry 0.
    const size_t excess = undo_.size() - limit_;
    for (size_t i = 0; i < excess; ++i) doomed.push_back(std::move(undo_[i]));
    undo_.erase(undo_.begin(), undo_.begin() + static_cast<std::ptrdiff_t>(excess));
    while (!doomed.empty()) doomed.pop_back();
}

void CommandProcessor::SetUndoLimit(size_t limit) {
    limit_ = limit;
    TrimUndo();
}

long CommandProcessor::ExecCommandForScript(BrevixCommand* command, AString& error)
{
    // The text is read first because ExecCommand takes the command over and may have destroyed it
    // on return.
    const AString undoText = command ? command->GetUndoString() : AString();
    if (ExecCommand(command)) return kCmdSuccess;
    if (lastErrorCode_ != 0) {
        error = lastErrorText_;
        return lastErrorCode_;
    }
    // A null command ends here too, with no error code, and reports "The command failed".
    error = (undoText.IsEmpty() ? AString(L"The command") : undoText) + AString(L" failed");
    return kCmdNotFound;
}

bool CommandProcessor::ExecCommand(BrevixCommand* raw) {
    // Ownership is taken before the checks, so a command refused during playback is destroyed as
    // well.
    std::unique_ptr<BrevixCommand> command(raw);
    lastErrorCode_ = 0;
    lastErrorText_.clear();
    if (!command) return false;
    if (!BRV_ASSERT_SRC("CommandProcessor", !replaying_)) return false;
    // An outer command raises the depth from 0 to 1 and one run inside it from 1 to 2 and back to
    // 1. The inner one thus skips the listeners, and the outer one calls them once back at 0.
    ++depth_;
    const bool done = command->Execute();
    --depth_;
    if (!done) {
        lastErrorCode_ = command->GetErrorCode();
        lastErrorText_ = command->GetErrorText();
        command->RollBackRecords();
        if (depth_ == 0) Settled();
        return false;
    }
    if (depth_ == 0) Settled();
    DestroyRedo();
    if (command->IsScriptable()) {
        ScriptCommandRecord record;
        record.command = command->GetScriptCommand();
        if (!record.command.empty()) {
            record.module = command->GetScriptModule();
            command->GetScriptArguments(record.arguments);
            script_.push_back(std::move(record));
        }
    }
    if (command->IsUndoable()) {
        undo_.push_back(std::move(command));
        TrimUndo();
    } else {
        // The newest command goes before the older history. An outer command still running is in
        // neither list yet, so clearing them does not destroy it.
        command.reset();
        ClearHistory();
    }
    if (depth_ == 0) {
        ++moves_;
        Changed();
    }
    return true;
}

bool CommandProcessor::Undo() {
    if (undo_.empty() || replaying_) return false;
    std::unique_ptr<BrevixCommand> command = std::move(undo_.back());
    undo_.pop_back();
    replaying_ = true;
    const bool ok = command->Undo();
    replaying_ = false;
    // The command changes lists even when its Undo answered false; that result is only passed on.
    redo_.push_back(std::move(command));
    ++moves_;
    Settled();
    Changed();
    return ok;
}

bool CommandProcessor::Redo() {
    if (redo_.empty() || replaying_) return false;
    std::unique_ptr<BrevixCommand> command = std::move(redo_.back());
    redo_.pop_back();
    replaying_ = true;
    const bool ok = command->Redo();
    replaying_ = false;
    undo_.push_back(std::move(command));
    ++moves_;
    Settled();
    // Lowering the limit trims the undo list alone, so a redo can exceed it: with a limit of 2,
    // two commands to undo and one to redo, the list reaches 3 and the oldest goes.
    TrimUndo();
    Changed();
    return ok;
}

AString CommandProcessor::GetUndoText() const { return undo_.empty() ? AString() : undo_.back()->GetUndoString(); }

AString CommandProcessor::GetRedoText() const { return redo_.empty() ? AString() : redo_.back()->GetUndoString(); }
