#include "platform/host/materials/Material.h"

#include "platform/host/values/Value.h"

#include <gtest/gtest.h>

TEST(Materials, PropertyNamesAndIds)
{
    const int ids[] = {3, 4, 6, 7, 8};
    for (int id : ids) {
        const AString name = CMatProperty::IDtoName(id);
        ASSERT_FALSE(name.empty()) << id;
        EXPECT_EQ(CMatProperty::NameToID(name), id);
        AString upper = name;
        EXPECT_EQ(CMatProperty::NameToID(upper.MakeUpper()), id);
    }
    EXPECT_TRUE(CMatProperty::IDtoName(5).empty());
    EXPECT_EQ(CMatProperty::NameToID(AString(L"colour")), CMatProperty::kInvalidID);
}

TEST(Materials, SimpleAndValuedData)
{
    CMaterial m(AString(L"FR4"));
    m.SetProperty(CMatProperty::Simple(CMatProperty::kRelPermittivity, AString(L"4.4")));
    m.SetProperty(CMatProperty::Simple(CMatProperty::kBulkConductivity, AString(L"2*3")));
    m.SetProperty(CMatProperty::Simple(CMatProperty::kRelPermeability, AString(L"$mu")));  // a variable
    m.SetProperty(CMatProperty::Valued(CMatProperty::kDielectricLossTangent, 0.02));
    CMatProperty tanm = CMatProperty::Valued(CMatProperty::kMagneticLossTangent, 0.0);
    tanm.SetValue(0.5);
    m.SetProperty(tanm);

    double x = 0;
    EXPECT_TRUE(m.GetMaterialData(3, x));
    EXPECT_DOUBLE_EQ(x, 4.4);
    EXPECT_TRUE(m.GetMaterialData(6, x));
    EXPECT_DOUBLE_EQ(x, 6.0);
    EXPECT_FALSE(m.GetMaterialData(4, x));   // no variable values
    EXPECT_FALSE(m.GetMaterialData(7, x));   // valued without a number
    EXPECT_TRUE(m.GetMaterialDataOrDefault(7, x));
    EXPECT_DOUBLE_EQ(x, 0.02);
    EXPECT_TRUE(m.GetMaterialData(8, x));
    EXPECT_DOUBLE_EQ(x, 0.5);
    EXPECT_FALSE(m.GetMaterialDataOrDefault(5, x));
}

TEST(Materials, ManagerFindsIgnoringCaseAddsAndRemoves)
{
    CMaterialDefMgr mgr;
    EXPECT_TRUE(mgr.AddMaterial(AString(L"Copper"), {{AString(L"conductivity"), 5.8e7}}));
    EXPECT_TRUE(mgr.AddMaterial(AString(L"_temp_1"), {{AString(L"permittivity"), 2.2},
                                                      {AString(L"dielectric_loss_tangent"), 0.1 + 0.2}}));
    EXPECT_FALSE(mgr.AddMaterial(AString(L"COPPER"), {}));                      // taken
    EXPECT_FALSE(mgr.AddMaterial(AString(L""), {}));                            // no name
    EXPECT_FALSE(mgr.AddMaterial(AString(L"x"), {{AString(L"colour"), 1.0}}));  // unknown property
    EXPECT_EQ(mgr.GetCount(), 2u);
    ASSERT_NE(mgr.FindMaterial(AString(L"_TEMP_1")), nullptr);
    double x = 0;
    EXPECT_TRUE(mgr.FindMaterial(AString(L"_temp_1"))->GetMaterialData(7, x));
    EXPECT_EQ(x, 0.1 + 0.2);  // exact: the library keeps every digit
    std::vector<AString> names;
    mgr.GetMaterialNames(names);
    EXPECT_EQ(names, (std::vector<AString>{AString(L"Copper"), AString(L"_temp_1")}));
    EXPECT_TRUE(mgr.RemoveMaterial(AString(L"copper")));
    EXPECT_FALSE(mgr.RemoveMaterial(AString(L"copper")));
    EXPECT_FALSE(mgr.MaterialExists(AString(L"Copper")));
    EXPECT_EQ(mgr.GetCount(), 1u);
}

TEST(Materials, BlockRoundTripKeepsWhatDoesNotRead)
{
    const char* text = "{ 'Materials'\n"
                       "{ 'Material'\nName='FR4'\npermittivity='4.4'\nconductivity=0\n"
                       "dielectric_loss_tangent(Value=0.02, Default=0)\n} 'Material'\n"
                       "{ 'Material'\npermittivity='9'\n} 'Material'\n"
                       "{ 'Material'\nName='fr4'\n} 'Material'\n"
                       "{ 'Material'\nName='Bad'\nmagnetic_loss_tangent(Value='x', Default=0)\n} 'Material'\n"
                       "Other=1\n"
                       "} 'Materials'\n";
    io::CBlock block;
    ASSERT_TRUE(io::ReadBlockText(text, block).ok);
    CMaterialDefMgr mgr;
    EXPECT_FALSE(mgr.ReadFromBlock(block));
    ASSERT_EQ(mgr.GetCount(), 1u);
    double x = 0;
    EXPECT_TRUE(mgr.FindMaterial(AString(L"FR4"))->GetMaterialData(7, x));
    EXPECT_DOUBLE_EQ(x, 0.02);

    io::CBlock root(AString(L"Root"));
    mgr.WriteToBlock(root);
    io::CBlockPtr written = root.FindBlock(AString(L"Materials"));
    ASSERT_TRUE(written);
    // Nothing of the file is lost: a second read and write gives the same block.
    CMaterialDefMgr again;
    again.ReadFromBlock(*written);
    io::CBlock root2(AString(L"Root"));
    again.WriteToBlock(root2);
    EXPECT_EQ(io::WriteBlockText(root), io::WriteBlockText(root2));
    EXPECT_EQ(written->Size(), 5u);
}

// The list's order is one whenever the temporary materials were made: the project's own in
// the order added, then the temporary ones by number; a list read back from its block takes it
// too, so one session and a session per step (saved and read between) write the same bytes.
TEST(Materials, OwnMaterialsComeBeforeTemporaryOnesWhateverTheOrderAdded)
{
    struct Case {
        std::vector<const wchar_t*> added;
        std::vector<const wchar_t*> listed;
    } cases[] = {
        {{L"Rn3y", L"_temp_1", L"_temp_2"}, {L"Rn3y", L"_temp_1", L"_temp_2"}},
        {{L"_temp_1", L"_temp_2", L"Rn3y"}, {L"Rn3y", L"_temp_1", L"_temp_2"}},
        {{L"_temp_2", L"A", L"_TEMP_1", L"B"}, {L"A", L"B", L"_TEMP_1", L"_temp_2"}},
        {{L"_temp_10", L"_temp_9", L"_temp_"}, {L"_temp_", L"_temp_9", L"_temp_10"}},
        {{L"_temp_1x", L"temp_1", L"_temp_3"}, {L"_temp_1x", L"temp_1", L"_temp_3"}},
    };
    for (const Case& c : cases) {
        CMaterialDefMgr mgr;
        for (const wchar_t* name : c.added) ASSERT_TRUE(mgr.AddMaterial(AString(name), {}));
        std::vector<AString> names, expected;
        mgr.GetMaterialNames(names);
        for (const wchar_t* name : c.listed) expected.emplace_back(name);
        EXPECT_EQ(names, expected) << AString(c.added.front()).UTF8();

        io::CBlock root(AString(L"Root"));
        mgr.WriteToBlock(root);
        CMaterialDefMgr again;
        ASSERT_TRUE(again.ReadFromBlock(*root.FindBlock(AString(L"Materials"))));
        io::CBlock root2(AString(L"Root"));
        again.WriteToBlock(root2);
        EXPECT_EQ(io::WriteBlockText(root), io::WriteBlockText(root2));
    }
    EXPECT_TRUE(CMaterialDefMgr::IsTemporaryName(AString(L"_Temp_007")));
    EXPECT_FALSE(CMaterialDefMgr::IsTemporaryName(AString(L"_temp_")));
    EXPECT_FALSE(CMaterialDefMgr::IsTemporaryName(AString(L"_temp_-1")));
}

// The number of a property without variable values: constants and constant expressions
// answer, texts that need a variable's value or do not parse do not; a valued property
// answers only a number it holds (its default only through GetMaterialDataOrDefault).
TEST(Materials, MaterialDataWithoutVariableValues)
{
    struct Case {
        const wchar_t* text;  // a simple property's text; null: a valued property
        bool set;             // valued: a number is set (0.25), else only the default 0.5
        bool answers;
        double value;
        double orDefault;     // GetMaterialDataOrDefault
    };
    const Case cases[] = {
        {L"58000000", false, true, 5.8e7, 5.8e7},
        {L" 4.4 ", false, true, 4.4, 4.4},
        {L"1e8/2", false, true, 5e7, 5e7},
        {L"2*(3+1)", false, true, 8.0, 8.0},
        {L"-0.5", false, true, -0.5, -0.5},
        {L"$sigma", false, false, 0, 0},       // a project variable
        {L"2*w", false, false, 0, 0},          // a design variable
        {L"", false, false, 0, 0},
        {L"4.4.4", false, false, 0, 0},
        {L"(1", false, false, 0, 0},
        {nullptr, true, true, 0.25, 0.25},
        {nullptr, false, false, 0, 0.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text ? AString(c.text).UTF8() : std::string(c.set ? "valued, set" : "valued, unset"));
        CMaterial m(AString(L"M"));
        if (c.text) {
            m.SetProperty(CMatProperty::Simple(CMatProperty::kBulkConductivity, AString(c.text)));
        } else {
            CMatProperty p = CMatProperty::Valued(CMatProperty::kBulkConductivity, 0.5);
            if (c.set) p.SetValue(0.25);
            m.SetProperty(p);
        }
        double x = -1;
        EXPECT_EQ(m.GetMaterialData(CMatProperty::kBulkConductivity, x), c.answers);
        if (c.answers) {
            EXPECT_DOUBLE_EQ(x, c.value);
        } else {
            EXPECT_EQ(x, -1);  // untouched
        }
        double y = -1;
        const bool either = m.GetMaterialDataOrDefault(CMatProperty::kBulkConductivity, y);
        EXPECT_EQ(either, c.answers || (!c.text && !c.set));
        if (either) {
            EXPECT_DOUBLE_EQ(y, c.orDefault);
        }
        // Other ids are not there.
        EXPECT_FALSE(m.GetMaterialData(CMatProperty::kRelPermittivity, x));
    }
}
