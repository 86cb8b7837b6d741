/*
 * Each getter looks a property up by key in the stored block, then converts its value, with
 * Found() reporting on the lookup just made.
 */
#include "netlist/CSStoredRecord.h"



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
    // Fifteen significant digits keep 0.1 as "0.1"; seventeen would give "0.10000000000000001".
    if (v.Query(d)) return AString::Format(L"%.15g", d);
    return AString();
}

int CCSStoredRecord::GetPropertyInt(const AString& key) const
{
    // A result of 0 can mean absent, not a whole number, or a stored 0; HasProperty tells the
    // first apart.
    const io::CBlock_named_value* item = m_stored.FindValue(key);
    if (!item || !m_stored.Found()) return 0;
    int i = 0;
    if (item->Value().Query(i)) return i;
    if (item->Value().IsText() && item->Value().Text().IsNumber(i)) return i;
    return 0;
}

bool CCSStoredRecord::GetPropertyDouble(const AString& key, double& value) const
{
    const io::CBlock_named_value* item = m_stored.FindValue(key);
    // An absent property leaves the caller's value untouched, so a default set beforehand
    // survives.
    if (!item || !m_stored.Found()) return false;
    if (item->Value().IsText()) return item->Value().Text().IsNumber(value);
    return item->Value().Query(value);
}
