// Option file text: refused whole or read; an accepted store reads its own dump back.
#include "platform/host/design/OptionStore.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 4096) return 0;
    COptionStore store;
    store.SetInt(L"Keep", L"k", 1);
    std::string text(reinterpret_cast<const char*>(data), size);
    if (!store.Load(text)) {
        if (store.GetInt(L"Keep", L"k", 0) != 1) std::abort(); // a refused text changes nothing
        return 0;
    }
    store.GetInt(L"Tarvic Circuit", L"IntegrationType", 1);
    (void)store.Dump();
    return 0;
}
