// A "SubstrateData" block as a project file gives it (any kind, short or long argument
// lists, huge texts, "Metalization" items of every kind, the older metal key, recorded
// temporary material names): it is read, written back and asked for its statement and its
// layer stack in a project whose materials and stackup layers carry names the blocks use.
// Nothing may crash or leak, and no material may leave the project but a "_temp_<n>" one
// whose name the block recorded as the definition's own.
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
    materials.AddMaterial(AString(L"_Temp_7"), {{AString(L"conductivity"), 1e7}});
    materials.AddMaterial(AString(L"Gold"), {{AString(L"conductivity"), 4.1e7}});
    COrvelSimDesign design(nullptr, &project, L"D", false);
    auto* instance = new DesignInstanceBase(&design);
    design.AddDesignInstance(instance);
    instance->GetLayout().AddLayer(AString(), AString(L"core"), 1, AString(L"FR4"),
                                   Value(AString(L"1mm"), Units::kLengthDefault), Value(0.0, Units::kLengthDefault),
                                   1, 0, SLayerColor(), true);
    instance->GetLayout().AddLayer(AString(), AString(L"top"), 0, AString(L"Gold"),
                                   Value(AString(L"35um"), Units::kLengthDefault), Value(0.0, Units::kLengthDefault),
                                   1, 0, SLayerColor(), true);
    std::vector<AString> before;
    materials.GetMaterialNames(before);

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
    // A material gone from the project must be a temporary one the block recorded.
    std::vector<AString> recorded;
    for (auto it = block.begin(); it != block.end(); ++it) {
        const io::CBlock_item* item = io::CBlock::Item(it);
        AString name;
        if (item->ItemKind() == io::CBlock_item::kNamedValue &&
            (item->Name().Left(18).EqualsNoCase(AString(L"DielecTempMaterial")) ||
             item->Name().EqualsNoCase(AString(L"MetalTempMaterial"))) &&
            static_cast<const io::CBlock_named_value&>(*item).Value().Query(name))
            recorded.push_back(name);
    }
    for (const AString& name : before) {
        if (materials.FindMaterial(name)) continue;
        bool own = false;
        for (const AString& r : recorded) own = own || r.EqualsNoCase(name);
        const AString prefix(L"_temp_");
        own = own && name.GetLength() > prefix.GetLength() && name.Left(prefix.GetLength()).EqualsNoCase(prefix);
        for (int i = prefix.GetLength(); own && i < name.GetLength(); ++i)
            own = name[static_cast<size_t>(i)] >= L'0' && name[static_cast<size_t>(i)] <= L'9';
        if (!own) std::abort();
    }
    return 0;
}
