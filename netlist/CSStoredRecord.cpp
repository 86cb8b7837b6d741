#include "netlist/CSStoredRecord.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cwchar>

namespace {

bool TextToLong(const AString& text, long& value)
{
    if (text.empty()) return false;
    const wchar_t* begin = text.c_str();
    wchar_t* end = nullptr;
    errno = 0;
    const long v = std::wcstol(begin, &end, 10);
    if (errno != 0 || end == begin) return false;
    while (*end == L' ' || *end == L'\t') ++end;
    if (*end != L'\0') return false;
    value = v;
    return true;
}

bool TextToDouble(const AString& text, double& value)
{
    if (text.empty()) return false;
    const wchar_t* begin = text.c_str();
    wchar_t* end = nullptr;
    const double v = std::wcstod(begin, &end);
    if (end == begin) return false;
    while (*end == L' ' || *end == L'\t') ++end;
    if (*end != L'\0') return false;
    value = v;
    return true;
}

}  // namespace

bool CCSStoredRecord::HasProperty(const AString& key) const
{
    m_stored.FindValue(key);
    return m_stored.Found();
}

AString CCSStoredRecord::GetPropertyText(const AString& key) const
{
    const io::CBlock_named_value* item = m_stored.FindValue(key);
    if (!item || !m_stored.Found()) return AString();
    const io::CBlock_value& v = item->Value();
    if (v.IsText()) return v.Text();
    long l = 0;
    if (v.Query(l)) return AString::Format(L"%ld", l);
    double d = 0;
    if (v.Query(d)) return AString::Format(L"%.15g", d);
    return AString();
}

int CCSStoredRecord::GetPropertyInt(const AString& key) const
{
    const io::CBlock_named_value* item = m_stored.FindValue(key);
    if (!item || !m_stored.Found()) return 0;
    int i = 0;
    if (item->Value().Query(i)) return i;
    long l = 0;
    if (item->Value().IsText() && TextToLong(item->Value().Text(), l) && l >= INT_MIN && l <= INT_MAX)
        return static_cast<int>(l);
    return 0;
}

bool CCSStoredRecord::GetPropertyDouble(const AString& key, double& value) const
{
    const io::CBlock_named_value* item = m_stored.FindValue(key);
    if (!item || !m_stored.Found()) return false;
    if (item->Value().IsText()) return TextToDouble(item->Value().Text(), value);
    return item->Value().Query(value);
}
