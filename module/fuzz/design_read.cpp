// A circuit design read from a project block that may be damaged: reading never
// crashes or leaks, and a design that was read saves, reads back and saves the same.
#include "module/OrvelSimDesign.h"
#include "platform/host/core/Assert.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

std::string ReadAndWrite(const io::CBlock& block)
{
    CProject project(L"P");
    COrvelSimDesign design(nullptr, &project, L"D", true);
    design.ReadItem(block, 0, nullptr);
    io::CBlock out(L"Design");
    design.WriteItem(out, false, 0);
    return io::WriteBlockText(out);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool quiet = [] {
        brv::SetAssertHandler([](const brv::AssertReport&) { return brv::AssertAnswer::Continue; });
        return true;
    }();
    (void)quiet;
    io::CBlock block;
    if (!io::ReadBlockText(std::string_view(reinterpret_cast<const char*>(data), size), block).ok) return 0;
    const std::string first = ReadAndWrite(block);
    io::CBlock again;
    if (!io::ReadBlockText(first, again).ok) std::abort();  // what we write must read back
    if (ReadAndWrite(again) != first) std::abort();           // and save the same again
    return 0;
}
