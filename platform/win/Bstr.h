// Stands for the OLE automation wide string (BSTR): a length-prefixed, null-ended
// wide string allocated and freed by the Sys* functions, and its owner CComBSTR.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

using OLECHAR = wchar_t;
using BSTR = OLECHAR*;

BSTR SysAllocString(const OLECHAR* text);
BSTR SysAllocStringLen(const OLECHAR* text, unsigned int length);
void SysFreeString(BSTR text);
unsigned int SysStringLen(BSTR text);

// Owns one BSTR; null stands for the empty string.
class CComBSTR {
public:
    CComBSTR() = default;
    explicit CComBSTR(std::wstring_view text);
    CComBSTR(const CComBSTR& other);
    CComBSTR& operator=(const CComBSTR& other);
    CComBSTR(CComBSTR&& other) noexcept : m_str(other.m_str) { other.m_str = nullptr; }
    CComBSTR& operator=(CComBSTR&& other) noexcept;
    ~CComBSTR() { SysFreeString(m_str); }

    unsigned int Length() const { return SysStringLen(m_str); }
    std::wstring str() const { return m_str ? std::wstring(m_str, Length()) : std::wstring(); }
    // Hands the string to the caller, who frees it.
    BSTR Detach()
    {
        BSTR s = m_str;
        m_str = nullptr;
        return s;
    }
    // Takes ownership of s.
    void Attach(BSTR s);
    BSTR m_str = nullptr;
};
