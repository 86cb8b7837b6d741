// An "NportData" block whose name, link, data items and icon may be damaged: reading never
// crashes; a usable block writes a model statement of one line without line ends, keeps its
// data object's kind through it, and writes, reads back and writes the same.
#include "tools/fuzz/FuzzBlockInput.h"
#include "module/OrvelSimDesign.h"
#include "netlist/NportDataBlock.h"
#include "platform/host/design/Project.h"
#include "platform/host/nport/NportDataObject.h"
#include "platform/host/schematic/Schematic.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

std::string Saved(CNportDataBlock& block)
{
    io::CBlock out(L"ControlBlocks");
    block.Write(out);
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
    // A component "N1" with N-port data, for blocks linked by "Id".
    static const CComponentDef def(AString(L"NPort"), {AString(L"1"), AString(L"2")});
    CComponent* component = dynamic_cast<CCircuit*>(design->GetICircuit())->AddComponent(AString(L"N1"), &def);
    component->GetProps().Add(std::make_unique<ButtonProp>(AString(L"Data"), std::make_unique<CNportDataObject>()));

    CNportDataBlock nport(design, nullptr);
    if (nport.ReadFromBlock(block) != 0) return 0;
    CNportDataObject* object = nport.GetDataObject();
    if (!object) std::abort();  // a usable block has data
    const int kind = object->GetDataSourceKind();
    AString text;
    if (nport.AppendNetlistString(text) != object) std::abort();
    if (object->GetDataSourceKind() != kind) std::abort();
    if (text.UTF8().find_first_of("\r\n") != std::string::npos) std::abort();  // one line, always

    const std::string first = Saved(nport);
    io::CBlock again;
    if (!io::ReadBlockText(first, again).ok) std::abort();
    const io::CBlockPtr item = again.FindBlock(AString(L"NportData"));
    if (!item) std::abort();
    CNportDataBlock reread(design, nullptr);
    if (reread.ReadFromBlock(*item) != 0) std::abort();
    if (Saved(reread) != first) std::abort();
    return 0;
}
