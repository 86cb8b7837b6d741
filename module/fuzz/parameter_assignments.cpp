// Parameter assignments as a run's output reports them: the first line holds the names
// asked for, separated by "|" (an empty one among them), the rest the output text. No
// crash and no check fails; what is listed holds no blank (it comes from blank-free tokens).
#include "module/CSCircuit.h"
#include "platform/host/core/Assert.h"

#include <cstdint>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static int failures = 0;
    static const bool quiet = [] {
        brv::SetAssertHandler([](const brv::AssertReport&) {
            ++failures;
            return brv::AssertAnswer::Continue;
        });
        return true;
    }();
    (void)quiet;
    if (size > (1u << 16)) return 0;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const size_t eol = bytes.find('\n');
    const std::string_view head = bytes.substr(0, eol);
    const AString text = eol == std::string_view::npos ? AString() : AString::FromUTF8(bytes.substr(eol + 1));
    std::vector<AString> names;
    size_t start = 0;
    while (start <= head.size() && names.size() < 64) {
        size_t bar = head.find('|', start);
        if (bar == std::string_view::npos) bar = head.size();
        names.push_back(AString::FromUTF8(head.substr(start, bar - start)));
        start = bar + 1;
    }
    const int before = failures;
    const AString result = CCSCircuit::FilterParameterAssignments(text, names);
    if (failures != before) __builtin_trap();
    // Tokens hold no blank, and a name that matched is a prefix of one: no blank is listed.
    for (wchar_t c : result)
        if (c == L' ') __builtin_trap();
    return 0;
}
