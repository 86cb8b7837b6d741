/*
 * Gives a wide string its text helpers: UTF-8 conversion, case folding, trimming, searching,
 * splitting, wildcard matching, number parsing and printf-style formatting. Narrow text comes in
 * through DecodeUtf8, and the case-insensitive helpers share FoldCase, so comparison, hashing,
 * searching and matching agree on which letters are equal. Floating-point parsing runs in two
 * steps, where ScanNumber checks the shape and ParseDouble then converts exactly that piece.
 * Formatting works on a list of tagged arguments and builds a fresh printf specification for
 * numbers, so the argument's own type decides how it is read. Outside callers see int positions
 * with -1 for "not found", while the work inside is done in size_t.
 */
#include "platform/host/core/AString.h"

#include "platform/host/core/Utf8.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace {

bool IsSpace(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n' || c == L'\v' || c == L'\f'; }
bool IsDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }
bool IsAsciiLetter(wchar_t c) { return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z'); }

// Narrow text is UTF-8; a malformed sequence gives one U+FFFD and decoding resumes at
// the next byte that can start a character.
std::wstring DecodeUtf8(std::string_view in) { return utf8::Decode(in, utf8::Resync::kNextLead); }

int Sign(long long v) { return v < 0 ? -1 : v > 0 ? 1 : 0; }

// Length of the decimal number starting at `p` (sign, digits, optional point and
// fraction, optional exponent that has digits); 0 when there is none.
size_t ScanNumber(std::wstring_view s, size_t p) {
    // The scan checks the shape only and leaves the value to ParseDouble. "12.5e3x" gives 6, "5."
    // gives 2, and "." gives 0 because at least one digit is needed before or after the point.
    size_t i = p;
    if (i < s.size() && (s[i] == L'+' || s[i] == L'-')) ++i;
    size_t digits = 0;
    while (i < s.size() && IsDigit(s[i])) { ++i; ++digits; }
    if (i < s.size() && s[i] == L'.') {
        ++i;
        while (i < s.size() && IsDigit(s[i])) { ++i; ++digits; }
    }
    if (digits == 0) return 0;
    if (i < s.size() && (s[i] == L'e' || s[i] == L'E')) {
        // The exponent is tried with a separate index, and i moves on only once a digit is found.
        // So "7e+" and "2em" both give 1, and the letters stay available as a unit.
        size_t j = i + 1;
        if (j < s.size() && (s[j] == L'+' || s[j] == L'-')) ++j;
        if (j < s.size() && IsDigit(s[j])) {
            while (j < s.size() && IsDigit(s[j])) ++j;
            i = j;
        }
    }
    return i - p;
}

bool ParseDouble(std::wstring_view s, double& value) {
    // Numbers of usual length are narrowed on the stack.
    char small[64];
    std::string large;
    char* narrow = small;
    // A text of exactly 64 characters already goes to the heap, because the terminating zero needs
    // one more place.
    if (s.size() >= sizeof small) {
        large.resize(s.size() + 1);
        narrow = large.data();
    }
    for (size_t i = 0; i < s.size(); ++i) narrow[i] = static_cast<char>(s[i]);  // ASCII only (scanned before)
    // The range calls work on first and last, but the strtod fallback needs the terminator.
    narrow[s.size()] = '\0';
    const char* first = narrow;
    const char* last = narrow + s.size();
    // std::from_chars accepts a leading '-' but not a leading '+', so the plus is stepped over
    // here.
    if (first != last && *first == '+') ++first;
    double v = 0;
    auto res = std::from_chars(first, last, v);
    if (res.ec == std::errc::result_out_of_range) {
        // over- or underflow: keep the infinity or zero strtod gives
        v = std::strtod(narrow, nullptr);
    } else if (res.ec != std::errc() || res.ptr != last) {
        return false;
    }
    // Written only on success, so a caller's variable keeps its old value when false is returned.
    value = v;
    return true;
}

std::wstring_view TrimView(std::wstring_view s) {
    // The result is a view into the caller's characters, not a copy. Text of white space alone
    // ends with b equal to e and gives an empty view.
    size_t b = 0, e = s.size();
    while (b < e && IsSpace(s[b])) ++b;
    while (e > b && IsSpace(s[e - 1])) --e;
    return s.substr(b, e - b);
}

template <class Fold>
bool WildMatch(std::wstring_view text, std::wstring_view pat, std::vector<AString>* captures, Fold fold) {
    // Greedy matching with one point of return: on a mismatch only the latest '*' is widened by
    // one character. Going back to an earlier star is not needed, since the text between the two
    // stars has already matched at its earliest place. Matching "abcbd" against "a*bd" first gives
    // the star nothing, fails at 'c', widens twice, and ends with "bc" captured.
    size_t stars = 0;
    for (wchar_t c : pat) if (c == L'*') ++stars;
    // One begin and end offset into the text for each star, in pattern order. starIndex is the
    // number of stars already passed, so it is the slot for the next one.
    std::vector<size_t> capBegin(stars, 0), capEnd(stars, 0);
    size_t t = 0, p = 0, starIndex = 0;
    bool haveStar = false;
    size_t lastStar = 0, lastStarP = 0, lastStarT = 0;
    while (t < text.size()) {
        // The star test must come before the literal comparison, or a '*' in the text would use up
        // the pattern's star as a plain character.
        if (p < pat.size() && pat[p] == L'*') {
            // A star starts out matching nothing, which is what makes earlier stars take the
            // shortest text.
            capBegin[starIndex] = capEnd[starIndex] = t;
            haveStar = true;
            lastStar = starIndex++;
            lastStarP = p++;
            lastStarT = t;
        } else if (p < pat.size() && (pat[p] == L'?' || fold(pat[p]) == fold(text[t]))) {
            ++p;
            ++t;
        } else if (haveStar) {
            // Let the latest star swallow one more character, then retry the pattern from just
            // behind it. lastStarT grows on each retry, so the loop ends.
            t = ++lastStarT;
            capEnd[lastStar] = t;
            p = lastStarP + 1;
            starIndex = lastStar + 1;
        } else {
            return false;
        }
    }
    // The text is used up, so stars left at the end match nothing: "ab" against "ab**" yields two
    // empty captures. A different pattern character left over, even '?', makes the match fail.
    while (p < pat.size() && pat[p] == L'*') {
        capBegin[starIndex] = capEnd[starIndex] = t;
        ++starIndex;
        ++p;
    }
    if (p != pat.size()) return false;
    if (captures) {
        // Captures are appended only after the whole match has succeeded, so a failed match leaves
        // the caller's vector as it was.
        for (size_t k = 0; k < stars; ++k)
            captures->emplace_back(std::wstring(text.substr(capBegin[k], capEnd[k] - capBegin[k])));
    }
    return true;
}

}  // namespace

// ---- FormatArg ----

namespace brv_detail {

long long FormatArg::AsSigned() const {
    switch (kind_) {
        case kSigned: return i_;
        case kUnsigned: return static_cast<long long>(u_);
        case kDouble:
            // Only NaN differs from itself. It has no integer value, and casting it would be
            // undefined.
            if (!(d_ == d_)) return 0;
            // Casting a double outside the range of long long is undefined, so values are clamped
            // first. The bound 9.2e18 lies a little below 2^63, about 9.223e18, and values from
            // there up already give the maximum.
            if (d_ >= 9.2e18) return std::numeric_limits<long long>::max();
            if (d_ <= -9.2e18) return std::numeric_limits<long long>::min();
            return static_cast<long long>(d_);
        case kPointer: return static_cast<long long>(reinterpret_cast<std::uintptr_t>(p_));
        default: return 0;
    }
}

unsigned long long FormatArg::AsUnsigned() const {
    switch (kind_) {
        case kUnsigned: return u_;
        case kSigned: return static_cast<unsigned long long>(i_);
        // Goes through the signed conversion so that negative values are defined: -1.0 becomes -1
        // and then wraps to the largest unsigned value.
        case kDouble: return static_cast<unsigned long long>(AsSigned());
        case kPointer: return reinterpret_cast<std::uintptr_t>(p_);
        default: return 0;
    }
}

double FormatArg::AsDouble() const {
    switch (kind_) {
        case kDouble: return d_;
        case kSigned: return static_cast<double>(i_);
        case kUnsigned: return static_cast<double>(u_);
        // Text and pointers are not parsed or converted here; they count as zero.
        default: return 0.0;
    }
}

std::wstring FormatArg::AsWide() const {
    switch (kind_) {
        case kWide: return std::wstring(w_);
        case kNarrow: return DecodeUtf8(n_);
        case kSigned: return std::to_wstring(i_);
        case kUnsigned: return std::to_wstring(u_);
        case kDouble: {
            char buf[64];
            // "%g" keeps six significant digits, so 1234567.0 becomes "1.23457e+06".
            std::snprintf(buf, sizeof buf, "%g", d_);
            return DecodeUtf8(buf);
        }
        default: return std::wstring();
    }
}

}  // namespace brv_detail

// ---- conversions ----

AString& AString::assign(const char* text, i18n::TEncoding encoding) {
    // A null pointer is treated as empty text, because a string_view must not be built from null.
    return assign(std::string_view(text ? text : ""), encoding);
}

AString& AString::assign(std::string_view text, i18n::TEncoding) {
    // The text is decoded into a new string before the old content is replaced. The encoding
    // argument has no effect on the result.
    Base::operator=(DecodeUtf8(text));
    return *this;
}

std::string AString::UTF8() const { return utf8::Encode(*this); }

AString AString::FromUTF8(std::string_view utf8) { return AString(DecodeUtf8(utf8)); }

// ---- case ----

wchar_t AString::FoldCase(wchar_t c) {
    // Maps capitals to small letters by fixed distances, one character to one character, so the
    // length of a text never changes. The exceptions inside the ranges are code points that are
    // not capitals: 0xD7 is the multiplication sign and 0x3A2 is unassigned. Characters outside
    // the ranges come back unchanged.
    if (c < 0x80) return (c >= L'A' && c <= L'Z') ? static_cast<wchar_t>(c + 32) : c;
    if ((c >= 0xC0 && c <= 0xDE && c != 0xD7)) return static_cast<wchar_t>(c + 32);   // Latin-1
    if (c >= 0x391 && c <= 0x3AB && c != 0x3A2) return static_cast<wchar_t>(c + 32); // Greek
    if (c >= 0x410 && c <= 0x42F) return static_cast<wchar_t>(c + 32);                // Cyrillic
    if (c >= 0x400 && c <= 0x40F) return static_cast<wchar_t>(c + 80);
    return c;
}

// The exact reverse of FoldCase, range by range, so a change to one table needs the same change in
// the other. 0x3C2, the final sigma, is left alone because 32 below it lies the gap at 0x3A2.
wchar_t AString::ToUpper(wchar_t c) {
    if (c < 0x80) return (c >= L'a' && c <= L'z') ? static_cast<wchar_t>(c - 32) : c;
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return static_cast<wchar_t>(c - 32);
    if (c >= 0x3B1 && c <= 0x3CB && c != 0x3C2) return static_cast<wchar_t>(c - 32);
    if (c >= 0x430 && c <= 0x44F) return static_cast<wchar_t>(c - 32);
    if (c >= 0x450 && c <= 0x45F) return static_cast<wchar_t>(c - 80);
    return c;
}

AString& AString::MakeUpper() {
    for (wchar_t& c : *this) c = ToUpper(c);
    return *this;
}

AString& AString::MakeLower() {
    for (wchar_t& c : *this) c = FoldCase(c);
    return *this;
}

int AString::Compare(const AString& other) const {
    // The base class promises only the sign of its result, so it is reduced to -1, 0 or 1.
    const int c = Base::compare(other);
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

int AString::CompareNoCase(const AString& other) const {
    const size_t n = std::min(size(), other.size());
    const wchar_t* x = data();
    const wchar_t* y = other.data();
    for (size_t i = 0; i < n; ++i) {
        wchar_t a = x[i];
        wchar_t b = y[i];
        if (a == b) continue;
        // A shortcut for the common case. It must give the same letters as FoldCase, or texts that
        // compare equal here could hash differently in HashNoCase.
        if (a < 0x80 && b < 0x80) {  // ASCII: fold inline
            if (a >= L'A' && a <= L'Z') a = static_cast<wchar_t>(a + 32);
            if (b >= L'A' && b <= L'Z') b = static_cast<wchar_t>(b + 32);
        } else {
            a = FoldCase(a);
            b = FoldCase(b);
        }
        // The order is that of the folded small letters, so '_' (0x5F) sorts before 'A', which
        // counts as 'a' (0x61).
        if (a != b) return a < b ? -1 : 1;
    }
    // With an equal common part the shorter text comes first: "abc" against "ABCD" gives -1.
    return Sign(static_cast<long long>(size()) - static_cast<long long>(other.size()));
}

std::size_t AString::HashNoCase() const {
    // Hashes the folded characters, so two texts that CompareNoCase calls equal get the same hash.
    // Hash maps that pair AStringHashNoCase with AStringEqualNoCase depend on this.
    std::size_t h = 1469598103934665603ull;
    for (wchar_t c : *this) {
        h ^= static_cast<std::size_t>(FoldCase(c));
        h *= 1099511628211ull;
    }
    return h;
}

// ---- trimming and pieces ----

AString& AString::TrimLeft() {
    size_t b = 0;
    while (b < size() && IsSpace((*this)[b])) ++b;
    erase(0, b);
    return *this;
}

AString& AString::TrimRight() {
    size_t e = size();
    while (e > 0 && IsSpace((*this)[e - 1])) --e;
    erase(e);
    return *this;
}

// Trimming the right end first leaves fewer characters to shift when the left end is erased.
AString& AString::Trim() { return TrimRight().TrimLeft(); }

AString AString::Left(int count) const {
    if (count <= 0) return AString();
    return AString(substr(0, static_cast<size_t>(count)));
}

AString AString::Right(int count) const {
    if (count <= 0) return AString();
    // The count is limited first, because size() - n would wrap around if n were larger than the
    // text.
    const size_t n = std::min(size(), static_cast<size_t>(count));
    return AString(substr(size() - n));
}

AString AString::Mid(int first, int count) const {
    // A negative start moves to 0 without shortening the count, so Mid(-2, 3) gives the first
    // three characters.
    if (first < 0) first = 0;
    // substr throws when the start lies beyond the end, so that case is answered with an empty
    // text.
    if (static_cast<size_t>(first) >= size()) return AString();
    if (count < 0) return AString(substr(static_cast<size_t>(first)));
    return AString(substr(static_cast<size_t>(first), static_cast<size_t>(count)));
}

int AString::Find(wchar_t ch, int start) const {
    if (start < 0) start = 0;
    const size_t p = find(ch, static_cast<size_t>(start));
    return p == npos ? -1 : static_cast<int>(p);
}

int AString::Find(const AString& what, int start) const {
    if (start < 0) start = 0;
    if (static_cast<size_t>(start) > size()) return -1;
    const size_t p = find(what, static_cast<size_t>(start));
    return p == npos ? -1 : static_cast<int>(p);
}

int AString::FindNoCase(const AString& what, int start) const {
    if (start < 0) start = 0;
    if (static_cast<size_t>(start) > size()) return -1;
    if (what.size() > size()) return -1;
    // Tries each start position in turn and folds both sides. The sum stays on the left of the
    // comparison so that nothing is subtracted from an unsigned size. An empty search text matches
    // at once at start.
    for (size_t i = static_cast<size_t>(start); i + what.size() <= size(); ++i) {
        size_t k = 0;
        while (k < what.size() && FoldCase((*this)[i + k]) == FoldCase(what[k])) ++k;
        if (k == what.size()) return static_cast<int>(i);
    }
    return -1;
}

int AString::ReverseFind(wchar_t ch) const {
    const size_t p = rfind(ch);
    return p == npos ? -1 : static_cast<int>(p);
}

AString& AString::Insert(int position, const AString& text) {
    // insert throws for a position past the end, so larger positions append and negative ones
    // prepend.
    size_t p = position < 0 ? 0 : std::min(size(), static_cast<size_t>(position));
    insert(p, text);
    return *this;
}

int AString::Replace(const AString& oldText, const AString& newText) {
    // An empty search text would be found at every position, so nothing is replaced.
    if (oldText.empty()) return 0;
    int count = 0;
    size_t p = 0;
    while ((p = find(oldText, p)) != npos) {
        replace(p, oldText.size(), newText);
        // The search goes on behind the inserted text, which is therefore not searched again.
        // Replacing "a" by "aa" in "aa" gives "aaaa" and returns 2, where searching from p again
        // would never end.
        p += newText.size();
        ++count;
    }
    return count;
}

int AString::Replace(wchar_t oldCh, wchar_t newCh) {
    int count = 0;
    for (wchar_t& c : *this) {
        if (c == oldCh) {
            c = newCh;
            ++count;
        }
    }
    return count;
}

int AString::Remove(wchar_t ch) {
    const size_t before = size();
    // std::remove only moves the kept characters forward; erase then cuts off the tail, and the
    // change in size is the count.
    erase(std::remove(begin(), end(), ch), end());
    return static_cast<int>(before - size());
}

int AString::TokenizeString(const AString& delimiters, std::vector<AString>& tokens, int flags) const {
    const bool skipEmpty = (flags & kSkipEmptyTokens) != 0;
    int count = 0;
    size_t start = 0;
    // The loop runs one step past the last character, so the end of the text closes the final
    // piece like a delimiter. An empty text thus gives one empty piece, or none with
    // kSkipEmptyTokens.
    for (size_t i = 0; i <= size(); ++i) {
        // The end test must come first, so that the character at size() is not looked up among the
        // delimiters.
        if (i == size() || delimiters.find((*this)[i]) != npos) {
            // i equal to start means that the piece is empty: "a,,b" split at "," gives "a", "b"
            // when empty pieces are skipped.
            if (!(skipEmpty && i == start)) {
                tokens.emplace_back(Base(substr(start, i - start)));
                ++count;
            }
            start = i + 1;
        }
    }
    return count;
}

std::vector<AString> AString::Split(const AString& separator) const {
    std::vector<AString> parts;
    // An empty separator would match without moving start forward, so the whole text is returned
    // as the one piece.
    if (separator.empty()) {
        parts.push_back(*this);
        return parts;
    }
    size_t start = 0;
    for (;;) {
        const size_t p = find(separator, start);
        if (p == npos) {
            // The rest goes in even when it is empty, so there is one more piece than there are
            // separators: "a,b," gives "a", "b", "". Join with the same separator restores the
            // text.
            parts.emplace_back(Base(substr(start)));
            return parts;
        }
        parts.emplace_back(Base(substr(start, p - start)));
        start = p + separator.size();
    }
}

AString AString::Join(const std::vector<AString>& parts, const AString& separator) {
    AString r;
    for (size_t i = 0; i < parts.size(); ++i) {
        // The separator goes before each piece but the first, so an empty list gives an empty
        // text.
        if (i) r.append(separator);
        r.append(parts[i]);
    }
    return r;
}

// ---- wildcard match ----

bool AString::Match(const AString& pattern) const {
    return WildMatch(*this, pattern, nullptr, [](wchar_t c) { return c; });
}

bool AString::MatchNoCase(const AString& pattern) const {
    return WildMatch(*this, pattern, nullptr, [](wchar_t c) { return FoldCase(c); });
}

// With collect false the captures vector is not touched and only the answer counts.
bool AString::Match(const AString& pattern, std::vector<AString>& captures, bool collect) const {
    return WildMatch(*this, pattern, collect ? &captures : nullptr, [](wchar_t c) { return c; });
}

bool AString::MatchNoCase(const AString& pattern, std::vector<AString>& captures, bool collect) const {
    return WildMatch(*this, pattern, collect ? &captures : nullptr, [](wchar_t c) { return FoldCase(c); });
}

// ---- classification ----

bool AString::IsLabel() const {
    if (empty()) return false;
    // Above ASCII this is a range test, not a letter table: characters from 0xC0 up are accepted,
    // except the signs 0xD7 and 0xF7. Digits are ASCII only and may not come first, so "_x1"
    // passes and "9a" fails.
    auto letter = [](wchar_t c) { return IsAsciiLetter(c) || c == L'_' || (c >= 0xC0 && c != 0xD7 && c != 0xF7); };
    if (!letter((*this)[0])) return false;
    for (wchar_t c : *this)
        if (!letter(c) && !IsDigit(c)) return false;
    return true;
}

bool AString::IsNumber() const {
    double v;
    return IsNumber(v);
}

bool AString::IsNumber(double& value) const { return IsNumber(std::wstring_view(*this), value); }

bool AString::IsNumber(std::wstring_view text, double& value) {
    const std::wstring_view s = TrimView(text);
    const size_t n = ScanNumber(s, 0);
    // The number must fill the trimmed text, so " 1.5 " passes while "12abc" and an empty text
    // fail.
    if (n == 0 || n != s.size()) return false;
    return ParseDouble(s, value);
}

// The view points into the caller's text and must not outlive it.
std::wstring_view AString::TrimmedView(std::wstring_view text) { return TrimView(text); }

// Only leading white space is skipped before the scan, and what follows the number becomes the
// unit. For "2em" the scan stops before the 'e', giving 2 and "em". Both outputs are written only
// after parsing has succeeded.
bool AString::IsNumber(double& value, AString& unit) const {
    std::wstring_view s(*this);
    size_t b = 0;
    while (b < s.size() && IsSpace(s[b])) ++b;
    const size_t n = ScanNumber(s, b);
    if (n == 0) return false;
    double v;
    if (!ParseDouble(s.substr(b, n), v)) return false;
    value = v;
    unit = AString(std::wstring(TrimView(s.substr(b + n))));
    return true;
}

bool AString::IsNumber(long& value, int base) const {
    if (base < 2 || base > 36) return false;
    const std::wstring_view s = TrimView(*this);
    size_t i = 0;
    bool negative = false;
    if (i < s.size() && (s[i] == L'+' || s[i] == L'-')) negative = s[i++] == L'-';
    // A sign alone, or empty text, is not a number.
    if (i == s.size()) return false;
    unsigned long long mag = 0;
    // Digits are collected as an unsigned magnitude. The negative side may go one further, because
    // the smallest long has a magnitude one above the largest.
    const unsigned long long limit = negative
        ? static_cast<unsigned long long>(std::numeric_limits<long>::max()) + 1
        : static_cast<unsigned long long>(std::numeric_limits<long>::max());
    for (; i < s.size(); ++i) {
        const wchar_t c = s[i];
        int d;
        if (IsDigit(c)) d = c - L'0';
        else if (c >= L'a' && c <= L'z') d = c - L'a' + 10;
        else if (c >= L'A' && c <= L'Z') d = c - L'A' + 10;
        else return false;
        if (d >= base) return false;
        // Tests for overflow before multiplying, by turning mag * base + d <= limit around. With a
        // limit of 2147483647 and base 10, mag 214748364 accepts the digit 7, but with 8 the
        // quotient drops to 214748363 and the text is refused.
        if (mag > (limit - static_cast<unsigned long long>(d)) / static_cast<unsigned long long>(base)) return false;
        mag = mag * static_cast<unsigned long long>(base) + static_cast<unsigned long long>(d);
    }
    // The negation is done in unsigned arithmetic, because the magnitude of the smallest long does
    // not fit into a positive long.
    value = negative ? static_cast<long>(0 - mag) : static_cast<long>(mag);
    return true;
}

bool AString::IsNumber(int& value, int base) const {
    long v;
    if (!IsNumber(v, base)) return false;
    // Where long is wider than int, a value may fit the first and not the second; it is refused,
    // not cut off.
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) return false;
    value = static_cast<int>(v);
    return true;
}

// ---- formatting ----

AString AString::FormatList(std::wstring_view fmt, const brv_detail::FormatArg* args, size_t count) {
    using brv_detail::FormatArg;
    AString out;
    size_t next = 0;
    // Hands out arguments strictly in order, to '*' widths and precisions as well as to
    // conversions. Once the list is used up it returns null, which the cases below turn into zero
    // or empty text.
    auto take = [&]() -> const FormatArg* { return next < count ? &args[next++] : nullptr; };
    size_t i = 0;
    while (i < fmt.size()) {
        const wchar_t c = fmt[i];
        if (c != L'%') {
            out.push_back(c);
            ++i;
            continue;
        }
        if (i + 1 < fmt.size() && fmt[i + 1] == L'%') {
            out.push_back(L'%');
            i += 2;
            continue;
        }
        // %[flags][width][.precision][length]conversion
        const size_t specStart = i;
        size_t j = i + 1;
        std::string flags;
        while (j < fmt.size() && std::wstring_view(L"-+ #0").find(fmt[j]) != std::wstring_view::npos)
            flags.push_back(static_cast<char>(fmt[j++]));
        int width = -1, precision = -1;
        if (j < fmt.size() && fmt[j] == L'*') {
            const FormatArg* a = take();
            long long w = a ? a->AsSigned() : 0;
            // As in printf, a negative '*' width means left alignment with the positive width: -8
            // acts like "-8".
            if (w < 0) { flags.push_back('-'); w = -w; }
            width = static_cast<int>(std::min<long long>(w, 4096));
            ++j;
        } else {
            while (j < fmt.size() && IsDigit(fmt[j])) {
                // Clamping after each digit keeps the product small, so a long row of digits
                // cannot overflow the int.
                width = std::min((width < 0 ? 0 : width) * 10 + (fmt[j] - L'0'), 4096);
                ++j;
            }
        }
        if (j < fmt.size() && fmt[j] == L'.') {
            ++j;
            precision = 0;
            if (j < fmt.size() && fmt[j] == L'*') {
                const FormatArg* a = take();
                const long long p = a ? a->AsSigned() : 0;
                // A negative '*' precision counts as not given, whereas a bare '.' means precision
                // 0.
                precision = p < 0 ? -1 : static_cast<int>(std::min<long long>(p, 4096));
                ++j;
            } else {
                while (j < fmt.size() && IsDigit(fmt[j])) {
                    precision = std::min(precision * 10 + (fmt[j] - L'0'), 4096);
                    ++j;
                }
            }
        }
        while (j < fmt.size() && std::wstring_view(L"hlLqjzt").find(fmt[j]) != std::wstring_view::npos) ++j;
        if (j < fmt.size() && fmt[j] == L'I') {  // I, I32, I64 size prefixes
            ++j;
            if (fmt.substr(j, 2) == L"32" || fmt.substr(j, 2) == L"64") j += 2;
        }
        if (j >= fmt.size()) {  // dangling '%': keep the text as it stands
            out.append(fmt.substr(i));
            break;
        }
        const wchar_t conv = fmt[j];
        // Moves past the conversion before the switch, so its cases can simply break; the default
        // case also uses i to find the end of the specification.
        i = j + 1;
        const FormatArg* a = nullptr;
        // Applies the width to text that does not get it from snprintf. It counts wide characters,
        // not UTF-8 bytes, and fills with blanks on the left, or on the right with the '-' flag.
        auto pad = [&](std::wstring text) {
            if (width > 0 && text.size() < static_cast<size_t>(width)) {
                const size_t fill = static_cast<size_t>(width) - text.size();
                if (flags.find('-') != std::string::npos) text.append(fill, L' ');
                else text.insert(0, fill, L' ');
            }
            out.append(text);
        };
        // Rebuilds the specification from the parsed parts, with '*' already replaced by its
        // number. Length prefixes from the format are dropped, since the argument knows its own
        // type and the integer cases add "ll" to fit the 64-bit values passed.
        std::string spec(1, '%');
        spec.append(flags);
        if (width >= 0) spec.append(std::to_string(width));
        if (precision >= 0) {
            spec.push_back('.');
            spec.append(std::to_string(precision));
        }
        char buf[512];
        switch (conv) {
            case L's':
            case L'S': {
                a = take();
                std::wstring text = a ? a->AsWide() : std::wstring();
                // The precision limits the length in characters: "%.3s" of "abcdef" gives "abc".
                if (precision >= 0 && text.size() > static_cast<size_t>(precision)) text.resize(static_cast<size_t>(precision));
                pad(std::move(text));
                break;
            }
            case L'c':
            case L'C': {
                a = take();
                std::wstring text;
                // A string argument gives its first character, and empty text gives none; a number
                // is taken as a character code.
                if (a && (a->kind() == FormatArg::kWide || a->kind() == FormatArg::kNarrow)) text = a->AsWide().substr(0, 1);
                else text.push_back(static_cast<wchar_t>(a ? a->AsSigned() : 0));
                pad(std::move(text));
                break;
            }
            case L'd':
            case L'i': {
                a = take();
                // The argument is converted to match "lld" whatever its kind, so a double of 3.7
                // prints as 3.
                std::snprintf(buf, sizeof buf, (spec + "lld").c_str(), a ? a->AsSigned() : 0LL);
                out.append(DecodeUtf8(buf));
                break;
            }
            case L'u':
            case L'x':
            case L'X':
            case L'o': {
                a = take();
                std::snprintf(buf, sizeof buf, (spec + "ll" + static_cast<char>(conv)).c_str(), a ? a->AsUnsigned() : 0ULL);
                out.append(DecodeUtf8(buf));
                break;
            }
            case L'e':
            case L'E':
            case L'f':
            case L'F':
            case L'g':
            case L'G':
            case L'a':
            case L'A': {
                a = take();
                const double v = a ? a->AsDouble() : 0.0;
                // snprintf returns the length the full result needs, even when it was cut off. A
                // result such as "%600.1f" does not fit into buf and is formatted again into a
                // string of the right size.
                const int n = std::snprintf(buf, sizeof buf, (spec + static_cast<char>(conv)).c_str(), v);
                if (n >= 0 && static_cast<size_t>(n) < sizeof buf) {
                    out.append(DecodeUtf8(buf));
                } else if (n > 0) {  // very long "%f" of a huge number
                    // The extra byte holds the terminator that snprintf writes; the resize below
                    // removes it again.
                    std::string big(static_cast<size_t>(n) + 1, '\0');
                    std::snprintf(big.data(), big.size(), (spec + static_cast<char>(conv)).c_str(), v);
                    big.resize(static_cast<size_t>(n));
                    out.append(DecodeUtf8(big));
                }
                break;
            }
            case L'p': {
                a = take();
                std::snprintf(buf, sizeof buf, "%p", a ? a->AsPointer() : nullptr);
                // Width is applied by pad here, since the call above passes a plain "%p" without
                // flags.
                pad(DecodeUtf8(buf));
                break;
            }
            default:  // unknown conversion: written as it stands
                out.append(fmt.substr(specStart, i - specStart));
                break;
        }
    }
    return out;
}
