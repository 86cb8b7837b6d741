// Network data shared by the rational-fitting tests and benchmark: a rational four-port and
// the coarse-to-fine order in which an adaptive sweep takes its samples.
#pragma once

#include <cmath>
#include <utility>
#include <vector>

#include "network/AComplex.h"
#include "network/ComplexMatrix.h"

namespace rational_fixtures {

constexpr double kTwoPi = 6.283185307179586;

// A four-port of coupled resonators: every element a sum of two band-pass terms (order 4).
// When delayed, the same behind a line of a few turns of phase (not rational).
inline ComplexMatrix CoupledFourPort(double f, bool delayed = false)
{
    const AComplex s(0.0, kTwoPi * f);
    ComplexMatrix S(4, 4);
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            const double w1 = kTwoPi * (1.4e9 + 0.1e9 * (i + j));
            const double w2 = kTwoPi * (2.3e9 + 0.05e9 * i * j);
            const AComplex t1 = s * (w1 / 8.0) / (s * s + s * (w1 / 8.0) + AComplex(w1 * w1, 0.0));
            const AComplex t2 = s * (w2 / 12.0) / (s * s + s * (w2 / 12.0) + AComplex(w2 * w2, 0.0));
            S(i, j) = t1 * (0.6 - 0.05 * i) + t2 * (0.3 + 0.05 * j);
        }
    }
    if (delayed) {
        const double phase = kTwoPi * f * 2.3e-9;
        const AComplex line(std::cos(phase), -std::sin(phase));
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j)
                S(i, j) = S(i, j) * line;
    }
    return S;
}

// Indices 0 ... n - 1 from coarse to fine (ends, middle, quarters, ...): the order in which an
// adaptive sweep takes its samples.
inline std::vector<int> CoarseToFine(int n)
{
    std::vector<int> order = {0, n - 1};
    std::vector<std::pair<int, int>> queue = {{0, n - 1}};
    for (size_t q = 0; q < queue.size(); ++q) {
        const auto [a, b] = queue[q];
        if (b - a < 2)
            continue;
        const int m = (a + b) / 2;
        order.push_back(m);
        queue.push_back({a, m});
        queue.push_back({m, b});
    }
    return order;
}

}  // namespace rational_fixtures
