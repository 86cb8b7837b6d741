// Metal parts: the metal lines of the statement, the "Metalization" block of each kind with
// the older key, the effective metal of the layer stack, metals that follow their material
// or stackup layer, and definitions whose stored metal kind makes no part.
#include <gtest/gtest.h>

#include "module/OrvelSimDesign.h"
#include "platform/host/core/Assert.h"
#include "platform/host/design/Layout.h"
#include "platform/host/design/Project.h"
#include "platform/host/materials/Material.h"
#include "substrate/SubsMetal.h"
#include "substrate/SubstrateDef.h"
#include "substrate/tests/substrate_test_text.h"

#include <string>

namespace {

// Gives the statement lines of a part on its own, as UTF-8 so they compare with plain literals.
// WriteNetlistParams gets null as its first argument here, while the tests that go through
// GetNetlistText cover the whole definition.
std::string Lines(CSubsMetalBase& part)
{
    AString out;
    part.WriteNetlistParams(nullptr, out);
    return out.UTF8();
}

// Sets the value strings directly, so no number or unit is checked and an empty string stays an
// absent value. Several tests rely on that to build a metal without MET or without thickness.
SMetalEntry Metal(const wchar_t* material, const wchar_t* met, const wchar_t* t)
{
    SMetalEntry e;
    e.material = AString(material);
    e.met.m_strValue = AString(met);
    e.thickness.m_strValue = AString(t);
    return e;
}

// Shared setup for the metal tests. The members are built in the order they are declared, and the
// order matters: design takes the address of project, and def takes the address of design.
class MetalTest : public ::testing::Test {
protected:
    MetalTest() : project(L"P"), design(nullptr, &project, L"D", false), def(&design)
    {
        // The raw pointer is handed to the design and kept so that a test can reach the layout.
        // The fixture does not delete it.
        instance = new DesignInstanceBase(&design);
        design.AddDesignInstance(instance);
    }

    // A definition read from a block holding these items after the dielectric ones.
    std::unique_ptr<CSubstrateDef> Read(const std::string& metalItems, int* result = nullptr)
    {
        auto d = std::make_unique<CSubstrateDef>(&design);
        // The items land between the Type line and the Dielectric line. The line break after them
        // is added here, so callers pass complete lines without a trailing one. The dielectric
        // values are fixed, which makes H=1mm and Er=2.2 part of the statements expected below.
        const int r = d->ReadFromBlock(Parse("{ 'SubstrateData'\nName='M'\nType=0\n" + metalItems +
                                              "\nDielectric('1mm', '2.2', '0.0', '', '0.0', '0.0', '0.0')\n"
                                              "DielectricRef(0, '')\n} 'SubstrateData'\n"));
        // Tests that care only about the definition leave the pointer null and the read result is
        // dropped.
        if (result) *result = r;
        return d;
    }

    CMaterialDefMgr& Materials() { return *project.GetMaterialManager(); }

    CProject project;
    COrvelSimDesign design;
    DesignInstanceBase* instance;
    CSubstrateDef def;
};

}  // namespace

TEST_F(MetalTest, MetalLinesOfTheStatement)
{
    CSubsMetalInMaterial part(&def);
    // A part without metals still writes a MET1/T1 pair. This fixed line has a blank after the
    // plus sign, whereas numbered metals are written as "+MET1" without one.
    EXPECT_EQ(Lines(part), "\n+ MET1=0.0 T1=0.0mm");
    part.Roughness().m_strValue = AString(L"1um");
    EXPECT_EQ(Lines(part), "\n+ MET1=0.0 T1=0.0mm\n+ RGH=1um");
    // Roughness adds a line of its own when it is set, so it is emptied again before the metal
    // numbering is compared.
    part.Roughness().m_strValue.clear();
    // An empty MET in the middle takes no number; a MET without T writes no T.
    part.SetMetals({Metal(L"", L"1.7", L"35um"), Metal(L"gold", L"", L"1um"), Metal(L"", L"2.4", L"")});
    EXPECT_EQ(Lines(part), "\n+MET1=1.7 T1=35um\n+MET2=2.4");
    // No metal with a MET value: the fixed line.
    part.SetMetals({Metal(L"gold", L"", L"1um")});
    EXPECT_EQ(Lines(part), "\n+ MET1=0.0 T1=0.0mm");

    CSubsMetalInResistivity resistivity(&def);
    // With no values set the resistivity kind leaves a bare continuation sign. There is no fixed
    // MET1 line for this kind.
    EXPECT_EQ(Lines(resistivity), "\n+");
    resistivity.RS().m_strValue = AString(L"0.01");
    resistivity.F().m_strValue = AString(L"1GHz");
    EXPECT_EQ(Lines(resistivity), "\n+ RS=0.01 F=1GHz");
}

TEST_F(MetalTest, KindsAndOlderKey)
{
    // One block to read, with the part kind and the read result it must give.
    struct Case {
        const char* items;
        int kind;    // -1: no part
        int result;
    };
    // The older key SpecifyResistivity maps true to kind 2 and false to kind 0. With neither key
    // present the kind is 0 but the result is 2, the same result as for an absent block or an
    // absent Layer item. Kind 3 reads with result 0 although it makes no part.
    const Case cases[] = {
        {"MetalSpecifyType=0\n{ 'Metalization'\nRoughness('')\n} 'Metalization'", 0, 0},
        {"SpecifyResistivity=true\n{ 'Metalization'\nResistivity('1', '2', '3')\nRoughness('')\n} 'Metalization'",
         2, 0},
        {"SpecifyResistivity=false\n{ 'Metalization'\nRoughness('')\n} 'Metalization'", 0, 0},
        {"MetalSpecifyType=3", -1, 0},
        {"MetalSpecifyType=1\n{ 'Metalization'\nRoughness('')\n} 'Metalization'", 1, 2},  // no "Layer"
        {"MetalSpecifyType=0", 0, 2},                                                              // no block
        {"{ 'Metalization'\nMetal('copper', '1.7', '1um')\nRoughness('')\n} 'Metalization'", 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.items);
        // A start value that no case expects. Read overwrites it with what ReadFromBlock returned.
        int result = -5;
        auto d = Read(c.items, &result);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(d->GetMetalPart() ? d->GetMetalPart()->GetKind() : -1, c.kind);
    }
}

TEST_F(MetalTest, EveryMetalKindRoundTripsInsideItsBlock)
{
    // The first block holds four metals with an empty one in the middle, so reading must neither
    // stop at the three that AddMetal accepts nor drop the gap. The last two have kinds that make
    // no part, together with items that no part reads, and these must survive as well.
    const char* const items[] = {
        "MetalSpecifyType=0\n{ 'Metalization'\nMetal('copper', '1.72', '35um')\nMetal('', '', '')\n"
        "Metal('x', '2', '1um')\nMetal('y', '3', '2um')\nRoughness('0.5um')\n} 'Metalization'",
        "MetalSpecifyType=1\n{ 'Metalization'\nLayer('top')\nMetal('copper', '1.72', '35um')\n"
        "Roughness('')\n} 'Metalization'",
        "MetalSpecifyType=2\n{ 'Metalization'\nResistivity('0.02', '10um', '2GHz')\nRoughness('1um')\n"
        "} 'Metalization'",
        "MetalSpecifyType=3\nFuture=1",
        "MetalSpecifyType=9\n{ 'Metalization'\nOdd(1)\n} 'Metalization'",
    };
    for (const char* i : items) {
        SCOPED_TRACE(i);
        auto d = Read(i);
        // The second text is compared with the first one written, not with the input. The first
        // read may therefore settle the layout, but from then on reading and writing must change
        // nothing.
        const std::string first = BlockText(*d);
        AString statement;
        d->GetNetlistText(statement);
        auto again = std::make_unique<CSubstrateDef>(&design);
        again->ReadFromBlock(Parse(first));
        EXPECT_EQ(BlockText(*again), first);
        AString statement2;
        again->GetNetlistText(statement2);
        // The block text alone could match while the parsed values differ, so the statement is
        // compared too.
        EXPECT_EQ(statement2, statement);
    }
    // A kind that makes no part keeps its items and writes the fixed metal line.
    auto none = Read("MetalSpecifyType=3");
    EXPECT_NE(BlockText(*none).find("MetalSpecifyType=3"), std::string::npos);
    AString statement;
    none->GetNetlistText(statement);
    // The closing bracket in the search text shows that the fixed metal line ends the statement.
    EXPECT_NE(statement.Find(AString(L"\n+ MET1=0.0 T1=0.0mm)")), -1);
    std::vector<LayerStackEntry> stack;
    EXPECT_TRUE(none->GetLayerStack(stack));
    // The stack keeps its conductor entry without a metal part. Code that reads index 2 as the
    // conductor depends on this.
    EXPECT_EQ(stack.size(), 3u);
}

TEST_F(MetalTest, EffectiveMetal)
{
    CSubsMetalInMaterial part(&def);
    SMetalEntry out;
    // Without a material the metals are merged by thickness: (2*1 + 4*3) / (1 + 3) = 14 / 4 = 3.5,
    // and the thicknesses add up to 4. The false result goes with the empty material name.
    part.SetMetals({Metal(L"", L"2", L"1"), Metal(L"", L"4", L"3")});
    EXPECT_FALSE(part.GetEffectiveMetal(out));
    EXPECT_EQ(out.met.m_strValue, AString(L"3.5"));
    EXPECT_EQ(out.thickness.m_strValue, AString(L"4"));
    EXPECT_TRUE(out.material.empty());
    // With a total thickness of 0 the weights are useless, so the plain mean is taken: (2 + 4) / 2
    // = 3. Weighting here would divide by zero.
    part.SetMetals({Metal(L"", L"2", L"0"), Metal(L"", L"4", L"0")});
    part.GetEffectiveMetal(out);
    EXPECT_EQ(out.met.m_strValue, AString(L"3"));
    EXPECT_EQ(out.thickness.m_strValue, AString(L"0"));
    // Gold has no MET and does not count, which leaves copper as the one metal, so its name can be
    // passed on and the result is true. The thickness comes back evaluated in metres: 35um becomes
    // 3.5e-05.
    part.SetMetals({Metal(L"copper", L"1.72", L"35um"), Metal(L"gold", L"", L"1um")});
    EXPECT_TRUE(part.GetEffectiveMetal(out));
    EXPECT_EQ(out.material, AString(L"copper"));
    EXPECT_EQ(out.met.m_strValue, AString(L"1.72"));
    EXPECT_EQ(out.thickness.m_strValue, AString(L"3.5e-05"));
    part.SetMetals({});
    // No metals at all is a valid input and gives a resistivity of 0, overwriting what the
    // previous call left in out.
    EXPECT_FALSE(part.GetEffectiveMetal(out));
    EXPECT_EQ(out.met.m_strValue, AString(L"0"));

    CSubsMetalInResistivity r(&def);
    // A surface resistance of 0 gives a tiny positive resistivity instead of 0, so 1e8 divided by
    // it stays finite. The thickness is the text of TS as entered, not an evaluated number as for
    // the metal lists.
    r.RS().m_strValue = AString(L"0");
    r.F().m_strValue = AString(L"1GHz");
    r.TS().m_strValue = AString(L"2um");
    EXPECT_FALSE(r.GetEffectiveMetal(out));
    EXPECT_EQ(out.met.m_strValue, AString(L"1e-22"));
    EXPECT_EQ(out.thickness.m_strValue, AString(L"2um"));
    std::vector<SMetalEntry> metals;
    EXPECT_EQ(r.GetMetals(metals).size(), 1u);
}

TEST_F(MetalTest, AddMetalHoldsAtMostThreeAndAsksTheMaterial)
{
    // Stored with a capital C and added in lower case below: material names are matched without
    // regard to case.
    ASSERT_TRUE(Materials().AddMaterial(AString(L"Copper"), {{AString(L"conductivity"), 5.8e7}}));
    CSubsMetalInMaterial part(&def);
    // The blanks around both values are trimmed before they are stored, as the comparison with
    // "2.4" and "1um" shows.
    EXPECT_TRUE(part.AddMetal(AString(L" 2.4 "), AString(L" 1um "), kRefValue, 0));
    EXPECT_TRUE(part.AddMetal(AString(L"copper"), AString(L"35um"), kRefMaterial, 0));
    // A material the project lacks is still accepted and takes the third place, so the next call
    // is refused although only two metals have a MET.
    EXPECT_TRUE(part.AddMetal(AString(L"missing"), AString(L"1um"), kRefMaterial, 0));
    EXPECT_FALSE(part.AddMetal(AString(L"1"), AString(L"1um"), kRefValue, 0));
    ASSERT_EQ(part.GetList().size(), 3u);
    AString name, met, t;
    EXPECT_TRUE(part.GetMetalAt(name, met, t, 0));
    EXPECT_EQ(met, AString(L"2.4"));
    EXPECT_EQ(t, AString(L"1um"));
    EXPECT_TRUE(part.GetMetalAt(name, met, t, 1));
    EXPECT_EQ(name, AString(L"copper"));
    // Resistivity is 1e8 divided by conductivity, written with 16 significant digits: 1e8 / 5.8e7
    // gives about 1.724137931034483.
    EXPECT_EQ(met, AString::Format(L"%.16g", 1e8 / 5.8e7));
    EXPECT_TRUE(part.GetMetalAt(name, met, t, 2));
    EXPECT_TRUE(met.empty());  // the project has no such material
    EXPECT_FALSE(part.GetMetalAt(name, met, t, 3));
    std::vector<SMetalEntry> metals;
    // GetList has three entries, but GetMetals leaves out the one whose MET is empty.
    EXPECT_EQ(part.GetMetals(metals).size(), 2u);
    EXPECT_TRUE(part.IsDefinitionInUse(1, AString(L"COPPER")));
    EXPECT_FALSE(part.IsDefinitionInUse(1, AString(L"missing")));

    // Adding a metal with a reference kind that the part cannot hold raises an assert as well as
    // answering false. The capture keeps these expected asserts from disturbing the run and counts
    // them: one from the layer part and one from the resistivity part.
    brv::ScopedAssertCapture asserts;
    CSubsMetalInLayer layer(&def);
    EXPECT_TRUE(layer.AddMetal(AString(), AString(), kRefStackupLayer, 0));
    EXPECT_FALSE(layer.AddMetal(AString(), AString(), kRefValue, 0));
    CSubsMetalInResistivity resistivity(&def);
    EXPECT_TRUE(resistivity.AddMetal(AString(), AString(), kRefValue, 0));
    EXPECT_FALSE(resistivity.AddMetal(AString(), AString(), kRefMaterial, 0));
    EXPECT_EQ(asserts.Count("0"), 2u);
    // Comes after the count is compared, so the two counted asserts belong to the refused AddMetal
    // calls alone.
    EXPECT_EQ(CreateMetalPart(3, &def), nullptr);
}

TEST_F(MetalTest, LayerKindFollowsItsStackupLayer)
{
    // A conductivity of 5e7 gives a round resistivity: 1e8 / 5e7 = 2.
    ASSERT_TRUE(Materials().AddMaterial(AString(L"copper"), {{AString(L"conductivity"), 5e7}}));
    auto conductivity = std::make_unique<CMaterial>(AString(L"alloy"));
    // The conductivity is an expression with a variable. It must reach the metal as the text
    // 1.0e8/(2*$s), so that it still follows the variable.
    conductivity->SetProperty(CMatProperty::Simple(CMatProperty::kBulkConductivity, AString(L"2*$s")));
    ASSERT_TRUE(Materials().AddMaterial(std::move(conductivity)));
    CLayoutLayer* top = instance->GetLayout().AddLayer(AString(), AString(L"Top"), 0, AString(L"copper"),
                                                       Value(AString(L"35um"), Units::kLengthDefault),
                                                       Value(0.0, Units::kLengthDefault), 1, 0, SLayerColor(), true);
    ASSERT_NE(top, nullptr);
    // The first sub-layer came with AddLayer. Its roughness becomes the roughness of the part,
    // while the sub-layers added below have 0.
    top->GetLayerMakeup()->At(0).roughness = FloatValue(AString(L"2um"), Units::kLengthDefault);
    top->GetLayerMakeup()->Add({AString(L"alloy"), Value(AString(L"5um"), Units::kLengthDefault),
                                FloatValue(0.0, Units::kLengthDefault)});
    top->GetLayerMakeup()->Add({AString(L"nothing"), Value(AString(L"1um"), Units::kLengthDefault),
                                FloatValue(0.0, Units::kLengthDefault)});

    CSubsMetalInLayer part(&def);
    // The stackup layer is named "Top", so this also shows that layer names match without regard
    // to case.
    part.SetLayerName(AString(L"top"));
    EXPECT_TRUE(part.ResolveReferences());
    ASSERT_EQ(part.GetList().size(), 2u);  // ends at the first material the project lacks
    EXPECT_EQ(part.GetList()[0].met.m_strValue, AString(L"2"));
    EXPECT_EQ(part.GetList()[0].thickness.m_strValue, AString(L"35um"));
    EXPECT_EQ(part.GetList()[1].met.m_strValue, AString(L"1.0e8/(2*$s)"));
    EXPECT_EQ(part.Roughness().m_strValue, AString(L"2um"));
    // The layer deleted: the metals stay and are still written.
    ASSERT_TRUE(instance->GetLayout().GetLayers()->Remove(AString(L"Top")));
    // A failed lookup is reported but must not clear the list, or a definition would lose its
    // metals with the layer.
    EXPECT_FALSE(part.ResolveReferences());
    EXPECT_EQ(part.GetList().size(), 2u);
    // The first 20 characters cover the whole first metal and the start of the second, which shows
    // that both are written.
    EXPECT_EQ(Lines(part).substr(0, 20), "\n+MET1=2 T1=35um\n+ME");
}

TEST_F(MetalTest, DefinitionsWriteTheirMetalAndUseMaterials)
{
    ASSERT_TRUE(Materials().AddMaterial(AString(L"Copper"), {{AString(L"conductivity"), 5e7}}));
    // The stored MET of 9 is deliberately wrong: 1e8 / 5e7 = 2 must appear in the statement. Gold
    // has no MET and is not in the project, so it adds no line and is not reported as used.
    auto d = Read("MetalSpecifyType=0\n{ 'Metalization'\nMetal('copper', '9', '35um')\nMetal('gold', '', '1um')\n"
                  "Roughness('1um')\n} 'Metalization'");
    AString statement;
    d->GetNetlistText(statement);
    // The material's current resistivity replaces the stored one.
    EXPECT_EQ(statement.UTF8(), "\n.SUB M MS(\n+ H=1mm Er=2.2 TAND=0.0 TANM=0.0 MSat=0.0 MRem=0.0\n+MET1=2 "
                                "T1=35um\n+ RGH=1um)\n");
    EXPECT_TRUE(d->IsDefinitionInUse(1, AString(L"COPPER")));
    EXPECT_FALSE(d->IsDefinitionInUse(1, AString(L"gold")));

    // The conductor of the layer stack names the material; no temporary metal material.
    std::vector<LayerStackEntry> stack;
    d->GetLayerStack(stack);
    ASSERT_EQ(stack.size(), 3u);
    // The name is written as the definition spells it, not as the project stores it.
    EXPECT_EQ(stack[2].material, AString(L"copper"));
    EXPECT_FALSE(stack[2].temporary);
    EXPECT_EQ(stack[2].thickness, AString(L"3.5e-05"));
    EXPECT_TRUE(d->GetMetalTempName().empty());
}

TEST_F(MetalTest, ResistivityThatDoesNotEvaluateIsNoPerfectConductor)
{
    auto d = Read("MetalSpecifyType=0\n{ 'Metalization'\nMetal('', 'nonsense+', '35um')\nRoughness('')\n"
                  "} 'Metalization'");
    std::vector<LayerStackEntry> stack;
    // The failure is reported, yet the stack keeps its three entries with the conductor's material
    // left empty. A value that cannot be evaluated must not be treated as a resistivity of 0.
    EXPECT_FALSE(d->GetLayerStack(stack));
    ASSERT_EQ(stack.size(), 3u);
    EXPECT_TRUE(stack[2].material.empty());
    EXPECT_TRUE(d->GetMetalTempName().empty());  // no perfect conductor made for it
    auto fine = Read("MetalSpecifyType=0\n{ 'Metalization'\nMetal('', '1.7', '35um')\nRoughness('')\n"
                     "} 'Metalization'");
    // Emptied so that the entries checked below come from the second definition alone.
    stack.clear();
    EXPECT_TRUE(fine->GetLayerStack(stack));
    double sigma = 0;
    // A plain resistivity without a material makes a temporary project material. Its conductivity
    // is the inverse conversion, 1e8 / 1.7, or about 5.88e7.
    ASSERT_NE(Materials().FindMaterial(stack[2].material), nullptr);
    EXPECT_TRUE(Materials().FindMaterial(stack[2].material)->GetMaterialData(6, sigma));
    EXPECT_DOUBLE_EQ(sigma, 1e8 / 1.7);
    EXPECT_TRUE(stack[2].temporary);
}
