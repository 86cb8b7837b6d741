// What the scripting-object harnesses share: a block of the project-file format given as a
// script's argument array, the way a script hands one to a member, and a design of a project
// with its design scripting object, called by dispatch id.
#pragma once

#include "module/OrvelSimDesign.h"
#include "module/OrvelSimDesignInstance.h"
#include "platform/host/core/Block.h"
#include "platform/host/design/Project.h"
#include "platform/win/Dispatch.h"
#include "script/OrvelSimScriptClasses.h"

#include <cstdlib>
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

// The block as a script's argument array: "@<name>", then per item a key and its value
// (a function item's values as an array), nested blocks as nested arrays.
inline CComVariant ScriptArrayOf(const io::CBlock& block, int depth = 0)
{
    std::vector<CComVariant> elements{CComVariant(L"@" + std::wstring(block.Name()))};
    for (auto it = block.begin(); it != block.end() && depth < 12; ++it) {
        const io::CBlock_item* item = io::CBlock::Item(it);
        if (item->ItemKind() == io::CBlock_item::kBlock) {
            elements.push_back(ScriptArrayOf(static_cast<const io::CBlock&>(*item), depth + 1));
            continue;
        }
        elements.emplace_back(std::wstring(item->Name()) + L"=");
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

// A design "D" of a project "P" with one instance and its scripting object; aborts when
// any of them cannot be made.
class ScriptFuzzDesign {
public:
    ScriptFuzzDesign()
    {
        design = new COrvelSimDesign(nullptr, &project, L"D", true);
        project.AddDesign(design);
        instance = dynamic_cast<COrvelSimDesignInstance*>(design->CreateDesignInstance(nullptr, nullptr, 0, 0));
        if (!instance || FAILED(CComObject<COrvelSimScript>::CreateInstance(&script)) || !script) std::abort();
        script->AddRef();
        script->Init(instance);
    }
    ~ScriptFuzzDesign() { script->Release(); }
    ScriptFuzzDesign(const ScriptFuzzDesign&) = delete;
    ScriptFuzzDesign& operator=(const ScriptFuzzDesign&) = delete;

    // The member's command-error code.
    long Call(DISPID id, std::vector<CComVariant> args)
    {
        DISPPARAMS params{args.data(), static_cast<UINT>(args.size())};
        CComVariant result;
        return CommandErrorOf(script->Invoke(id, &params, &result));
    }

    CProject project{L"P"};
    COrvelSimDesign* design = nullptr;  // owned by the project
    COrvelSimDesignInstance* instance = nullptr;
    CComObject<COrvelSimScript>* script = nullptr;
};

}  // namespace fuzz
