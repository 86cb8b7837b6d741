#include <gtest/gtest.h>

#include "platform/host/nport/NportDataObject.h"

// The library only carries the module's solution type; a stand-in of it serves here.
class CNetworkDataSolution {
public:
    int tag = 0;
};

TEST(NportData, DataObjectAndComponentData)
{
    CNportDataObject object;
    EXPECT_EQ(object.GetNumberOfPorts(), 0);
    EXPECT_EQ(object.GetSolution(true), nullptr);
    object.SetNumberOfPorts(1);
    object.SetItemText(AString(L"Load"));
    auto solution = std::make_shared<CNetworkDataSolution>();
    object.SetSolution(solution);
    const BaseComponentData& base = object;
    EXPECT_EQ(base.GetNumberOfPorts(), 1);
    EXPECT_EQ(base.GetItemText(), AString(L"Load"));
    EXPECT_EQ(object.GetSolution(false), solution.get());
    object.SetSolution(nullptr);
    EXPECT_EQ(object.GetSolution(true), nullptr);
}

TEST(NportData, FieldSolverEngineDataByVariationKey)
{
    CKreltNportDataObject link;
    INportEngineData& engine = link;
    EXPECT_EQ(engine.GetDataObject(), &link);
    EngineData_T<CNetworkDataSolution> data;
    data.packedText = AString(L"stale");
    EXPECT_FALSE(engine.GetEngineData(AString(L"w='1'"), data));
    EXPECT_TRUE(data.IsEmpty());

    EngineData_T<CNetworkDataSolution> nominal, wide;
    nominal.packedText = AString(L"nominal text");
    wide.object = std::make_shared<CNetworkDataSolution>();
    link.SetEngineData(AString(), nominal);
    link.SetEngineData(AString(L"w='2'"), wide);
    ASSERT_TRUE(engine.GetEngineData(AString(L"w='2'"), data));
    EXPECT_EQ(data.object, wide.object);
    EXPECT_TRUE(data.packedText.IsEmpty());
    // A key it keeps nothing for gets the nominal data.
    ASSERT_TRUE(engine.GetEngineData(AString(L"w='3'"), data));
    EXPECT_EQ(data.object, nullptr);
    EXPECT_EQ(data.packedText, AString(L"nominal text"));
    EXPECT_EQ(link.GetRequestedKeys(), (std::vector<AString>{L"w='1'", L"w='2'", L"w='3'"}));
}
