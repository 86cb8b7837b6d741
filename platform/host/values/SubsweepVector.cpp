/*
 * Looks sub-sweeps up by index with bounds checks; a pointer from Get may dangle after Add or
 * Clear.
 */
#include "platform/host/values/SubsweepVector.h"

const Subsweep* SubsweepVector::Get(int index) const
{
    if (index < 0 || index >= GetCount()) return nullptr;
    return &items_[static_cast<size_t>(index)];
}

Variable* SubsweepVector::GetVariable(int index) const
{
    const Subsweep* s = Get(index);
    return s && s->sweep ? s->sweep->GetVariable() : nullptr;
}
