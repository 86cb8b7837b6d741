// Solution files from outside through the solution file manager: a text either is refused
// or lists index keys that unpack safely, and writes back to a text that reads again the same.
#include <cstddef>
#include <cstdint>
#include <list>
#include <string_view>

#include "platform/host/solution/SolutionFileManager.h"
#include "platform/host/values/VariableValues.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20)) return 0;
    SolutionFileManager manager;
    if (manager.ReadText(std::string_view(reinterpret_cast<const char*>(data), size)) != 0) {
        std::list<AString> keys;
        if (manager.IndexKeyList(keys, false) != 0 || !keys.empty()) __builtin_trap();  // nothing was taken
        return 0;
    }
    std::list<AString> keys;
    if (manager.IndexKeyList(keys, false) != 0) __builtin_trap();
    for (const AString& packed : keys) {
        SolutionVariationKey key;
        if (!key.Unpack(packed)) continue;
        SolutionVariationKey again;
        if (!again.Unpack(key.Pack()) || again != key) __builtin_trap();
        io::CBlock block(packed);
        if (manager.LoadSingleBlock(block) != 0) __builtin_trap();
        manager.GetVariationID(key.GetDesignVariationKey());
    }
    const std::string text = manager.WriteText();
    SolutionFileManager reread;
    if (reread.ReadText(text) != 0 || reread.WriteText() != text) __builtin_trap();
    return 0;
}
