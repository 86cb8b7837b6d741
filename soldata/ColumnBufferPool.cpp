/*
 * Moves value buffers from finished columns into the pool: Recycle takes the values out before it
 * deletes the column, and the bytes held are counted by capacity, because the allocation is what
 * gets reused.
 */
#include "soldata/ColumnBufferPool.h"

#include "platform/host/report/Column.h"

void ColumnBufferPool::Recycle(Column* column)
{
    if (!column) return;
    if (DoubleColumn* doubles = column->GetDoubleColumn())
        Keep(doubles->TakeValues());
    else if (ComplexColumn* complexes = column->GetComplexColumn())
        Keep(complexes->TakeValues());
    delete column;
}

void ColumnBufferPool::Clear()
{
    doubles_ = {};
    complexes_ = {};
}

size_t ColumnBufferPool::GetBytes() const
{
    size_t bytes = 0;
    for (const auto& v : doubles_) bytes += v.capacity() * sizeof(double);
    for (const auto& v : complexes_) bytes += v.capacity() * sizeof(std::complex<double>);
    return bytes;
}
