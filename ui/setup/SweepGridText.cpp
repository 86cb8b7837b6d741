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

// Calls f with each token of a sweep text, as a view into it: split at blanks, tabs and
// commas outside parentheses, as the simulator's sweep splits them. One pass, no copies.
template <class F>
void ForEachToken(std::wstring_view text, F&& f)
{
    size_t begin = 0;
    int depth = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const wchar_t c = text[i];
        if (c == L'(')
            ++depth;
        else if (c == L')' && depth > 0)
            --depth;
        if (depth == 0 && (valtext::IsBlank(c) || c == L',')) {
            if (i > begin) f(text.substr(begin, i - begin));
            begin = i + 1;
        }
    }
    if (text.size() > begin) f(text.substr(begin));
}

// Walks the tokens as segments: f(type, tokens, count) with a keyword's type and its three
// values (count 3), or type 0 and one single value (count 1). False, after the walk, when
// the last keyword lacks its three values (it is not handed to f).
template <class F>
bool ForEachSegment(std::wstring_view text, F&& f)
{
    std::wstring_view values[3];
    int type = 0;
    int have = 0;
    ForEachToken(text, [&](std::wstring_view token) {
        if (type > 0) {
            values[have++] = token;
            if (have == 3) {
                f(type, values, 3);
                type = 0;
            }
            return;
        }
        type = KeywordType(token);
        have = 0;
        if (type <= 0) {
            type = 0;
            f(0, &token, 1);
        }
    });
    return type == 0;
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
    AString token;
    const auto parseToken = [&](std::wstring_view view, double& x) {
        token.assign(view);
        return parse(token, x);
    };
    double total = 0.0;
    bool valid = true;
    const bool complete = ForEachSegment(text, [&](int type, const std::wstring_view* values, int) {
        if (!valid) return;
        double start = 0.0, stop = 0.0, step = 0.0;
        if (type == 0) {
            valid = parseToken(values[0], start);
            total += 1.0;
            return;
        }
        if (!parseToken(values[0], start) || !parseToken(values[1], stop)) {
            valid = false;
        } else if (type == SweepRange::kLinearStep) {
            const double steps = EndsWithDb(values[2]) || !parseToken(values[2], step) ? -1.0
                                                                                       : LinearSteps(start, stop, step);
            valid = steps >= 0.0;
            total += steps + 1.0;
        } else {
            long long count = 0;
            valid = ParseCount(values[2], count);
            total += static_cast<double>(count);
        }
    });
    if (!valid || !complete) return -1;
    return total >= static_cast<double>(INT_MAX) ? INT_MAX : static_cast<int>(total);
}

int NormalizeSweepGridText(AString& text)
{
    const auto strippable = [](std::wstring_view token) {
        const size_t n = token.size();
        return EndsWithDb(token) && (n == 2 || valtext::IsDigit(token[n - 3]));
    };
    int removed = 0;
    const bool complete = ForEachSegment(text, [&](int, const std::wstring_view* values, int count) {
        for (int k = 0; k < count; ++k)
            if (strippable(values[k])) ++removed;
    });
    if (!complete) return -1;
    if (removed == 0) return 0;
    // Tokens are kept as they are (the last one, in parentheses left open, may end in blanks);
    // a token that was only "dB" goes with its separator.
    AString rebuilt;
    rebuilt.reserve(text.size());
    int position = 0;  // of the token in its segment: 0 a keyword or single value
    ForEachToken(text, [&](std::wstring_view token) {
        if (position == 0 && KeywordType(token) > 0) {
            position = 3;
        } else {
            if (position > 0) --position;
            if (strippable(token)) token.remove_suffix(2);
        }
        if (token.empty()) return;
        if (!rebuilt.empty()) rebuilt.push_back(L' ');
        rebuilt.append(token);
    });
    text = std::move(rebuilt);
    return removed;
}
