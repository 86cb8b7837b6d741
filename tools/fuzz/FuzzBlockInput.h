// What the block-reading fuzz harnesses share: assertions of the code under test that only
// report, and the fuzzer's bytes read as block text.
#pragma once

#include "platform/host/core/Assert.h"
#include "platform/host/core/Block.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace fuzz {

// Reads the input as block text into `block` (false when it is not block text). Assertions
// go on silently from the first call on.
inline bool ReadBlockInput(const uint8_t* data, size_t size, io::CBlock& block)
{
    static const bool quiet = [] {
        brv::SetAssertHandler([](const brv::AssertReport&) { return brv::AssertAnswer::Continue; });
        return true;
    }();
    (void)quiet;
    return io::ReadBlockText(std::string_view(reinterpret_cast<const char*>(data), size), block).ok;
}

// Reads the input as block text and checks that what `readAndWrite` answers for it (the text
// of what was read, as written) reads back and gives the same text again; aborts otherwise.
template <class ReadAndWrite>
int CheckStableRoundTrip(const uint8_t* data, size_t size, ReadAndWrite readAndWrite)
{
    io::CBlock block;
    if (!ReadBlockInput(data, size, block)) return 0;
    const std::string first = readAndWrite(block);
    io::CBlock again;
    if (!io::ReadBlockText(first, again).ok) std::abort();
    if (readAndWrite(again) != first) std::abort();
    return 0;
}

}  // namespace fuzz
