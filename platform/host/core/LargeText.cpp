#include "platform/host/core/LargeText.h"

#include <algorithm>
#include <cstdint>

#include <sys/mman.h>

namespace {

// Texts from this many characters on are given large-page memory where the system has it.
constexpr size_t kLargeTextChars = size_t(1) << 18;
constexpr uintptr_t kLargePage = uintptr_t(2) << 20;

// Asks for large pages over the whole large pages inside the text's buffer (only a hint).
void AdviseLargePages(AString& text)
{
    uintptr_t begin = reinterpret_cast<uintptr_t>(text.data());
    uintptr_t end = begin + text.capacity() * sizeof(wchar_t);
    begin = (begin + kLargePage - 1) & ~(kLargePage - 1);
    end &= ~(kLargePage - 1);
    if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

}  // namespace

void ReserveTextRoom(AString& text, size_t extra)
{
    if (text.capacity() - text.size() >= extra) return;
    const size_t wanted = std::max(text.size() + extra, 2 * text.capacity());
    if (wanted < kLargeTextChars) {
        text.reserve(wanted);
        return;
    }
    // A new buffer, advised before anything is written to it, takes the content.
    AString grown;
    grown.reserve(wanted);
    AdviseLargePages(grown);
    grown.append(text);
    text.swap(grown);
}
