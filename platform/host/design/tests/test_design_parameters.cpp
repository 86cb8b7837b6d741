/*
 * Checks the two texts that CDesignParameters builds from a property list to identify a variation.
 * BuildVariationKey evaluates the values in the variable scope in force at the call, while
 * BuildVariationKeyUsingPropertyNames keeps each text as written. Both give name='text' items in
 * list order, double a quote inside a text, and leave out text properties.
 */
#include <gtest/gtest.h>

#include "platform/host/design/DesignParameters.h"
#include "platform/host/schematic/Property.h"
#include "platform/host/values/Variable.h"

TEST(DesignParameters, VariationKeyReadsValuesInTheScopeInForce)
{
    PropList params;
    params.AddValue(AString(L"w"), AString(L"wd*2"));
    params.AddText(AString(L"Label"), AString(L"not a value"));
    // A value with a unit is written as a plain number in the base unit, so 3mm becomes 0.003 with
    // or without a scope.
    params.AddValue(AString(L"len"), AString(L"3mm"));
    params.AddValue(AString(L"q"), AString(L"it's"));
    // Outside any scope "wd" is unknown: the text as it stands (quotes doubled).
    EXPECT_EQ(CDesignParameters::BuildVariationKey(params), AString(L"w='wd*2' len='0.003' q='it''s'"));
    VariableServer design;
    design.AddVariable(AString(L"wd"), 1.5);
    // From here on "wd" is known, so the same list gives 1.5 * 2 = 3 for w.
    VariableNameSpace scope(&design, 1, 1);
    EXPECT_EQ(CDesignParameters::BuildVariationKey(params), AString(L"w='3' len='0.003' q='it''s'"));
    EXPECT_TRUE(CDesignParameters::BuildVariationKey(PropList()).IsEmpty());
}

TEST(DesignParameters, VariationKeyUsingPropertyNamesKeepsNamesAndTextsInListOrder)
{
    struct Case {
        std::vector<std::pair<const wchar_t*, const wchar_t*>> props;
        const wchar_t* key;
    };
    // In the last case each of the two quotes is doubled, which makes four, and the enclosing pair
    // brings it to six.
    const Case cases[] = {
        {{}, L""},
        {{{L"w", L"2mm"}, {L"len", L"3mm"}}, L"w='2mm' len='3mm'"},
        {{{L"len", L"3mm"}, {L"w", L"2mm"}}, L"len='3mm' w='2mm'"},
        {{{L"q", L"it's"}}, L"q='it''s'"},
        {{{L"e", L"wd*2"}}, L"e='wd*2'"},  // not evaluated
        {{{L"s", L"''"}}, L"s=''''''"},
    };
    for (const Case& c : cases) {
        PropList props;
        for (const auto& [name, text] : c.props)
            props.Add(std::make_unique<ValueProp>(AString(name), AString(text), Units::kNoUnit, Property::kVariable));
        EXPECT_EQ(CDesignParameters::BuildVariationKeyUsingPropertyNames(props), AString(c.key));
    }
    // The property's own name, not the variable it stands for; texts and buttons give nothing.
    PropList mixed;
    Property* named = mixed.AddValue(AString(L"width"), AString(L"1"));
    named->SetVariableName(AString(L"w"));
    mixed.AddText(AString(L"Label"), AString(L"x"));
    EXPECT_EQ(CDesignParameters::BuildVariationKeyUsingPropertyNames(mixed), AString(L"width='1'"));
}
