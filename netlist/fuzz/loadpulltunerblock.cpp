// A "loadpulltunerblock" whose name, kind and values may be damaged: reading never
// crashes; a usable block writes a statement of one line per five values at most, its
// clone has no port and writes the same, and it writes, reads back and writes the same.
#include "tools/fuzz/FuzzBlockInput.h"
#include "module/OrvelSimDesign.h"
#include "netlist/PortTunerBlock.h"
#include "platform/host/design/Project.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

std::string Saved(CIPortLPT& tuner)
{
    io::CBlock out(L"ControlBlocks");
    tuner.Write(out);
    return io::WriteBlockText(out);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 16) return 0;
    io::CBlock block;
    if (!fuzz::ReadBlockInput(data, size, block)) return 0;
    CProject project(L"P");
    auto* design = new COrvelSimDesign(nullptr, &project, L"D", true);
    project.AddDesign(design);

    CIPortLPT tuner(design);
    if (tuner.ReadFromBlock(block) != 0) return 0;
    if (CIPortLPT::GetKindWord(tuner.GetKind()).IsEmpty()) std::abort();  // read kinds are known ones
    AString text;
    tuner.GetNetlistText(text);
    const std::string statement = text.UTF8();
    size_t lines = 0;
    for (char ch : statement) lines += ch == '\n' ? 1 : 0;
    if (lines != 2 + (tuner.GetValues().size() + 4) / 5) std::abort();  // values cannot add lines

    std::unique_ptr<CIPortLPT> clone(static_cast<CIPortLPT*>(tuner.Clone()));
    if (clone->GetOwnerPort()) std::abort();
    AString cloneText;
    clone->GetNetlistText(cloneText);
    if (cloneText != text) std::abort();

    const std::string first = Saved(tuner);
    io::CBlock again;
    if (!io::ReadBlockText(first, again).ok) std::abort();
    const io::CBlock_item* item = io::CBlock::Item(again.begin());
    if (!item || item->ItemKind() != io::CBlock_item::kBlock) std::abort();
    CIPortLPT reread(design);
    if (reread.ReadFromBlock(static_cast<const io::CBlock&>(*item)) != 0) std::abort();
    if (Saved(reread) != first) std::abort();
    return 0;
}
