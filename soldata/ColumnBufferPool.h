// The value memory of the columns that point-set loads made, kept for the loads that follow.
// A report reloads curves of the same shape again and again; memory of that size freed at the
// end of a load goes back to the system and costs a page fault per page when the next load
// asks for it again. The pool keeps the memory of the columns of one load instead, to be
// handed out again by the next one.
#pragma once

#include <complex>
#include <cstddef>
#include <vector>

class Column;

class ColumnBufferPool {
public:
    // An empty vector: with the memory of the vector kept last when there is one.
    std::vector<double> TakeDoubles() { return Take(doubles_); }
    std::vector<std::complex<double>> TakeComplexes() { return Take(complexes_); }
    // Keeps the memory of the values of a column of doubles or complex numbers and deletes
    // the column (one of another kind is only deleted); null is ignored.
    void Recycle(Column* column);
    // Keeps a vector's memory (none without capacity).
    void Keep(std::vector<double>&& values) { Keep(doubles_, std::move(values)); }
    void Keep(std::vector<std::complex<double>>&& values) { Keep(complexes_, std::move(values)); }
    // Frees what is kept.
    void Clear();
    // The bytes of memory kept.
    size_t GetBytes() const;
    size_t GetCount() const { return doubles_.size() + complexes_.size(); }

private:
    template <class T>
    static std::vector<T> Take(std::vector<std::vector<T>>& kept)
    {
        if (kept.empty()) return {};
        std::vector<T> values = std::move(kept.back());
        kept.pop_back();
        values.clear();
        return values;
    }
    template <class T>
    static void Keep(std::vector<std::vector<T>>& kept, std::vector<T>&& values)
    {
        if (values.capacity() > 0) kept.push_back(std::move(values));
    }

    std::vector<std::vector<double>> doubles_;
    std::vector<std::vector<std::complex<double>>> complexes_;
};
