// The output variables of a field-solver N-port: the linked design's variables, the port
// excitation it takes per frequency and the values it computes for a point key.
#include <gtest/gtest.h>

#include <complex>
#include <vector>

#include "platform/host/nport/NportDataObject.h"
#include "platform/host/values/Variable.h"

namespace {

using Point = CKreltNportDataObject::ExcitationPoint;

struct Linked {
    Linked()
    {
        link.SetNumberOfPorts(2);
        // |V1| + 10 |V2| + f in GHz; without excitation f in GHz alone.
        link.SetOutputFunction([](const CKreltNportDataObject::OutputRequest& r, double& value) {
            value = r.frequency / 1e9;
            if (r.excitation) value += std::abs((*r.excitation)[0]) + 10 * std::abs((*r.excitation)[1]);
            return r.variable == AString(L"rE");
        });
    }
    CKreltNportDataObject link;
};

TEST(LinkedOutputs, VariablesOfTheLinkedDesign)
{
    CKreltNportDataObject link;
    link.SetLinkedVariable(AString(L"size"), AString(L"2mm"));
    link.SetLinkedVariable(AString(L"gap"), AString(L"1"));
    link.SetLinkedVariable(AString(L"size"), AString(L"3mm"));
    std::vector<Variable*> variables{nullptr};
    INportEngineData& engine = link;
    engine.GetVariables(variables);  // replaces what the list held
    ASSERT_EQ(variables.size(), 2u);
    EXPECT_EQ(variables[0]->GetName(), AString(L"size"));
    EXPECT_NEAR(variables[0]->GetValue(), 3e-3, 1e-15);
    // A copy shares nothing it could change.
    CKreltNportDataObject copy(link);
    copy.SetLinkedVariable(AString(L"gap"), AString(L"5"));
    std::vector<Variable*> mine;
    link.CDynamicNportDataObject::GetVariables(mine);
    EXPECT_EQ(mine[1]->GetValue(), 1.0);
}

TEST(LinkedOutputs, ValuesUnderTheExcitationOfTheirFrequencyAndKey)
{
    Linked l;
    // One voltage per port, else refused and nothing kept.
    EXPECT_FALSE(l.link.ReceiveExcitationInformation(AString(L"k='1'"), {Point{1e9, {{3, 4}}}}));
    EXPECT_FALSE(l.link.ReceiveExcitationInformation(AString(L"k='1'"), {}));
    double value = 0;
    EXPECT_FALSE(l.link.GetOutputVariableValue(AString(L"rE"), AString(L"k='1' Freq='1000000000'"), AString(), value));

    ASSERT_TRUE(l.link.ReceiveExcitationInformation(AString(L"k='1'"), {Point{1e9, {{3, 4}, {0, 1}}}}));
    ASSERT_TRUE(l.link.GetOutputVariableValue(AString(L"rE"), AString(L"k='1' Theta='0deg' Freq='1GHz'"), AString(),
                                              value));
    EXPECT_DOUBLE_EQ(value, 1 + 5 + 10);
    // Another frequency, another variation, a second frequency entry, an unknown variable: none.
    EXPECT_FALSE(l.link.GetOutputVariableValue(AString(L"rE"), AString(L"k='1' Freq='2e9'"), AString(), value));
    EXPECT_FALSE(l.link.GetOutputVariableValue(AString(L"rE"), AString(L"k='2' Freq='1e9'"), AString(), value));
    EXPECT_FALSE(
        l.link.GetOutputVariableValue(AString(L"rE"), AString(L"k='1' Freq='1e9' Freq='1e9'"), AString(), value));
    EXPECT_FALSE(l.link.GetOutputVariableValue(AString(L"gain"), AString(L"k='1' Freq='1e9'"), AString(), value));
    EXPECT_FALSE(l.link.GetOutputVariableValue(AString(L"rE"), AString(L"k='1 Freq='1e9'"), AString(), value));

    // Without excitation: one call for all frequencies, all or nothing.
    std::vector<double> values;
    ASSERT_TRUE(l.link.GetOutputVariableValues(AString(L"rE"), AString(L"k='1'"), {1e9, 2e9}, AString(), values,
                                               nullptr));
    EXPECT_EQ(values, (std::vector<double>{1, 2}));
    EXPECT_FALSE(l.link.GetOutputVariableValues(AString(L"gain"), AString(L"k='1'"), {1e9}, AString(), values,
                                                nullptr));
    EXPECT_EQ(values.size(), 2u);
    EXPECT_EQ(l.link.GetOutputCalls().front().operation, AString(L"excitation"));
    EXPECT_EQ(l.link.GetOutputCalls().back().operation, AString(L"values"));
}

}  // namespace
