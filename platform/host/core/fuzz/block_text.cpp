// Fuzz harness: the text encoding of blocks. Any input either fails with a positioned
// message or reads into a block that writes and reads back identically in both encodings.
#include "platform/host/core/fuzz/block_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return block_fuzz::CheckInput(data, size, false);
}
