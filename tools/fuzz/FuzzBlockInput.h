// What the block-reading fuzz harnesses share: assertions of the code under test that only
// report, and the fuzzer's bytes read as block text.
#pragma once

#include "platform/host/core/Assert.h"
#include "platform/host/core/Block.h"

#include <cstddef>
#include <cstdint>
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

}  // namespace fuzz
