// Registration scripts: any text either parses and registers/unregisters, or changes nothing.
#include "platform/win/Registrar.h"

#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/win/CodePage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 4096) return 0;
    win::Registry& reg = win::Registry::Instance();
    reg.Reset();
    std::wstring script = win::Utf8ToWide(std::string(reinterpret_cast<const char*>(data), size));
    win::CRegistrar r;
    r.AddReplacement(L"MODULE", L"/lib/it's.so");
    if (FAILED(r.StringRegister(script))) {
        if (!reg.AllKeys().empty()) std::abort(); // a refused script must change nothing
    } else {
        r.StringUnregister(script);
    }
    reg.Reset();
    return 0;
}
