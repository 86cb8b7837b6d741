// What linked components need of the schematic: the pins other components share a net
// with, interfaces offered by id, the component's values as variables, and passing the
// parameters of a property list.
#include <gtest/gtest.h>

#include "platform/host/schematic/Schematic.h"
#include "platform/host/values/Variable.h"

namespace {

TEST(ComponentLinks, ConnectionsPinByPin)
{
    CComponentDef two(AString(L"two"), {AString(L"a"), AString(L"b")});
    CCircuit circuit(AString(L"top"));
    CComponent* x = circuit.AddComponent(AString(L"X"), &two);
    CComponent* y = circuit.AddComponent(AString(L"Y"), &two);
    CComponent* z = circuit.AddComponent(AString(L"Z"), &two);
    x->ConnectPin(0, AString(L"n1"));
    x->ConnectPin(1, AString(L"n2"));
    y->ConnectPin(0, AString(L"n2"));
    y->ConnectPin(1, AString(L"n1"));
    z->ConnectPin(1, AString(L"n2"));
    const std::vector<PinConnection> links = circuit.GetConnections(x);
    ASSERT_EQ(links.size(), 3u);
    EXPECT_TRUE(links[0].pin == 0 && links[0].other == y && links[0].otherPin == 1);
    EXPECT_TRUE(links[1].pin == 1 && links[1].other == y && links[1].otherPin == 0);
    EXPECT_TRUE(links[2].pin == 1 && links[2].other == z && links[2].otherPin == 1);
    // Z's unconnected pin "a" connects nothing; a component connects not to itself.
    EXPECT_EQ(circuit.GetConnections(z).size(), 2u);
    x->ConnectPin(1, AString(L"n1"));
    EXPECT_EQ(circuit.GetConnections(x).size(), 2u);
    EXPECT_TRUE(circuit.GetConnections(nullptr).empty());
}

TEST(ComponentLinks, InterfacesAndVariables)
{
    CComponent c(AString(L"NP1"));
    int engine = 0, other = 0;
    EXPECT_EQ(c.GetInterface(40500), nullptr);
    c.SetInterface(40500, &engine);
    c.SetInterface(7, &other);
    EXPECT_EQ(c.GetInterface(40500), &engine);
    EXPECT_EQ(c.GetInterface(7), &other);
    c.SetInterface(40500, nullptr);
    EXPECT_EQ(c.GetInterface(40500), nullptr);
    EXPECT_EQ(c.GetInterface(7), &other);

    c.GetProps().AddValue(AString(L"w"), AString(L"2mm"), Units::kNoUnit);
    c.GetProps().AddValue(AString(L"n"), AString(L"bad +"), Units::kNoUnit);
    c.GetProps().AddText(AString(L"Label"), AString(L"5"));
    IVariableServer* server = c.GetVariableServer();
    ASSERT_NE(server, nullptr);
    std::vector<Variable*> vars;
    server->GetVariables(vars);
    ASSERT_EQ(vars.size(), 1u);  // no value for the bad text, none for a text property
    EXPECT_EQ(vars[0]->GetName(), AString(L"w"));
    EXPECT_DOUBLE_EQ(server->ResolveVariable(AString(L"W"))->GetValue(), 2e-3);
    // A later call serves the values as they are then.
    c.GetProps().ChangeProp(AString(L"w"), AString(L"3mm"));
    EXPECT_DOUBLE_EQ(c.GetVariableServer()->ResolveVariable(AString(L"w"))->GetValue(), 3e-3);
}

TEST(ComponentLinks, PassingParametersNests)
{
    PropList list;
    EXPECT_EQ(list.GetPassCount(), 0);
    list.PassParameters();
    list.PassParameters();
    const PropList copy(list);
    EXPECT_EQ(copy.GetPassCount(), 0);
    list.UnpassParameters();
    EXPECT_EQ(list.GetPassCount(), 1);
    list.UnpassParameters();
    list.UnpassParameters();  // never below zero
    EXPECT_EQ(list.GetPassCount(), 0);
    {
        const PassedParameters outer(list);
        {
            const PassedParameters inner(list);
            EXPECT_EQ(list.GetPassCount(), 2);
        }
        EXPECT_EQ(list.GetPassCount(), 1);
    }
    EXPECT_EQ(list.GetPassCount(), 0);
}

// A component placing a design takes the design's symbol: pins stored by port number take
// the port's name, pins already named after a port and pins that are neither stay.
TEST(ComponentLinks, DesignSymbolNamesNumberedPins)
{
    struct StubDesign : ISchematicDesign {
        AString GetName() const override { return L"Amp"; }
        AString GetProductName() const override { return L"Tarvic"; }
        const PropList* GetParameters() const override { return nullptr; }
        bool GetPortNamesByNumber(std::vector<AString>& names) const override
        {
            names = {L"In", L"Out"};
            return true;
        }
    } design;
    CComponentDef symbol(L"Amp", {L"In", L"Out"});
    symbol.SetDefinitionDesign(&design);
    struct Case {
        std::vector<const wchar_t*> stored;
        std::vector<const wchar_t*> bound;
    };
    const Case cases[] = {
        {{L"1", L"2"}, {L"In", L"Out"}},
        {{L"2", L"1"}, {L"Out", L"In"}},
        {{L"out", L"1"}, {L"out", L"In"}},
        {{L"2", L"Out"}, {L"2", L"Out"}},  // the port has its pin already
        {{L"3", L"0", L"x", L"01"}, {L"3", L"0", L"x", L"In"}},
        {{L"99999999999999999999"}, {L"99999999999999999999"}},
    };
    for (const Case& c : cases) {
        CComponent component(L"U1");
        for (const wchar_t* pin : c.stored) component.AddPin(pin, L"n");
        component.BindDesignSymbol(&symbol);
        EXPECT_EQ(component.GetDefinitionDesign(), &design);
        ASSERT_EQ(component.GetPinCount(), static_cast<int>(c.bound.size()));
        for (int p = 0; p < component.GetPinCount(); ++p)
            EXPECT_EQ(component.GetPinName(p), AString(c.bound[static_cast<size_t>(p)])) << p;
    }
    // A component of a design symbol is stored without a library definition.
    CCircuit circuit(L"Top");
    circuit.AddComponent(L"U1", &symbol);
    io::CBlock block(L"Circuit");
    circuit.WriteToBlock(block);
    EXPECT_EQ(io::WriteBlockText(block).find("Definition"), std::string::npos) << io::WriteBlockText(block);
}

}  // namespace
