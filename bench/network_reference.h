// Shared by the network benchmarks, each a program of its own that includes this header
// once: the plain reference solve on std::complex that the reference loops use, and the
// allocation counter (replaced global operators new and delete) behind their allocs/
// counters.
#pragma once

#include <atomic>
#include <complex>
#include <cstdlib>
#include <new>
#include <utility>

namespace netbench {

inline std::atomic<long> g_allocations{0};

using C = std::complex<double>;

// Solves A·X = B (n×n each, row-major) in place of B by Gaussian elimination with partial
// pivoting; false when A is singular.
inline bool PlainSolve(C* A, C* B, int n)
{
    for (int k = 0; k < n; ++k) {
        int p = k;
        for (int i = k + 1; i < n; ++i)
            if (std::norm(A[i * n + k]) > std::norm(A[p * n + k]))
                p = i;
        if (std::norm(A[p * n + k]) == 0.0)
            return false;
        if (p != k)
            for (int j = 0; j < n; ++j) {
                std::swap(A[k * n + j], A[p * n + j]);
                std::swap(B[k * n + j], B[p * n + j]);
            }
        for (int i = k + 1; i < n; ++i) {
            const C f = A[i * n + k] / A[k * n + k];
            for (int j = k + 1; j < n; ++j)
                A[i * n + j] -= f * A[k * n + j];
            for (int j = 0; j < n; ++j)
                B[i * n + j] -= f * B[k * n + j];
        }
    }
    for (int i = n - 1; i >= 0; --i)
        for (int c = 0; c < n; ++c) {
            C s = B[i * n + c];
            for (int j = i + 1; j < n; ++j)
                s -= A[i * n + j] * B[j * n + c];
            B[i * n + c] = s / A[i * n + i];
        }
    return true;
}

}  // namespace netbench

// The replaced operators take their memory from malloc and give it back to free; GCC
// cannot see that each delete matches its new through them.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t size)
{
    netbench::g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size > 0 ? size : 1))
        return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    netbench::g_allocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size > 0 ? size : 1);
}
void* operator new[](std::size_t size, const std::nothrow_t& t) noexcept { return operator new(size, t); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
