// Stands for the MFC module state: which module's resources are current. Every entry
// point of a module that can show a window makes the module's own state current first.
#pragma once

#include "platform/mfc/Resources.h"
#include "platform/win/WinTypes.h"

class CWinApp;

struct AFX_MODULE_STATE {
    const wchar_t* m_name = L"";
    HINSTANCE m_hCurrentInstanceHandle = nullptr;
    const ResourceTable* m_resources = nullptr;
    CWinApp* m_pCurrentWinApp = nullptr;
    bool m_bControlContainer = false; // AfxEnableControlContainer was called
};

// The current module state: the host program's own (no resources) unless a module made
// its state current.
AFX_MODULE_STATE* AfxGetModuleState();
// Makes state current (null: the program's own) and answers the previous one.
AFX_MODULE_STATE* AfxSetModuleState(AFX_MODULE_STATE* state);
// The module state of the module this code is linked into; each module defines it once.
AFX_MODULE_STATE* AfxGetStaticModuleState();
// The resources of the current module state (empty table when it has none).
const ResourceTable& AfxGetResources();
HINSTANCE AfxGetInstanceHandle();
void AfxEnableControlContainer();

// Keeps a module state current for its lifetime and restores the previous one.
class AFX_MAINTAIN_STATE2 {
public:
    explicit AFX_MAINTAIN_STATE2(AFX_MODULE_STATE* state) : m_previous(AfxSetModuleState(state)) {}
    ~AFX_MAINTAIN_STATE2() { AfxSetModuleState(m_previous); }
    AFX_MAINTAIN_STATE2(const AFX_MAINTAIN_STATE2&) = delete;
    AFX_MAINTAIN_STATE2& operator=(const AFX_MAINTAIN_STATE2&) = delete;

private:
    AFX_MODULE_STATE* m_previous;
};

#define AFX_MANAGE_STATE(p) AFX_MAINTAIN_STATE2 afxManageState_(p)
