// Stands for OLE automation's late binding: the variant (CComVariant; an array of variants
// stands for a SAFEARRAY of VARIANT), IDispatch with its call parameters, and the error
// information a failed call leaves for the script host (SetErrorInfo / GetErrorInfo).
#pragma once

#include "platform/win/Bstr.h"
#include "platform/win/Unknown.h"
#include "platform/win/WinTypes.h"

#include <string>
#include <vector>

using DISPID = LONG;
using VARTYPE = unsigned short;

enum : VARTYPE {
    VT_EMPTY = 0,
    VT_I4 = 3,
    VT_R8 = 5,
    VT_BSTR = 8,
    VT_DISPATCH = 9,
    VT_BOOL = 11,
    VT_VARIANT = 12,
    VT_UNKNOWN = 13,
    VT_ARRAY = 0x2000,
};

constexpr HRESULT DISP_E_UNKNOWNINTERFACE = MakeHResult(0x80020001u);
constexpr HRESULT DISP_E_MEMBERNOTFOUND = MakeHResult(0x80020003u);
constexpr HRESULT DISP_E_TYPEMISMATCH = MakeHResult(0x80020005u);
constexpr HRESULT DISP_E_UNKNOWNNAME = MakeHResult(0x80020006u);
constexpr HRESULT DISP_E_BADPARAMCOUNT = MakeHResult(0x8002000Eu);

// An owning variant: empty, a 32-bit integer, a double, a bool, a text, an object
// (VT_UNKNOWN or VT_DISPATCH, one reference held) or an array of variants
// (VT_ARRAY | VT_VARIANT).
class CComVariant {
public:
    CComVariant() = default;
    CComVariant(int value) : vt(VT_I4), lVal(value) {}
    CComVariant(LONG value, VARTYPE type) : vt(type), lVal(value) {}
    CComVariant(double value) : vt(VT_R8), dblVal(value) {}
    CComVariant(bool value) : vt(VT_BOOL), boolVal(value) {}
    CComVariant(const wchar_t* text) : vt(VT_BSTR), bstrVal(text ? text : L"") {}
    CComVariant(const std::wstring& text) : vt(VT_BSTR), bstrVal(text) {}
    CComVariant(std::vector<CComVariant> elements) : vt(VT_ARRAY | VT_VARIANT), array(std::move(elements)) {}
    // Takes a new reference to the object (null gives an empty object variant).
    CComVariant(IUnknown* object, VARTYPE type = VT_UNKNOWN);
    CComVariant(const CComVariant& other);
    CComVariant& operator=(const CComVariant& other);
    CComVariant(CComVariant&& other) noexcept;
    CComVariant& operator=(CComVariant&& other) noexcept;
    ~CComVariant() { Clear(); }

    void Clear();
    bool IsArray() const { return vt == (VT_ARRAY | VT_VARIANT); }
    // Typed reads: false when the variant holds another kind (an integer reads as a
    // double, a bool as an integer).
    bool GetLong(LONG& value) const;
    bool GetDouble(double& value) const;
    bool GetText(std::wstring& value) const;

    VARTYPE vt = VT_EMPTY;
    LONG lVal = 0;
    double dblVal = 0;
    bool boolVal = false;
    CComBSTR bstrVal;
    IUnknown* punkVal = nullptr;
    std::vector<CComVariant> array;
};

// The arguments of one call, in call order (the first argument first).
struct DISPPARAMS {
    CComVariant* rgvarg = nullptr;
    UINT cArgs = 0;
};

struct IDispatch : IUnknown {
    TARVIC_DECLARE_IID(0x00020400, 0x0000, 0x0000, 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46);
    // The dispatch id of a member name (ignoring case); DISP_E_UNKNOWNNAME when none.
    virtual HRESULT GetIDsOfNames(const wchar_t* name, DISPID* id) = 0;
    // Calls the member; the result (may be null) gets its return value.
    virtual HRESULT Invoke(DISPID id, DISPPARAMS* params, CComVariant* result) = 0;

protected:
    ~IDispatch() = default;
};

namespace win {

// The error information of the calling thread: what its last failed automation call left.
struct ErrorInfo {
    HRESULT hr = S_OK;
    std::wstring description;
};
void SetErrorInfo(const ErrorInfo& info);
// The thread's error information, cleared by the read.
ErrorInfo GetErrorInfo();

} // namespace win

class IDesktop;

// Stands for the host's script-result function (ComReturn): a command-error code of the
// host (0 success) and its text become the call's result and the thread's error
// information. Code 0 gives S_OK; any other the failure 0x8004xxxx carrying the code.
HRESULT ComReturn(IDesktop* desktop, long code, const std::wstring& text = std::wstring());
// The command-error code a result of ComReturn carries; 0 for a success.
long CommandErrorOf(HRESULT hr);
