// Undo records of changes to the design's pointer lists whose order does not matter
// (data blocks, setups, ports, sources).
#pragma once

#include <algorithm>
#include <vector>

#include "platform/host/core/Assert.h"
#include "platform/host/core/Undo.h"

// Records elements added to and removed from a list of T*. A command constructs it on
// the list (and on a synchronised list, which must hold exactly the elements taken out
// of the source list, when it keeps one), records the elements, calls Apply(inserted,
// removed) to make the change and hands the state to the command, which owns it from
// then on. Undo takes the inserted elements out again and appends the removed ones at
// the end of the list: the list's order is not restored.
template <class T>
class VectorDeltaStateNoOrder : public BrevixDeltaState {
public:
    using List = std::vector<T*>;

    VectorDeltaStateNoOrder(List& source, List* synchronized = nullptr)
        : BrevixDeltaState(true), mSourceVector(source), mSynchronizedVector(synchronized) {}
    // The same on a list given by address; a null list is reported and replaced by an
    // empty list of the state's own.
    VectorDeltaStateNoOrder(List* source, List* synchronized)
        : BrevixDeltaState(true),
          mSourceVector(source ? *source : mNoList),
          mSynchronizedVector(synchronized) {
        BRV_ASSERT_TEXT("VectorDeltaStateNoOrder", source != nullptr, "source");
    }
    ~VectorDeltaStateNoOrder() override = default;

    void AddInserted(T* element) { mInserted.push_back(element); }
    void AddRemoved(T* element) { mRemoved.push_back(element); }
    const List& GetInserted() const { return mInserted; }
    const List& GetRemoved() const { return mRemoved; }

    // Takes each element of `toRemove` out of the source list (into the synchronised
    // list), then appends each element of `toAdd` (taking it out of the synchronised
    // list). An element that is not where it should be is reported and left alone.
    void Apply(const List& toAdd, const List& toRemove) {
        for (T* element : toRemove) {
            auto it_find = std::find(mSourceVector.begin(), mSourceVector.end(), element);
            if (!BRV_ASSERT_TEXT("VectorDeltaStateNoOrder", it_find != mSourceVector.end(),
                                 "it_find != mSourceVector.end()"))
                continue;
            mSourceVector.erase(it_find);
            if (mSynchronizedVector) mSynchronizedVector->push_back(element);
        }
        for (T* element : toAdd) {
            mSourceVector.push_back(element);
            if (mSynchronizedVector) {
                auto it_find = std::find(mSynchronizedVector->begin(), mSynchronizedVector->end(), element);
                if (BRV_ASSERT_TEXT("VectorDeltaStateNoOrder", it_find != mSynchronizedVector->end(),
                                    "it_find != mSynchronizedVector->end()"))
                    mSynchronizedVector->erase(it_find);
            }
        }
    }

    // Playing back twice in the same direction would duplicate list entries, so a
    // step that is already in force does nothing and answers false.
    bool RedoIt() override {
        if (IsStateChangeDone()) return false;
        BrevixDeltaState::RedoIt();
        Apply(mInserted, mRemoved);
        return true;
    }
    bool UndoIt() override {
        if (!IsStateChangeDone()) return false;
        BrevixDeltaState::UndoIt();
        Apply(mRemoved, mInserted);
        return true;
    }

protected:
    List mNoList;  // stands in for a missing source list
    List& mSourceVector;
    List* mSynchronizedVector;
    List mInserted;
    List mRemoved;
};

// A VectorDeltaStateNoOrder that owns the elements out of the source list: destroyed in
// the done state it deletes the removed elements, after an undo the inserted ones.
// An element that is (again) in the source list is reported and not deleted, since the
// list still refers to it; an element recorded twice is deleted once; a deleted element
// is also taken out of the synchronised list.
template <class T>
class ManagedVectorDeltaState : public VectorDeltaStateNoOrder<T> {
public:
    using typename VectorDeltaStateNoOrder<T>::List;

    ManagedVectorDeltaState(List& source, List* synchronized = nullptr)
        : VectorDeltaStateNoOrder<T>(source, synchronized) {}
    ManagedVectorDeltaState(List* source, List* synchronized)
        : VectorDeltaStateNoOrder<T>(source, synchronized) {}

    ~ManagedVectorDeltaState() override {
        const List& outOfList = this->IsStateChangeDone() ? this->mRemoved : this->mInserted;
        List deleted;
        for (auto i = outOfList.begin(); i != outOfList.end(); ++i) {
            T* element = *i;
            if (!element || std::find(deleted.begin(), deleted.end(), element) != deleted.end()) continue;
            if (!BRV_ASSERT_TEXT("ManagedVectorDeltaState",
                                 std::find(this->mSourceVector.begin(), this->mSourceVector.end(), *i) ==
                                     this->mSourceVector.end(),
                                 "std::find(mSourceVector.begin(), mSourceVector.end(), *i) == mSourceVector.end()"))
                continue;
            if (this->mSynchronizedVector) {
                auto& sync = *this->mSynchronizedVector;
                sync.erase(std::remove(sync.begin(), sync.end(), element), sync.end());
            }
            deleted.push_back(element);
            delete element;
        }
    }
};
