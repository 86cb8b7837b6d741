// Stands for the MFC application class CWinApp: a module's one application object,
// initialised when the module is attached and ended when it is detached.
#pragma once

#include "platform/mfc/CmdTarget.h"

constexpr UINT ID_HELP = 57670;

class CWinApp : public CCmdTarget {
public:
    explicit CWinApp(const wchar_t* appName = nullptr) : m_pszAppName(appName ? appName : L"") {}
    virtual BOOL InitInstance() { return TRUE; }
    virtual int ExitInstance() { return 0; }

    // The standard help command's handler.
    void OnHelp() { ++m_helpRequests; }
    int GetHelpRequestCount() const { return m_helpRequests; }

    const wchar_t* m_pszAppName;

private:
    int m_helpRequests = 0;
};
