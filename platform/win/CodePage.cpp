#include "platform/win/CodePage.h"

#include "platform/host/core/Utf8.h"

namespace win {

// A malformed sequence gives one U+FFFD and decoding goes on after the bytes it claimed.
std::wstring Utf8ToWide(std::string_view s) { return utf8::Decode(s, utf8::Resync::kSequence); }

std::string WideToUtf8(std::wstring_view w) { return utf8::Encode(w); }

} // namespace win
