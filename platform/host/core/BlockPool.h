// Memory of block trees that are read from documents: the nodes, their exactly sized
// item and argument arrays and the texts they share come from a few large chunks, so
// that reading and destroying a large tree costs a few allocations, not one per item.
#pragma once

#include "platform/host/core/AString.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace io {

// Asks for huge pages in the whole huge pages of [address, address + bytes): large buffers that are
// written once from start to end then fault once per huge page, not per small page.
void AdviseHugePages(uintptr_t address, size_t bytes);

// A pool lives while anything of it does: its creator holds one reference and every
// node made by CBlockPoolAllocator another, so an item kept after its tree is gone stays
// valid. Memory is returned only when the pool goes. Texts given to Share are kept once
// (equal texts share one AString) until then.
class CBlockPool {
public:
    // A new pool with one reference (the caller's); `expectedBytes` sizes its first chunk.
    static CBlockPool* Create(size_t expectedBytes);
    CBlockPool(const CBlockPool&) = delete;
    CBlockPool& operator=(const CBlockPool&) = delete;

    // Pools alive in the process: every tree read from a document, and items kept of it, hold one.
    static long Alive() noexcept { return s_alive.load(std::memory_order_relaxed); }

    void Retain() noexcept { m_refs.fetch_add(1, std::memory_order_relaxed); }
    void Release() noexcept
    {
        if (m_refs.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
    }

    void* Allocate(size_t bytes, size_t align)
    {
        const uintptr_t p = (reinterpret_cast<uintptr_t>(m_next) + (align - 1)) & ~static_cast<uintptr_t>(align - 1);
        if (p + bytes > reinterpret_cast<uintptr_t>(m_end)) return AllocateSlow(bytes, align);
        m_next = reinterpret_cast<char*>(p + bytes);
        return reinterpret_cast<void*>(p);
    }
    template <class T>
    T* AllocateArray(size_t n)
    {
        return static_cast<T*>(Allocate(n * sizeof(T), alignof(T)));
    }

    // The pool's copy of `text`; one per distinct text.
    const AString* Share(std::wstring_view text);
    // A copy of `text` of its own (for texts that seldom repeat).
    const AString* Keep(std::wstring_view text);

private:
    explicit CBlockPool(size_t firstChunk) : m_next(m_inline), m_end(m_inline + sizeof m_inline), m_firstChunk(firstChunk) {}
    ~CBlockPool();
    void* AllocateSlow(size_t bytes, size_t align);
    void Grow();

    static std::atomic<long> s_alive;
    std::atomic<long> m_refs{1};
    char* m_next = nullptr;
    char* m_end = nullptr;
    size_t m_firstChunk;
    size_t m_chunkBytes = 0;  // all chunks together
    struct Chunk {
        void* memory;
        size_t bytes;
    };
    std::vector<Chunk> m_chunks;
    char* NewChunk(size_t bytes);
    // Shared texts: open addressing over the hashes (in the pool); empty slots hold null.
    struct Slot {
        uint64_t hash;
        const AString* text;
    };
    Slot* m_slots = nullptr;
    size_t m_slotCount = 0;
    size_t m_texts = 0;
    // Texts of Keep, listed for their destruction.
    struct KeptText {
        AString text;
        KeptText* next;
    };
    KeptText* m_kept = nullptr;
    // The first bytes of a small tree need no chunk.
    alignas(16) char m_inline[1024];
};

// Allocator of single nodes from a pool, for std::allocate_shared: each node holds a
// reference to the pool from its allocation to its release.
template <class T>
class CBlockPoolAllocator {
public:
    using value_type = T;
    explicit CBlockPoolAllocator(CBlockPool* pool) : m_pool(pool) {}
    template <class U>
    CBlockPoolAllocator(const CBlockPoolAllocator<U>& other) : m_pool(other.Pool())
    {
    }
    T* allocate(size_t n)
    {
        T* p = m_pool->AllocateArray<T>(n);
        m_pool->Retain();
        return p;
    }
    void deallocate(T*, size_t) noexcept { m_pool->Release(); }
    CBlockPool* Pool() const { return m_pool; }
    template <class U>
    bool operator==(const CBlockPoolAllocator<U>& o) const
    {
        return m_pool == o.Pool();
    }

private:
    CBlockPool* m_pool;
};

}  // namespace io
