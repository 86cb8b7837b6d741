/*
 * Registers a two-pin line in the N-port component library, with the given texts as its default
 * properties, and hands back the library's definition or its refusal.
 */
#include "tools/host/LineDefinition.h"

#include "platform/host/nport/NportComponentLibrary.h"
#include "platform/host/schematic/Schematic.h"

namespace host {

const IComponentDef* DefineLine(const std::string& name,
                                std::initializer_list<std::pair<const wchar_t*, const wchar_t*>> defaults,
                                std::string& error)
{
    PropList props;
    for (const auto& [key, value] : defaults) props.AddText(key, value);
    AString cause;
    const IComponentDef* def =
        GetNportComponentLibrary().DefinePinDefinition(AString(name), {AString(L"1"), AString(L"2")},
                                                       PinDefinitionKind::kLine, props, cause);
    // `error` is written on a refusal only; after a success it keeps what the caller had in it.
    if (!def) error = cause.UTF8();
    return def;
}

}  // namespace host
