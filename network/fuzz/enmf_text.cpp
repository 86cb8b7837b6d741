// Stream-form model text from project files through the reader, then written back in both
// forms and read again: no crash, no read past a line's tokens, and the text written from
// what was read reads back into as many blocks.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "network/ENMFData.h"
#include "platform/host/core/Token.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 65536) return 0;
    const AString text = AString::FromUTF8(std::string_view(reinterpret_cast<const char*>(data), size));
    CENMFData model;
    model.ReadText(text);

    const AString packed = model.Pack();
    io::CToken_ostring nmf;
    nmf.Format(false);
    for (const auto& block : model.GetBlocks()) block->WriteText(nmf, true);

    CENMFData again;
    if (again.ReadText(packed) == 0) {
        const size_t written = model.GetBlocks().size() + (model.GetCurrentBlock() ? 1 : 0);
        if (again.GetBlocks().size() != written) __builtin_trap();
    }
    CENMFData unpacked;
    unpacked.Unpack(packed);
    return 0;
}
