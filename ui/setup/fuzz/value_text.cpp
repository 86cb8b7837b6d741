// Random value texts and units through the stored-text composition, the value and unit
// split, and the netlist text of a named parameter (without a dialect and with the
// product's): the input is the value text, then optionally byte 0x1F and the unit text.
// No raw line break may reach a netlist text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "netlist/OrvelSimIPNetlist.h"
#include "platform/host/design/Desktop.h"
#include "platform/host/values/Variable.h"
#include "ui/setup/ValueEdit.h"
#include "ui/setup/ValueParam.h"

namespace {

void CheckOneLine(const AString& text)
{
    if (text.find(L'\n') != AString::npos || text.find(L'\r') != AString::npos) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 2048) return 0;
    static CDesktop desktop;
    static OrvelSimIPNetlist dialect(nullptr, nullptr, nullptr);
    dialect.SetDesktop(&desktop);
    desktop.GetMessageHandler()->Clear();
    static VariableServer variables;
    if (!variables.ResolveVariable(L"x")) variables.AddVariable(L"x", 2.0);

    std::string_view in(reinterpret_cast<const char*>(data), size);
    const size_t cut = in.find('\x1f');
    const AString typed = AString::FromUTF8(in.substr(0, cut));
    const AString unitText = cut == std::string_view::npos ? AString() : AString::FromUTF8(in.substr(cut + 1));

    for (int scoped = 0; scoped < 2; ++scoped) {
        VariableNameSpace scope(scoped ? &variables : nullptr, 1, 1);
        AString text = typed, unit = unitText;
        const bool split = SplitValueUnit(text, unit);
        const AString stored = ComposeValueText(text, unit);
        if (split && stored.empty() != text.empty()) std::abort();

        SValueParam param;
        param.SetName(L"p", false, false);
        for (const AString& value : {typed, stored, ComposeValueText(typed, unitText)}) {
            param.m_strValue = value;
            const AString plain = param.GetNetlistText();
            const AString formatted = param.GetNetlistText(&dialect);
            CheckOneLine(plain);
            CheckOneLine(formatted);
            // Only an empty or blank value writes nothing.
            if (plain.empty() && !AString(value).Trim().empty()) std::abort();
        }
    }
    return 0;
}
