// Complex matrices of the network data: one contiguous row-major array of rows·cols
// elements (element (i, j) at i·cols + j), 0-based indices, new elements 0. Index checks
// report and keep memory safe. LU factorisation with partial pivoting, solve and inverse.
#pragma once

#include "network/AComplex.h"
#include "network/ComplexVector.h"
#include "network/NetworkAssert.h"

class ComplexMatrix {
public:
    // One row of a matrix; the column index is checked.
    template <typename E>
    class RowRef {
    public:
        RowRef(E* p, int n) : p_(p), n_(n) {}
        E& operator[](int j) const
        {
            if (j >= 0 && j < n_)
                return p_[j];
            NETWORK_CHECK(j >= 0 && j < n_, "0 <= j && j < cols_");
            return network_detail::ScratchElement<AComplex>();
        }
        E* Data() const { return p_; }

    private:
        E* p_;
        int n_;
    };

    ComplexMatrix() = default;
    ComplexMatrix(int m, int n, const AComplex& value = AComplex());
    ComplexMatrix(const ComplexMatrix& other);
    ComplexMatrix(ComplexMatrix&& other) noexcept;
    ComplexMatrix& operator=(const ComplexMatrix& other);
    ComplexMatrix& operator=(ComplexMatrix&& other) noexcept;
    ~ComplexMatrix();

    // Sets the dimensions and allocates m·n zero elements (any held storage is released).
    void Allocate(int m, int n);
    void Fill(const AComplex& value);
    // Copies rows·cols elements from a plain row-major array.
    void CopyFrom(const AComplex* array);
    // Releases the storage; the matrix becomes 0×0.
    void Free();
    // Copies other (dimensions and elements); nothing when both share their storage.
    void Assign(const ComplexMatrix& other);
    // Makes this an m×n matrix of zeros, reusing the storage when the shape is unchanged.
    void SetZero(int m, int n);
    void SetIdentity(int n);

    // Appends a nested block name ("matrix" when null) holding "m", "n" and one block per
    // row ("r0", "r1", ...) of complex value items "c".
    bool WriteBlock(io::CBlock& block, const wchar_t* name = nullptr) const;
    // Reads a matrix block into this matrix, which the caller has sized; false (and the
    // matrix unchanged) when the item is not a block or its shape differs.
    bool ReadBlock(const io::CBlock_item* item);

    // Element-wise; other must have the same dimensions.
    ComplexMatrix& operator+=(const ComplexMatrix& other);
    ComplexMatrix& operator-=(const ComplexMatrix& other);

    int Rows() const { return rows_; }
    int Cols() const { return cols_; }
    int Size() const { return size_; }
    bool IsSquare() const { return rows_ == cols_; }
    AComplex* Data() { return v_; }
    const AComplex* Data() const { return v_; }

    // Row i (checked), then column j (checked): M[i][j].
    RowRef<AComplex> operator[](int i)
    {
        if (i >= 0 && i < rows_ && v_ != nullptr)
            return RowRef<AComplex>(v_ + static_cast<long>(i) * cols_, cols_);
        BadRow(i);
        return RowRef<AComplex>(nullptr, 0);
    }
    RowRef<const AComplex> operator[](int i) const
    {
        if (i >= 0 && i < rows_ && v_ != nullptr)
            return RowRef<const AComplex>(v_ + static_cast<long>(i) * cols_, cols_);
        BadRow(i);
        return RowRef<const AComplex>(nullptr, 0);
    }
    // Element (i, j), 0-based, checked.
    AComplex& operator()(int i, int j)
    {
        if (i >= 0 && i < rows_ && j >= 0 && j < cols_)
            return v_[static_cast<long>(i) * cols_ + j];
        return BadElement(i, j);
    }
    const AComplex& operator()(int i, int j) const { return const_cast<ComplexMatrix&>(*this)(i, j); }

private:
    void BadRow(int i) const;
    AComplex& BadElement(int i, int j) const;

    int rows_ = 0;
    int cols_ = 0;
    int size_ = 0;
    AComplex* v_ = nullptr;
};

// c := a·b for the row-major m×inner a and inner×n b; c (m×n) must be neither of them.
void MultiplyInto(const AComplex* a, const AComplex* b, int m, int inner, int n, AComplex* c);

// C = A·B (A.rows × B.cols); B must have A.cols rows, else the zero matrix after a report.
ComplexMatrix MultiplyMatrices(const ComplexMatrix& A, const ComplexMatrix& B);

// In-place LU factorisation with partial pivoting; pivots are 1-based row numbers.
// 0 done, 1 singular (a zero pivot).
int LUFactor(ComplexMatrix& A, IndexVector& pivots);

// Solves with a factored A in place of b (size n). Always 0.
int LUSolve(const ComplexMatrix& A, const IndexVector& pivots, ComplexVector& b);

// result := A⁻¹ (a zero A.cols × A.rows matrix first). 0 done, 1 singular, 2 empty or not square.
int InvertMatrix(const ComplexMatrix& A, ComplexMatrix& result);

// The result of InvertMatrix whatever its code (the zero matrix on failure).
ComplexMatrix Inverse(const ComplexMatrix& A);

// X := A⁻¹·B, column by column. 0 done, 1 singular, 2 empty or not square (or B of the wrong height).
int SolveLinear(const ComplexMatrix& A, const ComplexMatrix& B, ComplexMatrix& X);
