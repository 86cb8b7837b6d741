/*
 * Takes quantity names apart into a base and indices, looks bases up or matches names against
 * patterns, and builds lists of names from their parts. Indices appear either as digits or
 * parentheses after the base, as in S21 and S(10,2), or in angle brackets at the end, as in
 * a<b,c>. Parsers and builders rely on the same spellings, so a change on one side needs its match
 * on the other. The builders add to the end of the caller's list and leave what it already holds.
 */
#include "soldata/OrvelSolutionUtility.h"

#include "engine/QuantityNameTable.h"

#include <algorithm>
#include <climits>
#include <utility>

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The decimal integer at the start of text as atoi reads it (blanks, a sign, digits), held at
// the int range instead of overflowing.
int LeadingInteger(const std::string& text, size_t from)
{
    size_t i = from;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    // Stays 0 when no digit follows, so the first index of "S(,2)" reads as 0.
    long long value = 0;
    for (; i < text.size() && IsDigit(text[i]); ++i) {
        value = value * 10 + (text[i] - '0');
        // Stopping here keeps value far inside long long however many digits follow. The extra 1
        // lets -2147483648 come through exactly; the clamp below holds anything larger.
        if (value > static_cast<long long>(INT_MAX) + 1) break;
    }
    if (negative) value = -value;
    return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

int DigitValue(char c) { return IsDigit(c) ? c - '0' : 0; }

std::vector<AString> FromNarrow(const std::vector<std::string>& names)
{
    std::vector<AString> out;
    out.reserve(names.size());
    for (const std::string& n : names) out.emplace_back().assign(n, i18n::eUTF8);
    return out;
}

} // namespace

void ExtractQuantityArgument(const AString& name, AString& out)
{
    const size_t n = name.size();
    const size_t i = name.find(L'(');
    if (i == AString::npos) {
        // Without a parenthesis the first character counts as the base: "S21" gives "21".
        out = n == 0 ? AString() : AString(name.substr(1));
        return;
    }
    // The last character is taken as the closing parenthesis. For "S(2,1)", n = 6 and i = 1, so 3
    // characters from position 2 give "2,1". When nothing stands between the parentheses, out
    // keeps its previous value.
    if (i + 1 < n && n - i >= 3) out = AString(name.substr(i + 1, n - i - 2));
}

int SplitQuantityArguments(const AString& name, std::vector<AString>& list)
{
    // Must start empty, since the call below leaves it untouched for a name such as "S()".
    AString argument;
    ExtractQuantityArgument(name, argument);
    argument.TokenizeString(L",", list);
    return static_cast<int>(list.size());
}

void ParseQuantityName(const AString& name, AString& base, int& index1, int& index2)
{
    index1 = index2 = 1;
    // Kept whole, because the scan below would split it into base "B" and index 1.
    if (name == L"B1") {
        base = name;
        return;
    }
    // Scanning bytes is enough: in UTF-8 no byte of a multi-byte character equals a digit, '(' or
    // ',', so the cut at end falls between characters.
    const std::string text = name.UTF8();
    size_t end = 0;
    while (end < text.size() && !IsDigit(text[end]) && text[end] != '(') ++end;
    base = AString::FromUTF8(std::string_view(text).substr(0, end));
    size_t r = end;
    if (r < text.size() && text[r] == '(') ++r;
    if (r >= text.size()) return;
    const size_t comma = text.find(',', r);
    // A comma allows indices of several digits: "S(10,2)" gives 10 and 2.
    if (comma != std::string::npos) {
        index1 = LeadingInteger(text, r);
        index2 = LeadingInteger(text, comma + 1);
    } else if (base == L"RHO" || base == L"RTL" || base == L"VSWR") {
        // These bases take one index of any length, so "VSWR12" gives 12 and index2 stays 1.
        index1 = LeadingInteger(text, r);
    } else {
        // Compact form with one digit per index: "S21" gives 2 and 1, while "S5" gives 5 and
        // leaves index2 at 1.
        index1 = DigitValue(text[r]);
        if (r + 1 < text.size()) index2 = DigitValue(text[r + 1]);
    }
}

bool LookupQuantityType(const AString& base, int& category, int& index, bool& complex)
{
    complex = false;
    const QuantityNameEntry* e = QuantityNameTable::Instance().Find(base);
    // For an unknown base, category and index keep the caller's values; complex is already false.
    if (!e) return false;
    category = e->category;
    index = e->index;
    complex = e->complex == 1;
    return true;
}

void SplitAngleIndexedName(const AString& name, AString& base, AString& indexText)
{
    const size_t n = name.size();
    if (n >= 3 && name[n - 1] == L'>') {
        // Searching backwards makes the last '<' the separator, so "a<b<c>" gives "a<b" and "c".
        // Stopping before position 0 keeps the base from being empty.
        for (size_t p = n - 2; p > 0; --p) {
            if (name[p] == L'<') {
                // Written while name is still needed for the next line, so base must not be the
                // same object as name.
                base = AString(name.substr(0, p));
                indexText = AString(name.substr(p + 1, n - p - 2));
                return;
            }
        }
    }
    base = name;
    indexText.clear();
}

int ParseAngleIndexedName(const AString& name, AString& base, std::vector<AString>& indexList)
{
    AString indexText;
    SplitAngleIndexedName(name, base, indexText);
    // A name without index text leaves indexList as passed, and the result is then the size it
    // came in with.
    if (!indexText.empty()) indexText.TokenizeString(L",", indexList);
    return static_cast<int>(indexList.size());
}

bool ClassifyCircleQuantity(const AString& name, int& kind)
{
    static const struct {
        const wchar_t* pattern;
        int kind;
    } kPatterns[] = {
        {L"RHOL(gamma=* gain=*)", 2}, {L"RHOS(gamma=* gain=*)", 2},
        {L"NC(value=*)", 3},          {L"GPCS(gain=*)", 3},
        {L"GPCL(gain=*)", 3},         {L"GACS(gain=*)", 3},
        {L"GACL(gain=*)", 3},         {L"RCS(gain=*)", 3},
        {L"RCL(gain=*)", 3},          {L"MCS(gamma=* gain=* mismatch=*)", 3},
        {L"MCL(gamma=* gain=* mismatch=*)", 3},
    };
    // The first matching pattern decides; kind is written just before returning true and is
    // otherwise left alone.
    for (const auto& p : kPatterns) {
        if (name.Match(p.pattern)) {
            kind = p.kind;
            return true;
        }
    }
    if (name.Compare(L"KCS") == 0 || name.Compare(L"KCL") == 0) {
        kind = 5;
        return true;
    }
    return false;
}

void AppendMatrixQuantityNames(std::vector<AString>& list, const AString& prefix, int rows, int columns)
{
    for (int r = 1; r <= rows; ++r) {
        // No columns means a single index: prefix "X" with 2 rows gives X1 and X2.
        if (columns < 1) {
            list.push_back(AString::Format(L"%s%d", prefix, r));
            continue;
        }
        for (int c = 1; c <= columns; ++c) {
            // Two joined digits are unambiguous up to 9. Beyond that "S111" could mean 1,11 or
            // 11,1, so the comma form is used, which ParseQuantityName reads back in full.
            if (r <= 9 && c <= 9)
                list.push_back(AString::Format(L"%s%d%d", prefix, r, c));
            else
                list.push_back(AString::Format(L"%s(%d,%d)", prefix, r, c));
        }
    }
}

void AppendPrefixedNames(std::vector<AString>& list, const AString& prefix, const std::vector<AString>& names,
                         bool parenthesised)
{
    // May move the storage of list, so names must be a different vector.
    list.reserve(list.size() + names.size());
    for (const AString& n : names) list.push_back(parenthesised ? prefix + L"(" + n + L")" : prefix + n);
}

void AppendPairQuantityNames(const AString& prefix, const std::vector<AString>& listA,
                             const std::vector<AString>& listB, std::vector<AString>& out)
{
    for (const AString& a : listA) {
        // A name found in both lists is skipped as a first member: {P1, P2} with {P2, P3} gives
        // (P1,P2) and (P1,P3), but not (P2,P3).
        if (std::find(listB.begin(), listB.end(), a) != listB.end()) continue;
        for (const AString& b : listB)
            if (!a.EqualsNoCase(b)) out.push_back(prefix + L"(" + a + L"," + b + L")");
    }
}

void AppendIndexedQuantityNames(const std::vector<AString>& listA, const std::vector<AString>& listB,
                                std::vector<AString>& out)
{
    out.reserve(out.size() + listA.size() * listB.size());
    for (const AString& a : listA)
        for (const AString& b : listB) {
            AString name;
            name.reserve(a.size() + b.size() + 2);
            // Gives a<b>, the form SplitAngleIndexedName takes apart again.
            name.append(a).append(1, L'<').append(b).append(1, L'>');
            out.push_back(std::move(name));
        }
}

void AppendDoubleIndexedQuantityNames(const std::vector<AString>& listA, const std::vector<AString>& listB,
                                      const std::vector<AString>& listC, std::vector<AString>& out)
{
    for (const AString& a : listA)
        for (const AString& b : listB)
            for (const AString& c : listC) out.push_back(a + L"<" + b + L"," + c + L">");
}

void AppendQuantityNamesFromNarrow(std::vector<AString>& out, const AString& prefix,
                                   const std::vector<std::string>& names, bool parenthesised)
{
    AppendPrefixedNames(out, prefix, FromNarrow(names), parenthesised);
}

void AppendPairQuantityNamesFromNarrow(const AString& prefix, const std::vector<std::string>& listA,
                                       const std::vector<std::string>& listB, std::vector<AString>& out)
{
    AppendPairQuantityNames(prefix, FromNarrow(listA), FromNarrow(listB), out);
}
