// Stand-in for the host's token splitter (TokenData).
// A text split at every one of a set of delimiter characters, the pieces kept in order.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "platform/host/core/AString.h"

class TokenData {
public:
    // Splits `text` at every character of `delimiters`; empty pieces are kept, so a text
    // with n delimiters has n + 1 pieces (an empty text has one, empty).
    TokenData(const AString& text, const AString& delimiters);

    size_t GetCount() const { return m_pieces.size(); }
    AString GetToken(size_t index) const { return AString(GetView(index)); }
    // The piece without a copy; valid while this object lives. Empty past the end.
    std::wstring_view GetView(size_t index) const;

private:
    AString m_text;
    std::vector<std::pair<size_t, size_t>> m_pieces;  // offset, length
};
