/*
 * Turns the variants of a script call into typed arguments and the outcome of a command into an
 * HRESULT. A variant goes through one recursive conversion that builds a value, a list or a named
 * block; the first failure stops it, and its error text passes up unchanged through the levels
 * above. Member lookups and the typed reads of a call report a miss as null or false, without a
 * text. A command runs through the design's command processor.
 */
#include "script/ScriptDispatch.h"

#include "platform/host/core/Command.h"
#include "platform/host/design/DesignBase.h"

namespace {

// A block array starts with its name behind this mark; a key ends with the other.
constexpr wchar_t kBlockMark = L'@';
constexpr wchar_t kKeyMark = L'=';

bool IsBlockArray(const CComVariant& v, AString& name)
{
    // Only the first element decides. "@" alone is accepted and gives a block with an empty name;
    // on false, `name` is left as it was.
    std::wstring first;
    if (!v.IsArray() || v.array.empty() || !v.array.front().GetText(first)) return false;
    if (first.empty() || first.front() != kBlockMark) return false;
    name = AString(first.substr(1));
    return true;
}

bool IsKey(const CComVariant& v, AString& key)
{
    std::wstring text;
    // The length check keeps a lone "=" from becoming a key without a name. Only the last mark is
    // cut off, so "k==" gives the key "k=".
    if (!v.GetText(text) || text.size() < 2 || text.back() != kKeyMark) return false;
    key = AString(text.substr(0, text.size() - 1));
    return true;
}

bool Convert(const CComVariant& v, const AString& name, ScriptArgInfo& out, AString& error, int depth)
{
    // Bounds the recursion: the outermost variant has depth 0, so depth 32 still converts and
    // depth 33 is refused.
    if (depth > 32) {
        error = AString(L"the argument array is nested too deeply");
        return false;
    }
    std::wstring text;
    LONG n = 0;
    // A plain value takes the name its caller passes: the key inside a block, empty in a list or
    // at the top.
    switch (v.vt) {
        case VT_I4: out = ScriptArgInfo(name, static_cast<int>(v.lVal)); return true;
        case VT_R8: out = ScriptArgInfo(name, v.dblVal); return true;
        case VT_BOOL: out = ScriptArgInfo(name, v.boolVal); return true;
        case VT_BSTR: out = ScriptArgInfo(name, AString(v.bstrVal.str())); return true;
        default: break;
    }
    (void)n;
    if (!v.IsArray()) {
        error = AString(L"an argument is neither a value nor an array");
        return false;
    }
    AString blockName;
    std::vector<ScriptArgInfo> elements;
    // Tested before the list case, since a block is an array too. An empty array fails this test
    // and ends up as an empty list.
    if (IsBlockArray(v, blockName)) {
        for (size_t i = 1; i < v.array.size(); ++i) {
            AString key;
            ScriptArgInfo e;
            if (IsKey(v.array[i], key)) {
                if (i + 1 >= v.array.size()) {
                    error = AString(L"the key '") + key + AString(L"' of block '") + blockName + AString(L"' has no value");
                    return false;
                }
                // The increment steps over the value, so it is never tested as a key itself: after
                // "Name=", the text "a=" is the value.
                if (!Convert(v.array[++i], key, e, error, depth + 1)) return false;
            } else {
                AString nested;
                if (!IsBlockArray(v.array[i], nested)) {
                    error = AString(L"an element of block '") + blockName + AString(L"' has no name");
                    return false;
                }
                if (!Convert(v.array[i], nested, e, error, depth + 1)) return false;
            }
            elements.push_back(std::move(e));
        }
        // A block given under a key keeps its own name.
        out = ScriptArgInfo::MakeBlock(blockName, elements);
        return true;
    }
    // List elements get no name and are not checked for the key mark, so "y=" stays a plain text
    // here.
    for (const CComVariant& element : v.array) {
        ScriptArgInfo e;
        if (!Convert(element, AString(), e, error, depth + 1)) return false;
        elements.push_back(std::move(e));
    }
    out = ScriptArgInfo(name, elements);
    return true;
}

}  // namespace

const ScriptMember* FindScriptMember(std::span<const ScriptMember> members, const wchar_t* name)
{
    if (!name) return nullptr;
    for (const ScriptMember& m : members)
        if (AString(m.name).EqualsNoCase(AString(name))) return &m;
    return nullptr;
}

const ScriptMember* FindScriptMember(std::span<const ScriptMember> members, DISPID id)
{
    for (const ScriptMember& m : members)
        if (m.id == id) return &m;
    return nullptr;
}

bool ScriptCall::Text(UINT i, AString& value) const
{
    // Read into a local first, so `value` keeps its content when the read fails.
    std::wstring text;
    const CComVariant* v = Argument(i);
    if (!v || !v->GetText(text)) return false;
    value = AString(text);
    return true;
}

bool ScriptCall::Long(UINT i, LONG& value) const
{
    const CComVariant* v = Argument(i);
    return v && v->GetLong(value);
}

bool ScriptCall::Double(UINT i, double& value) const
{
    const CComVariant* v = Argument(i);
    return v && v->GetDouble(value);
}

bool ScriptArgFromVariant(const CComVariant& variant, ScriptArgInfo& argument, AString& error)
{
    return Convert(variant, AString(), argument, error, 0);
}

CComVariant TextArrayVariant(const std::vector<AString>& texts)
{
    std::vector<CComVariant> elements;
    elements.reserve(texts.size());
    for (const AString& t : texts) elements.emplace_back(std::wstring(t));
    return CComVariant(std::move(elements));
}

HRESULT ScriptReturn(IDesktop* desktop, long code, const AString& text)
{
    return ComReturn(desktop, code, std::wstring(text));
}

HRESULT ExecScriptCommand(DesignBase* design, IDesktop* desktop, BrevixCommand* command)
{
    if (!command) return ScriptReturn(desktop, kCmdNotFound);
    if (!design) {
        // Without a design there is no processor to hand the command to, so it is deleted here;
        // the caller must not use it afterwards.
        delete command;
        return ScriptReturn(desktop, kCmdNotFound);
    }
    AString error;
    const long code = design->GetCommandProcessor().ExecCommandForScript(command, error);
    return code == kCmdSuccess ? ScriptReturn(desktop, kCmdSuccess) : ScriptReturn(desktop, code, error);
}
