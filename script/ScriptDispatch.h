// What the scripting objects share to serve their dispatch interfaces: the host's command
// error codes they report, the member table a dispatch call is looked up in, the
// arguments of one call, and the script argument array a variant carries.
#pragma once

#include "platform/host/core/AString.h"
#include "platform/host/core/Command.h"
#include "platform/host/core/ScriptArgInfo.h"
#include "platform/win/Dispatch.h"

#include <span>
#include <vector>

class BrevixCommand;
class DesignBase;
class IDesktop;

// One member of a dispatch interface: its dispatch id (its position in the interface,
// 1 for the first member), its name and how many arguments it takes.
struct ScriptMember {
    DISPID id;
    const wchar_t* name;
    UINT argumentCount;
};

// The member of that name (ignoring case) or id, or null.
const ScriptMember* FindScriptMember(std::span<const ScriptMember> members, const wchar_t* name);
const ScriptMember* FindScriptMember(std::span<const ScriptMember> members, DISPID id);

// The arguments of one dispatch call.
class ScriptCall {
public:
    explicit ScriptCall(const DISPPARAMS* params) : m_params(params) {}
    UINT Count() const { return m_params ? m_params->cArgs : 0; }
    const CComVariant* Argument(UINT i) const { return i < Count() ? &m_params->rgvarg[i] : nullptr; }
    // Typed reads; false when the argument is missing or of another kind.
    bool Text(UINT i, AString& value) const;
    bool Long(UINT i, LONG& value) const;
    bool Double(UINT i, double& value) const;

private:
    const DISPPARAMS* m_params;
};

// The script argument array a variant carries, as one argument:
//   an array whose first element is the text "@<name>" is a block of that name; in a
//   block, a text ending in "=" ("Value=") names the element that follows it (a named array
//   of plain values is a named list), an array starting with "@" is a nested block;
//   an array of other elements is a list; a number, bool or text is a value.
//   For example [ "@SimSetup", "Name=", "Bias", [ "@Sweeps", "F=", [ 1, 2 ] ] ].
// False, with `error` set, for an empty or object variant, a key without a value or a
// value without a name inside a block.
bool ScriptArgFromVariant(const CComVariant& variant, ScriptArgInfo& argument, AString& error);
// A variant array of texts.
CComVariant TextArrayVariant(const std::vector<AString>& texts);

// Runs a command on the design: 0 when it was done, otherwise the command's own error code
// and text, or, when it refused without one, 515 with its undo text and "failed"; through
// ComReturn.
HRESULT ExecScriptCommand(DesignBase* design, IDesktop* desktop, BrevixCommand* command);
HRESULT ScriptReturn(IDesktop* desktop, long code, const AString& text = AString());
