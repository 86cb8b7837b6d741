// Substrate definitions inside a design: the materials the design uses (kind 1) combine the
// answers of all its definitions and stay the same after the project is saved and reopened,
// as do the statements and the temporary materials; a definition removed (and restored by
// undo) leaves its temporary materials in the project; the conductor's temporary material.
#include <gtest/gtest.h>

#include "module/CSDataBlockMgr.h"
#include "module/OrvelSimDesign.h"
#include "platform/host/design/Layout.h"
#include "platform/host/design/Project.h"
#include "platform/host/materials/Material.h"
#include "substrate/SubstrateDef.h"
#include "substrate/SubstrateListing.h"
#include "substrate/tests/substrate_test_text.h"

#include <memory>
#include <string>
#include <vector>

namespace {

// Four definitions between them using every way of naming a material.
const char* const kBlocks[] = {
    // Metals by material (one the project lacks, one given by value); a layer of material.
    "{ 'SubstrateData'\nName='Board'\nType=0\nMetalSpecifyType=0\n"
    "Dielectric('0.8mm', '3.66', '0.004', '', '0.0', '0.0', '0.0')\nDielectricRef(2, 'rogers')\n"
    "{ 'Metalization'\nMetal('Copper', '1.72', '35um')\nMetal('', '2.44', '1um')\n"
    "Metal('Unobtainium', '', '1um')\nRoughness('1um')\n} 'Metalization'\n} 'SubstrateData'\n",
    // Metals of a stackup layer and a dielectric of a stackup layer: the materials behind
    // the layers are the stackup's, not the definition's.
    "{ 'SubstrateData'\nName='Stacked'\nType=1\nMetalSpecifyType=1\n"
    "Dielectric('1mm', '4.4', '0.02')\nDielectricRef(1, 'Core')\n"
    "{ 'Metalization'\nLayer('Top')\nMetal('gold', '2.44', '2um')\nRoughness('')\n} 'Metalization'\n"
    "} 'SubstrateData'\n",
    // Values only: temporary materials for the layer and the conductor.
    "{ 'SubstrateData'\nName='Values'\nType=0\nMetalSpecifyType=2\n"
    "Dielectric('0.5mm', '9.8', '0.001', '', '0.0', '0.0', '0.0')\nDielectricRef(0, '')\n"
    "{ 'Metalization'\nResistivity('0.01', '3um', '1GHz')\nRoughness('')\n} 'Metalization'\n"
    "} 'SubstrateData'\n",
    // The same material as the first, in another case; a metal of a material the project
    // lacks has no MET and names nothing.
    "{ 'SubstrateData'\nName='Again'\nType=0\nMetalSpecifyType=0\n"
    "Dielectric('0.8mm', '9.8', '0.0', '', '0.0', '0.0', '0.0')\nDielectricRef(2, 'ALUMINA')\n"
    "{ 'Metalization'\nMetal('COPPER', '1.72', '17um')\nMetal('Unobtainium', '', '1um')\nRoughness('')\n"
    "} 'Metalization'\n} 'SubstrateData'\n",
};

const wchar_t* const kNames[] = {L"Board", L"Stacked", L"Values", L"Again"};

void AddMaterials(CMaterialDefMgr& m)
{
    m.AddMaterial(AString(L"Copper"), {{AString(L"conductivity"), 5.8e7}});
    m.AddMaterial(AString(L"Gold"), {{AString(L"conductivity"), 4.1e7}});
    m.AddMaterial(AString(L"Rogers"), {{AString(L"permittivity"), 3.66}, {AString(L"dielectric_loss_tangent"), 0.004}});
    m.AddMaterial(AString(L"FR4"), {{AString(L"permittivity"), 4.4}, {AString(L"dielectric_loss_tangent"), 0.02}});
    m.AddMaterial(AString(L"Alumina"), {{AString(L"permittivity"), 9.8}});
}

// A design with one instance whose layout has a metal layer "Top" and a dielectric "Core".
struct DesignFixture {
    // A new design has one instance; a reopened one takes its instance from the file.
    DesignFixture(CProject& project, const wchar_t* name, bool fresh = true) : design(nullptr, &project, name, false)
    {
        if (fresh) design.CreateDesignInstance(nullptr, nullptr, 0, 0);
    }
    IDesignInstance* Instance() { return design.GetDesignInstances().front().get(); }
    CLayout& Layout() { return dynamic_cast<DesignInstanceBase*>(Instance())->GetLayout(); }
    void AddStackup()
    {
        Layout().AddLayer(AString(), AString(L"Core"), 1, AString(L"FR4"), Value(AString(L"1.6mm"), Units::kLengthDefault),
                          Value(0.0, Units::kLengthDefault), 1, 0, SLayerColor(), true);
        Layout().AddLayer(AString(), AString(L"Top"), 0, AString(L"copper"), Value(AString(L"35um"), Units::kLengthDefault),
                          Value(AString(L"1.6mm"), Units::kLengthDefault), 1, 0, SLayerColor(), true);
    }
    CSubstrateDef* Find(const wchar_t* name) { return design.FindSubstrateDef(AString(name)); }
    std::vector<AString> InUse()
    {
        std::vector<AString> used;
        design.GetDefinitionsInUseInDesign(1, used);
        return used;
    }
    std::string Statements()
    {
        std::string out;
        for (const wchar_t* n : kNames) {
            AString text;
            if (CSubstrateDef* def = Find(n)) def->GetNetlistText(text);
            out += text.UTF8();
        }
        return out;
    }
    std::string Stacks()
    {
        std::string out;
        for (const wchar_t* n : kNames) {
            std::vector<LayerStackEntry> stack;
            if (CSubstrateDef* def = Find(n)) {
                EXPECT_TRUE(def->GetLayerStack(stack)) << AString(n).UTF8();
            }
            for (const LayerStackEntry& e : stack)
                out += std::to_string(e.layerType) + ":" + e.material.UTF8() + (e.temporary ? "*" : "") + ":" +
                       e.thickness.UTF8() + " ";
            out += "\n";
        }
        return out;
    }

    COrvelSimDesign design;
};

}  // namespace

TEST(SubstrateDesign, MaterialsInUseCombineAllDefinitionsAndSurviveSaveAndReopen)
{
    CProject project(L"P");
    AddMaterials(*project.GetMaterialManager());
    DesignFixture first(project, L"D");
    first.AddStackup();
    for (const char* text : kBlocks) {
        auto* def = new CSubstrateDef(&first.design);
        ASSERT_EQ(def->ReadFromBlock(Parse(text)), 0) << text;
        ASSERT_TRUE(first.design.GetDataBlockMgr()->AddDataBlock(first.Instance(), def));
    }
    // The statements follow the materials and stackup layers; the layer stacks make the
    // temporary materials (never reported as in use).
    const std::string statements = first.Statements();
    const std::string stacks = first.Stacks();
    const CSubstrateDef& values = *first.Find(L"Values");
    ASSERT_FALSE(values.GetDielectricTempName(0).empty());
    ASSERT_FALSE(values.GetMetalTempName().empty());
    const size_t materialCount = project.GetMaterialManager()->GetCount();
    EXPECT_EQ(materialCount, 8u);

    struct Case {
        const wchar_t* name;
        bool used;
    };
    const Case cases[] = {
        {L"copper", true},   // a metal of "Board" and of "Again"
        {L"ROGERS", true},   // a dielectric layer of material
        {L"alumina", true},
        {L"FR4", false},     // only behind the stackup layer "Core"
        {L"gold", false},    // a metal of the stackup layer's make-up
        {L"", false},        // metals given by value name no material
        {L"Unobtainium", false},
        {values.GetDielectricTempName(0).c_str(), false},
        {values.GetMetalTempName().c_str(), false},
    };
    auto check = [&](DesignFixture& f) {
        for (const Case& c : cases) {
            SCOPED_TRACE(AString(c.name).UTF8());
            EXPECT_EQ(f.design.IsDefinitionInUseInDesign(1, AString(c.name)), c.used);
            EXPECT_FALSE(f.design.IsDefinitionInUseInDesign(8, AString(c.name)));
        }
        // Each material once, whichever spelling its definitions use.
        EXPECT_EQ(f.InUse(), (std::vector<AString>{L"ALUMINA", L"COPPER", L"rogers"}));
    };
    check(first);
    EXPECT_NE(statements.find("\n.SUB Board MS("), std::string::npos);
    EXPECT_NE(statements.find("\n+MET1=1.724137931034483 T1=35um\n+MET2=2.44 T2=1um\n+ RGH=1um)"), std::string::npos);
    EXPECT_NE(statements.find("\n+MET1=1.724137931034483 T1=35um\n+ RGH=0mm)"), std::string::npos);  // "Top"

    // Save the project's materials and the design, and reopen them in a new project.
    io::CBlock saved(L"Project");
    project.GetMaterialManager()->WriteToBlock(saved);
    io::CBlock design(L"Design");
    ASSERT_TRUE(first.design.WriteItem(design, false, 0));
    const std::string text = io::WriteBlockText(saved) + io::WriteBlockText(design);

    CProject reopenedProject(L"P2");
    ASSERT_TRUE(reopenedProject.GetMaterialManager()->ReadFromBlock(*Parse(io::WriteBlockText(saved)).FindBlock(L"Materials")));
    DesignFixture second(reopenedProject, L"D", false);
    second.design.ReadItem(Parse(io::WriteBlockText(design)), 0, nullptr);
    ASSERT_EQ(second.design.GetDesignInstances().size(), 1u);
    ASSERT_NE(second.Layout().GetLayers()->FindLayer(AString(L"top")), nullptr);  // the stackup came along
    for (const wchar_t* n : kNames) ASSERT_NE(second.Find(n), nullptr) << AString(n).UTF8();
    check(second);
    EXPECT_EQ(second.Statements(), statements);
    // The temporary materials came with the project and are taken again, not made anew.
    EXPECT_EQ(second.Find(L"Values")->GetDielectricTempName(0), values.GetDielectricTempName(0));
    EXPECT_EQ(second.Stacks(), stacks);
    EXPECT_EQ(reopenedProject.GetMaterialManager()->GetCount(), materialCount);
    // A second save gives the text of the first.
    io::CBlock saved2(L"Project");
    reopenedProject.GetMaterialManager()->WriteToBlock(saved2);
    io::CBlock design2(L"Design");
    ASSERT_TRUE(second.design.WriteItem(design2, false, 0));
    EXPECT_EQ(io::WriteBlockText(saved2) + io::WriteBlockText(design2), text);
}

// A removed definition takes the temporary materials it made with it (left behind they would
// be kept by nothing, saved and take the numbers of later definitions); its undo brings
// them back and its redo takes them out again.
TEST(SubstrateDesign, RemovedDefinitionTakesItsTemporaryMaterialsUndoBringsThemBack)
{
    CProject project(L"P");
    CMaterialDefMgr& materials = *project.GetMaterialManager();
    DesignFixture f(project, L"D");
    auto* def = new CSubstrateDef(&f.design);
    ASSERT_EQ(def->ReadFromBlock(Parse(kBlocks[2])), 0);
    def->SetName(AString(L"Values"));
    ASSERT_TRUE(f.design.GetDataBlockMgr()->AddDataBlock(f.Instance(), def));
    const std::string stacks = f.Stacks();
    const AString layer = def->GetDielectricTempName(0), metal = def->GetMetalTempName();
    ASSERT_EQ(materials.GetCount(), 2u);

    ASSERT_TRUE(f.design.GetDataBlockMgr()->RemoveDataBlock(f.Instance(), def));
    EXPECT_EQ(f.Find(L"Values"), nullptr);
    EXPECT_EQ(materials.FindMaterial(layer), nullptr);
    EXPECT_EQ(materials.FindMaterial(metal), nullptr);
    EXPECT_EQ(materials.GetCount(), 0u);
    ASSERT_TRUE(f.design.Undo());
    CSubstrateDef* back = f.Find(L"Values");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetDielectricTempName(0), layer);
    EXPECT_EQ(materials.GetCount(), 2u);
    EXPECT_NE(materials.FindMaterial(layer), nullptr);
    EXPECT_NE(materials.FindMaterial(metal), nullptr);
    // Taken again as they were: no new material is made for the stack.
    EXPECT_EQ(f.Stacks(), stacks);
    EXPECT_EQ(materials.GetCount(), 2u);
    ASSERT_TRUE(f.design.Redo());
    EXPECT_EQ(materials.GetCount(), 0u);
}

// A design's substrate in a project that knows copper; its conductor is given by value.
class MetalByValueSubstrate : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(metals, nullptr);
        ASSERT_TRUE(metals->AddMetal(AString(L"1.7"), AString(L"35um"), kRefValue, 0));
    }
    static CProject& WithCopper(CProject& project)
    {
        project.GetMaterialManager()->AddMaterial(AString(L"Copper"), {{AString(L"conductivity"), 5.8e7}});
        return project;
    }
    CProject project{L"P"};
    CMaterialDefMgr& materials = *WithCopper(project).GetMaterialManager();
    DesignFixture f{project, L"D"};
    CSubstrateDef def{&f.design};
    CSubsMetalInMaterial* metals = dynamic_cast<CSubsMetalInMaterial*>(def.GetMetalPart());
};

// The conductor's temporary material: made for metals given by value, removed once the
// conductor names a material, made again (under the first free number) when it no longer
// does; a layer's replaced material takes the first free number too.
TEST_F(MetalByValueSubstrate, ConductorNamingAMaterialRemovesItsTemporaryMaterial)
{
    std::vector<LayerStackEntry> stack;
    def.GetLayerStack(stack);
    ASSERT_EQ(def.GetMetalTempName(), AString(L"_temp_1"));
    EXPECT_EQ(stack.back().material, AString(L"_temp_1"));
    EXPECT_TRUE(stack.back().temporary);
    const AString layer = def.GetDielectricTempName(0);

    metals->SetMetals({});
    ASSERT_TRUE(metals->AddMetal(AString(L"copper"), AString(L"35um"), kRefMaterial, 0));
    stack.clear();
    def.GetLayerStack(stack);
    EXPECT_TRUE(def.GetMetalTempName().empty());
    EXPECT_EQ(materials.FindMaterial(AString(L"_temp_1")), nullptr);
    EXPECT_EQ(stack.back().material, AString(L"copper"));
    EXPECT_FALSE(stack.back().temporary);
    EXPECT_EQ(stack.front().material, stack.back().material);  // the ground is the same metal
    EXPECT_NE(materials.FindMaterial(layer), nullptr);           // the layer's stays

    // A changed Er replaces the layer's material under the first free number, now the
    // conductor's old one.
    ASSERT_EQ(layer, AString(L"_temp_2"));
    def.GetDielectricPart()->Param(kParamEr).m_strValue = AString(L"4.5");
    def.GetLayerStack(stack);
    EXPECT_EQ(def.GetDielectricTempName(0), AString(L"_temp_1"));
    EXPECT_EQ(materials.FindMaterial(layer), nullptr);
    double er = 0;
    ASSERT_TRUE(materials.FindMaterial(AString(L"_temp_1"))->GetMaterialData(CMatProperty::kRelPermittivity, er));
    EXPECT_DOUBLE_EQ(er, 4.5);

    metals->SetMetals({});
    ASSERT_TRUE(metals->AddMetal(AString(L"2.44"), AString(L"1um"), kRefValue, 0));
    def.GetLayerStack(stack);
    EXPECT_EQ(def.GetMetalTempName(), AString(L"_temp_2"));
    double sigma = 0;
    ASSERT_TRUE(materials.FindMaterial(AString(L"_temp_2"))->GetMaterialData(CMatProperty::kBulkConductivity, sigma));
    EXPECT_DOUBLE_EQ(sigma, 1e8 / 2.44);
}

// A stack read as stored (a listing) makes, removes and renames nothing, in the project or in
// the definition, and names each layer's material as the build that follows it does: a
// stored one that still matches, else the number a build would give (a material it would
// remove frees its number).
TEST_F(MetalByValueSubstrate, StackReadAsStoredNamesWhatABuildWouldMake)
{
    struct Stage {
        const char* what;
        void (*change)(CSubstrateDef&, CSubsMetalInMaterial&);
    };
    const Stage stages[] = {
        {"nothing made yet", [](CSubstrateDef&, CSubsMetalInMaterial&) {}},
        {"made, unchanged", [](CSubstrateDef&, CSubsMetalInMaterial&) {}},
        {"Er changed",
         [](CSubstrateDef& d, CSubsMetalInMaterial&) { d.GetDielectricPart()->Param(kParamEr).m_strValue = AString(L"4.5"); }},
        {"conductor names a material, Er changed",
         [](CSubstrateDef& d, CSubsMetalInMaterial& m) {
             m.SetMetals({});
             ASSERT_TRUE(m.AddMetal(AString(L"Copper"), AString(L"35um"), kRefMaterial, 0));
             d.GetDielectricPart()->Param(kParamEr).m_strValue = AString(L"6");
         }},
    };
    auto names = [&] {
        std::vector<AString> all;
        materials.GetMaterialNames(all);
        return all;
    };
    for (const Stage& stage : stages) {
        SCOPED_TRACE(stage.what);
        stage.change(def, *metals);
        const std::vector<AString> before = names();
        const AString metalTemp = def.GetMetalTempName(), layerTemp = def.GetDielectricTempName(0);
        std::vector<LayerStackEntry> read, built;
        EXPECT_TRUE(def.GetLayerStack(read, false));
        EXPECT_EQ(names(), before);
        EXPECT_EQ(def.GetMetalTempName(), metalTemp);
        EXPECT_EQ(def.GetDielectricTempName(0), layerTemp);
        EXPECT_TRUE(def.GetLayerStack(built));
        ASSERT_EQ(read.size(), built.size());
        for (size_t i = 0; i < read.size(); ++i) {
            EXPECT_EQ(read[i].material, built[i].material) << i;
            EXPECT_EQ(read[i].temporary, built[i].temporary) << i;
            EXPECT_EQ(read[i].thickness, built[i].thickness) << i;
        }
    }
    EXPECT_EQ(def.GetMetalTempName(), AString());
    EXPECT_EQ(def.GetDielectricTempName(0), AString(L"_temp_1"));  // the conductor's freed number
}

// A temporary material changed in the project is made again on the next request: a value
// that differs, a property defined that the map lacks, a property of the map removed.
TEST(SubstrateDesign, EditedTemporaryMaterialIsMadeAgain)
{
    struct Case {
        const char* what;
        void (*edit)(CMaterial&);
        bool remade;
    };
    const Case cases[] = {
        {"untouched", [](CMaterial&) {}, false},
        {"Er changed", [](CMaterial& m) { m.SetProperty(CMatProperty::Simple(CMatProperty::kRelPermittivity, AString(L"5"))); }, true},
        {"same Er as text", [](CMaterial& m) { m.SetProperty(CMatProperty::Simple(CMatProperty::kRelPermittivity, AString(L"2.2"))); }, false},
        {"conductivity added", [](CMaterial& m) { m.SetProperty(CMatProperty::Simple(CMatProperty::kBulkConductivity, AString(L"1"))); }, true},
        {"magnetic loss added", [](CMaterial& m) { m.SetProperty(CMatProperty::Simple(CMatProperty::kMagneticLossTangent, AString(L"0"))); }, true},
        {"loss tangent removed", [](CMaterial& m) { m.RemoveProperty(CMatProperty::kDielectricLossTangent); }, true},
        {"loss tangent a variable", [](CMaterial& m) { m.SetProperty(CMatProperty::Simple(CMatProperty::kDielectricLossTangent, AString(L"$t"))); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CProject project(L"P");
        CMaterialDefMgr& materials = *project.GetMaterialManager();
        DesignFixture f(project, L"D");
        CSubstrateDef def(&f.design);
        std::vector<LayerStackEntry> stack;
        def.GetLayerStack(stack);
        const AString name = def.GetDielectricTempName(0);
        ASSERT_FALSE(name.empty());
        const MaterialPropertyMap map{{CMatProperty::kRelPermittivity, 2.2}, {CMatProperty::kDielectricLossTangent, 0.0}};
        c.edit(*materials.FindMaterial(name));
        EXPECT_EQ(CSubstrateDef::MaterialMatches(*materials.FindMaterial(name), map), !c.remade);
        def.GetLayerStack(stack);
        EXPECT_EQ(def.GetDielectricTempName(0), name);  // the first free number is its own again
        const CMaterial* now = materials.FindMaterial(name);
        ASSERT_NE(now, nullptr);
        EXPECT_TRUE(CSubstrateDef::MaterialMatches(*now, map));
        EXPECT_EQ(materials.GetCount(), 2u);
    }
}

// The account automation lists: a definition whose stored kinds make no parts is told as
// such, and one name picks one definition.
TEST(SubstrateDesign, ListingTellsDefinitionsWithoutParts)
{
    CProject project(L"P");
    DesignFixture f(project, L"D");
    auto* odd = new CSubstrateDef(&f.design);
    odd->ReadFromBlock(Parse("{ 'SubstrateData'\nName='Odd'\nType=11\nMetalSpecifyType=3\n} 'SubstrateData'\n"));
    ASSERT_TRUE(f.design.GetDataBlockMgr()->AddDataBlock(f.Instance(), odd));
    auto* plain = new CSubstrateDef(&f.design);
    plain->SetName(AString(L"Plain"));
    ASSERT_TRUE(f.design.GetDataBlockMgr()->AddDataBlock(f.Instance(), plain));

    AString text;
    ASSERT_TRUE(DescribeSubstrateDefs(f.design.GetDataBlocks(), AString(L"odd"), text));
    EXPECT_EQ(text.UTF8(), "substrate 'Odd': no dielectric kind this build knows\n"
                           "  metals: none (stored metal kind 3)\n"
                           "  layer stack, bottom first: none\n"
                           "  temporary materials: none\n");
    text.clear();
    ASSERT_TRUE(DescribeSubstrateDefs(f.design.GetDataBlocks(), AString(), text));
    EXPECT_NE(text.Find(AString(L"substrate 'Plain': MS (kind 0)\n  parameters: H=1mm Er=2.2")), -1);
    EXPECT_NE(text.Find(AString(L"  metals by material: none\n")), -1);
    EXPECT_FALSE(DescribeSubstrateDefs(f.design.GetDataBlocks(), AString(L"Nothing"), text));
}
