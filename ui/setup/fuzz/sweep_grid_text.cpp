// Random sweep texts (they also come from project files) through the grid's point count
// and dB normalising: no crash, a count of -1 or more, and a normalised text that a second
// pass leaves as it is.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/host/values/Value.h"
#include "ui/setup/SweepGridText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 4096) return 0;
    const AString text = AString::FromUTF8(std::string_view(reinterpret_cast<const char*>(data), size));
    const SweepValueParser parse = [](const AString& token, double& x) {
        FloatValue value;
        if (!value.SetValueText(token)) return false;
        x = value.GetValue();
        return true;
    };
    if (CountSweepTextPoints(text, parse) < -1) std::abort();

    AString normalized = text;
    const int removed = NormalizeSweepGridText(normalized);
    if (removed < -1) std::abort();
    if (removed <= 0 && normalized != text) std::abort();
    AString again = normalized;
    if (NormalizeSweepGridText(again) > 0 || again != normalized) std::abort();
    if (CountSweepTextPoints(normalized, parse) < -1) std::abort();
    return 0;
}
