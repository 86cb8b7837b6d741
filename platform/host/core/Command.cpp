/*
 * Keeps an ordered list of what one command changed, as snapshots of objects or as delta objects,
 * and plays it back to undo or redo the command. Execute, Undo and Redo set the phase before they
 * call the virtual steps, and the recording methods accept new entries only in the doing phase.
 * Undo walks the list backwards and redo walks it forwards, so changes that build on one another
 * are taken back and repeated in step.
 */
#include "platform/host/core/Command.h"

#include <algorithm>

#include "platform/host/core/Assert.h"

BrevixCommand::BrevixCommand(IProject* project, IDesignEditorInstance* editorInstance, const AString& scriptModule)
    : context_(project, nullptr, editorInstance), scriptModule_(scriptModule) {}

BrevixCommand::BrevixCommand(const BrevixCommandContext& context, const AString& scriptModule)
    : context_(context), scriptModule_(scriptModule) {}

// A vector does not promise the order in which it destroys its elements, so they are popped one by
// one.
BrevixCommand::~BrevixCommand() {
    // Newest first, the reverse of recording.
    while (!records_.empty()) records_.pop_back();
    while (!infos_.empty()) infos_.pop_back();
}

void BrevixCommand::SetEditor(IEditor* editor) {
    context_ = BrevixCommandContext(context_.GetProject(), editor, context_.GetDesignInstance(), context_.GetText());
}

void BrevixCommand::AddObjectToUndo(MUndoableObject* object) {
    // Only while doing; code that runs again during undo or redo (notifications) may
    // register objects, which the records already cover.
    if (!object || !IsDo()) return;
    if (!recordedObjects_.insert(object).second) return;
    Record record;
    record.object = object;
    record.before.reset(object->MakeSnapshotForUndo());
    if (!record.before) {
        recordedObjects_.erase(object);  // an object that cannot be copied cannot be undone
        return;
    }
    records_.push_back(std::move(record));
}

void BrevixCommand::AddDeltaState(BrevixDeltaState* delta) {
    if (!delta) return;
    // This test comes before ownership is taken: a second unique_ptr on the same pointer would
    // destroy the change twice.
    if (recordedDeltas_.count(delta) != 0) return;  // already ours
    std::unique_ptr<BrevixDeltaState> owned(delta);
    // A change recorded while undoing or redoing cannot be played back in step with the
    // others: it stays in force and is released at once.
    if (!BRV_ASSERT_SRC("BrevixCommand", IsDo())) return;
    Record record;
    recordedDeltas_.insert(delta);
    record.delta = std::move(owned);
    records_.push_back(std::move(record));
}

bool BrevixCommand::AddDeltaStateIfUnique(BrevixDeltaState* delta) {
    if (!delta) return false;
    for (const Record& r : records_) {
        if (r.delta && (r.delta.get() == delta || r.delta->IsEquivalent(*delta))) {
            // A pointer that is already recorded belongs to its record, so only a different,
            // equivalent change is deleted here.
            if (r.delta.get() != delta) delete delta;
            return false;
        }
    }
    AddDeltaState(delta);
    return true;
}

void BrevixCommand::AddInfo(int key, BrevixCommandInfo* info) {
    if (info) infos_.emplace_back(key, std::unique_ptr<BrevixCommandInfo>(info));
}

BrevixCommandInfo* BrevixCommand::GetInfo(int key) const {
    for (const auto& [k, info] : infos_)
        if (k == key) return info.get();
    return nullptr;
}

void BrevixCommand::GetAllInfo(int key, std::vector<BrevixCommandInfo*>& infos) const {
    for (const auto& [k, info] : infos_)
        if (k == key) infos.push_back(info.get());
}

void BrevixCommand::UndoRecords() {
    for (auto it = records_.rbegin(); it != records_.rend(); ++it) {
        if (it->delta) {
            if (it->delta->IsStateChangeDone()) it->delta->UndoIt();
        } else if (it->object && it->before) {
            // The state to redo is captured at the first undo, just before it is overwritten. If a
            // command changed 5 to 8, before holds 5; undo stores 8 in after and assigns 5, and
            // redo assigns 8.
            if (!it->after) it->after.reset(it->object->MakeSnapshotForUndo());
            it->object->AssignForUndoFrom(*it->before);
        }
    }
}

void BrevixCommand::RedoRecords() {
    for (Record& r : records_) {
        if (r.delta) {
            if (!r.delta->IsStateChangeDone()) r.delta->RedoIt();
        } else if (r.object && r.after) {
            r.object->AssignForUndoFrom(*r.after);
        }
    }
}

bool BrevixCommand::UndoIt() {
    UndoRecords();
    return true;
}

bool BrevixCommand::RedoIt() {
    RedoRecords();
    return true;
}

bool BrevixCommand::Execute() {
    phase_ = kDoing;
    // A refusal leaves at once, with the records still in place; the caller plays them back
    // through RollBackRecords.
    if (!PreDoIt()) return false;
    if (!DoIt()) return false;
    PostDoIt();
    return true;
}

bool BrevixCommand::Undo() {
    phase_ = kUndoing;
    return UndoIt();
}

bool BrevixCommand::Redo() {
    phase_ = kRedoing;
    return RedoIt();
}

void BrevixCommand::RollBackRecords() {
    const Phase saved = phase_;
    // With the undoing phase set, an object registered by code that runs during playback is
    // ignored and not appended to the list being walked.
    phase_ = kUndoing;
    UndoRecords();
    phase_ = saved;
}
