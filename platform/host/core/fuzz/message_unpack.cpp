// Packed messages from the simulator engine through BrevixMessage::Unpack.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/host/core/Message.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 8192) return 0;
    const AString packed = AString::FromUTF8(std::string_view(reinterpret_cast<const char*>(data), size));
    BrevixMessage message(0, 1, 2, 3, 4);
    const BrevixMessage before = message;
    if (!message.Unpack(packed)) {
        if (!(message == before)) __builtin_trap();  // a refused text changes nothing
        return 0;
    }
    BrevixMessage again;
    if (!again.Unpack(message.Pack()) || !(again == message)) __builtin_trap();  // round trip
    return 0;
}
