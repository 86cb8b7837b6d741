/*
 * Allocates, measures and frees wide strings whose byte length sits in a block ahead of the
 * characters, and builds the copy and ownership rules of CComBSTR on them. SysAllocStringLen lays
 * out the block, and the length and free functions step back from the characters by the same
 * kPrefix, so they may be given only null or a string allocated here.
 */
#include "platform/win/Bstr.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <limits>

namespace {

// Layout: [uint32 byte length][characters][L'\0']; the BSTR points at the characters.
constexpr size_t kPrefix = sizeof(std::max_align_t);

} // namespace

BSTR SysAllocStringLen(const OLECHAR* text, unsigned int length)
{
    // The limit leaves room for prefix and terminator, so the 32-bit byte length below cannot
    // overflow.
    if (length > (std::numeric_limits<std::uint32_t>::max() - kPrefix) / sizeof(OLECHAR) - 1) return nullptr;
    size_t bytes = kPrefix + (static_cast<size_t>(length) + 1) * sizeof(OLECHAR);
    auto* block = static_cast<unsigned char*>(std::malloc(bytes));
    if (!block) return nullptr;
    // The terminator is not counted: with 4-byte characters a length of 3 records 12, and
    // SysStringLen gives 12 / 4 = 3.
    std::uint32_t byteLength = length * static_cast<std::uint32_t>(sizeof(OLECHAR));
    std::memcpy(block, &byteLength, sizeof byteLength);
    auto* s = reinterpret_cast<OLECHAR*>(block + kPrefix);
    if (text)
        std::wmemcpy(s, text, length);
    else
        std::wmemset(s, L'\0', length);
    s[length] = L'\0';
    return s;
}

BSTR SysAllocString(const OLECHAR* text)
{
    if (!text) return nullptr;
    size_t n = std::wcslen(text);
    if (n > std::numeric_limits<unsigned int>::max()) return nullptr;
    return SysAllocStringLen(text, static_cast<unsigned int>(n));
}

void SysFreeString(BSTR text)
{
    if (text) std::free(reinterpret_cast<unsigned char*>(text) - kPrefix);
}

unsigned int SysStringLen(BSTR text)
{
    if (!text) return 0;
    std::uint32_t byteLength;
    std::memcpy(&byteLength, reinterpret_cast<unsigned char*>(text) - kPrefix, sizeof byteLength);
    return byteLength / sizeof(OLECHAR);
}

CComBSTR::CComBSTR(std::wstring_view text)
    : m_str(SysAllocStringLen(text.data(), static_cast<unsigned int>(text.size())))
{
}

CComBSTR::CComBSTR(const CComBSTR& other)
    : m_str(other.m_str ? SysAllocStringLen(other.m_str, other.Length()) : nullptr)
{
}

CComBSTR& CComBSTR::operator=(const CComBSTR& other)
{
    if (this != &other) {
        // The copy is made before the old string is freed; if allocation fails, this object ends
        // up null.
        BSTR copy = other.m_str ? SysAllocStringLen(other.m_str, other.Length()) : nullptr;
        SysFreeString(m_str);
        m_str = copy;
    }
    return *this;
}

CComBSTR& CComBSTR::operator=(CComBSTR&& other) noexcept
{
    if (this != &other) {
        SysFreeString(m_str);
        m_str = other.m_str;
        other.m_str = nullptr;
    }
    return *this;
}

void CComBSTR::Attach(BSTR s)
{
    // Attaching the string already held must not free it.
    if (s != m_str) SysFreeString(m_str);
    m_str = s;
}
