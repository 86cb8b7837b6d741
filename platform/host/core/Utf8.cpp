/*
 * Converts between wide text and UTF-8, replacing what cannot be represented with U+FFFD instead
 * of failing. Encode sends each character through Append, while Decode does its own checking of
 * length, range and continuation bytes.
 */
#include "platform/host/core/Utf8.h"

namespace utf8 {

namespace {

bool IsContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

}  // namespace

void Append(std::string& out, char32_t cp)
{
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        // For example, U+00E9 gives 0xC3 (0xC0 | 3) and 0xA9 (0x80 | 0x29).
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

std::string Encode(std::wstring_view text)
{
    std::string out;
    out.reserve(text.size());
    for (wchar_t c : text) Append(out, static_cast<char32_t>(c));
    return out;
}

std::wstring Decode(std::string_view in, Resync resync)
{
    std::wstring out;
    // Enough for any input, since each character written consumes at least one byte.
    out.reserve(in.size());
    const size_t n = in.size();
    size_t i = 0;
    while (i < n) {
        const unsigned char b = static_cast<unsigned char>(in[i]);
        if (b < 0x80) {
            out.push_back(static_cast<wchar_t>(b));
            ++i;
            continue;
        }
        size_t extra = 0;
        char32_t cp = 0;
        // The smallest value that needs this sequence length; a lower result is overlong, as C0 80
        // is for zero.
        char32_t min = 0;
        if ((b & 0xE0) == 0xC0) { extra = 1; cp = b & 0x1F; min = 0x80; }
        else if ((b & 0xF0) == 0xE0) { extra = 2; cp = b & 0x0F; min = 0x800; }
        else if ((b & 0xF8) == 0xF0) { extra = 3; cp = b & 0x07; min = 0x10000; }
        else {
            out.push_back(static_cast<wchar_t>(0xFFFD));
            ++i;
            continue;
        }
        size_t j = 1;
        // Stops at the first byte that is not a continuation, so j exceeds extra only when the
        // sequence is complete.
        for (; j <= extra && i + j < n && IsContinuation(in[i + j]); ++j)
            cp = (cp << 6) | (static_cast<unsigned char>(in[i + j]) & 0x3F);
        if (j <= extra || cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            // Truncated, overlong, a surrogate or beyond Unicode.
            out.push_back(static_cast<wchar_t>(0xFFFD));
            // j counts the lead and the continuation bytes taken, so the byte that broke the
            // sequence is decoded afresh: E2 41 gives U+FFFD, then "A".
            i += j;
            // For F0 80 80 80 80, kNextLead also skips the fifth byte and gives one U+FFFD;
            // kSequence gives a second one for it.
            if (resync == Resync::kNextLead)
                while (i < n && IsContinuation(in[i])) ++i;
            continue;
        }
        out.push_back(static_cast<wchar_t>(cp));
        i += extra + 1;
    }
    return out;
}

}  // namespace utf8
