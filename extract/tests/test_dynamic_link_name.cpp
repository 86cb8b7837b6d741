// Dynamic-link output names: the base name and the "geom", "theta" and "phi" options.
#include <gtest/gtest.h>

#include <tuple>

#include "extract/DynamicLinkName.h"
#include "extract/OrvelSimDataExtractor.h"

namespace {

TEST(DynamicLinkName, BaseNameAndOptions)
{
    const struct {
        const wchar_t* name;
        bool ok;
        const wchar_t *base, *geom, *theta, *phi;
    } cases[] = {
        {L"dynlnk_rE_Total(Sphere1,theta=0deg,phi=90deg)", true, L"dynlnk_rE_Total(Sphere1)", L"", L"0deg", L"90deg"},
        {L"dynlnk_rE_Total(Sphere1, geom = 'G1' , Theta='10deg', PHI=\"5deg\")", true, L"dynlnk_rE_Total(Sphere1)",
         L"G1", L"10deg", L"5deg"},
        // geom needs both angles.
        {L"dynlnk_rE_Total(Sphere1,geom=G1,theta=0deg)", false, L"", L"", L"", L""},
        // Without geom one angle is enough.
        {L"dynlnk_rE_Total(Sphere1,theta=0deg)", true, L"dynlnk_rE_Total(Sphere1)", L"", L"0deg", L""},
        // No separator: the name is its own base name, whatever it is.
        {L"dynlnk_Power(Link1)", true, L"dynlnk_Power(Link1)", L"", L"", L""},
        {L"V(a)", true, L"V(a)", L"", L"", L""},
        {L"", true, L"", L"", L"", L""},
        // Another base name: false without options, the prefix put in front with them.
        {L"S(1,2)", false, L"", L"", L"", L""},
        {L"rE(Sphere1,theta=1,phi=2)", true, L"dynlnk_rE(Sphere1)", L"", L"1", L"2"},
        // An option keyword that ends the name has no value: malformed.
        {L"dynlnk_rE(Sphere1,theta", false, L"", L"", L"", L""},
        {L"dynlnk_rE(Sphere1,theta=1,phi", false, L"", L"", L"", L""},
        {L"dynlnk_rE(Sphere1,geom", false, L"", L"", L"", L""},
        // A keyword's empty value counts as not given.
        {L"dynlnk_rE(Sphere1,geom=,theta=1)", true, L"dynlnk_rE(Sphere1)", L"", L"1", L""},
        {L",,,", false, L"", L"", L"", L""},
        {L"==", false, L"", L"", L"", L""},
    };
    for (const auto& c : cases) {
        DynamicLinkName parts;
        parts.base = AString(L"untouched");
        EXPECT_EQ(ParseDynamicLinkName(AString(c.name), parts), c.ok) << AString(c.name).UTF8();
        if (!c.ok) {
            EXPECT_EQ(parts.base, AString(L"untouched"));
            continue;
        }
        EXPECT_EQ(parts.base, AString(c.base)) << AString(c.name).UTF8();
        EXPECT_EQ(parts.geom, AString(c.geom)) << AString(c.name).UTF8();
        EXPECT_EQ(parts.theta, AString(c.theta)) << AString(c.name).UTF8();
        EXPECT_EQ(parts.phi, AString(c.phi)) << AString(c.name).UTF8();
    }
}

TEST(DynamicLinkName, OutputAndImpedanceNames)
{
    const struct {
        const wchar_t* name;
        bool link, impedance;
    } cases[] = {
        {L"dynlnk_rE_Total(Sphere1,theta=0deg,phi=90deg)", true, false},
        {L"dynlnk_Power(Link1)", true, false},
        {L"Dynlnk_Power(Link1)", false, false},
        {L"dynlnk_rE(Sphere1,geom=G,theta=0deg)", false, false},
        {L"rE(Sphere1,theta=1,phi=2)", true, false},
        {L"Zo(Port1)", false, true},
        {L"zo(Port1)", false, false},
        {L"Zo", false, true},
    };
    for (const auto& c : cases) {
        int type = 0, unit = 0, db = 0;
        EXPECT_EQ(OrvelSimDataExtractor::IsDynamicLinkOutputName(AString(c.name), type, unit, db), c.link) << AString(c.name).UTF8();
        if (c.link) {
            EXPECT_EQ(std::make_tuple(type, unit, db), std::make_tuple(1, 15, 1));
        }
        EXPECT_EQ(OrvelSimDataExtractor::IsCharacteristicImpedanceName(AString(c.name), type, unit, db), c.impedance);
        if (c.impedance) {
            EXPECT_EQ(std::make_tuple(type, unit, db), std::make_tuple(2, 1, 1));
        }
    }
}

}  // namespace
