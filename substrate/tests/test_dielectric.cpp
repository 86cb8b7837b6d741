// Dielectric parts and the definition's block, statement and layer stack: every kind's
// golden statement and block, round trips, the parameter table and its map, layers taken
// from stackup layers and project materials, and the temporary materials of the stack.
#include <gtest/gtest.h>

#include "module/OrvelSimDesign.h"
#include "platform/host/core/Assert.h"
#include "platform/host/design/Layout.h"
#include "platform/host/design/Project.h"
#include "platform/host/materials/Material.h"
#include "substrate/DielecBase.h"
#include "substrate/SubstrateDef.h"
#include "substrate/tests/substrate_test_text.h"

#include <string>

namespace {

// GetNetlistText fills its argument instead of returning text. The UTF-8 copy lets tests compare
// against plain literals, and a definition that writes no statement gives an empty string.
std::string Statement(CSubstrateDef& def)
{
    AString text;
    def.GetNetlistText(text);
    return text.UTF8();
}

// A design with one instance whose layout the definitions' stackup lookups reach.
class SubstrateTest : public ::testing::Test {
protected:
    // The design keeps to the project it is given here, so the project must be built first. The
    // instance is made afterwards because it needs the address of a finished design.
    SubstrateTest() : project(L"P"), design(nullptr, &project, L"D", false)
    {
        instance = new DesignInstanceBase(&design);
        design.AddDesignInstance(instance);
    }

    // A definition of the kind with the kind's defaults, named `name`.
    std::unique_ptr<CSubstrateDef> Make(int kind, const wchar_t* name = L"Sub")
    {
        // The part is created with the new definition as its owner, and InitDefaults then replaces
        // the base values where the kind has its own, for example Er 1.0 instead of 2.2 for kind
        // 9. The kind must be one CreateDielectricPart accepts, since the part is used without a
        // null check; 11 gives null.
        auto def = std::make_unique<CSubstrateDef>(&design);
        def->SetName(AString(name));
        def->SetDielectricPart(CreateDielectricPart(kind, def.get()));
        def->GetDielectricPart()->InitDefaults();
        return def;
    }

    // Flattens the layer stack, bottom first, into one line such as "G(0mm) D(1mm) C(0)". It
    // expects a complete stack, so a false result from GetLayerStack fails the test. The call also
    // makes temporary materials in the project and records their names in the definition.
    std::string StackText(CSubstrateDef& def)
    {
        std::vector<LayerStackEntry> stack;
        EXPECT_TRUE(def.GetLayerStack(stack));
        std::string out;
        for (const LayerStackEntry& e : stack) {
            // The layer type decides first, and the material name only separates air from other
            // dielectrics. C is type 0, G is type 2, A is a layer of "air" and D is what remains.
            const char* kind = e.layerType == 0 ? "C" : e.layerType == 2 ? "G" : e.material == AString(L"air") ? "A" : "D";
            out += std::string(out.empty() ? "" : " ") + kind + "(" + e.thickness.UTF8() + ")";
        }
        return out;
    }

    CMaterialDefMgr& Materials() { return *project.GetMaterialManager(); }

    // Declaration order matters: members are built top down and destroyed bottom up, so the
    // project outlives the design that was given its address.
    CProject project;
    COrvelSimDesign design;
    // A plain pointer to the instance handed to the design. The fixture does not delete it and
    // uses it only to reach the layout.
    DesignInstanceBase* instance;
};

}  // namespace

TEST_F(SubstrateTest, EveryKindWritesItsGoldenStatementBlockItemsAndStack)
{
    // One row per kind from 0 to 9. Kind 10 is left out because it writes no statement.
    struct Case {
        int kind;
        const char* params;     // the dielectric run of the statement
        const char* dielectric; // the "Dielectric" item
        const char* stack;      // bottom first
    };
    // The block lists items by position and keeps empty ones, while the statement leaves empty
    // values out: kind 0 has '' for HU in the block and no HU in the statement. Stack thicknesses
    // are expressions, not computed numbers, so kind 1 halves B as 0.5*(1mm) and kind 2 writes the
    // upper part as 1mm-0.5mm. In kind 8 the fourth and fifth dielectrics touch, with no conductor
    // between them.
    const Case cases[] = {
        {0, "\n+ H=1mm Er=2.2 TAND=0.0 TANM=0.0 MSat=0.0 MRem=0.0",
         "Dielectric('1mm', '2.2', '0.0', '', '0.0', '0.0', '0.0')", "G(0mm) D(1mm) C(0)"},
        {1, "\n+ B=1mm Er=2.2 TAND=0.0", "Dielectric('1mm', '2.2', '0.0')",
         "G(0mm) D(0.5*(1mm)) C(0) D(0.5*(1mm)) G(0mm)"},
        {2, "\n+ B=1mm BL=0.5mm Er=2.2 TAND=0.0", "Dielectric('1mm', '0.5mm', '2.2', '0.0')",
         "G(0mm) D(0.5mm) C(0) D(1mm-0.5mm) G(0mm)"},
        {3, "\n+ H=1mm Er=2.2 TAND=0.0", "Dielectric('1mm', '2.2', '0.0', '', '')", "D(1mm) G(0)"},
        {4, "\n+ H=1mm Er=2.2 TAND=0.0", "Dielectric('1mm', '2.2', '0.0', '')", "G(0mm) D(1mm) C(0)"},
        {5, "\n+ H=1mm Er=2.2 TAND=0.0 HU=5mm HL=5mm", "Dielectric('1mm', '2.2', '0.0', '5mm', '5mm')",
         "G(0mm) A(5mm) D(1mm) C(0) A(5mm) G(0mm)"},
        {6, "\n+ H=1mm Er=2.2 TAND=0.0 HU=5mm HL=5mm", "Dielectric('1mm', '2.2', '0.0', '5mm', '5mm')",
         "G(0mm) A(5mm) D(1mm) C(0) A(5mm) G(0mm)"},
        {7,
         "\n+ H1=1mm ER1=2.2 TND1=0.0 H2=1mm ER2=2.2 TND2=0.0 H3=1mm ER3=2.2 TND3=0.0 H4=1mm ER4=2.2 TND4=0.0",
         "Dielectric('1mm', '2.2', '0.0', '1mm', '2.2', '0.0', '1mm', '2.2', '0.0', '1mm', '2.2', '0.0')",
         "G(0mm) D(1mm) C(0) D(1mm) C(0) D(1mm) C(0) D(1mm) G(0mm)"},
        {8,
         "\n+ H1=1mm ER1=2.2 TAND1=0.0 H2=1mm ER2=2.2 TAND2=0.0 H3=1mm ER3=2.2 TAND3=0.0 H4=1mm ER4=2.2 "
         "TAND4=0.0 H5=1mm ER5=2.2 TAND5=0.0",
         "Dielectric('1mm', '2.2', '0.0', '1mm', '2.2', '0.0', '1mm', '2.2', '0.0', '1mm', '2.2', '0.0', '1mm', "
         "'2.2', '0.0')",
         "G(0mm) D(1mm) C(0) D(1mm) C(0) D(1mm) C(0) D(1mm) D(1mm) G(0mm)"},
        {9, "\n+ Er=1.0 TAND=0.0 Ur=1.0", "Dielectric('1.0', '0.0', '1.0')", ""},
    };
    // Indexed by kind number, so the order here must follow the kinds 0 to 9.
    const char* const words[] = {"MS", "SL", "OSL", "CPW", "GCPW", "SS", "SLOT", "MS4", "MS5", "RWG"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        auto def = Make(c.kind);
        // The closing metal run is the same for each kind because Make changes only the dielectric
        // part.
        EXPECT_EQ(Statement(*def), std::string("\n.SUB Sub ") + words[c.kind] + "(" + c.params +
                                       "\n+ MET1=0.0 T1=0.0mm)\n");
        const std::string block = BlockText(*def);
        // The tab and line break tie the match to one whole line, so extra values or trailing text
        // would fail.
        EXPECT_NE(block.find(std::string("\t") + c.dielectric + "\n"), std::string::npos) << block;
        // The reference item holds one pair of kind and name per layer. Kind 7 therefore expects
        // "DielectricRef(0, '', 0, '', 0, '', 0, '')", and kinds with one layer expect a single
        // pair.
        const int layers = c.kind == 7 ? 4 : c.kind == 8 ? 5 : 1;
        std::string refs = "DielectricRef(0, ''";
        for (int i = 1; i < layers; ++i) refs += ", 0, ''";
        EXPECT_NE(block.find(refs + ")\n"), std::string::npos) << block;
        std::string stack = StackText(*def);
        EXPECT_EQ(stack, c.stack);
        EXPECT_EQ(def->GetIconId(), GetSubstrateKindIcon(c.kind));
    }
}

TEST_F(SubstrateTest, NewDefinitionWritesTheWholeBlockInOrder)
{
    auto def = Make(0, L"New");
    // The block is taken before any layer stack is asked for, because that call would fill in the
    // temporary material names. All five dielectric slots are written although kind 0 has one
    // layer.
    EXPECT_EQ(BlockText(*def), "{ 'SubstrateData'\n\tName='New'\n\tType=0\n\tMetalSpecifyType=0\n"
                               "\tDielecTempMaterial0=''\n\tDielecTempMaterial1=''\n\tDielecTempMaterial2=''\n"
                               "\tDielecTempMaterial3=''\n\tDielecTempMaterial4=''\n\tMetalTempMaterial=''\n"
                               "\tDielectric('1mm', '2.2', '0.0', '', '0.0', '0.0', '0.0')\n\tDielectricRef(0, '')\n"
                               "\t{ 'Metalization'\n\t\tRoughness('')\n\t} 'Metalization'\n"
                               "} 'SubstrateData'\n");
}

TEST_F(SubstrateTest, EveryKindRoundTrips)
{
    // The limit is 11, as 10 is accepted and 11 refused, so this loop also covers the reference
    // kind 10, whose statement is empty both before and after.
    for (int kind = 0; kind < subs::kMaxSubstrateType; ++kind) {
        SCOPED_TRACE(kind);
        auto def = Make(kind, L"Round trip");
        // Each record gets a different text, 1um, 2um and so on, so two values swapped while
        // writing or reading would show up in the comparison.
        CDielecBase* part = def->GetDielectricPart();
        // Values of every record and references on every layer the kind keeps.
        for (int i = 0; i < subs::kParamCount; ++i) part->Param(i).m_strValue = AString::Format(L"%dum", i + 1);
        for (int layer = 0; layer < part->GetLayerCount(); ++layer) {
            // The reference kinds cycle through 0, 1 and 2, which gives 0, 1, 2, 0, 1 on five
            // layers. A name is set even where the kind is 0, and it must survive as well.
            part->GetParams().refKinds[layer] = layer % 3;
            part->GetParams().refNames[layer] = AString::Format(L"ref %d", layer);
        }
        const std::string first = BlockText(*def);
        const std::string statement = Statement(*def);
        // The reader starts without the tested part, so its kind has to come from the block's Type
        // item. A result of 0 means nothing was missing, and writing again must give the same
        // text.
        CSubstrateDef read(&design);
        EXPECT_EQ(read.ReadFromBlock(Parse(first)), 0);
        EXPECT_EQ(read.GetDielectricKind(), kind);
        EXPECT_EQ(BlockText(read), first);
        EXPECT_EQ(Statement(read), statement);
    }
}

TEST_F(SubstrateTest, FreshPartsHoldTheBaseDefaultsOnly)
{
    for (int kind = 0; kind < subs::kMaxSubstrateType; ++kind) {
        SCOPED_TRACE(kind);
        // No owner and no InitDefaults here: the values below come from construction alone and are
        // the same for each kind.
        std::unique_ptr<CDielecBase> part(CreateDielectricPart(kind, nullptr));
        ASSERT_TRUE(part);
        EXPECT_EQ(part->GetKind(), kind);
        for (int i = 0; i < 5; ++i) {
            // The records of one quantity lie next to each other, one per layer, so adding the
            // layer index to the first record's number reaches the right one.
            EXPECT_EQ(part->Text(kParamH + i), AString(L"1mm"));
            EXPECT_EQ(part->Text(kParamEr + i), AString(L"2.2"));
            EXPECT_EQ(part->Text(kParamTand + i), AString(L"0.0"));
            EXPECT_EQ(part->GetParams().refKinds[i], 0);
        }
        EXPECT_EQ(part->Text(kParamB), AString(L"1mm"));
        EXPECT_EQ(part->Text(kParamBL), AString(L"0.5mm"));
        EXPECT_TRUE(part->Text(kParamHU).empty());
        EXPECT_TRUE(part->Text(kParamHL).empty());
        EXPECT_EQ(part->Text(kParamTanm), AString(L"0.0"));
        EXPECT_EQ(part->Text(kParamMSat), AString(L"0.0"));
        EXPECT_EQ(part->Text(kParamMRem), AString(L"0.0"));
        EXPECT_EQ(part->Text(kParamUr), AString(L"1.0"));
        // Later layers carry their number in the name, while the first layer's Er has none.
        EXPECT_EQ(part->Param(kParamH + 1).m_strNetlistName, AString(L"H2"));
        EXPECT_EQ(part->Param(kParamEr).m_strNetlistName, AString(L"Er"));
    }
    // Only InitDefaults brings in the values of the kind. Er goes from 2.2 to 1.0 for kind 9, and
    // the empty HU becomes 5mm for kind 5.
    std::unique_ptr<CDielecBase> rwg(CreateDielectricPart(9, nullptr));
    rwg->InitDefaults();
    EXPECT_EQ(rwg->Text(kParamEr), AString(L"1.0"));
    std::unique_ptr<CDielecBase> ss(CreateDielectricPart(5, nullptr));
    ss->InitDefaults();
    EXPECT_EQ(ss->Text(kParamHU), AString(L"5mm"));
    EXPECT_FALSE(ss->Param(kParamHL).m_range.m_bMinInclusive);  // SS: HL above 0
    std::unique_ptr<CDielecBase> slot(CreateDielectricPart(6, nullptr));
    slot->InitDefaults();
    EXPECT_TRUE(slot->Param(kParamHL).m_range.m_bMinInclusive);  // SLOT: HL from 0

    // The capture has to exist before the refused calls, so that their asserts are collected for
    // the checks. Kind 10 is the last one with a word and 11 the first refused.
    brv::ScopedAssertCapture asserts;
    EXPECT_EQ(CreateDielectricPart(11, nullptr), nullptr);
    EXPECT_TRUE(asserts.Has("0", "DielecBase"));
    EXPECT_TRUE(GetSubstrateKindWord(11).empty());
    EXPECT_TRUE(asserts.Has("type < subs::kMaxSubstrateType", "DielecBase"));
    EXPECT_EQ(GetSubstrateKindWord(10), AString(L"REF"));
}

TEST_F(SubstrateTest, ParameterNamesReachTheirRecords)
{
    // Kind 8 writes neither MSat nor B, yet both names are accepted below: the name map does not
    // depend on what the kind writes.
    std::unique_ptr<CDielecBase> part(CreateDielectricPart(8, nullptr));
    struct Case {
        const wchar_t* name;
        int record;  // -1: refused
    };
    // The record is the quantity's first record plus the layer number less one. Er starts at 9, so
    // "er3" gives 9 + 2 = 11, and a name without a number means layer one. Letter case is ignored.
    // "H6" is refused because there are five layers, and so are an unknown name and an empty one.
    const Case cases[] = {{L"er3", 11}, {L"Er3", 11}, {L"E3", -1}, {L"h", 0}, {L"H2", 1}, {L"ER", 9},
                          {L"ER1", 9},  {L"tand5", 18}, {L"msat", 20}, {L"UR", 22}, {L"H6", -1}, {L"", -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(AString(c.name).UTF8());
        // The part is shared by all rows and keeps earlier changes, so each row compares with a
        // copy taken just before its own call. Only the named record may change, and a refused
        // name must leave every record alone. Spaces around the value are trimmed.
        const DielectricParams before = part->GetParams();
        EXPECT_EQ(part->SetParamValue(AString(c.name), AString(L"  7.5  ")), c.record >= 0);
        for (int i = 0; i < subs::kParamCount; ++i)
            EXPECT_EQ(part->Text(i), i == c.record ? AString(L"7.5") : before.params[i].m_strValue) << i;
    }
    // The overload for numbers stores plain text without a unit.
    part->SetParamValue(AString(L"B"), 0.25);
    EXPECT_EQ(part->Text(kParamB), AString(L"0.25"));
}

TEST_F(SubstrateTest, LayersFollowTheirStackupLayerOrMaterial)
{
    // The material is registered as FR4, the layer below names it "fr4", and the references say
    // "CORE" and "core" for the layer "Core". The test thus relies on lookups that ignore case.
    auto fr4 = std::make_unique<CMaterial>(AString(L"FR4"));
    fr4->SetProperty(CMatProperty::Simple(CMatProperty::kRelPermittivity, AString(L"4.4")));
    fr4->SetProperty(CMatProperty::Simple(CMatProperty::kDielectricLossTangent, AString(L"0.02")));
    ASSERT_TRUE(Materials().AddMaterial(std::move(fr4)));
    ASSERT_TRUE(Materials().AddMaterial(AString(L"Ferrite"), {{AString(L"permittivity"), 12.0},
                                                              {AString(L"magnetic_loss_tangent"), 0.1},
                                                              {AString(L"permeability"), 50.0}}));
    CLayout& layout = instance->GetLayout();
    layout.AddLayer(AString(), AString(L"Core"), 1, AString(L"fr4"), Value(AString(L"10mm"), Units::kLengthDefault),
                    Value(0.0, Units::kLengthDefault), 1, 0, SLayerColor(), true);

    // Kind 7 has four layers, enough for two stackup references, one material that exists and one
    // that does not.
    auto def = Make(7);
    CDielecBase& part = *def->GetDielectricPart();
    part.GetParams().refKinds[0] = kRefStackupLayer;
    part.GetParams().refNames[0] = AString(L"CORE");
    part.GetParams().refKinds[1] = kRefStackupLayer;
    part.GetParams().refNames[1] = AString(L"core");
    part.GetParams().refKinds[2] = kRefMaterial;
    part.GetParams().refNames[2] = AString(L"ferrite");
    part.GetParams().refKinds[3] = kRefMaterial;
    part.GetParams().refNames[3] = AString(L"missing");
    part.Param(kParamTanm).m_strValue = AString(L"0.3");
    // This copies the values behind the references into the parameter records, so it has to run
    // after the references are set.
    def->RefreshFromReferences();

    EXPECT_EQ(part.Text(kParamH), AString(L"10mm"));
    // B becomes twice the layer's thickness, written with the number and unit apart: 10mm gives
    // "2*(10) mm".
    EXPECT_EQ(part.Text(kParamB), AString(L"2*(10) mm"));  // layer 0 only
    EXPECT_EQ(part.Text(kParamH + 1), AString(L"10mm"));
    EXPECT_EQ(part.Text(kParamEr), AString(L"4.4"));
    EXPECT_EQ(part.Text(kParamTand + 1), AString(L"0.02"));
    // TANM is one record for the whole part, not one per layer. The FR4 layers leave the 0.3 set
    // above alone, and the ferrite on layer 2 replaces it.
    EXPECT_EQ(part.Text(kParamTanm), AString(L"0.1"));  // the ferrite has one
    EXPECT_EQ(part.Text(kParamEr + 2), AString(L"12"));
    EXPECT_EQ(part.Text(kParamUr), AString(L"50"));
    EXPECT_EQ(part.Text(kParamEr + 3), AString(L"2.2"));  // a missing material changes nothing

    // FR4 has no magnetic loss tangent: TANM stays as it was.
    part.Param(kParamTanm).m_strValue = AString(L"0.3");
    // Layer index 4 is accepted although kind 7 has four layers, 0 to 3. The limit is the five
    // layers the records hold, not the layers of the kind.
    EXPECT_TRUE(part.SetMaterialAt(Materials().FindMaterial(AString(L"FR4")), 4));
    EXPECT_EQ(part.Text(kParamTanm), AString(L"0.3"));
    EXPECT_EQ(part.Text(kParamEr + 4), AString(L"4.4"));

    // Direct material references are in use; a material reached through the stackup is not.
    EXPECT_TRUE(def->IsDefinitionInUse(1, AString(L"FERRITE")));
    EXPECT_FALSE(def->IsDefinitionInUse(1, AString(L"FR4")));
    // The first argument selects the sort of definition: 1 finds the material, while 2 does not
    // match the same name.
    EXPECT_FALSE(def->IsDefinitionInUse(2, AString(L"Ferrite")));
    std::set<AString> used;
    def->GetDefinitionsInUse(1, used);
    // The names are collected as the references spell them and are not looked up, so "missing" is
    // listed too.
    EXPECT_EQ(used, (std::set<AString>{AString(L"ferrite"), AString(L"missing")}));

    // The layer stack takes a stackup layer's material and the referenced material by name.
    std::vector<LayerStackEntry> stack;
    def->GetLayerStack(stack);
    // Four dielectrics, three conductors and two grounds make nine entries. Dielectric layer n
    // sits at index 2n + 1, so layer 2 is entry 5 and layer 3 is entry 7.
    ASSERT_EQ(stack.size(), 9u);
    EXPECT_EQ(stack[1].material, AString(L"fr4"));
    EXPECT_FALSE(stack[1].temporary);
    EXPECT_EQ(stack[5].material, AString(L"ferrite"));
    EXPECT_EQ(stack[7].material, AString(L"missing"));  // a reference stands by its name
    EXPECT_FALSE(stack[7].temporary);
    EXPECT_TRUE(stack[2].signal);

    // Layers outside 0-4 and missing make-ups are refused.
    brv::ScopedAssertCapture asserts;
    EXPECT_FALSE(part.SetMaterialAt(Materials().FindMaterial(AString(L"FR4")), 5));
    EXPECT_FALSE(part.SetLayerAt(layout.GetLayers()->GetAt(0)->GetMakeup(), -1));
    // Counted before the null calls below, so it covers just the two layer numbers out of range, 5
    // and -1.
    EXPECT_EQ(asserts.Count("at>=0 && at<5", "DielecBase"), 2u);
    EXPECT_FALSE(part.SetLayerAt(nullptr, 0));
    EXPECT_FALSE(part.SetMaterialAt(nullptr, 0));
}

TEST_F(SubstrateTest, ReadingAnswersTwoForWhatIsMissing)
{
#define kMetals "{ 'Metalization'\nRoughness('')\n} 'Metalization'"
    struct Case {
        const char* items;
        int result;
        int kind;
    };
    // A result of 2 does not stop the reading: the kind is still set from Type. Without Type the
    // kind is 0, and with the unknown 11 there is no part and the kind is -1. The row with
    // SpecifyResistivity shows that this item can stand in for MetalSpecifyType, and that a block
    // without DielectricRef can still give 0.
    const Case cases[] = {
        {"Name='A'\nType=1\nMetalSpecifyType=0\nDielectric('2mm', '3', '0.1')\nDielectricRef(1, 'x')\n" kMetals, 0, 1},
        {"Type=1\nMetalSpecifyType=0\nDielectric('2mm', '3', '0.1')", 2, 1},           // no name
        {"Name='A'\nType=1\nDielectric('2mm', '3', '0.1')", 2, 1},                      // no metal kind
        {"Name='A'\nType=1\nSpecifyResistivity=true\nDielectric('2mm', '3', '0.1')\n{ 'Metalization'\n"
         "Resistivity('', '', '')\nRoughness('')\n} 'Metalization'", 0, 1},
        {"Name='A'\nType=1\nMetalSpecifyType=0\nDielectric('2mm', '3')", 2, 1},         // short
        {"Name='A'\nType=1\nMetalSpecifyType=0", 2, 1},                                 // no "Dielectric"
        {"Name='A'\nType=7\nMetalSpecifyType=0\nDielectric('1mm', '2', '0', '2mm', '3', '0', '3mm', '4', '0', "
         "'4mm', '5', '0')\nDielectricRef(0, '', 2, 'm')", 2, 7},                        // short refs
        {"Name='A'\nMetalSpecifyType=0\nDielectric('2mm', '3', '0.1', '', '0', '0', '0')", 2, 0},  // no "Type"
        {"Name='A'\nType=11\nMetalSpecifyType=0\nDielectric('2mm', '3', '0.1')", 2, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.items);
        // A new definition for each row, so no value from an earlier row can hide a missing item.
        CSubstrateDef def(&design);
        EXPECT_EQ(def.ReadFromBlock(Parse(std::string("{ 'SubstrateData'\n") + c.items + "\n} 'SubstrateData'\n")),
                  c.result);
        EXPECT_EQ(def.GetDielectricKind(), c.kind);
    }
#undef kMetals
    // A short "Dielectric" keeps the defaults; a short "DielectricRef" reads the pairs it has.
    CSubstrateDef def(&design);
    // Kind 7 takes three values per layer. Seven values fill layers 0 and 1, and the lone 3mm left
    // for layer 2 is dropped, so that layer keeps its default height.
    def.ReadFromBlock(Parse("{ 'SubstrateData'\nName='A'\nType=7\nMetalSpecifyType=0\n"
                            "Dielectric('1mm', '2', '0', '2mm', '3', '0', '3mm')\nDielectricRef(0, '', 2, 'm')\n"
                            "} 'SubstrateData'\n"));
    const CDielecBase& part = *def.GetDielectricPart();
    EXPECT_EQ(part.Text(kParamH + 1), AString(L"2mm"));
    EXPECT_EQ(part.Text(kParamH + 2), AString(L"1mm"));  // its group is incomplete
    EXPECT_EQ(part.GetParams().refKinds[1], 2);
    EXPECT_EQ(part.GetParams().refNames[1], AString(L"m"));
}

TEST_F(SubstrateTest, ZeroCoverHeightMeansNoCover)
{
    // A zero counts by its value, not its spelling: with or without a unit, it is cleared to an
    // empty HU on reading. HU is the fourth value of the kind 0 item.
    for (const char* hu : {"0 mm", "0", "0mm", "0.0"}) {
        SCOPED_TRACE(hu);
        CSubstrateDef def(&design);
        def.ReadFromBlock(Parse(std::string("{ 'SubstrateData'\nName='A'\nType=0\nMetalSpecifyType=0\n"
                                            "Dielectric('1mm', '2.2', '0.0', '") +
                                hu + "', '0.0', '0.0', '0.0')\n} 'SubstrateData'\n"));
        EXPECT_TRUE(def.GetDielectricPart()->Text(kParamHU).empty());
        EXPECT_EQ(StackText(def), "G(0mm) D(1mm) C(0)");
    }
    // A cover height that is not zero adds two entries above the conductor, the air gap and the
    // ground that closes it.
    auto covered = Make(0);
    covered->GetDielectricPart()->Param(kParamHU).m_strValue = AString(L"2mm");
    EXPECT_EQ(StackText(*covered), "G(0mm) D(1mm) C(0) A(2mm) G(0mm)");
}

TEST_F(SubstrateTest, StatementNamesAndReferenceKind)
{
    struct Case {
        const wchar_t* name;
        const char* written;
    };
    // Quotes are added for the name with a space. The double quote and the line break are replaced
    // instead, and those names stay unquoted.
    const Case cases[] = {
        {L"Alumina", "Alumina"},
        {L"FR4 board", "\"FR4 board\""},
        {L"a\"b", "a'b"},                         // a double quote cannot end the name early
        {L"x\ny", "x_y"},                         // nor can a line break end the statement
    };
    for (const Case& c : cases) {
        auto def = Make(1, c.name);
        const std::string s = Statement(*def);
        // Cuts the statement just before the kind word, leaving only the lead and the name. If the
        // word were absent, the whole statement would be compared and the check would fail.
        EXPECT_EQ(s.substr(0, s.find(" SL(")), std::string("\n.SUB ") + c.written);
    }
    // The reference kind has a part and saves its dielectric items, but contributes nothing to the
    // netlist.
    auto ref = Make(10);
    EXPECT_EQ(Statement(*ref), "");
    const std::string block = BlockText(*ref);
    EXPECT_NE(block.find("Dielectric('1mm'"), std::string::npos);
    EXPECT_NE(block.find("DielectricRef(0, '')"), std::string::npos);
}

TEST_F(SubstrateTest, UnknownKindKeepsTheBlockAndMeetsNoNullPart)
{
    // The text follows the writer's own order and indentation so that it can be compared exactly.
    // It holds a kind with no part, a short Dielectric, an odd reference kind and an extra item,
    // all of which must come back unchanged.
    const std::string stored = "{ 'SubstrateData'\n\tName='Odd'\n\tType=42\n\tMetalSpecifyType=0\n"
                               "\tDielecTempMaterial0=''\n\tDielecTempMaterial1=''\n\tDielecTempMaterial2=''\n"
                               "\tDielecTempMaterial3=''\n\tDielecTempMaterial4=''\n\tMetalTempMaterial=''\n"
                               "\tDielectric('1mm', '2')\n\tDielectricRef(9, 'q')\n"
                               "\t{ 'Metalization'\n\t\tRoughness('')\n\t} 'Metalization'\n"
                               "\tLater(1)\n} 'SubstrateData'\n";
    CSubstrateDef def(&design);
    EXPECT_EQ(def.ReadFromBlock(Parse(stored)), 2);
    EXPECT_EQ(def.GetDielectricPart(), nullptr);
    EXPECT_EQ(Statement(def), "");
    std::vector<LayerStackEntry> stack;
    // Having no part is not an error for the stack: the call succeeds and adds no entries.
    EXPECT_TRUE(def.GetLayerStack(stack));
    EXPECT_TRUE(stack.empty());
    def.RefreshFromReferences();
    EXPECT_FALSE(def.IsDefinitionInUse(1, AString(L"q")));
    EXPECT_EQ(BlockText(def), stored);  // the save loses nothing of the file
    // The clone has to carry the stored items too, or saving a copy would lose what the original
    // keeps.
    std::unique_ptr<MUndoableObject> clone(def.Clone());
    EXPECT_EQ(BlockText(*static_cast<CSubstrateDef*>(clone.get())), stored);
    def.ClearParts();
    EXPECT_EQ(Statement(def), "");
}

TEST_F(SubstrateTest, OffsetStriplineKeepsAnExpressionLowerHeightWhole)
{
    auto def = Make(2);
    def->GetDielectricPart()->Param(kParamB).m_strValue = AString(L"1mm");
    struct Case {
        const wchar_t* bl;
        const char* stack;
    };
    // The upper height is B minus BL, so a sum in BL needs brackets. 1mm-(0.1mm+0.2mm) is 0.7mm,
    // while without them 1mm-0.1mm+0.2mm would be 1.1mm. A single value gets no brackets.
    const Case cases[] = {
        {L"0.3mm", "G(0mm) D(0.3mm) C(0) D(1mm-0.3mm) G(0mm)"},
        {L"0.3", "G(0mm) D(0.3) C(0) D(1mm-0.3) G(0mm)"},
        {L"a+b", "G(0mm) D(a+b) C(0) D(1mm-(a+b)) G(0mm)"},
        {L"0.1mm+0.2mm", "G(0mm) D(0.1mm+0.2mm) C(0) D(1mm-(0.1mm+0.2mm)) G(0mm)"},
    };
    for (const Case& c : cases) {
        // The same definition serves all rows, so the stack must be built from the current text on
        // each call.
        def->GetDielectricPart()->Param(kParamBL).m_strValue = AString(c.bl);
        EXPECT_EQ(StackText(*def), c.stack);
    }
    auto sl = Make(1);
    sl->GetDielectricPart()->Param(kParamB).m_strValue = AString(L"2mm");
    EXPECT_EQ(StackText(*sl), "G(0mm) D(0.5*(2mm)) C(0) D(0.5*(2mm)) G(0mm)");
    // With HU and HL empty, both the air gaps and the grounds beyond them disappear, instead of
    // leaving layers without a thickness.
    for (int kind : {5, 6}) {
        auto gapless = Make(kind);
        gapless->GetDielectricPart()->Param(kParamHU).m_strValue.clear();
        gapless->GetDielectricPart()->Param(kParamHL).m_strValue.clear();
        EXPECT_EQ(StackText(*gapless), "D(1mm) C(0)");
    }
}

TEST_F(SubstrateTest, CopiesCarryPartsButNotTemporaryMaterials)
{
    auto def = Make(0, L"Orig");
    def->GetDielectricPart()->Param(kParamEr).m_strValue = AString(L"9.8");
    StackText(*def);  // makes the temporary materials
    const AString temp0 = def->GetDielectricTempName(0);
    ASSERT_FALSE(temp0.empty());
    ASSERT_FALSE(def->GetMetalTempName().empty());

    // The copy gets its own part that names the copy as owner. It starts without temporary names,
    // because a shared material would be replaced for both definitions when one of them changed.
    CSubstrateDef copy(*def);  // the dialog's copy: the counter does not move
    EXPECT_EQ(copy.GetName(), AString(L"Orig"));
    EXPECT_TRUE(copy.GetDielectricTempName(0).empty());
    EXPECT_EQ(copy.GetDielectricPart()->Text(kParamEr), AString(L"9.8"));
    EXPECT_EQ(copy.GetDielectricPart()->GetOwner(), &copy);
    EXPECT_EQ(copy.GetIconId(), def->GetIconId());

    // Assign takes over the name, kind and part of the other definition and sets the owner to the
    // receiver. The receiver's temporary names stay, so its materials can still be found and
    // replaced.
    auto other = Make(8, L"Other");
    def->Assign(other.get());
    EXPECT_EQ(def->GetName(), AString(L"Other"));
    EXPECT_EQ(def->GetDielectricKind(), 8);
    EXPECT_EQ(def->GetDielectricPart()->GetOwner(), def.get());
    EXPECT_EQ(def->GetIconId(), 640);
    EXPECT_EQ(def->GetDielectricTempName(0), temp0);  // kept
    def->Assign(def.get());                           // itself: nothing
    EXPECT_EQ(def->GetDielectricKind(), 8);
}

TEST(SubstrateConversions, Thresholds)
{
    // The conversion is 1e8 divided by the resistivity. Without the cap, 1e-23 would give 1e31 and
    // zero would divide by zero; at 1e-22 the formula itself gives 1e30, so there is no jump.
    EXPECT_EQ(ResistivityToConductivity(1e-23), 1e30);
    EXPECT_EQ(ResistivityToConductivity(0.0), 1e30);
    EXPECT_DOUBLE_EQ(ResistivityToConductivity(1e-22), 1e30);  // 1e8 / 1e-22
    EXPECT_DOUBLE_EQ(ResistivityToConductivity(1.72), 1e8 / 1.72);
    EXPECT_EQ(ConductivityFromSurfaceResistance(9e-31, 1e9), 1e30);
    // The result is the second argument times 3.1415926 over the square of the first. The limit
    // applies to the resistance, not the result, which is about 3e60 here. The comparison is tight
    // enough that a longer value of pi would fail.
    EXPECT_DOUBLE_EQ(ConductivityFromSurfaceResistance(1e-30, 1.0), 3.1415926 / 1e-60);
    EXPECT_DOUBLE_EQ(ConductivityFromSurfaceResistance(2.0, 4.0), 4.0 * 3.1415926 / 4.0);
}

TEST_F(SubstrateTest, EvaluationOfValueTexts)
{
    auto def = Make(0);
    double x = -1;
    // Lengths come out in metres, so 10mm is 0.01. The next text has the form the stripline stack
    // uses for its halves.
    EXPECT_TRUE(def->EvaluateValue(AString(L"10mm"), x));
    EXPECT_DOUBLE_EQ(x, 0.01);
    EXPECT_TRUE(def->EvaluateValue(AString(L"0.5*(2mm)"), x));
    EXPECT_DOUBLE_EQ(x, 0.001);
    EXPECT_FALSE(def->EvaluateValue(AString(L"nonsense+"), x));
    // A failed evaluation sets the result to zero and does not leave the earlier 0.001 in place.
    EXPECT_EQ(x, 0.0);
    // The text is both input and output: it is cut down to the number, and the unit goes into the
    // second argument.
    AString text(L"25 mil"), unit;
    EXPECT_TRUE(def->ValidateValueQuietly(text, unit));
    EXPECT_EQ(text, AString(L"25"));
    EXPECT_EQ(unit, AString(L"mil"));
}

TEST_F(SubstrateTest, TemporaryMaterialsAreMadeReusedAndReplaced)
{
    ASSERT_TRUE(Materials().AddMaterial(AString(L"_TEMP_1"), {}));  // the user's, in another case
    ASSERT_TRUE(Materials().AddMaterial(AString(L"FR4"), {{AString(L"permittivity"), 4.4}}));
    auto def = Make(0);
    std::vector<LayerStackEntry> stack;
    def->GetLayerStack(stack);
    // Number 1 is taken by "_TEMP_1" because names are compared without case. The metal gets its
    // material before the dielectric, so they become 2 and 3.
    EXPECT_EQ(def->GetMetalTempName(), AString(L"_temp_2"));
    EXPECT_EQ(def->GetDielectricTempName(0), AString(L"_temp_3"));
    const size_t count = Materials().GetCount();
    // The two materials added above plus one for the metal and one for the dielectric.
    ASSERT_EQ(count, 4u);
    double er = 0;
    EXPECT_TRUE(Materials().FindMaterial(AString(L"_temp_3"))->GetMaterialData(3, er));
    EXPECT_DOUBLE_EQ(er, 2.2);

    // Asked again: the same materials.
    stack.clear();
    def->GetLayerStack(stack);
    EXPECT_EQ(Materials().GetCount(), count);
    EXPECT_EQ(stack[1].material, AString(L"_temp_3"));
    EXPECT_TRUE(stack[1].temporary);

    // A changed Er replaces the layer's material under the first free number.
    def->GetDielectricPart()->Param(kParamEr).m_strValue = AString(L"3.0");
    def->GetLayerStack(stack);
    // The name is the same as before because 1 and 2 are still taken, and 3 is free again once the
    // old material is gone.
    EXPECT_EQ(def->GetDielectricTempName(0), AString(L"_temp_3"));
    EXPECT_TRUE(Materials().FindMaterial(AString(L"_temp_3"))->GetMaterialData(3, er));
    EXPECT_DOUBLE_EQ(er, 3.0);

    // An edited temporary material is made again.
    Materials().FindMaterial(AString(L"_temp_3"))
        ->SetProperty(CMatProperty::Simple(CMatProperty::kRelPermeability, AString(L"2")));
    // Reuse depends on more than Er. The added permeability makes the material differ from what
    // the layer needs, and the new one no longer has that property.
    def->GetLayerStack(stack);
    EXPECT_EQ(Materials().FindMaterial(AString(L"_temp_3"))->GetProperty(CMatProperty::kRelPermeability), nullptr);

    // A layer that refers to a material leaves its temporary material alone.
    def->GetDielectricPart()->GetParams().refKinds[0] = kRefMaterial;
    def->GetDielectricPart()->GetParams().refNames[0] = AString(L"FR4");
    stack.clear();
    def->GetLayerStack(stack);
    EXPECT_EQ(stack[1].material, AString(L"FR4"));
    EXPECT_EQ(def->GetDielectricTempName(0), AString(L"_temp_3"));
    EXPECT_NE(Materials().FindMaterial(AString(L"_temp_3")), nullptr);
    EXPECT_EQ(Materials().GetCount(), count);
    EXPECT_NE(Materials().FindMaterial(AString(L"_TEMP_1")), nullptr);  // never touched
}

TEST_F(SubstrateTest, RecordedNamesFromTheFileNeverReachOtherMaterials)
{
    // Both materials belong to the project, yet the block below records their names as temporary
    // ones. Since a recorded material that does not match is replaced, trusting these names would
    // delete the project's own materials.
    ASSERT_TRUE(Materials().AddMaterial(AString(L"FR4"), {{AString(L"permittivity"), 4.4}}));
    ASSERT_TRUE(Materials().AddMaterial(AString(L"Copper"), {{AString(L"conductivity"), 5.8e7}}));
    CSubstrateDef def(&design);
    def.ReadFromBlock(Parse("{ 'SubstrateData'\nName='A'\nType=0\nMetalSpecifyType=0\n"
                            "DielecTempMaterial0='FR4'\nMetalTempMaterial='Copper'\n"
                            "Dielectric('1mm', '2.2', '0.0', '', '0.0', '0.0', '0.0')\nDielectricRef(0, '')\n"
                            "} 'SubstrateData'\n"));
    std::vector<LayerStackEntry> stack;
    def.GetLayerStack(stack);
    EXPECT_NE(Materials().FindMaterial(AString(L"FR4")), nullptr);
    EXPECT_NE(Materials().FindMaterial(AString(L"Copper")), nullptr);
    EXPECT_EQ(def.GetDielectricTempName(0), AString(L"_temp_2"));
    EXPECT_EQ(def.GetMetalTempName(), AString(L"_temp_1"));
    // The new names go into the block.
    const std::string block = BlockText(def);
    EXPECT_NE(block.find("DielecTempMaterial0='_temp_2'"), std::string::npos);
    // Without a project, nothing is made: the stack is still told, as incomplete.
    CSubstrateDef orphan(nullptr);
    stack.clear();
    EXPECT_FALSE(orphan.GetLayerStack(stack));
    ASSERT_EQ(stack.size(), 3u);
    EXPECT_TRUE(stack[1].material.empty());
}
