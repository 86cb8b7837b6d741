/*
 * Holds the pointer to the current module state and resolves resource lookups through it. While
 * that pointer is null the host program's own state applies, so AfxGetModuleState always has a
 * state to return.
 */
#include "platform/mfc/ModuleState.h"

namespace {

AFX_MODULE_STATE& ProgramState()
{
    static AFX_MODULE_STATE state{L"host", nullptr, nullptr, nullptr, false};
    return state;
}

AFX_MODULE_STATE*& Current()
{
    static AFX_MODULE_STATE* current = nullptr;
    return current;
}

// A linear search: with duplicate ids the first entry wins.
template <class T>
const T* FindById(const T* items, std::size_t count, UINT id)
{
    for (std::size_t i = 0; i < count; ++i)
        if (items[i].id == id) return &items[i];
    return nullptr;
}

} // namespace

const MenuResource* ResourceTable::FindMenu(UINT id) const { return FindById(menus, menuCount, id); }
const DialogResource* ResourceTable::FindDialog(UINT id) const { return FindById(dialogs, dialogCount, id); }
const BitmapResource* ResourceTable::FindBitmap(UINT id) const { return FindById(bitmaps, bitmapCount, id); }

AFX_MODULE_STATE* AfxGetModuleState() { return Current() ? Current() : &ProgramState(); }

// The previous value may be null; passing it back then restores the program's own state, as
// AFX_MAINTAIN_STATE2 does.
AFX_MODULE_STATE* AfxSetModuleState(AFX_MODULE_STATE* state)
{
    AFX_MODULE_STATE* previous = Current();
    Current() = state;
    return previous;
}

const ResourceTable& AfxGetResources()
{
    // Static, so the returned reference stays valid after the call.
    static const ResourceTable empty;
    const ResourceTable* r = AfxGetModuleState()->m_resources;
    return r ? *r : empty;
}

HINSTANCE AfxGetInstanceHandle() { return AfxGetModuleState()->m_hCurrentInstanceHandle; }

void AfxEnableControlContainer() { AfxGetModuleState()->m_bControlContainer = true; }
