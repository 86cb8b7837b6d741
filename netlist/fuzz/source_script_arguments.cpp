// Script-argument trees of a source edit ("Properties" with "NewProps", "ChangedProps",
// "DeletedProps", and "DataBlocks"), given as a block whose items become the elements:
// applying them to an edit copy never crashes; the pending state they give writes
// arguments that, applied to a fresh copy, give the same arguments again; and the edit,
// committed with a command and undone, leaves the source and the design's blocks as they were.
#include "tools/fuzz/FuzzBlockInput.h"
#include "module/CSDataBlockMgr.h"
#include "module/DataBlock.h"
#include "module/OrvelSimDesign.h"
#include "netlist/CSSourceMgr.h"
#include "platform/host/core/Command.h"
#include "platform/host/core/ScriptArgInfo.h"
#include "platform/host/design/Project.h"

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

namespace {

class FnCommand : public BrevixCommand {
public:
    FnCommand(IProject* project, std::function<bool(BrevixCommand*)> fn) : BrevixCommand(project), m_fn(std::move(fn)) {}
    bool DoIt() override { return m_fn(this); }

private:
    std::function<bool(BrevixCommand*)> m_fn;
};

ScriptArgInfo Scalar(const AString& name, const io::CBlock_value& v)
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
std::vector<ScriptArgInfo> Elements(const io::CBlock& block, int depth)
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

std::string Committed(const CCSSource& s, const CCSDataBlockMgr& blocks)
{
    io::CBlock out(L"S");
    s.GetProperties()->WriteToBlock(out);
    for (const CDataBlock* b : blocks.GetDataBlocks()) out << io::CBlock_named_value(L"block", io::CBlock_value(b->GetName()));
    return io::WriteBlockText(out);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 16) return 0;
    io::CBlock block;
    if (!fuzz::ReadBlockInput(data, size, block)) return 0;
    const ScriptArgInfo arguments = ScriptArgInfo::MakeBlock(L"Source", Elements(block, 0));

    CProject project(L"P");
    auto* design = new COrvelSimDesign(nullptr, &project, L"D", true);
    project.AddDesign(design);
    CCSDataBlockMgr& blocks = *design->GetDataBlockMgr();
    blocks.CreateAndAttach(kTemperatureType, L"Room");
    CCSSource* source = nullptr;
    auto add = [&](BrevixCommand* cmd) {
        auto* s = new CCSSource(AString(L"vssin"), design);
        s->SetName(L"S1", nullptr);
        s->AddTextProperty(L"f", L"1GHz", nullptr, {1});
        s->AddTextProperty(L"plain", L"x", nullptr);
        s->SetNoiseBlockName(L"Hot", nullptr);
        s->CommitEdit(cmd);
        source = s;
        return design->GetSourceMgr()->AddSource(s, cmd, false);
    };
    if (!design->ExecCommand(new FnCommand(&project, add))) std::abort();
    const std::string before = Committed(*source, blocks);

    std::unique_ptr<CCSSource> first(source->Clone());
    first->ApplyScriptArguments(arguments, nullptr);
    std::vector<ScriptArgInfo> written;
    first->GetScriptArguments(written, nullptr);
    if (written.size() != 1) std::abort();
    std::unique_ptr<CCSSource> second(source->Clone());
    second->ApplyScriptArguments(written.front(), nullptr);
    std::vector<ScriptArgInfo> again;
    second->GetScriptArguments(again, nullptr);
    if (again != written) std::abort();

    if (design->ExecCommand(new FnCommand(&project, [&](BrevixCommand* cmd) { return first->CommitEdit(cmd); }))) {
        if (!first->GetPendingChanges().empty() || !first->GetPendingBlockChanges().empty()) std::abort();
        if (!design->Undo()) std::abort();
    }
    if (Committed(*source, blocks) != before) std::abort();
    return 0;
}
