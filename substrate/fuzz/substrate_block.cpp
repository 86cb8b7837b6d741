// A "SubstrateData" block as a project file gives it (any kind, short or long argument
// lists, huge texts): it is read, written back and asked for its statement and its layer
// stack in a project whose materials carry names the blocks use. Nothing may crash or leak,
// and no material but the definition's own temporary ones may leave the project.
#include "module/OrvelSimDesign.h"
#include "platform/host/core/Assert.h"
#include "platform/host/design/Layout.h"
#include "platform/host/design/Project.h"
#include "platform/host/materials/Material.h"
#include "substrate/SubstrateDef.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool quiet = [] {
        brv::SetAssertHandler([](const brv::AssertReport&) { return brv::AssertAnswer::Continue; });
        return true;
    }();
    (void)quiet;
    if (size > 1 << 16) return 0;
    CProject project(L"P");
    CMaterialDefMgr& materials = *project.GetMaterialManager();
    materials.AddMaterial(AString(L"FR4"), {{AString(L"permittivity"), 4.4}});
    materials.AddMaterial(AString(L"copper"), {{AString(L"conductivity"), 5.8e7}});
    materials.AddMaterial(AString(L"_temp_1"), {{AString(L"permittivity"), 2.2}});
    COrvelSimDesign design(nullptr, &project, L"D", false);
    auto* instance = new DesignInstanceBase(&design);
    design.AddDesignInstance(instance);
    instance->GetLayout().AddLayer(AString(), AString(L"core"), 1, AString(L"FR4"),
                                   Value(AString(L"1mm"), Units::kLengthDefault), Value(0.0, Units::kLengthDefault),
                                   1, 0, SLayerColor(), true);

    io::CBlock block;
    if (!io::ReadBlockText(std::string_view(reinterpret_cast<const char*>(data), size), block).ok) return 0;
    CSubstrateDef def(&design);
    const io::ReadError r = def.ReadFromBlock(block);
    if (r != 0 && r != 2) std::abort();
    io::CBlock out(AString(L"C"));
    def.Write(out);
    AString statement;
    def.GetNetlistText(statement);
    std::vector<LayerStackEntry> stack;
    def.GetLayerStack(stack);
    def.GetLayerStack(stack);
    std::set<AString> used;
    def.GetDefinitionsInUse(1, used);
    // What was written reads back as a definition of the same kind.
    CSubstrateDef again(&design);
    again.ReadFromBlock(*out.FindBlock(AString(L"SubstrateData")));
    if (again.GetDielectricKind() != def.GetDielectricKind()) std::abort();
    if (!materials.FindMaterial(AString(L"FR4")) || !materials.FindMaterial(AString(L"copper"))) std::abort();
    return 0;
}
