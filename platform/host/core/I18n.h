// Stand-in for the host environment's i18n helpers (narrow/wide text, number texts, names).
// Narrow text is UTF-8 on this platform.
#pragma once

#include <string>
#include <string_view>

#include "platform/host/core/AString.h"

namespace i18n {

// Wide text to narrow (UTF-8) text.
std::string CStr(const AString& text);
// Narrow (UTF-8) text to wide text.
AString AStr(std::string_view text);
inline AString AStr(const char* text) { return AStr(std::string_view(text ? text : "")); }
inline AString AStr(const std::string& text) { return AStr(std::string_view(text)); }

// One number formatted with a printf format for a double ("%-g", "%-.15g").
AString MakeNumberString(const char* format, double value);
AString MakeNumberString(const AString& format, double value);

// Splits a name into its text and its trailing decimal number: "V12" gives "V" and 12.
// False (base = the whole name, number = 0) when the name has no trailing digits,
// only digits, or a number too large for a long.
bool ParseName(const AString& name, AString& base, long& number);

}  // namespace i18n
