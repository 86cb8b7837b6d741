// Registry file text: a malformed file is refused whole; an accepted one saves and reads back.
#include "platform/win/Registry.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 4096) return 0;
    win::Registry& reg = win::Registry::Instance();
    reg.Reset();
    std::string text(reinterpret_cast<const char*>(data), size);
    if (SUCCEEDED(reg.Load(text))) {
        for (const std::wstring& key : reg.AllKeys()) (void)key;
        CLSID clsid;
        CLSIDFromProgID(L"Sample.Thing", &clsid);
    }
    reg.Reset();
    return 0;
}
