// What the scripting-object harnesses share: a block of the project-file format given as a
// script's argument array, the way a script hands one to a member.
#pragma once

#include "platform/host/core/Block.h"
#include "platform/win/Dispatch.h"

#include <string>
#include <vector>

namespace fuzz {

inline CComVariant ScriptValueOf(const io::CBlock_value& v)
{
    AString text;
    int i = 0;
    double d = 0;
    if (v.IsText() && v.Query(text)) return CComVariant(std::wstring(text));
    if (v.Query(i)) return CComVariant(i);
    if (v.Query(d)) return CComVariant(d);
    return CComVariant(std::wstring());
}

// The block as a script's argument array: "NAME:<name>", then per item a key and its value
// (a function item's values as an array), nested blocks as nested arrays.
inline CComVariant ScriptArrayOf(const io::CBlock& block, int depth = 0)
{
    std::vector<CComVariant> elements{CComVariant(L"NAME:" + std::wstring(block.Name()))};
    for (auto it = block.begin(); it != block.end() && depth < 12; ++it) {
        const io::CBlock_item* item = io::CBlock::Item(it);
        if (item->ItemKind() == io::CBlock_item::kBlock) {
            elements.push_back(ScriptArrayOf(static_cast<const io::CBlock&>(*item), depth + 1));
            continue;
        }
        elements.emplace_back(std::wstring(item->Name()) + L":=");
        if (item->ItemKind() == io::CBlock_item::kNamedValue) {
            elements.push_back(ScriptValueOf(static_cast<const io::CBlock_named_value&>(*item).Value()));
            continue;
        }
        std::vector<CComVariant> values;
        const auto& f = static_cast<const io::CBlock_func&>(*item);
        for (size_t i = 0; i < f.Size(); ++i) values.push_back(ScriptValueOf(f[i].value));
        elements.emplace_back(std::move(values));
    }
    return CComVariant(std::move(elements));
}

}  // namespace fuzz
