// Job scripts are outside input: the parser either takes a script whole or names the line
// it refuses; no crash, no huge allocation, and every accepted step describes itself.
#include "tools/engine/JobScript.h"

#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string_view text(reinterpret_cast<const char*>(data), size);
    engine_tool::JobScript script;
    std::string error;
    if (engine_tool::ParseJobScript(text, script, error)) {
        for (const auto& step : script.steps) (void)engine_tool::DescribeStep(step);
    } else if (error.empty()) {
        __builtin_trap(); // a refusal always says why
    }
    return 0;
}
