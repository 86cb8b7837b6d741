/*
 * Converts between wide and UTF-8 text, formats doubles and splits a trailing number off a name,
 * leaving the character work to AString.
 */
#include "platform/host/core/I18n.h"

#include <limits>

namespace i18n {

std::string CStr(const AString& text) { return text.UTF8(); }

AString AStr(std::string_view text) { return AString::FromUTF8(text); }

AString MakeNumberString(const char* format, double value) { return AString::Format(format, value); }

AString MakeNumberString(const AString& format, double value) { return AString::Format(format.c_str(), value); }

bool ParseName(const AString& name, AString& base, long& number) {
    size_t digitsStart = name.size();
    while (digitsStart > 0 && name[digitsStart - 1] >= L'0' && name[digitsStart - 1] <= L'9') --digitsStart;
    long value = 0;
    bool ok = digitsStart < name.size() && digitsStart > 0;
    for (size_t i = digitsStart; ok && i < name.size(); ++i) {
        const long d = name[i] - L'0';
        // Tested before multiplying, because a signed overflow would be undefined. Where the
        // largest long is 2147483647, value 214748364 and digit 8 give the limit 214748363, so
        // 2147483648 is refused while 2147483647 still passes.
        if (value > (std::numeric_limits<long>::max() - d) / 10) ok = false;
        else value = value * 10 + d;
    }
    if (!ok) {
        base = name;
        number = 0;
        return false;
    }
    base = AString(name.substr(0, digitsStart));
    number = value;
    return true;
}

}  // namespace i18n
