// Chunks and shared texts of block trees that are read from documents.
#include "platform/host/core/BlockPool.h"

#include <algorithm>
#include <cstdlib>
#include <new>

#include <sys/mman.h>

namespace io {

namespace {

constexpr size_t kMinChunk = size_t{64} << 10;
constexpr size_t kMaxChunk = size_t{16} << 20;
constexpr size_t kHugePage = size_t{2} << 20;

uint64_t HashText(std::wstring_view text)
{
    uint64_t h = 14695981039346656037ull;
    for (wchar_t c : text) {
        h ^= static_cast<uint32_t>(c);
        h *= 1099511628211ull;
    }
    return h;
}

}  // namespace

void AdviseHugePages(const void* p, size_t bytes)
{
#ifdef MADV_HUGEPAGE
    const uintptr_t first = (reinterpret_cast<uintptr_t>(p) + kHugePage - 1) & ~(kHugePage - 1);
    const uintptr_t last = (reinterpret_cast<uintptr_t>(p) + bytes) & ~(kHugePage - 1);
    if (last > first) madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#else
    (void)p;
    (void)bytes;
#endif
}

CBlockPool* CBlockPool::Create(size_t expectedBytes)
{
    return new CBlockPool(std::clamp(expectedBytes / 4, kMinChunk, kMaxChunk / 4));
}

CBlockPool::~CBlockPool()
{
    for (const Slot& s : m_slots)
        if (s.text) s.text->~AString();
    for (const Chunk& c : m_chunks) std::free(c.memory);
}

char* CBlockPool::NewChunk(size_t bytes)
{
    void* p;
    if (bytes >= kHugePage) {
        // Large chunks in whole huge pages: a large tree is written into fresh memory,
        // and a fault per huge page costs far less than one per small page.
        bytes = (bytes + kHugePage - 1) & ~(kHugePage - 1);
        p = std::aligned_alloc(kHugePage, bytes);
        if (p) AdviseHugePages(p, bytes);
    } else {
        p = std::malloc(bytes);
    }
    if (!p) throw std::bad_alloc();
    m_chunks.push_back(Chunk{p, bytes});
    m_chunkBytes += bytes;
    return static_cast<char*>(p);
}

void CBlockPool::Grow()
{
    // Each chunk half of all before it: few chunks, and at most a third left unused.
    const size_t bytes = std::clamp(m_chunkBytes / 2, m_firstChunk, kMaxChunk);
    m_next = NewChunk(bytes);
    m_end = m_next + m_chunks.back().bytes;
}

void* CBlockPool::AllocateSlow(size_t bytes, size_t align)
{
    if (bytes + align > m_firstChunk / 2) {
        // A large array gets a chunk of its own; the current chunk stays in use.
        const uintptr_t p = reinterpret_cast<uintptr_t>(NewChunk(bytes + align));
        return reinterpret_cast<void*>((p + (align - 1)) & ~static_cast<uintptr_t>(align - 1));
    }
    Grow();
    return Allocate(bytes, align);
}

const AString* CBlockPool::Share(std::wstring_view text)
{
    if (2 * (m_texts + 1) > m_slots.size()) {
        std::vector<Slot> old(std::max<size_t>(64, 2 * m_slots.size()), Slot{0, nullptr});
        old.swap(m_slots);
        const size_t mask = m_slots.size() - 1;
        for (const Slot& s : old) {
            if (!s.text) continue;
            size_t i = s.hash & mask;
            while (m_slots[i].text) i = (i + 1) & mask;
            m_slots[i] = s;
        }
    }
    const uint64_t h = HashText(text);
    const size_t mask = m_slots.size() - 1;
    size_t i = h & mask;
    while (const AString* t = m_slots[i].text) {
        if (m_slots[i].hash == h && std::wstring_view(*t) == text) return t;
        i = (i + 1) & mask;
    }
    AString* t = new (Allocate(sizeof(AString), alignof(AString))) AString(text);
    m_slots[i] = Slot{h, t};
    ++m_texts;
    return t;
}

}  // namespace io
