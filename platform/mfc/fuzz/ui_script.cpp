// UI driver script text (given on the stand-in host's command line): parsed or refused.
#include "platform/mfc/UiDriver.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 4096) return 0;
    UiScript script;
    AString error;
    CScriptedUiDriver::ParseScript(AString::FromUTF8(std::string(reinterpret_cast<const char*>(data), size)), script,
                                   &error);
    return 0;
}
