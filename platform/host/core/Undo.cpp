#include "platform/host/core/Undo.h"

UndoableSnapshot* MUndoableObject::MakeSnapshotForUndo() { return Clone(); }

void MUndoableObject::AssignForUndoFrom(const UndoableSnapshot& snapshot) {
    // Snapshots are made by MakeSnapshotForUndo and owned by the command; Assign only reads them.
    if (auto* source = dynamic_cast<const MUndoableObject*>(&snapshot))
        if (source != this) Assign(const_cast<MUndoableObject*>(source));
}

bool MUndoableObject::IsEqualToSnapshot(const UndoableSnapshot&) const { return false; }
