// A design's variable lists replaced (an edit, its undo and redo) while values elsewhere, held
// by undo records and copies, name the variables: those values never read a freed variable.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "platform/host/schematic/Property.h"
#include "platform/host/schematic/Schematic.h"

namespace {

PropList Variables(std::initializer_list<std::pair<const wchar_t*, const wchar_t*>> entries)
{
    PropList list;
    for (const auto& [name, text] : entries)
        list.Add(std::make_unique<ValueProp>(AString(name), AString(text), Units::kNoUnit, Property::kVariable));
    return list;
}

void SetDesignVariables(CCircuit& circuit, PropList variables)
{
    circuit.SetVariableLists(std::move(variables), PropList(), PropList());
}

// A value property read in the circuit's scope, as the design reads its components' values.
std::unique_ptr<ValueProp> ReadIn(const CCircuit& circuit, const wchar_t* text)
{
    VariableNameSpace names(circuit.GetVariableScope(), 0, 1);
    return std::make_unique<ValueProp>(AString(L"v"), AString(text));
}

double ValueOf(const Property& p)
{
    const ValueBase* v = p.GetValueObject();
    return v ? v->GetValue() : std::nan("");
}

TEST(VariableLists, HeldValuesFollowTheNameThroughReplacedLists)
{
    CCircuit circuit;
    SetDesignVariables(circuit, Variables({{L"w", L"2*2"}, {L"h", L"1"}}));
    std::unique_ptr<ValueProp> held = ReadIn(circuit, L"w*2");
    std::unique_ptr<Property> record(held->Clone());  // an undo record's copy
    EXPECT_DOUBLE_EQ(ValueOf(*held), 8.0);

    // Undone: the lists lose w, whose variable ends with the old scope.
    SetDesignVariables(circuit, Variables({{L"h", L"1"}}));
    for (const Property* p : std::initializer_list<const Property*>{held.get(), record.get()}) {
        EXPECT_EQ(p->GetValueObject(), nullptr);  // a name that is not defined
        EXPECT_EQ(p->GetText(), AString(L"w*2"));
    }
    // Redone, or defined again by another edit: the held values read the new w.
    SetDesignVariables(circuit, Variables({{L"h", L"1"}, {L"W", L"3"}}));
    EXPECT_DOUBLE_EQ(ValueOf(*held), 6.0);
    EXPECT_DOUBLE_EQ(ValueOf(*record), 6.0);
    // A list that keeps w keeps its variable: a value read since and the held ones agree.
    std::unique_ptr<ValueProp> later = ReadIn(circuit, L"w");
    SetDesignVariables(circuit, Variables({{L"w", L"5"}}));
    EXPECT_DOUBLE_EQ(ValueOf(*held), 10.0);
    EXPECT_DOUBLE_EQ(ValueOf(*later), 5.0);
    // The circuit itself ends: what it held reads as names that are not defined.
    auto gone = std::make_unique<CCircuit>();
    SetDesignVariables(*gone, Variables({{L"w", L"1"}}));
    std::unique_ptr<ValueProp> orphan = ReadIn(*gone, L"w+1");
    EXPECT_DOUBLE_EQ(ValueOf(*orphan), 2.0);
    gone.reset();
    EXPECT_EQ(orphan->GetValueObject(), nullptr);
}

TEST(VariableLists, PastedValuesNameTheReceivingDesignsVariables)
{
    CCircuit from;
    CCircuit to;
    SetDesignVariables(from, Variables({{L"w", L"2"}}));
    SetDesignVariables(to, Variables({{L"w", L"5"}}));
    PropList props;
    {
        VariableNameSpace names(from.GetVariableScope(), 0, 1);
        props.AddValue(L"v", L"w*2");
    }
    CComponent* copy = to.PasteComponent(L"V2", nullptr, props, nullptr);
    ASSERT_NE(copy, nullptr);
    const Property* v = copy->GetProps().Find(L"v");
    ASSERT_NE(v, nullptr);
    EXPECT_DOUBLE_EQ(ValueOf(*v), 10.0);
    SetDesignVariables(from, PropList());  // the origin loses w: the copy keeps its own
    EXPECT_DOUBLE_EQ(ValueOf(*v), 10.0);
    CCircuit bare;
    CComponent* orphan = bare.PasteComponent(L"V3", nullptr, props, nullptr);
    ASSERT_NE(orphan, nullptr);
    EXPECT_EQ(orphan->GetProps().Find(L"v")->GetValueObject(), nullptr);  // no w there
}

}  // namespace
