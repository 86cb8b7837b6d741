// A design hierarchy whose schematic components name data blocks ("sub", "noise", "file",
// "VComp"), read from project text that may be damaged: reading binds what it can and never
// crashes; every substrate command on the blocks read (rename, remove, undo, redo) leaves each
// property showing a block that its design chain holds, or nothing; saving after the commands
// and undoing them all writes what was written before them.
#include "tools/fuzz/FuzzBlockInput.h"
#include "module/CSDataBlockMgr.h"
#include "module/ControlBPC.h"
#include "module/OrvelSimDesign.h"
#include "platform/host/core/Assert.h"
#include "platform/host/design/Project.h"
#include "substrate/SubstrateDef.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

// The definitions the stored components name.
const CCircuitMgr& Library()
{
    static const CCircuitMgr library = [] {
        CCircuitMgr lib;
        for (const wchar_t* name : {L"tline", L"device"}) {
            auto def = std::make_unique<CComponentDef>(AString(name), std::vector<AString>{L"1", L"2"});
            for (const wchar_t* prop : {L"sub", L"noise", L"file", L"VComp"}) def->GetDefaultProps().AddText(prop, L"");
            lib.AddDefinition(std::move(def));
        }
        return lib;
    }();
    return library;
}

// A bound "sub" shows the name of a block its design chain holds; an unbound one nothing.
bool ShowsOnlyLiveBlocks(COrvelSimDesign& d)
{
    const ICircuit* schematic = d.GetICircuit();
    for (size_t i = 0; i < schematic->GetComponentCount(); ++i) {
        auto* button = dynamic_cast<ButtonProp*>(schematic->GetComponent(i)->GetProps().Find(L"sub"));
        auto* client = button ? dynamic_cast<CSubstrateBPC*>(button->GetButtonClient()) : nullptr;
        if (!client) continue;
        const AString shown = client->GetButtonText(button);
        CSubstrateDef* live = client->GetLiveDataBlock();
        if (live ? shown != live->GetName() : !shown.IsEmpty()) return false;
    }
    return true;
}

// What the commands may change of a saved design: its schematic, and its control blocks
// (in any order: a removal undone puts its block back at the end of the list).
std::string Saved(COrvelSimDesign& d)
{
    io::CBlock out(L"Design");
    d.WriteItem(out, false, 0);
    std::string text;
    if (const io::CBlockPtr circuit = out.FindBlock(L"Circuit")) text = io::WriteBlockText(*circuit);
    std::vector<std::string> blocks;
    if (const io::CBlockPtr control = out.FindBlock(L"ControlBlocks"))
        for (size_t i = 0; i < control->Size(); ++i) {
            if (control->ItemAt(i)->ItemKind() == io::CBlock_item::kBlock)
                blocks.push_back(io::WriteBlockText(*static_cast<const io::CBlock*>(control->ItemAt(i))));
        }
    std::sort(blocks.begin(), blocks.end());
    for (const std::string& b : blocks) text += b;
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    io::CBlock block;
    if (!fuzz::ReadBlockInput(data, size, block)) return 0;
    brv::ScopedAssertCapture asserts;
    CProject project(L"P");
    // The same stored design twice: the second is a sub-design of the first, so names
    // resolve up a chain as well.
    std::vector<std::unique_ptr<COrvelSimDesign>> designs;
    for (int i = 0; i < 2; ++i) {
        designs.push_back(std::make_unique<COrvelSimDesign>(nullptr, &project, L"D", true));
        COrvelSimDesign& d = *designs.back();
        d.CreateDesignInstance(nullptr, nullptr, 0, 0);
        d.GetSchematic().SetDefinitions(&Library());
        if (i == 1) {
            d.SetParentDesign(designs[0].get());
            if (auto* holder = static_cast<IHierarchyDesignInstance*>(
                    designs[0]->GetDesignInstances().front()->GetInterface(kIHierarchyDesignInstanceId)))
                holder->InsertSubDesignInstance(d.GetDesignInstances().front().get());
        }
        d.ReadItem(block, 0, nullptr);
    }
    COrvelSimDesign& top = *designs[0];
    COrvelSimDesign& sub = *designs[1];
    const std::string before = Saved(sub);
    size_t commands = 0;
    for (COrvelSimDesign* d : {&top, &sub}) {
        std::vector<CSubstrateDef*> substrates;
        for (CDataBlock* b : d->GetDataBlocks())
            if (auto* s = dynamic_cast<CSubstrateDef*>(b)) substrates.push_back(s);
        IDesignInstance* instance = d->GetDesignInstances().front().get();
        for (size_t i = 0; i < substrates.size() && i < 4; ++i) {
            const size_t undo = d->GetCommandProcessor().GetUndoCount();
            if (i % 2 == 0)
                d->GetDataBlockMgr()->RenameDataBlock(instance, substrates[i], AString::Format(L"Renamed%d", static_cast<int>(i)));
            else
                d->GetDataBlockMgr()->RemoveDataBlock(instance, substrates[i]);
            if (!ShowsOnlyLiveBlocks(top) || !ShowsOnlyLiveBlocks(sub)) std::abort();
            commands += d->GetCommandProcessor().GetUndoCount() - undo;
        }
    }
    // Undo everything (newest design first), then redo and undo once more.
    for (COrvelSimDesign* d : {&sub, &top})
        while (d->GetCommandProcessor().CanUndo()) d->Undo();
    if (!ShowsOnlyLiveBlocks(top) || !ShowsOnlyLiveBlocks(sub)) std::abort();
    for (COrvelSimDesign* d : {&top, &sub})
        while (d->GetCommandProcessor().CanRedo()) d->Redo();
    if (!ShowsOnlyLiveBlocks(top) || !ShowsOnlyLiveBlocks(sub)) std::abort();
    for (COrvelSimDesign* d : {&sub, &top})
        while (d->GetCommandProcessor().CanUndo()) d->Undo();
    if (commands > 0 && Saved(sub) != before) std::abort();  // undone, it saves as before
    // Sub-designs go first.
    designs.pop_back();
    designs.pop_back();
    return 0;
}
