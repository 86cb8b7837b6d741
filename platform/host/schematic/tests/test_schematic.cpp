/*
 * Checks that schematic data survives reading and writing, and that what is read has the right
 * values, scope and order. Most circuits start as block text, which is parsed into a block and
 * then read into a circuit with a set of definitions to resolve names against. Stability is tested
 * by writing a circuit, reading that block into a fresh one and comparing both writings as text.
 * Other tests build circuits, property lists, instances and editors directly, to check copying,
 * editor choice, parameter scope and the rules check.
 */
#include <gtest/gtest.h>

#include "platform/host/core/Block.h"
#include "platform/host/core/MessageWindow.h"
#include "platform/host/schematic/Schematic.h"

namespace {

// Reads a circuit from its text; false (with the reader's error shown) when it does not read.
::testing::AssertionResult Read(const char* text, const ICircuitMgr& defs, CCircuit& circuit)
{
    // Parsing and reading fail separately: text that is no block never reaches the circuit, while
    // a refusal by the circuit carries its own error text.
    io::CBlock block;
    if (!io::ReadBlockText(text, block).ok) return ::testing::AssertionFailure() << "no block text";
    AString error;
    if (!circuit.ReadFromBlock(block, &defs, error)) return ::testing::AssertionFailure() << error.UTF8();
    return ::testing::AssertionSuccess();
}

// Written, read back and written again: the same text.
void ExpectSameWhenSavedAgain(const CCircuit& circuit, const ICircuitMgr& defs)
{
    // The first writing is compared with the second, not with any hand-written source, so a field
    // the writer orders or spells differently from the source does not count as a difference.
    io::CBlock written(L"Circuit");
    circuit.WriteToBlock(written);
    CCircuit again;
    AString error;
    // A failed ASSERT leaves only this helper; the calling test goes on after the call.
    ASSERT_TRUE(again.ReadFromBlock(written, &defs, error)) << error.UTF8();
    io::CBlock rewritten(L"Circuit");
    again.WriteToBlock(rewritten);
    EXPECT_EQ(io::WriteBlockText(written), io::WriteBlockText(rewritten));
}

TEST(Schematic, HandWrittenCircuitReads)
{
    const char* text =
        "{ 'Circuit'\n"
        "\tName='top'\n"
        "\t{ 'Component'\n"
        "\t\tID='R1'\n"
        "\t\tDefinition='res'\n"
        "\t\tPin('1', Net='in')\n"
        "\t\tPin('2', Net='0')\n"
        "\t\t{ 'Properties'\n"
        "\t\t\tProp('R', 'Value', '50', Flags=2, Units='ohm')\n"
        "\t\t\tProp('File', 'Button', 'c:/a.s2p', Flags=0, Client='FileName')\n"
        "\t\t} 'Properties'\n"
        "\t} 'Component'\n"
        "} 'Circuit'\n";
    // Declared before the circuit, so the definitions are destroyed after the circuit whose
    // components refer to them.
    CCircuitMgr defs;
    auto def = std::make_unique<CComponentDef>(L"res", std::vector<AString>{L"1", L"2"});
    def->GetDefaultProps().AddText(L"TarvicNetlist", L"R@ID %0 %1 @R");
    defs.AddDefinition(std::move(def));

    CCircuit circuit;
    ASSERT_TRUE(Read(text, defs, circuit));
    EXPECT_EQ(circuit.GetCircuitName(), L"top");
    ASSERT_EQ(circuit.GetComponentCount(), 1u);
    // Stored as 'R1' and found as "r1": component ids are looked up ignoring case, as property
    // names are below.
    IComponent* r1 = circuit.FindComponent(L"r1");
    ASSERT_NE(r1, nullptr);
    EXPECT_EQ(r1->GetPinNet(0), L"in");
    EXPECT_EQ(r1->GetPinNet(1), L"0");
    // The names come in the order the pins use them, not sorted; sorting would put "0" before
    // "in".
    EXPECT_EQ(circuit.GetNetNames(), (std::vector<AString>{L"in", L"0"}));
    const Property* r = r1->GetProps().Find(L"r");
    ASSERT_NE(r, nullptr);
    // TestPropFlag takes a bit number, not a mask: the stored Flags=2 is 1 << 1, so bit 1 is set.
    EXPECT_TRUE(r->TestPropFlag(1));
    ASSERT_NE(r->GetValueObject(), nullptr);
    EXPECT_EQ(r->GetValueObject()->GetValue(), 50.0);
    EXPECT_NE(r1->GetProps().Find(L"TarvicNetlist"), nullptr);  // from the definition
    // No client factory was passed to the reader, yet the stored Client='FileName' still yields
    // the file name client, with the property's text as its path.
    auto* file = dynamic_cast<FileNameButtonPropClient*>(r1->GetProps().Find(L"File")->GetButtonClient());
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->GetFullPath(), L"c:/a.s2p");

    // Written and read back: the same block.
    ExpectSameWhenSavedAgain(circuit, defs);
}

// A stored component whose properties stand in another order than its definition's defaults
// reads back in the stored order, with the defaults it lacks after them, so that a project
// saved, reopened and saved again is the same text; the definition properties are a list of
// the component's own.
TEST(Schematic, StoredPropertiesKeepTheirOrderBesideTheDefinitionProperties)
{
    const char* text =
        "{ 'Circuit'\n"
        "\tName='top'\n"
        "\t{ 'Component'\n"
        "\t\tID='V1'\n"
        "\t\tDefinition='vdc'\n"
        "\t\t{ 'Properties'\n"
        "\t\t\tProp('primitive', 'Text', 'vdc', Flags=0)\n"
        "\t\t\tProp('v', 'Value', '3', Flags=2)\n"
        "\t\t\tProp('TarvicNetlist', 'Text', 'own', Flags=32)\n"
        "\t\t} 'Properties'\n"
        "\t} 'Component'\n"
        "} 'Circuit'\n";
    CCircuitMgr defs;
    auto def = std::make_unique<CComponentDef>(L"vdc", std::vector<AString>{L"p", L"n"});
    def->GetDefaultProps().AddText(L"TarvicNetlist", L"default", 32);
    def->GetDefaultProps().AddValue(L"V", L"1");
    def->GetDefaultProps().AddText(L"Info", L"a source");
    defs.AddDefinition(std::move(def));
    CCircuit circuit;
    ASSERT_TRUE(Read(text, defs, circuit));
    IComponent* v1 = circuit.FindComponent(L"V1");
    ASSERT_NE(v1, nullptr);
    std::vector<AString> order;
    for (const auto& p : v1->GetProps()) order.push_back(p->PropertyName());
    // The stored 'v' matches the default "V" ignoring case and keeps its own spelling and place.
    // Of the three defaults only "Info" is not stored, so it alone is appended.
    EXPECT_EQ(order, (std::vector<AString>{L"primitive", L"v", L"TarvicNetlist", L"Info"}));
    EXPECT_EQ(v1->GetProps().Find(L"TarvicNetlist")->GetText(), L"own");

    // The definition properties are the definition's defaults, apart from the instance's.
    PropList* definition = v1->GetProps().GetDefinitionProps();
    ASSERT_NE(definition, nullptr);
    EXPECT_EQ(definition->Find(L"TarvicNetlist")->GetText(), L"default");
    // Removing from the definition list touches this component's copy only: the instance keeps its
    // v of 3, and the library's default V stays 1 for other components.
    EXPECT_TRUE(definition->Remove(L"V"));
    EXPECT_EQ(v1->GetProps().Find(L"v")->GetText(), L"3");
    EXPECT_EQ(defs.FindDefinition(L"vdc")->GetDefaultProps().Find(L"V")->GetText(), L"1");

    // Saved, reopened and saved again: the same text.
    ExpectSameWhenSavedAgain(circuit, defs);
}

TEST(Schematic, MalformedBlocksAreRefusedWithTheCircuitKept)
{
    // Each text breaks one rule: a component without an ID, a definition that cannot be found, a
    // pin named by a number, an unknown property kind, an unknown unit, an element id of 0 and one
    // that is text.
    const char* bad[] = {
        "{ 'C'\n{ 'Component'\n} 'Component'\n} 'C'\n",
        "{ 'C'\n{ 'Component'\nID='a'\nDefinition='nope'\n} 'Component'\n} 'C'\n",
        "{ 'C'\n{ 'Component'\nID='a'\nPin(3)\n} 'Component'\n} 'C'\n",
        "{ 'C'\n{ 'Component'\nID='a'\n{ 'Properties'\nProp('x', 'Strange', '1')\n} "
        "'Properties'\n} 'Component'\n} 'C'\n",
        "{ 'C'\n{ 'Component'\nID='a'\n{ 'Properties'\nProp('x', 'Value', '1', Units='parsec')\n} "
        "'Properties'\n} 'Component'\n} 'C'\n",
        "{ 'C'\n{ 'Component'\nID='a'\nElementId=0\n} 'Component'\n} 'C'\n",
        "{ 'C'\n{ 'Component'\nID='a'\nElementId='seven'\n} 'Component'\n} 'C'\n",
    };
    CCircuit circuit(L"keep");
    circuit.AddComponent(L"X1");
    for (const char* text : bad) {
        io::CBlock block;
        // The text must parse as a block first, so that the refusal below comes from the circuit
        // reader and not from the block syntax.
        ASSERT_TRUE(io::ReadBlockText(text, block).ok) << text;
        AString error;
        EXPECT_FALSE(circuit.ReadFromBlock(block, nullptr, error)) << text;
        EXPECT_FALSE(error.IsEmpty());
        // A reader that filled the circuit as it went would leave a changed count or name here; a
        // failed read has to leave both alone.
        EXPECT_EQ(circuit.GetComponentCount(), 1u);
        EXPECT_EQ(circuit.GetCircuitName(), L"keep");
    }
}

// The identifier a created element keeps goes to the block and comes back; a component
// without one writes none.
TEST(Schematic, ElementIdentifiersAreKeptThroughABlock)
{
    CCircuit circuit;
    circuit.AddComponent(L"U1")->SetElementId(7);
    circuit.AddComponent(L"U2");
    // The largest signed 32-bit value, which must come back without overflow or a change of sign.
    circuit.AddComponent(L"U3")->SetElementId(2147483647L);
    io::CBlock written(L"Circuit");
    circuit.WriteToBlock(written);
    io::CBlock read;
    ASSERT_TRUE(io::ReadBlockText(io::WriteBlockText(written), read).ok);
    CCircuit back;
    AString error;
    ASSERT_TRUE(back.ReadFromBlock(read, nullptr, error)) << error.UTF8();
    // U2 was given no identifier and reports 0. That value stands for "none", which is why a
    // stored ElementId=0 is refused as malformed.
    const long expected[] = {7, 0, 2147483647L};
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(static_cast<CComponent*>(back.GetComponent(i))->GetElementId(), expected[i]);
    EXPECT_EQ(io::WriteBlockText(written).find("ElementId") != std::string::npos, true);
    CCircuitMgr none;
    ExpectSameWhenSavedAgain(back, none);
}

TEST(Schematic, PropertyListsCopyDeeplyAndFindIgnoringCase)
{
    PropList a;
    a.AddText(L"Name", L"x", 1u << 6);
    a.AddValue(L"L", L"2nH", Units::kNanoH);
    a.Add(std::make_unique<ButtonProp>(L"F", std::make_unique<FileNameButtonPropClient>(L"p")));
    PropList b = a;
    b.Find(L"name")->SetText(L"y");
    // Setting a button's text passes it to the client. If the copy shared its client with the
    // source, "q" would show up in a as well.
    b.Find(L"F")->SetText(L"q");
    EXPECT_EQ(a.Find(L"NAME")->GetText(), L"x");
    EXPECT_EQ(a.Find(L"F")->GetButtonClient()->GetText(), L"p");
    EXPECT_EQ(b.Find(L"F")->GetButtonClient()->GetText(), L"q");
    EXPECT_TRUE(a.Find(L"Name")->TestPropFlag(6));
    // Bit 40 lies beyond a 32-bit flag word, where a plain shift would be undefined, so such a
    // number must simply answer false.
    EXPECT_FALSE(a.Find(L"Name")->TestPropFlag(40));
    EXPECT_DOUBLE_EQ(a.Find(L"L")->GetValueObject()->GetValue(), 2e-9);
    a.AddText(L"name", L"z");  // replaces in place
    // Adding "name" matches the existing "Name", so the list still has three entries and the new
    // text stands at index 0 rather than at the end.
    EXPECT_EQ(a.Size(), 3u);
    EXPECT_EQ(a.At(0)->GetText(), L"z");
    EXPECT_TRUE(a.Remove(L"L"));
    EXPECT_EQ(a.Find(L"L"), nullptr);
}

// Minimal editor that hands out the instance it was given, which may be null; it does not own it.
class Editor : public ISchematicEditor {
public:
    explicit Editor(ICircuitInstance* i) : instance(i) {}
    ICircuitInstance* GetCircuitInstance() const override { return instance; }
    ICircuitInstance* instance;
};

TEST(Schematic, CloneContextTakesTheFirstEditorOfEachPair)
{
    CCircuit c;
    CCircuitInstance one(&c, nullptr), two(&c, nullptr);
    Editor e1(&one), e2(&two), none(nullptr);
    // The first two arguments are the pair for the primary instance, the last two the pair for the
    // secondary. Here the primary falls through the null to e1, while the secondary takes e2 and
    // ignores e1.
    EXPECT_EQ(CloneContext(nullptr, &e1, &e2, &e1).GetPrimaryInstance(), &one);
    EXPECT_EQ(CloneContext(nullptr, &e1, &e2, &e1).GetSecondaryInstance(), &two);
    // An editor without an instance gives a null secondary instance, the same as having no editor
    // at all.
    EXPECT_EQ(CloneContext(nullptr, nullptr, &none, nullptr).GetSecondaryInstance(), nullptr);
    EXPECT_EQ(CloneContext(nullptr, nullptr, nullptr, nullptr).GetPrimaryInstance(), nullptr);
}

// Design variables, local variables and parameters: each entry sees the ones before it;
// parameters are read in the instance's scope while a parameter context lives.
TEST(Schematic, VariableListsAndParametersReadInTheirScope)
{
    // The values build on each other: w is 2mm = 2e-3, l is w*3 = 6e-3, g is l+w = 8e-3 and R is
    // w*2 = 4e-3. A list read out of order, or without the earlier ones in scope, would leave a
    // later expression without a value.
    const char* text =
        "{ 'Circuit'\n"
        "\tName='top'\n"
        "\t{ 'DesignVariables'\n"
        "\t\tProp('w', 'Variable', '2mm', Units='mm')\n"
        "\t} 'DesignVariables'\n"
        "\t{ 'LocalVariables'\n"
        "\t\tProp('l', 'Variable', 'w*3')\n"
        "\t} 'LocalVariables'\n"
        "\t{ 'Parameters'\n"
        "\t\tProp('g', 'Value', 'l+w')\n"
        "\t\tProp('note', 'Text', 'x')\n"
        "\t} 'Parameters'\n"
        "\t{ 'Component'\n"
        "\t\tID='R1'\n"
        "\t\t{ 'Properties'\n"
        "\t\t\tProp('R', 'Value', 'w*2')\n"
        "\t\t} 'Properties'\n"
        "\t} 'Component'\n"
        "} 'Circuit'\n";
    io::CBlock block;
    ASSERT_TRUE(io::ReadBlockText(text, block).ok);
    CCircuit circuit;
    AString error;
    ASSERT_TRUE(circuit.ReadFromBlock(block, nullptr, error)) << error.UTF8();
    ASSERT_EQ(circuit.GetDesignVariables()->Size(), 1u);
    const Property* l = circuit.GetLocalVariables()->Find(L"l");
    ASSERT_NE(l, nullptr);
    ASSERT_NE(l->GetValueObject(), nullptr);
    EXPECT_DOUBLE_EQ(l->GetValueObject()->GetValue(), 6e-3);
    const PropList& params = *circuit.GetDesignParameters();
    ASSERT_EQ(params.Size(), 2u);
    // Being in the parameter list marks a property as parameter and assignment whatever its kind,
    // so the text 'note' has both marks as well as the value 'g'.
    for (const auto& p : params) EXPECT_TRUE(p->IsParameter() && p->IsAssignment()) << p->PropertyName().UTF8();
    const Property* r = circuit.FindComponent(L"R1")->GetProps().Find(L"R");
    ASSERT_NE(r->GetValueObject(), nullptr);  // component values see the circuit's variables
    EXPECT_DOUBLE_EQ(r->GetValueObject()->GetValue(), 4e-3);
    ASSERT_NE(circuit.GetVariableScope(), nullptr);
    EXPECT_NE(circuit.GetVariableScope()->ResolveVariable(L"W"), nullptr);

    CCircuitInstance instance(&circuit, nullptr);
    EXPECT_EQ(ParameterContext::Current(), nullptr);
    PropList outside;
    instance.GetParameters(outside);
    // The property itself is still delivered; only its value object is missing, so callers must
    // check for null before reading a value.
    EXPECT_EQ(outside.Find(L"g")->GetValueObject(), nullptr);  // no scope: the names are unknown
    {
        // The context works by its lifetime: it makes the instance current here, and the end of
        // the block clears it again.
        ParameterContext context(&instance);
        EXPECT_EQ(ParameterContext::Current(), &instance);
        PropList inside;
        inside.AddText(L"first", L"kept");
        instance.GetParameters(inside);
        // GetParameters adds to the list it is handed instead of clearing it: "first" plus g and
        // note makes three.
        ASSERT_EQ(inside.Size(), 3u);
        ASSERT_NE(inside.Find(L"g")->GetValueObject(), nullptr);
        EXPECT_DOUBLE_EQ(inside.Find(L"g")->GetValueObject()->GetValue(), 8e-3);
        EXPECT_TRUE(inside.Find(L"g")->IsParameter());
    }
    EXPECT_EQ(ParameterContext::Current(), nullptr);

    // Written and read back: the same block; a malformed list is refused.
    io::CBlock written(L"Circuit");
    circuit.WriteToBlock(written);
    CCircuit again;
    ASSERT_TRUE(again.ReadFromBlock(written, nullptr, error)) << error.UTF8();
    io::CBlock rewritten(L"Circuit");
    again.WriteToBlock(rewritten);
    EXPECT_EQ(io::WriteBlockText(written), io::WriteBlockText(rewritten));
    io::CBlock bad;
    ASSERT_TRUE(io::ReadBlockText("{ 'C'\n{ 'Parameters'\nProp('x', 'Odd', '1')\n} 'Parameters'\n} 'C'\n",
                                  bad).ok);
    EXPECT_FALSE(again.ReadFromBlock(bad, nullptr, error));
    EXPECT_TRUE(error.Contains(L"Parameters")) << error.UTF8();
    // The refused block leaves the two parameters read earlier in place.
    EXPECT_EQ(again.GetDesignParameters()->Size(), 2u);
}

TEST(Schematic, RulesCheckReportsPinsOnNoNet)
{
    CCircuit circuit(L"top");
    CComponent* r = circuit.AddComponent(L"R1");
    r->AddPin(L"1", L"a");
    // Added without a net, so this is the one pin the check should report.
    r->AddPin(L"2");
    CComponent* joiner = circuit.AddComponent(L"W1");
    joiner->SetComponentKind(2);
    joiner->AddPin(L"1");  // net-joining components are not checked
    EXPECT_TRUE(circuit.OffersRulesCheck());
    MessageWindow messages;
    CCircuitInstance instance(&circuit, nullptr);
    // The result is the number of pins found at fault, and it is the same without a message
    // window, where nothing is reported.
    EXPECT_EQ(circuit.RunRulesCheck(&instance, true, &messages), 1);
    EXPECT_EQ(circuit.RunRulesCheck(&instance, true, nullptr), 1);
    EXPECT_EQ(circuit.GetRulesCheckRuns(), 2);
    // Two runs have found the pin, but only the first had a window to write to.
    ASSERT_EQ(messages.GetCount(), 1u);
    EXPECT_EQ(messages.GetLastMessageText(), L"Rules check of 'top': pin '2' of 'R1' is on no net.");
    // Pins are connected by index, so 1 is the pin named '2'; with it on a net the check finds
    // nothing.
    r->ConnectPin(1, L"b");
    EXPECT_EQ(circuit.RunRulesCheck(&instance, false, &messages), 0);
}

}  // namespace

// The characters that would end a netlist statement or start a line of their own.
TEST(Schematic, ControlCharactersOfPropertyTexts)
{
    for (const wchar_t* bad : {L"a\nb", L"a\rb", L"a\tb", L"a\vb", L"a\fb", L"\x7f", L"a\u0085b", L"a\u009fb", L"a\u2028b",
                               L"a\u2029b", L"\x01"})
        EXPECT_TRUE(HasControlCharacter(AString(bad))) << AString(bad).UTF8();
    // Some of these sit right beside a refused range and pin down its edge: U+00A0 follows the
    // last control U+009F, U+2027 comes just before the line separator U+2028, and a plain space
    // is allowed although a tab is not.
    for (const wchar_t* good : {L"", L"50", L"a b", L"caf\u00e9", L"\u00a0x", L"x\u2027y", L"\u4e2d"})
        EXPECT_FALSE(HasControlCharacter(AString(good))) << AString(good).UTF8();
}
