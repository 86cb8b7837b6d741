// The definitions of the two-pin lines that the design-script steps place.
#pragma once

#include <initializer_list>
#include <string>
#include <utility>

class IComponentDef;

namespace host {

// A definition of the name with pins "1" and "2" in the host's N-port component library,
// whose new components start with the text properties `defaults` (name, value): the library
// keeps it, so a saved project keeps it with the lines. Null, with `error` set, when the
// name is the library's for another definition.
const IComponentDef* DefineLine(const std::string& name,
                                std::initializer_list<std::pair<const wchar_t*, const wchar_t*>> defaults,
                                std::string& error);

}  // namespace host
