// What the script-argument harnesses share: a block read from the fuzzer's text turned into
// script-argument elements, a command that runs a function, and a design's state as text.
#pragma once

#include "module/CSCircuit.h"
#include "module/CSDataBlockMgr.h"
#include "module/DataBlock.h"
#include "netlist/CSSourceMgr.h"
#include "platform/host/core/Block.h"
#include "platform/host/core/Command.h"
#include "platform/host/core/ScriptArgInfo.h"

#include <functional>
#include <vector>

namespace fuzz {

class FnCommand : public BrevixCommand {
public:
    FnCommand(IProject* project, std::function<bool(BrevixCommand*)> fn) : BrevixCommand(project), m_fn(std::move(fn)) {}
    bool DoIt() override { return m_fn(this); }

private:
    std::function<bool(BrevixCommand*)> m_fn;
};

inline ScriptArgInfo Scalar(const AString& name, const io::CBlock_value& v)
{
    AString text;
    bool b = false;
    int i = 0;
    double d = 0;
    if (v.IsText() && v.Query(text)) return ScriptArgInfo(name, text);
    if (v.Query(i)) return ScriptArgInfo(name, i);
    if (v.Query(d)) return ScriptArgInfo(name, d);
    if (v.Query(b)) return ScriptArgInfo(name, b);
    return ScriptArgInfo(name, AString());
}

// The items of a block as argument elements: blocks as blocks, named values as values,
// function items as lists of their unnamed values.
inline std::vector<ScriptArgInfo> Elements(const io::CBlock& block, int depth = 0)
{
    std::vector<ScriptArgInfo> out;
    if (depth > 8) return out;
    for (auto it = block.begin(); it != block.end(); ++it) {
        const io::CBlock_item* item = io::CBlock::Item(it);
        switch (item->ItemKind()) {
        case io::CBlock_item::kBlock:
            out.push_back(ScriptArgInfo::MakeBlock(item->Name(), Elements(static_cast<const io::CBlock&>(*item), depth + 1)));
            break;
        case io::CBlock_item::kNamedValue:
            out.push_back(Scalar(item->Name(), static_cast<const io::CBlock_named_value&>(*item).Value()));
            break;
        case io::CBlock_item::kFunc: {
            std::vector<ScriptArgInfo> list;
            const auto& f = static_cast<const io::CBlock_func&>(*item);
            for (io::CBlock_func::const_iterator a = f.begin(); !a.AtEnd(); ++a)
                if (!a->named) list.push_back(Scalar(AString(), a->value));
            out.emplace_back(item->Name(), list);
            break;
        }
        default: break;
        }
    }
    return out;
}

// The names of the design's data blocks and of its sources with their properties.
inline void AppendBlocksAndSources(io::CBlock& out, CCSCircuit& design)
{
    for (const CDataBlock* b : design.GetDataBlockMgr()->GetDataBlocks())
        out << io::CBlock_named_value(L"block", io::CBlock_value(b->GetName()));
    for (const CCSSource* s : design.GetSourceMgr()->GetSources()) {
        out << io::CBlock_named_value(L"source", io::CBlock_value(s->GetName()));
        s->GetProperties()->WriteToBlock(out);
    }
}

}  // namespace fuzz
