// Vectors of the network data: one owned array of n elements, addressed from 0 with
// operator[] or from 1 with operator(). Index checks report and then keep memory safe
// by handing out a scratch element instead of reading or writing outside the array.
#pragma once

#include <cstring>
#include <new>
#include <utility>

#include "network/AComplex.h"
#include "network/NetworkAssert.h"

namespace io {
class CBlock;
class CBlock_item;
}  // namespace io

namespace network_detail {
// A scratch element handed out for an index outside the vector or matrix.
template <typename T>
T& ScratchElement()
{
    static thread_local T scratch;
    scratch = T();
    return scratch;
}
}  // namespace network_detail

template <typename T>
class NumVector {
public:
    using value_type = T;

    NumVector() = default;
    explicit NumVector(int n) { Allocate(n); }
    NumVector(int n, const T& value)
    {
        Allocate(n);
        Fill(value);
    }
    NumVector(const NumVector& other)
    {
        Allocate(other.n_);
        CopyFrom(other.v_);
    }
    NumVector(NumVector&& other) noexcept : v_(other.v_), n_(other.n_)
    {
        other.v_ = nullptr;
        other.n_ = 0;
    }
    NumVector& operator=(const NumVector& other)
    {
        Assign(other);
        return *this;
    }
    NumVector& operator=(NumVector&& other) noexcept
    {
        if (this != &other) {
            delete[] v_;
            v_ = other.v_;
            n_ = other.n_;
            other.v_ = nullptr;
            other.n_ = 0;
        }
        return *this;
    }
    ~NumVector() { delete[] v_; }

    // Gives the vector n new elements (value-initialised). The vector must have no storage.
    void Allocate(int n)
    {
        if (!NETWORK_CHECK(v_ == nullptr, "v_ == NULL")) {
            delete[] v_;
            v_ = nullptr;
            n_ = 0;
        }
        if (n <= 0) {
            n_ = 0;
            return;
        }
        v_ = new (std::nothrow) T[static_cast<size_t>(n)]();
        if (!NETWORK_CHECK(v_ != nullptr, "v_ != NULL")) {
            n_ = 0;
            return;
        }
        n_ = n;
    }

    void Fill(const T& value)
    {
        for (int i = 0; i < n_; ++i)
            v_[i] = value;
    }

    // Copies n elements from a plain array of at least n elements.
    void CopyFrom(const T* array)
    {
        if (array == nullptr)
            return;
        for (int i = 0; i < n_; ++i)
            v_[i] = array[i];
    }

    void Assign(const NumVector& other)
    {
        if (v_ == other.v_)
            return;
        if (n_ != other.n_) {
            Free();
            Allocate(other.n_);
        }
        CopyFrom(other.v_);
    }

    // New storage of n unfilled elements, unless the size is already n.
    void Resize(int n)
    {
        if (n == n_)
            return;
        Free();
        Allocate(n);
    }

    void Free()
    {
        delete[] v_;
        v_ = nullptr;
        n_ = 0;
    }

    int Size() const { return n_; }
    int size() const { return n_; }
    bool IsEmpty() const { return n_ == 0; }
    T* Data() { return v_; }
    const T* Data() const { return v_; }
    T* begin() { return v_; }
    T* end() { return v_ + n_; }
    const T* begin() const { return v_; }
    const T* end() const { return v_ + n_; }

    // Element i counted from 0.
    T& operator[](int i)
    {
        if (static_cast<unsigned>(i) < static_cast<unsigned>(n_))
            return v_[i];
        return OutOfRange0(i);
    }
    const T& operator[](int i) const { return const_cast<NumVector&>(*this)[i]; }

    // Element i counted from 1.
    T& operator()(int i)
    {
        if (static_cast<unsigned>(i - 1) < static_cast<unsigned>(n_))
            return v_[i - 1];
        return OutOfRange1(i);
    }
    const T& operator()(int i) const { return const_cast<NumVector&>(*this)(i); }

private:
    T& OutOfRange0(int i)
    {
        NETWORK_CHECK(0 <= i, "0<=i");
        NETWORK_CHECK(i < n_, "i < n_");
        return network_detail::ScratchElement<T>();
    }
    T& OutOfRange1(int i)
    {
        NETWORK_CHECK(1 <= i, "1<=i");
        NETWORK_CHECK(i <= n_, "i <= n_");
        return network_detail::ScratchElement<T>();
    }

    T* v_ = nullptr;
    int n_ = 0;
};

// A vector of complex numbers; new elements are 0. Persists as a block.
class ComplexVector : public NumVector<AComplex> {
public:
    using NumVector<AComplex>::NumVector;
    ComplexVector() = default;

    // Appends a nested block name ("vector" when null) holding "n" and a block "r0" of
    // complex value items "c" in element order.
    bool WriteBlock(io::CBlock& block, const wchar_t* name = nullptr) const;
    // Reads a vector block into this vector, which the caller has sized; false (and the
    // vector unchanged) when the item is not a block or its count differs from the size.
    bool ReadBlock(const io::CBlock_item* item);
};

// A vector of doubles.
class RealVector : public NumVector<double> {
public:
    using NumVector<double>::NumVector;
    RealVector() = default;
};

// A vector of ints (pivot vectors of the LU factorisation).
class IndexVector : public NumVector<int> {
public:
    using NumVector<int>::NumVector;
    IndexVector() = default;
};
