// Tests of who owns an object and when it goes: a `Base` that counts its deletions.
#pragma once

#include <utility>

template <class Base>
class DeletionCounted : public Base {
public:
    // Made as `Base(args...)`; each deletion adds one to `deleted`.
    template <class... Args>
    explicit DeletionCounted(int& deleted, Args&&... args) : Base(std::forward<Args>(args)...), m_deleted(deleted)
    {
    }
    ~DeletionCounted() override { ++m_deleted; }

private:
    int& m_deleted;
};
