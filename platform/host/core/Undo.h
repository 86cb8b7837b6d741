// Stand-ins for the host's undo building blocks: snapshots (UndoableSnapshot), objects with
// an undo state (Undoable, MUndoableObject) and recorded changes (BrevixDeltaState).
#pragma once

// A saved state of an undoable object; the object itself knows how to go back to it.
class UndoableSnapshot {
public:
    virtual ~UndoableSnapshot() = default;
};

// The undo state every undoable object carries: whether it is currently taken out of
// the design by a command (it then lives on in that command's undo record).
class Undoable {
public:
    virtual ~Undoable() = default;

    void SetUndoableDeleted(bool deleted) { deleted_ = deleted; }
    bool IsUndoableDeleted() const { return deleted_; }

protected:
    Undoable() = default;
    Undoable(const Undoable&) = default;
    Undoable& operator=(const Undoable&) = default;

private:
    bool deleted_ = false;
};

// An object whose whole state can be copied (Clone, Assign); by default it is its own
// snapshot type: a snapshot is a clone, and going back assigns the clone.
class MUndoableObject : public Undoable, public UndoableSnapshot {
public:
    ~MUndoableObject() override = default;

    // A new object of the same class with the same contents, owned by the caller.
    virtual MUndoableObject* Clone() = 0;
    // Takes over the state of `source` (an object of the same class; others are ignored).
    virtual void Assign(MUndoableObject* source) = 0;

    // Undo support. The default snapshot is Clone(); the default restore assigns from a
    // snapshot that is an MUndoableObject (anything else is ignored); the default
    // comparison answers false (a snapshot is never taken as unchanged).
    virtual UndoableSnapshot* MakeSnapshotForUndo();
    virtual void AssignForUndoFrom(const UndoableSnapshot& snapshot);
    virtual bool IsEqualToSnapshot(const UndoableSnapshot& snapshot) const;

    // Records the object's state as the one read from storage: a freshly read object is
    // in the design, not deleted.
    void ReadUndoableFromStorage() { SetUndoableDeleted(false); }

protected:
    MUndoableObject() = default;
    MUndoableObject(const MUndoableObject&) = default;
    MUndoableObject& operator=(const MUndoableObject&) = default;
};

// One recorded change that a command plays back on undo and redo. It starts in the done
// state given to the constructor; UndoIt and RedoIt move it between the states.
class BrevixDeltaState {
public:
    explicit BrevixDeltaState(bool done = true) : done_(done) {}
    virtual ~BrevixDeltaState() = default;
    BrevixDeltaState(const BrevixDeltaState&) = delete;
    BrevixDeltaState& operator=(const BrevixDeltaState&) = delete;

    virtual bool UndoIt() {
        done_ = false;
        return true;
    }
    virtual bool RedoIt() {
        done_ = true;
        return true;
    }
    // True when the change is in force (done or redone), false after an undo.
    bool IsStateChangeDone() const { return done_; }
    // Whether `other` records the same change (a command keeps one of equivalent
    // states, AddDeltaStateIfUnique). By default a state is equivalent only to itself.
    virtual bool IsEquivalent(const BrevixDeltaState& other) const { return &other == this; }

private:
    bool done_;
};
