/*
 * Cuts a text into pieces recorded as offset and length pairs over the object's own copy, so a
 * piece is only materialised when asked for.
 */
#include "platform/host/core/TokenData.h"

TokenData::TokenData(const AString& text, const AString& delimiters) : m_text(text)
{
    size_t start = 0;
    if (delimiters.size() == 1) {
        // One delimiter (lines): a plain search.
        const std::wstring_view text(m_text);
        for (size_t at = text.find(delimiters[0]); at != std::wstring_view::npos; at = text.find(delimiters[0], start)) {
            m_pieces.emplace_back(start, at - start);
            start = at + 1;
        }
        m_pieces.emplace_back(start, text.size() - start);
        return;
    }
    // The index runs one past the last character so that the end closes the final piece: "a,b;"
    // split at ",;" gives (0,1), (2,1) and (4,0).
    for (size_t i = 0; i <= m_text.size(); ++i) {
        if (i == m_text.size() || delimiters.find(m_text[i]) != AString::npos) {
            m_pieces.emplace_back(start, i - start);
            start = i + 1;
        }
    }
}

std::wstring_view TokenData::GetView(size_t index) const
{
    if (index >= m_pieces.size())
        return {};
    return std::wstring_view(m_text).substr(m_pieces[index].first, m_pieces[index].second);
}
