/*
 * Implements the owning variant and the error reporting of automation calls. A variant holds one
 * reference on its object: copying adds one, moving hands it over and Clear releases it. ComReturn
 * turns a host code into an HRESULT and leaves the details in two places: a per-thread slot that a
 * read empties, and a process-wide count and last refusal that stay.
 */
#include "platform/win/Dispatch.h"
#include "platform/win/ScriptRefusals.h"

#include <atomic>
#include <mutex>

CComVariant::CComVariant(IUnknown* object, VARTYPE type) : vt(type), punkVal(object)
{
    if (punkVal) punkVal->AddRef();
}

CComVariant::CComVariant(const CComVariant& other)
    : vt(other.vt), lVal(other.lVal), dblVal(other.dblVal), boolVal(other.boolVal), bstrVal(other.bstrVal),
      punkVal(other.punkVal), array(other.array)
{
    if (punkVal) punkVal->AddRef();
}

CComVariant& CComVariant::operator=(const CComVariant& other)
{
    if (this != &other) {
        // The copy takes its reference before the old value is released, so an object held by both
        // sides cannot drop to zero in between.
        CComVariant copy(other);
        *this = std::move(copy);
    }
    return *this;
}

CComVariant::CComVariant(CComVariant&& other) noexcept
    : vt(other.vt), lVal(other.lVal), dblVal(other.dblVal), boolVal(other.boolVal),
      bstrVal(std::move(other.bstrVal)), punkVal(other.punkVal), array(std::move(other.array))
{
    // Without this the destructor of other would release the reference that now belongs to this
    // variant.
    other.punkVal = nullptr;
    other.vt = VT_EMPTY;
}

CComVariant& CComVariant::operator=(CComVariant&& other) noexcept
{
    if (this != &other) {
        Clear();
        vt = other.vt;
        lVal = other.lVal;
        dblVal = other.dblVal;
        boolVal = other.boolVal;
        bstrVal = std::move(other.bstrVal);
        punkVal = other.punkVal;
        array = std::move(other.array);
        other.punkVal = nullptr;
        other.vt = VT_EMPTY;
    }
    return *this;
}

void CComVariant::Clear()
{
    if (punkVal) punkVal->Release();
    punkVal = nullptr;
    array.clear();
    bstrVal = CComBSTR();
    vt = VT_EMPTY;
    lVal = 0;
    dblVal = 0;
    boolVal = false;
}

bool CComVariant::GetLong(LONG& value) const
{
    // A true bool reads as 1, not as the -1 of VARIANT_TRUE. On a mismatch value is left
    // untouched.
    if (vt == VT_I4) value = lVal;
    else if (vt == VT_BOOL) value = boolVal ? 1 : 0;
    else return false;
    return true;
}

bool CComVariant::GetDouble(double& value) const
{
    LONG n = 0;
    if (vt == VT_R8) value = dblVal;
    else if (GetLong(n)) value = n;
    else return false;
    return true;
}

bool CComVariant::GetText(std::wstring& value) const
{
    if (vt != VT_BSTR) return false;
    value = bstrVal.str();
    return true;
}

namespace win {

namespace {
thread_local ErrorInfo t_errorInfo;
std::atomic<size_t> g_refusals{0};
// Guards g_lastRefusal only; the counter is atomic and is raised after the lock is released.
std::mutex g_lastRefusalLock;
ErrorInfo g_lastRefusal;
}

size_t GetScriptRefusals() { return g_refusals.load(); }

ErrorInfo GetLastScriptRefusal()
{
    const std::lock_guard<std::mutex> lock(g_lastRefusalLock);
    return g_lastRefusal;
}

void SetErrorInfo(const ErrorInfo& info) { t_errorInfo = info; }

ErrorInfo GetErrorInfo()
{
    ErrorInfo info = std::move(t_errorInfo);
    // A move copies hr and leaves the string unspecified, so a fresh value is needed for the next
    // read to give S_OK and no text.
    t_errorInfo = ErrorInfo();
    return info;
}

} // namespace win

HRESULT ComReturn(IDesktop*, long code, const std::wstring& text)
{
    if (code == 0) {
        win::SetErrorInfo(win::ErrorInfo());
        return S_OK;
    }
    // Only the low 16 bits of the code fit: 1234 (0x4D2) becomes 0x800404D2, and CommandErrorOf
    // turns that back into 1234.
    const HRESULT hr = MakeHResult(0x80040000u | (static_cast<std::uint32_t>(code) & 0xFFFFu));
    win::SetErrorInfo(win::ErrorInfo{hr, text});
    {
        const std::lock_guard<std::mutex> lock(win::g_lastRefusalLock);
        win::g_lastRefusal = win::ErrorInfo{hr, text};
    }
    ++win::g_refusals;
    return hr;
}

long CommandErrorOf(HRESULT hr)
{
    if (SUCCEEDED(hr)) return 0;
    // A failure outside 0x8004xxxx, such as E_FAIL (0x80004005), carries no host code and gives
    // -1.
    return (static_cast<std::uint32_t>(hr) & 0xFFFF0000u) == 0x80040000u ? static_cast<long>(hr & 0xFFFF) : -1;
}
