// Per-tone lists and sideband vectors read from a setup block ("R(...)" the per-tone list,
// "S(...)" the sideband vectors), carried from one tone count to another (the first two
// bytes, up to the tone bound): no crash, the list has the new count's length with the old
// entries in front, and each vector gains ",0" per new tone or loses its last values (a
// vector of one value keeps it).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/host/core/Block.h"
#include "setups/TVNoiseSetup.h"
#include "ui/setup/SteadyStateTones.h"

namespace {

int Commas(const AString& text)
{
    return static_cast<int>(std::count(text.begin(), text.end(), L','));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2 || size > 4096) return 0;
    const int before = data[0] * (kMaxToneCount + 1) / 256;
    const int after = data[1] * (kMaxToneCount + 1) / 256;
    io::CBlock block;
    const std::string text = "{ 'SimSetup'\n" + std::string(reinterpret_cast<const char*>(data + 2), size - 2) +
                             "\n} 'SimSetup'\n";
    if (!io::ReadBlockText(text, block).ok) return 0;
    std::vector<AString> list, vectors;
    ReadStringList(block, AString(L"R"), list);
    ReadStringList(block, AString(L"S"), vectors);

    std::vector<AString> resized = list;
    ResizeToneList(resized, after, L"0");
    if (static_cast<int>(resized.size()) != after) std::abort();
    for (size_t i = 0; i < resized.size(); ++i)
        if (resized[i] != (i < list.size() ? list[i] : AString(L"0"))) std::abort();

    std::vector<AString> carried = vectors;
    const int delta = after - before;
    ResizeSidebandVectors(carried, delta);
    if (carried.size() != vectors.size()) std::abort();
    for (size_t i = 0; i < vectors.size(); ++i) {
        const AString& old = vectors[i];
        const AString& now = carried[i];
        if (delta >= 0) {
            AString expected = old;
            for (int k = 0; k < delta; ++k) expected += L",0";
            if (now != expected) std::abort();
        } else {
            const int dropped = std::min(-delta, Commas(old));
            if (Commas(now) != Commas(old) - dropped || old.Left(static_cast<int>(now.size())) != now) std::abort();
        }
    }
    return 0;
}
