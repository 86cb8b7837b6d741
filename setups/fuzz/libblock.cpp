// A library reference read from a "libblock" block that may be damaged: reading never
// crashes and keeps the block usable, its netlist text is one line, and what was read saves
// as a block that reads back and saves the same.
#include "setups/LibraryBlock.h"
#include "setups/fuzz/SetupRoundTrip.h"

namespace {

std::string ReadAndWrite(COrvelSimDesign& design, const io::CBlock& block)
{
    CLibraryBlock library(&design);
    if (library.ReadFromBlock(block) != io::kReadOK)
        std::abort();  // a library reference is always usable
    AString text;
    library.GetNetlistText(text);
    // A line break, the line itself and a line break: nothing the block holds starts a line.
    if (text.size() < 2 || text.front() != L'\n' || text.back() != L'\n' ||
        text.find_first_of(L"\r\n", 1) != text.size() - 1)
        std::abort();
    io::CBlock out(L"ControlBlocks");
    library.Write(out);
    return io::WriteBlockText(out);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return fuzz::CheckSetupRoundTrip(data, size, ReadAndWrite, L"libblock");
}
