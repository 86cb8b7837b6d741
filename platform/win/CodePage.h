// Stands for the Windows code-page conversions (MultiByteToWideChar and back): on
// this platform every narrow text, the OEM code page included, is UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace win {

// Invalid or truncated sequences become U+FFFD; no input makes it fail.
std::wstring Utf8ToWide(std::string_view text);
// Characters outside Unicode (lone surrogates, > 0x10FFFF) become U+FFFD.
std::string WideToUtf8(std::wstring_view text);

} // namespace win
