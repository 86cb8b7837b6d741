// Texts from outside (value texts, names, patterns) through the string helpers.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/host/core/AString.h"
#include "platform/host/core/I18n.h"

// Runs one decoded text through the helpers. A broken relation between two results traps; calls
// whose result is dropped only have to return.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 4096) return 0;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const AString text = AString::FromUTF8(bytes);
    // Texts are compared, not bytes, because the input need not be valid UTF-8: the first decoding
    // may alter it, the second may not.
    if (AString::FromUTF8(text.UTF8()) != text) __builtin_trap();  // decoding is stable

    double d = 0;
    long l = 0;
    int i = 0;
    AString unit;
    text.IsNumber();
    // The converse is not demanded, since a number followed by a unit need not be a plain number.
    if (text.IsNumber(d) && !text.IsNumber(d, unit)) __builtin_trap();
    text.IsNumber(l, 10);
    text.IsNumber(l, 16);
    text.IsNumber(i, 36);
    text.IsLabel();
    if (text.Trimmed().size() > text.size()) __builtin_trap();
    std::vector<AString> tokens;
    text.TokenizeString(L" =\t,()", tokens, AString::kSkipEmptyTokens);
    text.TokenizeString(L",", tokens);
    AString base;
    i18n::ParseName(text, base, l);

    // First line: a pattern; the rest: the text it is matched against.
    const size_t cut = text.find(L'\n');
    // Input "a*", a line end and "abc" gives pattern "a*" and subject "abc"; without a line end
    // matching is skipped.
    if (cut != AString::npos && text.size() < 1024) {
        const AString pattern(text.substr(0, cut));
        const AString subject(text.substr(cut + 1));
        std::vector<AString> captures;
        const bool m = subject.Match(pattern, captures, true);
        if (m != subject.Match(pattern)) __builtin_trap();
        if (m) {
            size_t stars = 0;
            // Each star owes one capture, even an empty one, so "a*b*" must give two.
            for (wchar_t c : pattern) stars += c == L'*';
            if (captures.size() != stars) __builtin_trap();
        }
        subject.MatchNoCase(pattern);
        AString copy(subject);
        copy.Replace(pattern, L"x");
    }
    return 0;
}
