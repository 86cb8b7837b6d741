// Stand-in for the host environment's wide string class AString.
// A std::wstring with the host's text helpers; narrow text is UTF-8 on this platform.
#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace i18n {
// Narrow-text encodings. On this platform every narrow encoding is UTF-8; the
// values are kept apart so callers can say which one they mean.
enum TEncoding { eSystem = 0, eUTF8 = 1, eOEM = 2 };
}  // namespace i18n

class AString;

namespace brv_detail {
// One argument of AString::Format: numbers, characters and strings (wide or narrow).
class FormatArg {
public:
    enum Kind { kSigned, kUnsigned, kDouble, kWide, kNarrow, kPointer };

    FormatArg(bool v) : kind_(kSigned), i_(v ? 1 : 0) {}
    FormatArg(char v) : kind_(kSigned), i_(v) {}
    FormatArg(signed char v) : kind_(kSigned), i_(v) {}
    FormatArg(unsigned char v) : kind_(kUnsigned), u_(v) {}
    FormatArg(wchar_t v) : kind_(kSigned), i_(static_cast<long long>(v)) {}
    FormatArg(short v) : kind_(kSigned), i_(v) {}
    FormatArg(unsigned short v) : kind_(kUnsigned), u_(v) {}
    FormatArg(int v) : kind_(kSigned), i_(v) {}
    FormatArg(unsigned v) : kind_(kUnsigned), u_(v) {}
    FormatArg(long v) : kind_(kSigned), i_(v) {}
    FormatArg(unsigned long v) : kind_(kUnsigned), u_(v) {}
    FormatArg(long long v) : kind_(kSigned), i_(v) {}
    FormatArg(unsigned long long v) : kind_(kUnsigned), u_(v) {}
    FormatArg(float v) : kind_(kDouble), d_(v) {}
    FormatArg(double v) : kind_(kDouble), d_(v) {}
    FormatArg(long double v) : kind_(kDouble), d_(static_cast<double>(v)) {}
    FormatArg(const wchar_t* v) : kind_(kWide), w_(v ? v : L"") {}
    FormatArg(const char* v) : kind_(kNarrow), n_(v ? v : "") {}
    FormatArg(const std::wstring& v) : kind_(kWide), w_(v) {}
    FormatArg(std::wstring_view v) : kind_(kWide), w_(v) {}
    FormatArg(const std::string& v) : kind_(kNarrow), n_(v) {}
    FormatArg(std::string_view v) : kind_(kNarrow), n_(v) {}
    FormatArg(const void* v) : kind_(kPointer), p_(v) {}

    Kind kind() const { return kind_; }
    long long AsSigned() const;
    unsigned long long AsUnsigned() const;
    double AsDouble() const;
    std::wstring AsWide() const;  // strings as they are, numbers as decimal text
    const void* AsPointer() const { return kind_ == kPointer ? p_ : nullptr; }

private:
    Kind kind_;
    union {
        long long i_;
        unsigned long long u_;
        double d_;
        const void* p_;
    };
    std::wstring_view w_;
    std::string_view n_;
};
}  // namespace brv_detail

class AString : public std::wstring {
public:
    using Base = std::wstring;

    // Flags of TokenizeString.
    enum TokenizeFlags { kKeepEmptyTokens = 0, kSkipEmptyTokens = 1 };

    AString() = default;
    AString(const wchar_t* s) : Base(s ? s : L"") {}
    AString(const wchar_t* s, size_type n) : Base(s, n) {}
    AString(const Base& s) : Base(s) {}
    AString(Base&& s) noexcept : Base(std::move(s)) {}
    AString(std::wstring_view s) : Base(s) {}
    AString(size_type count, wchar_t ch) : Base(count, ch) {}
    AString(const char* utf8) { assign(utf8, i18n::eUTF8); }  // narrow text is UTF-8
    explicit AString(const std::string& utf8) { assign(utf8, i18n::eUTF8); }
    explicit AString(wchar_t ch) : Base(1, ch) {}

    AString& operator=(const wchar_t* s) { Base::assign(s ? s : L""); return *this; }
    AString& operator=(const Base& s) { Base::assign(s); return *this; }
    AString& operator=(const char* utf8) { return assign(utf8, i18n::eUTF8); }

    // Narrow text in; every encoding is UTF-8 here (bad bytes become U+FFFD).
    using Base::assign;
    AString& assign(const char* text, i18n::TEncoding encoding);
    AString& assign(const std::string& text, i18n::TEncoding encoding) {
        return assign(std::string_view(text), encoding);
    }
    AString& assign(std::string_view text, i18n::TEncoding encoding);

    // UTF-8 text out.
    std::string UTF8() const;
    static AString FromUTF8(std::string_view utf8);

    // Size helpers.
    bool IsEmpty() const { return empty(); }
    int GetLength() const { return static_cast<int>(size()); }
    void Empty() { clear(); }

    // Comparison: <0, 0, >0 by code point; NoCase folds letters first.
    int Compare(const AString& other) const;
    int CompareNoCase(const AString& other) const;
    bool EqualsNoCase(const AString& other) const { return CompareNoCase(other) == 0; }

    // White space (blank, tab, CR, LF, VT, FF) trimmed in place.
    AString& Trim();
    AString& TrimLeft();
    AString& TrimRight();
    [[nodiscard]] AString Trimmed() const { AString s(*this); s.Trim(); return s; }

    // Case, in place and as copies.
    AString& MakeUpper();
    AString& MakeLower();
    [[nodiscard]] AString Upper() const { AString s(*this); s.MakeUpper(); return s; }
    [[nodiscard]] AString Lower() const { AString s(*this); s.MakeLower(); return s; }

    // Sub-texts; positions and counts are clamped to the text.
    [[nodiscard]] AString Left(int count) const;
    [[nodiscard]] AString Right(int count) const;
    [[nodiscard]] AString Mid(int first, int count = -1) const;

    // Searching: index of the first match at or after start, -1 when none.
    int Find(wchar_t ch, int start = 0) const;
    int Find(const AString& what, int start = 0) const;
    int FindNoCase(const AString& what, int start = 0) const;
    int ReverseFind(wchar_t ch) const;
    bool Contains(const AString& what) const { return Find(what) >= 0; }
    bool StartsWith(const AString& prefix) const { return starts_with(std::wstring_view(prefix)); }
    bool EndsWith(const AString& suffix) const { return ends_with(std::wstring_view(suffix)); }

    // Editing. Insert clamps the position; Replace and Remove return the count replaced.
    AString& Insert(int position, const AString& text);
    int Replace(const AString& oldText, const AString& newText);
    int Replace(wchar_t oldCh, wchar_t newCh);
    int Remove(wchar_t ch);

    // Splits the text at every character of `delimiters`, appending the pieces to
    // `tokens` in order; with kKeepEmptyTokens, "a(b)" split at "()" gives "a", "b", "".
    // Returns the number of pieces appended.
    int TokenizeString(const AString& delimiters, std::vector<AString>& tokens,
                       int flags = kKeepEmptyTokens) const;
    // Splits at every occurrence of the whole separator text (empty pieces kept).
    std::vector<AString> Split(const AString& separator) const;
    static AString Join(const std::vector<AString>& parts, const AString& separator);

    // Wildcard match of the whole text: '*' any text (also none), '?' one character.
    bool Match(const AString& pattern) const;
    bool MatchNoCase(const AString& pattern) const;
    // The same, appending the text each '*' matched, in order, to `captures`
    // (when `collect` is true). Earlier stars take the shortest text that lets
    // the rest match.
    bool Match(const AString& pattern, std::vector<AString>& captures, bool collect = true) const;
    bool MatchNoCase(const AString& pattern, std::vector<AString>& captures, bool collect = true) const;

    // A label: a letter or '_' followed by letters, digits and '_'.
    bool IsLabel() const;
    // A plain decimal number (sign, digits, point, exponent), blanks around allowed.
    bool IsNumber() const;
    bool IsNumber(double& value) const;
    // The same test on a piece of text, without a copy.
    static bool IsNumber(std::wstring_view text, double& value);
    // The piece without white space at both ends.
    static std::wstring_view TrimmedView(std::wstring_view text);
    // An integer in the given base (2..36) that fits the type; `value` is set only on success.
    bool IsNumber(long& value, int base = 10) const;
    bool IsNumber(int& value, int base = 10) const;
    // A number followed by any text: true when the text starts with a number; `unit`
    // receives the rest, trimmed ("1GHz" gives 1 and "GHz"). Values untouched on false.
    bool IsNumber(double& value, AString& unit) const;

    // printf-style formatting into a new string (static: `s = AString::Format(...)`).
    // The format may be wide or narrow (UTF-8); "%s" takes
    // any string (AString, wide or narrow C strings, std strings), "%c" a character,
    // the numeric conversions any number. Missing arguments format as empty/zero.
    template <class... Args>
    [[nodiscard]] static AString Format(const wchar_t* format, const Args&... args) {
        const brv_detail::FormatArg list[] = {brv_detail::FormatArg(args)..., brv_detail::FormatArg(0)};
        return FormatList(format ? format : L"", list, sizeof...(Args));
    }
    template <class... Args>
    [[nodiscard]] static AString Format(const char* format, const Args&... args) {
        const brv_detail::FormatArg list[] = {brv_detail::FormatArg(args)..., brv_detail::FormatArg(0)};
        return FormatList(FromUTF8(format ? format : ""), list, sizeof...(Args));
    }
    static AString FormatList(std::wstring_view format, const brv_detail::FormatArg* args, size_t count);

    // Folds one character for case-insensitive comparison (ASCII, Latin-1,
    // Greek and Cyrillic letters).
    static wchar_t FoldCase(wchar_t ch);
    static wchar_t ToUpper(wchar_t ch);

    std::size_t Hash() const { return std::hash<std::wstring>()(*this); }
    std::size_t HashNoCase() const;

    // Concatenation and comparison with every string kind the module mixes. Hidden
    // friends: found only when an AString takes part, so other string types keep
    // their own operators.
    friend AString operator+(const AString& a, const AString& b) {
        AString r(a);
        r.append(b);
        return r;
    }
    friend AString operator+(const AString& a, const wchar_t* b) {
        AString r(a);
        r.append(b ? b : L"");
        return r;
    }
    friend AString operator+(const wchar_t* a, const AString& b) { return AString(a) + b; }
    friend AString operator+(const AString& a, const char* b) { return a + AString(b); }
    friend AString operator+(const char* a, const AString& b) { return AString(a) + b; }
    friend AString operator+(const AString& a, wchar_t b) {
        AString r(a);
        r.push_back(b);
        return r;
    }
    friend AString operator+(wchar_t a, const AString& b) { return AString(a) + b; }

    friend bool operator==(const AString& a, const AString& b) {
        return static_cast<const std::wstring&>(a) == static_cast<const std::wstring&>(b);
    }
    friend bool operator==(const AString& a, const wchar_t* b) { return a == AString(b); }
    friend bool operator==(const AString& a, const char* b) { return a == AString(b); }
    friend std::strong_ordering operator<=>(const AString& a, const AString& b) {
        const int c = a.Compare(b);
        return c < 0 ? std::strong_ordering::less : c > 0 ? std::strong_ordering::greater : std::strong_ordering::equal;
    }
};

// Orders, hashes and compares AStrings ignoring case (map keys of names).
struct AStringLessNoCase {
    bool operator()(const AString& a, const AString& b) const { return a.CompareNoCase(b) < 0; }
};
struct AStringHashNoCase {
    std::size_t operator()(const AString& s) const { return s.HashNoCase(); }
};
struct AStringEqualNoCase {
    bool operator()(const AString& a, const AString& b) const { return a.CompareNoCase(b) == 0; }
};

template <>
struct std::hash<AString> {
    std::size_t operator()(const AString& s) const noexcept { return std::hash<std::wstring>()(s); }
};
