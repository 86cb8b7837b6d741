#include <gtest/gtest.h>

#include "platform/host/design/DesignParameters.h"
#include "platform/host/schematic/Property.h"
#include "platform/host/values/Variable.h"

TEST(DesignParameters, VariationKeyReadsValuesInTheScopeInForce)
{
    PropList params;
    params.AddValue(AString(L"w"), AString(L"wd*2"));
    params.AddText(AString(L"Label"), AString(L"not a value"));
    params.AddValue(AString(L"len"), AString(L"3mm"));
    params.AddValue(AString(L"q"), AString(L"it's"));
    // Outside any scope "wd" is unknown: the text as it stands (quotes doubled).
    EXPECT_EQ(CDesignParameters::BuildVariationKey(params), AString(L"w='wd*2' len='0.003' q='it''s'"));
    VariableServer design;
    design.AddVariable(AString(L"wd"), 1.5);
    VariableNameSpace scope(&design, 1, 1);
    EXPECT_EQ(CDesignParameters::BuildVariationKey(params), AString(L"w='3' len='0.003' q='it''s'"));
    EXPECT_TRUE(CDesignParameters::BuildVariationKey(PropList()).IsEmpty());
}
