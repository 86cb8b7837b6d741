// Chunks and shared texts of block trees that are read from documents.
#include "platform/host/core/BlockPool.h"

#include <algorithm>
#include <cstdlib>
#include <new>

#include <sys/mman.h>

namespace io {

namespace {

constexpr size_t kMinChunk = size_t{4} << 10;
constexpr size_t kMaxChunk = size_t{16} << 20;
constexpr size_t kHugePage = size_t{2} << 20;

uint64_t HashText(std::wstring_view text)
{
    uint64_t h = 14695981039346656037ull;
    for (wchar_t c : text) {
        h ^= static_cast<uint32_t>(c);
        h *= 1099511628211ull;
    }
    return h ^ (h >> 29);  // high bits into the low ones that pick a slot
}

}  // namespace

void AdviseHugePages(uintptr_t address, size_t bytes)
{
#ifdef MADV_HUGEPAGE
    const uintptr_t first = (address + kHugePage - 1) & ~(kHugePage - 1);
    const uintptr_t last = (address + bytes) & ~(kHugePage - 1);
    if (last > first) madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#else
    (void)address;
    (void)bytes;
#endif
}

std::atomic<long> CBlockPool::s_alive{0};

CBlockPool* CBlockPool::Create(size_t expectedBytes)
{
    // A tree takes about twice its document: small documents get a small first chunk.
    CBlockPool* pool = new CBlockPool(std::clamp(2 * expectedBytes, kMinChunk, kMaxChunk / 2));
    s_alive.fetch_add(1, std::memory_order_relaxed);
    return pool;
}

CBlockPool::~CBlockPool()
{
    s_alive.fetch_sub(1, std::memory_order_relaxed);
    for (size_t i = 0; i < m_slotCount; ++i)
        if (m_slots[i].text) m_slots[i].text->~AString();
    for (KeptText* k = m_kept; k;) {
        KeptText* next = k->next;
        k->~KeptText();
        k = next;
    }
    for (const Chunk& c : m_chunks) std::free(c.memory);
}

char* CBlockPool::NewChunk(size_t bytes)
{
    // A large tree is written into fresh memory: a fault per huge page costs far less
    // than one per small page. The largest chunks are whole huge pages (the alignment
    // takes address space, not memory); others have them where they cover one.
    void* p;
    if (bytes >= kMaxChunk / 2) {
        bytes = (bytes + kHugePage - 1) & ~(kHugePage - 1);
        p = std::aligned_alloc(kHugePage, bytes);
    } else {
        p = std::malloc(bytes);
    }
    if (!p) throw std::bad_alloc();
    if (bytes >= 2 * kHugePage) AdviseHugePages(reinterpret_cast<uintptr_t>(p), bytes);
    m_chunks.push_back(Chunk{p, bytes});
    m_chunkBytes += bytes;
    return static_cast<char*>(p);
}

void CBlockPool::Grow()
{
    // Each chunk a quarter of all before it: few chunks, and at most a fifth left unused.
    const size_t bytes = std::clamp(m_chunkBytes / 4, m_firstChunk, kMaxChunk);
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

const AString* CBlockPool::Keep(std::wstring_view text)
{
    m_kept = new (Allocate(sizeof(KeptText), alignof(KeptText))) KeptText{AString(text), m_kept};
    return &m_kept->text;
}

const AString* CBlockPool::Share(std::wstring_view text)
{
    if (2 * (m_texts + 1) > m_slotCount) {
        // The old table stays in the pool: at most as much again as the last one.
        const Slot* old = m_slots;
        const size_t oldCount = m_slotCount;
        m_slotCount = std::max<size_t>(16, 2 * oldCount);
        m_slots = AllocateArray<Slot>(m_slotCount);
        std::fill(m_slots, m_slots + m_slotCount, Slot{0, nullptr});
        const size_t mask = m_slotCount - 1;
        for (size_t k = 0; k < oldCount; ++k) {
            if (!old[k].text) continue;
            size_t i = old[k].hash & mask;
            while (m_slots[i].text) i = (i + 1) & mask;
            m_slots[i] = old[k];
        }
    }
    const uint64_t h = HashText(text);
    const size_t mask = m_slotCount - 1;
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
