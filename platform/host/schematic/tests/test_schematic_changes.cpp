// Undoable changes of a schematic: property changes applied as one step, components placed
// and removed, definition changes with the schematic's notice, the system symbols, and
// buttons of client kinds this build does not know.
#include <gtest/gtest.h>

#include "platform/host/core/Command.h"
#include "platform/host/core/CommandProcessor.h"
#include "platform/host/schematic/Schematic.h"

#include <functional>

namespace {

class FnCommand : public BrevixCommand {
public:
    explicit FnCommand(std::function<bool(BrevixCommand*)> fn) : BrevixCommand(nullptr), m_fn(std::move(fn)) {}
    bool DoIt() override { return m_fn(this); }

private:
    std::function<bool(BrevixCommand*)> m_fn;
};

std::string Dump(const PropList& list)
{
    io::CBlock b(L"P");
    list.WriteToBlock(b);
    return io::WriteBlockText(b);
}

}  // namespace

TEST(SchematicChanges, ChangeAllPropsIsOneUndoableStep)
{
    CommandProcessor commands;
    PropList list;
    list.AddText(L"a", L"1");
    list.AddText(L"b", L"2");
    const std::string before = Dump(list);

    PropList edited = list;
    edited.ChangeProp(L"a", L"10");
    TextProp added(L"c", L"3");
    std::vector<PropChange> changes;
    changes.emplace_back(L"a", edited.Find(L"a"), PropChange::kValueChanged);
    changes.emplace_back(L"b", edited.Find(L"b"), PropChange::kDeleted);
    changes.emplace_back(L"c", &added, PropChange::kAdded);
    changes.emplace_back(L"d", nullptr, PropChange::kValueChanged);  // nothing to apply
    ASSERT_TRUE(commands.ExecCommand(new FnCommand([&](BrevixCommand* cmd) {
        list.ChangeAllProps(changes, cmd, 1);
        return true;
    })));
    EXPECT_EQ(list.Find(L"a")->GetText(), AString(L"10"));
    EXPECT_EQ(list.Find(L"b"), nullptr);
    EXPECT_EQ(list.Find(L"c")->GetText(), AString(L"3"));
    const std::string after = Dump(list);
    ASSERT_TRUE(commands.Undo());
    EXPECT_EQ(Dump(list), before);
    ASSERT_TRUE(commands.Redo());
    EXPECT_EQ(Dump(list), after);

    // Without a command the list just changes.
    list.ChangeAllProps({PropChange(L"a", nullptr, PropChange::kDeleted)}, nullptr);
    EXPECT_EQ(list.Find(L"a"), nullptr);
    EXPECT_FALSE(list.ChangeProp(L"a", L"x"));
}

TEST(SchematicChanges, PlacedAndRemovedComponentsComeAndGoWithUndo)
{
    CommandProcessor commands;
    CCircuit circuit(L"c");
    circuit.AddComponent(L"R1");
    CComponent* placed = nullptr;
    ASSERT_TRUE(commands.ExecCommand(new FnCommand([&](BrevixCommand* cmd) {
        placed = circuit.PlaceComponent(L"P1", nullptr, cmd);
        return placed && !circuit.PlaceComponent(L"p1", nullptr, cmd);  // a taken id is refused
    })));
    ASSERT_TRUE(commands.ExecCommand(new FnCommand([&](BrevixCommand* cmd) {
        return circuit.RemoveComponent(L"r1", cmd) && !circuit.RemoveComponent(L"Nope", cmd);
    })));
    EXPECT_EQ(circuit.GetComponentCount(), 1u);
    ASSERT_TRUE(commands.Undo());
    ASSERT_EQ(circuit.GetComponentCount(), 2u);
    EXPECT_EQ(circuit.GetComponent(0)->GetInstanceName(), AString(L"R1"));  // back in its place
    ASSERT_TRUE(commands.Undo());
    EXPECT_EQ(circuit.FindComponent(L"P1"), nullptr);
    ASSERT_TRUE(commands.Redo());
    EXPECT_EQ(circuit.FindComponent(L"P1"), placed);  // the same object
    // A new command drops the redo of the removal; the placed component stays.
    ASSERT_TRUE(commands.ExecCommand(new FnCommand([](BrevixCommand*) { return true; })));
    EXPECT_EQ(circuit.GetComponentCount(), 2u);
    commands.ClearHistory();
}

TEST(SchematicChanges, DefinitionChangesAndSystemSymbols)
{
    const CCircuitMgr& library = GetSystemSymbolLibrary();
    for (const wchar_t* name : {L"defaultinterfaceport", L"port_term", L"port_term_ref", L"port_vsource",
                                L"port_isource_ref", L"port_vsourcen", L"port_isourcen_ref"})
        EXPECT_NE(library.FindDefinition(name), nullptr) << AString(name).UTF8();
    EXPECT_EQ(library.FindDefinition(L"defaultinterfaceport_ref"), nullptr);
    EXPECT_EQ(library.FindDefinition(L"port_term_ref")->GetPinNames().size(), 2u);

    CommandProcessor commands;
    CCircuit circuit(L"c");
    CComponent* c = circuit.AddComponent(L"P1");
    c->AddPin(L"n1", L"a");
    const IComponentDef* term = library.FindDefinition(L"port_term");
    ASSERT_TRUE(commands.ExecCommand(new FnCommand([&](BrevixCommand* cmd) {
        c->SetDefinition(term, cmd);
        circuit.GetSchematic()->OnComponentDefinitionChanged(cmd, c, nullptr);
        return true;
    })));
    EXPECT_EQ(c->GetDefinition(), term);
    ASSERT_EQ(circuit.GetDefinitionNotices().size(), 1u);
    EXPECT_EQ(circuit.GetDefinitionNotices()[0].current, AString(L"port_term"));
    ASSERT_TRUE(commands.Undo());
    EXPECT_EQ(c->GetDefinition(), nullptr);
    ASSERT_TRUE(commands.Redo());
    EXPECT_EQ(c->GetDefinition(), term);

    // A stored circuit naming the symbols reads with the circuit's own definitions, and a
    // button of a client kind this build does not know keeps its kind and value.
    io::CBlock stored(L"Circuit");
    c->GetProps().Add(std::make_unique<ButtonProp>(L"Edit", std::make_unique<StoredButtonPropClient>(L"Port", L"v")));
    circuit.WriteToBlock(stored);
    CCircuit plain, withSymbols;
    withSymbols.SetDefinitions(&library);
    AString error;
    EXPECT_FALSE(plain.ReadFromBlock(stored, nullptr, error));
    ASSERT_TRUE(withSymbols.ReadFromBlock(stored, nullptr, error)) << error.UTF8();
    const IComponent* read = withSymbols.FindComponent(L"P1");
    EXPECT_EQ(read->GetDefinition(), term);
    const IButtonPropClient* client = read->GetProps().Find(L"Edit")->GetButtonClient();
    ASSERT_NE(client, nullptr);
    EXPECT_EQ(client->GetClientKind(), AString(L"Port"));
    EXPECT_EQ(client->GetText(), AString(L"v"));
    io::CBlock again(L"Circuit");
    withSymbols.WriteToBlock(again);
    EXPECT_EQ(io::WriteBlockText(again), io::WriteBlockText(stored));
}

// Changing a component's definition gives it the new definition's properties; undo and redo
// bring back those of each side, with what was taken from them, and leave the instance's.
TEST(SchematicChanges, DefinitionChangeCarriesTheDefinitionProperties)
{
    CComponentDef dc(L"vdc", {L"p", L"n"});
    dc.GetDefaultProps().AddText(L"TarvicNetlist", L"vdc:@ID");
    dc.GetDefaultProps().AddText(L"V", L"1");
    CComponentDef sin(L"vsin", {L"p", L"n"});
    sin.GetDefaultProps().AddText(L"TarvicNetlist", L"vsin:@ID");
    CComponent c(L"V1", &dc);
    ASSERT_TRUE(c.GetProps().GetDefinitionProps()->Remove(L"V"));
    CommandProcessor commands;
    ASSERT_TRUE(commands.ExecCommand(new FnCommand([&](BrevixCommand* cmd) { return c.SetDefinition(&sin, cmd); })));
    auto definitionTemplate = [&] { return c.GetProps().GetDefinitionProps()->Find(L"TarvicNetlist")->GetText(); };
    EXPECT_EQ(c.GetDefinition(), &sin);
    EXPECT_EQ(definitionTemplate(), L"vsin:@ID");
    ASSERT_TRUE(commands.Undo());
    EXPECT_EQ(c.GetDefinition(), &dc);
    EXPECT_EQ(definitionTemplate(), L"vdc:@ID");
    EXPECT_EQ(c.GetProps().GetDefinitionProps()->Find(L"V"), nullptr);
    ASSERT_TRUE(commands.Redo());
    EXPECT_EQ(definitionTemplate(), L"vsin:@ID");
    EXPECT_EQ(c.GetProps().Find(L"TarvicNetlist")->GetText(), L"vdc:@ID");  // the instance's stays
}

// A new symbol brings its own pins: the held nets go with like-named pins, a pin the symbol
// lacks stays only while it is on a net. The circuit read back from its block has the same
// pins, and undo and redo bring back each side's.
TEST(SchematicChanges, DefinitionChangeGivesTheDefinitionsPins)
{
    const CCircuitMgr& library = GetSystemSymbolLibrary();
    const IComponentDef* term = library.FindDefinition(L"port_term");
    const IComponentDef* withRef = library.FindDefinition(L"port_term_ref");
    ASSERT_TRUE(term && withRef);
    auto pins = [](const IComponent& c) {
        std::string out;
        for (int i = 0; i < c.GetPinCount(); ++i) out += c.GetPinName(i).UTF8() + "=" + c.GetPinNet(i).UTF8() + " ";
        return out;
    };
    auto readBack = [&](const CCircuit& circuit) {
        io::CBlock stored(L"Circuit");
        circuit.WriteToBlock(stored);
        CCircuit read;
        read.SetDefinitions(&library);
        AString error;
        EXPECT_TRUE(read.ReadFromBlock(stored, nullptr, error)) << error.UTF8();
        const IComponent* c = read.FindComponent(L"P1");
        return c ? pins(*c) : std::string("none");
    };
    struct Case {
        const char* what;
        std::vector<std::pair<const wchar_t*, const wchar_t*>> held;
        const IComponentDef* to;
        const char* after;
    };
    const Case cases[] = {
        {"a reference pin is added on no net", {{L"n1", L"a"}}, withRef, "n1=a ref= "},
        {"an unconnected reference pin goes", {{L"n1", L"a"}, {L"ref", L""}}, term, "n1=a "},
        {"a connected reference pin stays", {{L"n1", L"a"}, {L"ref", L"b"}}, term, "n1=a ref=b "},
        {"the symbol's order, nets kept", {{L"REF", L"b"}, {L"n1", L"a"}}, withRef, "n1=a ref=b "},
    };
    for (const Case& k : cases) {
        CCircuit circuit(L"c");
        circuit.SetDefinitions(&library);
        CComponent* c = circuit.AddComponent(L"P1");
        for (const auto& [name, net] : k.held) c->AddPin(name, net);
        const std::string before = pins(*c);
        CommandProcessor commands;
        ASSERT_TRUE(commands.ExecCommand(new FnCommand([&](BrevixCommand* cmd) { return c->SetDefinition(k.to, cmd); })));
        EXPECT_EQ(pins(*c), k.after) << k.what;
        EXPECT_EQ(readBack(circuit), k.after) << k.what;
        ASSERT_TRUE(commands.Undo());
        EXPECT_EQ(pins(*c), before) << k.what;
        EXPECT_EQ(c->GetDefinition(), nullptr) << k.what;
        ASSERT_TRUE(commands.Redo());
        EXPECT_EQ(pins(*c), k.after) << k.what;
        EXPECT_EQ(c->GetDefinition(), k.to) << k.what;
    }
}

namespace {

// An owner that knows "n" as a value in henry, refuses "bad" texts, and keeps "half" at half
// of "whole" whichever route sets "whole".
class HalfRules : public IPropChangeRules {
public:
    std::unique_ptr<Property> MakeProp(const PropList&, const AString& name, const AString& text) const override
    {
        if (!name.EqualsNoCase(L"n")) return nullptr;
        return std::make_unique<ValueProp>(name, text, Units::GetFullUnitType(L"nH", Units::kAnyUnit));
    }
    AString CheckPropText(const PropList&, const AString&, const AString& text) const override
    {
        return text == AString(L"bad") ? AString(L"no bad texts") : AString();
    }
    void FollowChanges(const PropList& list, std::vector<PropChange>& changes) const override
    {
        const PropList after = list.WithChanges(changes);
        const Property* whole = after.Find(L"whole");
        if (!whole) return;
        const TextProp half(L"half", AString::Format(L"%d", std::stoi(whole->GetText().UTF8()) / 2));
        changes.emplace_back(L"half", &half, after.Find(L"half") ? PropChange::kValueChanged : PropChange::kAdded);
    }
};

}  // namespace

// A plain text handed for a property (the property editor's, a step's) is that property's new
// text on every route: a button keeps its client (which takes the text), a value its unit, a
// text its flags; an added text takes the kind its owner knows; the owner's rules refuse
// texts and complete the change in the same undoable step.
TEST(SchematicChanges, PlainTextsKeepEachPropertysKindAndClient)
{
    PropList list;
    list.Add(std::make_unique<ButtonProp>(L"Data", std::make_unique<StoredButtonPropClient>(L"NportData", L"a.s2p")));
    list.AddValue(L"L1", L"2", Units::GetFullUnitType(L"nH", Units::kAnyUnit), 2u);
    list.AddText(L"RefNode", L"gnd", 2u);
    const TextProp data(L"Data", L"b.s2p"), l1(L"L1", L"3"), ref(L"RefNode", L"vss");
    list.ChangeAllProps({PropChange(L"Data", &data, PropChange::kValueChanged),
                         PropChange(L"L1", &l1, PropChange::kValueChanged),
                         PropChange(L"RefNode", &ref, PropChange::kValueChanged)},
                        nullptr);
    const Property* button = list.Find(L"Data");
    ASSERT_EQ(button->GetKind(), Property::kButton);
    EXPECT_EQ(button->GetButtonClient()->GetClientKind(), AString(L"NportData"));
    EXPECT_EQ(button->GetButtonClient()->GetText(), AString(L"b.s2p"));
    const auto* value = dynamic_cast<const ValueProp*>(list.Find(L"L1"));
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->GetDefaultUnits(), Units::GetFullUnitType(L"nH", Units::kAnyUnit));
    EXPECT_EQ(value->GetText(), AString(L"3"));
    EXPECT_EQ(value->GetFlags(), 2u);
    EXPECT_EQ(list.Find(L"RefNode")->GetFlags(), 2u);

    // The checked setter goes the same way.
    AString error;
    ASSERT_TRUE(list.SetPropText(L"data", L"c.s2p", error));
    EXPECT_EQ(list.Find(L"Data")->GetButtonClient()->GetText(), AString(L"c.s2p"));

    // The owner's rules: kinds of added texts, refusals, and what follows.
    CommandProcessor commands;
    list.SetChangeRules(std::make_shared<HalfRules>());
    EXPECT_FALSE(list.SetPropText(L"L1", L"bad", error));
    EXPECT_EQ(error, AString(L"no bad texts"));
    EXPECT_EQ(list.Find(L"L1")->GetText(), AString(L"3"));
    ASSERT_TRUE(list.SetPropText(L"n", L"4", error));
    ASSERT_NE(dynamic_cast<const ValueProp*>(list.Find(L"n")), nullptr);
    const std::string before = Dump(list);
    const TextProp whole(L"whole", L"10");
    ASSERT_TRUE(commands.ExecCommand(new FnCommand([&](BrevixCommand* cmd) {
        list.ChangeAllProps({PropChange(L"whole", &whole, PropChange::kAdded)}, cmd);
        return true;
    })));
    EXPECT_EQ(list.Find(L"half")->GetText(), AString(L"5"));
    ASSERT_TRUE(list.SetPropText(L"whole", L"8", error));
    EXPECT_EQ(list.Find(L"half")->GetText(), AString(L"4"));
    ASSERT_TRUE(commands.Undo());
    EXPECT_EQ(list.Find(L"half"), nullptr);
    EXPECT_EQ(Dump(list), before);
    // A copy is a plain list: it keeps no owner's rules.
    PropList copy = list;
    EXPECT_EQ(copy.GetChangeRules(), nullptr);
}

// A property is found by its name: the checked setter refuses one without a name, whatever
// the list's owner knows, and the list stays as it was.
TEST(SchematicChanges, APropertyWithoutANameIsRefused)
{
    PropList list;
    list.AddText(L"RefNode", L"gnd", 2u);
    const std::string before = Dump(list);
    for (const wchar_t* name : {L"", L" ", L"\t"}) {
        AString error;
        EXPECT_FALSE(list.SetPropText(name, L"nosuchvar", error));
        EXPECT_EQ(error, AString(L"A property needs a name"));
        EXPECT_EQ(list.CheckText(name, L"1"), AString(L"A property needs a name"));
    }
    EXPECT_EQ(Dump(list), before);
}
