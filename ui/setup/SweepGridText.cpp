#include "ui/setup/SweepGridText.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <string_view>
#include <vector>

#include "platform/host/values/Sweep.h"
#include "platform/host/values/ValueText.h"

namespace {

constexpr int kTokensPerSegment = 3;

// The tokens of a sweep text as views into it: split at blanks, tabs and commas outside
// parentheses, as the simulator's sweep splits them.
std::vector<std::wstring_view> SplitTokens(std::wstring_view text)
{
    std::vector<std::wstring_view> tokens;
    size_t begin = 0;
    int depth = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const wchar_t c = text[i];
        if (c == L'(')
            ++depth;
        else if (c == L')' && depth > 0)
            --depth;
        if (depth == 0 && (valtext::IsBlank(c) || c == L',')) {
            if (i > begin) tokens.push_back(text.substr(begin, i - begin));
            begin = i + 1;
        }
    }
    if (text.size() > begin) tokens.push_back(text.substr(begin));
    return tokens;
}

// The sweep type of a keyword token (any case), or -1.
int KeywordType(std::wstring_view token)
{
    if (token.size() < 3 || token.size() > 4) return -1;
    wchar_t upper[4] = {};
    for (size_t i = 0; i < token.size(); ++i) {
        const wchar_t c = token[i];
        upper[i] = c >= L'a' && c <= L'z' ? static_cast<wchar_t>(c - L'a' + L'A') : c;
    }
    static const std::vector<AString> names = [] {
        std::vector<AString> n;
        for (int t = 0; t <= SweepRange::kExponential; ++t) n.push_back(SweepDefinition::GetSweepTypeName(t));
        return n;
    }();
    const std::wstring_view word(upper, token.size());
    for (int t = SweepRange::kLinearStep; t <= SweepRange::kExponential; ++t)
        if (word == std::wstring_view(names[static_cast<size_t>(t)])) return t;
    return -1;
}

bool EndsWithDb(std::wstring_view token)
{
    const size_t n = token.size();
    return n >= 2 && (token[n - 2] == L'd' || token[n - 2] == L'D') && (token[n - 1] == L'b' || token[n - 1] == L'B');
}

// A decimal integer (digits only); saturates far beyond any count a sweep may have.
bool ParseCount(std::wstring_view token, long long& count)
{
    if (token.empty()) return false;
    count = 0;
    for (wchar_t c : token) {
        if (c < L'0' || c > L'9') return false;
        if (count < LLONG_MAX / 100) count = count * 10 + (c - L'0');
    }
    return true;
}

// Whole steps of a LIN segment; -1 when the step does not lead from start to stop. The
// same tolerance as the sweep that the simulator runs, so the grid, the sync check and the
// point limit agree with the points actually swept.
double LinearSteps(double start, double stop, double step)
{
    if (step == 0.0) return start == stop ? 0.0 : -1.0;
    const double q = (stop - start) / step;
    if (!std::isfinite(q) || q < -1e-9) return -1.0;
    return std::max(0.0, std::floor(q + std::max(1e-9, std::fabs(q) * 1e-12)));
}

} // namespace

int CountSweepTextPoints(const AString& text, const SweepValueParser& parse)
{
    const std::vector<std::wstring_view> tokens = SplitTokens(text);
    AString token;
    const auto parseToken = [&](std::wstring_view view, double& x) {
        token.assign(view);
        return parse(token, x);
    };
    double total = 0.0;
    double start = 0.0, stop = 0.0, step = 0.0;
    for (size_t i = 0; i < tokens.size(); ++i) {
        const int type = KeywordType(tokens[i]);
        if (type <= 0) {
            double value = 0.0;
            if (!parseToken(tokens[i], value)) return -1;
            total += 1.0;
            continue;
        }
        if (tokens.size() - i - 1 < static_cast<size_t>(kTokensPerSegment)) return -1;
        const std::wstring_view third = tokens[i + 3];
        if (!parseToken(tokens[i + 1], start) || !parseToken(tokens[i + 2], stop)) return -1;
        if (type == SweepRange::kLinearStep) {
            if (EndsWithDb(third) || !parseToken(third, step)) return -1;
            const double steps = LinearSteps(start, stop, step);
            if (steps < 0.0) return -1;
            total += steps + 1.0;
        } else {
            long long count = 0;
            if (!ParseCount(third, count)) return -1;
            total += static_cast<double>(count);
        }
        i += kTokensPerSegment;
    }
    return total >= static_cast<double>(INT_MAX) ? INT_MAX : static_cast<int>(total);
}

int NormalizeSweepGridText(AString& text)
{
    std::vector<std::wstring_view> tokens = SplitTokens(text);
    int removed = 0;
    const auto strip = [&removed](std::wstring_view& token) {
        const size_t n = token.size();
        if (!EndsWithDb(token) || (n > 2 && !valtext::IsDigit(token[n - 3]))) return;
        token.remove_suffix(2);
        ++removed;
    };
    for (size_t i = 0; i < tokens.size(); ++i) {
        if (KeywordType(tokens[i]) <= 0) {
            strip(tokens[i]);
            continue;
        }
        if (tokens.size() - i - 1 < static_cast<size_t>(kTokensPerSegment)) return -1;
        for (int k = 1; k <= kTokensPerSegment; ++k) strip(tokens[i + static_cast<size_t>(k)]);
        i += kTokensPerSegment;
    }
    if (removed == 0) return 0;
    AString rebuilt;
    rebuilt.reserve(text.size());
    for (size_t i = 0; i < tokens.size(); ++i) {
        if (i) rebuilt.push_back(L' ');
        rebuilt.append(tokens[i]);
    }
    rebuilt.Trim();
    text = std::move(rebuilt);
    return removed;
}
