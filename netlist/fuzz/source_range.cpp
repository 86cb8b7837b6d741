// Range texts and parameter texts through the source parameter value: the first byte picks
// the parameter kind and unit kind, the first line is the range text, the second the
// default text, and every further line a text to check against them.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "netlist/SourceModelCatalog.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0 || size > 4096) return 0;
    const uint8_t pick = data[0];
    std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    std::vector<AString> lines;
    while (true) {
        const size_t cut = rest.find('\n');
        lines.push_back(AString::FromUTF8(rest.substr(0, cut)));
        if (cut == std::string_view::npos || lines.size() >= 16) break;
        rest.remove_prefix(cut + 1);
    }
    while (lines.size() < 2) lines.emplace_back();

    static const int kUnitKinds[] = {0, 1, 2, 5, 6, 7, 8, 9, 10, 15};
    const SourceParamEntry entry{L"p",
                                 static_cast<SourceParamKind>(pick % 10),
                                 kUnitKinds[(pick / 10) % 10],
                                 0,
                                 lines[1].c_str(),
                                 0,
                                 lines[0].c_str(),
                                 0,
                                 L"fuzzed parameter"};
    SourceParamValue value(&entry);
    for (size_t i = 2; i < lines.size(); ++i) {
        const bool allowed = value.IsAllowed(lines[i]);
        value.Equals(lines[i]);
        // A number the parser reads as not-a-number is never allowed.
        if (allowed && (entry.Kind == SourceParamKind::Real || entry.Kind == SourceParamKind::Integer) &&
            value.GetChoices().empty()) {
            const Value typed(lines[i], value.GetLower().GetUnits());
            if (std::isnan(typed.GetValue())) __builtin_trap();
        }
    }
    // The same texts once more as a range of their own.
    for (size_t i = 2; i < lines.size(); ++i) value.ParseRange(lines[i]);
    value.IsAllowed(lines[1]);
    return 0;
}
