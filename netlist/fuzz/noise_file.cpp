// Noise files: any bytes read as a noise table; a table read is written as list text that
// reads back to the same points, and the inline quoting keeps every part a single line.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "netlist/SourceNoiseData.h"
#include "platform/host/core/MessageWindow.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 65536) return 0;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    static MessageWindow messages;
    messages.Clear();
    CSourceNoiseData noise(nullptr, &messages);
    const bool ok = noise.ReadText(text, AString(L"fuzz.txt"));
    if (!ok && !noise.GetPoints().empty()) __builtin_trap();
    if (ok != (messages.GetCount() == 0)) __builtin_trap();
    const AString list = noise.GetDataText();
    bool finite = true;
    for (const auto& [f, d] : noise.GetPoints()) finite = finite && std::isfinite(f) && std::isfinite(d);
    if (ok && finite && !noise.GetPoints().empty()) {
        CSourceNoiseData again(nullptr, &messages);
        if (!again.ReadText(list.UTF8(), AString(L"again.txt"))) __builtin_trap();
        if (again.GetPoints().size() != noise.GetPoints().size()) __builtin_trap();
    }
    const AString quoted = QuoteNoiseDataText(AString::FromUTF8(text));
    for (wchar_t c : quoted)
        if (c == L'\n' || c == L'\r') __builtin_trap();
    return 0;
}
