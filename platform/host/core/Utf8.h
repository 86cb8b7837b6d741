// UTF-8 encoding and decoding, the one conversion between narrow and wide text used by
// the string classes, the token streams and the code-page layer.
#pragma once

#include <string>
#include <string_view>

namespace utf8 {

// Appends one character; values outside Unicode (lone surrogates, > 0x10FFFF) become U+FFFD.
void Append(std::string& out, char32_t cp);

// Encodes wide text; characters outside Unicode become U+FFFD.
std::string Encode(std::wstring_view text);

// Where decoding resumes after a malformed sequence whose lead byte is valid (a bad
// lead byte or a stray continuation byte always gives one U+FFFD on its own).
enum class Resync {
    kSequence,  // after the lead byte and the continuation bytes it claimed
    kNextLead,  // at the next byte that can start a character
};

// Decodes UTF-8; each malformed sequence gives one U+FFFD. No input makes it fail.
std::wstring Decode(std::string_view in, Resync resync);

}  // namespace utf8
