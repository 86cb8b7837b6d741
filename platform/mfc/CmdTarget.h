// Stands for the MFC command target: an object whose message map routes menu and
// toolbar commands, their enable queries (update UI) and button clicks to handlers.
#pragma once

#include "platform/host/core/AString.h"
#include "platform/win/WinTypes.h"

class CCmdTarget;

// The state a command's update handler sets (enabled, checked, text).
class CCmdUI {
public:
    explicit CCmdUI(UINT id) : m_nID(id) {}
    virtual ~CCmdUI() = default;
    virtual void Enable(BOOL on = TRUE) { m_bEnabled = on != FALSE; }
    virtual void SetCheck(int check = 1) { m_nCheck = check; }
    virtual void SetText(const AString& text) { m_text = text; }

    UINT m_nID;
    bool m_bEnabled = false;
    int m_nCheck = 0;
    AString m_text;
};

using AFX_PMSG = void (CCmdTarget::*)();
using AFX_PMSG_UPDATE = void (CCmdTarget::*)(CCmdUI*);

enum AfxMsgKind : UINT { AfxMsgEnd = 0, AfxMsgCommand = 1, AfxMsgUpdateUI = 2, AfxMsgClicked = 3 };

struct AFX_MSGMAP_ENTRY {
    UINT nKind;
    UINT nID;
    AFX_PMSG pfn;
    AFX_PMSG_UPDATE pfnUpdate;
};

struct AFX_MSGMAP {
    const AFX_MSGMAP* (*pfnGetBaseMap)();
    const AFX_MSGMAP_ENTRY* lpEntries;
};

// How OnCmdMsg is asked.
enum : int { CN_COMMAND = 0, CN_UPDATE_COMMAND_UI = 1, BN_CLICKED = 2 };

// A class that can be created by name at run time (DECLARE_DYNCREATE).
struct CRuntimeClass {
    const char* m_lpszClassName;
    CCmdTarget* (*m_pfnCreateObject)();
    CCmdTarget* CreateObject() const { return m_pfnCreateObject ? m_pfnCreateObject() : nullptr; }
};

class CCmdTarget {
public:
    CCmdTarget() = default;
    virtual ~CCmdTarget() = default;
    CCmdTarget(const CCmdTarget&) = delete;
    CCmdTarget& operator=(const CCmdTarget&) = delete;

    // Routes one message through the map of the class and its bases. CN_COMMAND and
    // BN_CLICKED call the handler; CN_UPDATE_COMMAND_UI calls the update handler, or, when
    // the command has a handler but no update handler, enables it. False when unhandled.
    virtual BOOL OnCmdMsg(UINT id, int code, CCmdUI* ui);

    // Convenience for hosts and tests: runs a command; asks its state (false: not handled).
    bool DoCommand(UINT id) { return OnCmdMsg(id, CN_COMMAND, nullptr) != FALSE; }
    bool QueryCommandState(UINT id, CCmdUI& ui) { return OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &ui) != FALSE; }
    // The class the object was created as, for classes that can be created by name
    // (DECLARE_DYNCREATE); null for the others.
    virtual const CRuntimeClass* GetRuntimeClass() const { return nullptr; }

protected:
    static const AFX_MSGMAP* GetThisMessageMap();
    virtual const AFX_MSGMAP* GetMessageMap() const;
};

#define DECLARE_MESSAGE_MAP()                   \
protected:                                      \
    static const AFX_MSGMAP* GetThisMessageMap(); \
    const AFX_MSGMAP* GetMessageMap() const override;

#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                                 \
    const AFX_MSGMAP* theClass::GetMessageMap() const { return GetThisMessageMap(); }          \
    const AFX_MSGMAP* theClass::GetThisMessageMap()                                            \
    {                                                                                          \
        using ThisClass = theClass;                                                            \
        using TheBaseClass = baseClass;                                                        \
        static const AFX_MSGMAP_ENTRY entries_[] = {

#define ON_COMMAND(id, memberFxn) {AfxMsgCommand, (id), static_cast<AFX_PMSG>(&ThisClass::memberFxn), nullptr},
#define ON_UPDATE_COMMAND_UI(id, memberFxn) \
    {AfxMsgUpdateUI, (id), nullptr, static_cast<AFX_PMSG_UPDATE>(&ThisClass::memberFxn)},
#define ON_BN_CLICKED(id, memberFxn) {AfxMsgClicked, (id), static_cast<AFX_PMSG>(&ThisClass::memberFxn), nullptr},

#define END_MESSAGE_MAP()                                                          \
    {AfxMsgEnd, 0, nullptr, nullptr}};                                             \
    static const AFX_MSGMAP map_ = {&TheBaseClass::GetThisMessageMap, &entries_[0]}; \
    return &map_;                                                                  \
    }

#define DECLARE_DYNCREATE(className)                          \
public:                                                       \
    static const CRuntimeClass class##className;              \
    static CCmdTarget* CreateObject();                        \
    const CRuntimeClass* GetRuntimeClass() const override;

#define IMPLEMENT_DYNCREATE(className, baseClassName)                                       \
    CCmdTarget* className::CreateObject() { return new className; }                         \
    const CRuntimeClass className::class##className = {#className, &className::CreateObject}; \
    const CRuntimeClass* className::GetRuntimeClass() const { return &className::class##className; }

#define RUNTIME_CLASS(className) (&className::class##className)
