// The circuit netlister: shorted-net groups, global-net lines, the layout of a netlist with
// and without sub-circuits, port order, include order, and damaged hierarchies.
#include <gtest/gtest.h>

#include "module/CSDataBlockMgr.h"
#include "netlist/CircuitDataBlocks.h"
#include "module/OrvelSimDesign.h"
#include "module/OrvelSimDesignInstance.h"
#include "module/OrvelSimFactory.h"
#include "module/OrvelsimApp.h"
#include "netlist/CSPortMgr.h"
#include "netlist/CircuitNetlister.h"
#include "netlist/OrvelSimIPNetlist.h"
#include "platform/host/core/Assert.h"
#include "platform/host/design/Desktop.h"
#include "platform/host/design/NetlistViewer.h"
#include "platform/host/design/ProjectDesigns.h"
#include "platform/host/values/Units.h"
#include "platform/host/values/VariableValues.h"

#include <string>

namespace {

io::CBlock Parse(const std::string& text)
{
    io::CBlock b;
    const io::CBlockReadResult r = io::ReadBlockText(text, b);
    EXPECT_TRUE(r.ok) << r.message;
    return b;
}

// A circuit of net-joining components, each given as its pin nets.
void Joined(CCircuit& c, const std::vector<std::vector<const wchar_t*>>& joiners)
{
    int n = 0;
    for (const auto& pins : joiners) {
        CComponent* w = c.AddComponent(AString::Format(L"W%d", ++n));
        w->SetComponentKind(2);
        for (const wchar_t* net : pins) w->AddPin(L"p", net);
    }
    CComponent* r = c.AddComponent(L"R1");
    r->AddPin(L"1", L"x");
}

TEST(ShortedNets, Groups)
{
    struct Case {
        std::vector<std::vector<const wchar_t*>> joiners;
        ShortedNetMap expected;
    };
    const Case cases[] = {
        {{}, {}},
        {{{L"a", L"b"}}, {{L"b", L"a"}}},
        {{{L"a", L"b"}, {L"b", L"c"}}, {{L"b", L"a"}, {L"c", L"a"}}},
        {{{L"c", L"d"}, {L"a", L"b"}, {L"b", L"c"}}, {{L"d", L"c"}, {L"a", L"c"}, {L"b", L"c"}}},
        {{{L"a"}}, {}},
        {{{L"a", L""}}, {}},  // a pin on no net joins nothing
    };
    for (const Case& c : cases) {
        CCircuit circuit(L"c");
        Joined(circuit, c.joiners);
        ShortedNetMap map{{L"stale", L"x"}};
        CircuitNetlister::CollectShortedNets(&circuit, map);
        EXPECT_EQ(map, c.expected);
    }
}

TEST(ShortedNets, GlobalNetRepresentsItsGroupAndOneNamedNetOtherwise)
{
    CCircuit global(L"c");
    Joined(global, {{L"a", L"b"}, {L"b", L"gnd"}});
    global.SetNetInfo({L"gnd", {L"0"}, {}});
    ShortedNetMap map;
    CircuitNetlister::CollectShortedNets(&global, map);
    EXPECT_EQ(map, (ShortedNetMap{{L"a", L"gnd"}, {L"b", L"gnd"}}));

    CCircuit named(L"c");
    Joined(named, {{L"a", L"b", L"c"}});
    named.SetNetInfo({L"b", {}, {L"in"}});
    named.SetNetInfo({L"c", {}, {L"out"}});
    CircuitNetlister::CollectShortedNets(&named, map);
    // One representative for the whole group, never a chain.
    EXPECT_EQ(map, (ShortedNetMap{{L"a", L"b"}, {L"c", L"b"}}));
}

// A defined joiner joins only the pins its definition declares and does not isolate; an
// isolated pin is reported with the pin's texts and its net.
TEST(ShortedNets, DefinitionDecidesWhichPinsJoin)
{
    CComponentDef def(L"short3", {L"a", L"b", L"c"});
    ASSERT_TRUE(def.SetPinIsolated(L"C", true));
    EXPECT_FALSE(def.SetPinIsolated(L"z", true));
    struct Case {
        bool defined;
        std::vector<std::pair<const wchar_t*, const wchar_t*>> pins;  // name, net
        ShortedNetMap expected;
        const wchar_t* reported;  // the net of the isolated pin reported, or none
    };
    const Case cases[] = {
        {false, {{L"a", L"n1"}, {L"x", L"n2"}, {L"c", L"n3"}}, {{L"n2", L"n1"}, {L"n3", L"n1"}}, nullptr},
        {true, {{L"a", L"n1"}, {L"b", L"n2"}, {L"c", L"n3"}}, {{L"n2", L"n1"}}, L"n3"},
        {true, {{L"a", L"n1"}, {L"x", L"n2"}, {L"B", L"n3"}, {L"c", L"n4"}}, {{L"n3", L"n1"}}, L"n4"},
        {true, {{L"x", L"n1"}, {L"a", L"n2"}, {L"c", L"n3"}}, {}, L"n3"},
    };
    // Messages go to the desktop the module was started with; it is forgotten again however
    // the test ends.
    orvel_testing::ResetFactoryModuleState();
    struct Forget {
        ~Forget() { orvel_testing::ResetFactoryModuleState(); }
    } forget;
    auto* unknown = static_cast<IOrvelSimFactory*>(DllGetFactoryInterface(IidOf<IOrvelSimFactory>()));
    ASSERT_NE(unknown, nullptr);
    CDesktop desktop;
    ASSERT_TRUE(GetProductFactory()->InitializeFactory(&desktop));
    for (const Case& c : cases) {
        desktop.GetMessageHandler()->Clear();
        CCircuit circuit(L"c");
        CComponent* w = circuit.AddComponent(L"W1");
        w->SetComponentKind(2);
        // A defined component has its definition's pins; what it holds beyond them is read
        // from a stored file.
        if (c.defined) {
            ASSERT_TRUE(w->SetDefinition(&def, nullptr));
        }
        for (const auto& [name, net] : c.pins) {
            const int at = w->FindPinByName(name);
            if (at >= 0)
                w->ConnectPin(at, net);
            else
                w->AddPin(name, net);
        }
        w->SetPinText(w->FindPinByName(L"c"), L"third");
        ShortedNetMap map;
        CircuitNetlister::CollectShortedNets(&circuit, map);
        EXPECT_EQ(map, c.expected);
        const auto& posted = desktop.GetMessageHandler()->GetMessages();
        ASSERT_EQ(posted.size(), c.reported ? 1u : 0u);
        if (!c.reported) continue;
        const BrevixMessage& m = posted[0].GetMessage();
        EXPECT_EQ(m.GetIndex(), 57493);
        EXPECT_EQ(m.GetSeverity(), 2);
        EXPECT_EQ(m.GetLibrary(), 7004);
        EXPECT_EQ(m.GetText1(), L"W1");
        EXPECT_EQ(m.GetArguments(), (std::vector<AString>{L"c", L"W1", L"third", c.reported}));
    }
    EXPECT_EQ(unknown->Release(), 0u);
}

// A project of designs read from text, its instances linked and shown in a tree.
class NetlistTest : public ::testing::Test {
protected:
    NetlistTest() : project(L"P") { desktop.GetProjectTree()->InsertItem(&project, nullptr); }

    void Read(const std::string& text) { ReadInto(project, desktop, text); }
    // Reads the designs of the text into a project and links their instances.
    static void ReadInto(CProject& into, CDesktop& shownIn, const std::string& text)
    {
        io::CBlock root = Parse("{ 'Root'\n" + text + "} 'Root'\n");
        for (auto it = root.begin(); it != root.end(); ++it) {
            auto* design = new COrvelSimDesign(nullptr, &into, L"", true);
            design->SetDesktop(&shownIn);
            into.AddDesign(design);
            design->ReadItem(static_cast<const io::CBlock&>(*io::CBlock::Item(it)), 0, nullptr);
        }
        design_io::LinkDesignInstances(into);
    }
    COrvelSimDesignInstance* Top(size_t design = 0)
    {
        auto& base = dynamic_cast<DesignBase&>(*project.GetDesigns()[design]);
        return dynamic_cast<COrvelSimDesignInstance*>(base.GetDesignInstances().front().get());
    }
    std::string Netlist(size_t design = 0)
    {
        AString text;
        Top(design)->BuildInstanceNetlist(text, 0);
        return text.UTF8();
    }
    size_t Count24464()
    {
        size_t n = 0;
        for (const auto& m : desktop.GetMessageHandler()->GetMessages()) n += m.GetMessage().GetIndex() == 24464;
        return n;
    }

    CDesktop desktop;
    CProject project;
};

const char* const kTwoLevels = R"(
{ 'Design'
  name='Top'
  { 'Circuit'
    Name='Top'
    Net('gnd', Global='0')
    { 'Component'
      ID='R1'
      Pin('1', Net='in')
      Pin('2', Net='a')
      { 'Properties'
        Prop('TarvicNetlist', 'Text', 'R@ID %0 %1 50')
      } 'Properties'
    } 'Component'
    { 'Component'
      ID='U1'
      Pin('1', Net='a')
      Pin('2', Net='gnd')
    } 'Component'
    { 'Component'
      ID='U2'
      Pin('1', Net='in')
      Pin('2', Net='gnd')
    } 'Component'
  } 'Circuit'
  { 'TarvicCircuit'
    InstanceName='Top'
    ID=1
  } 'TarvicCircuit'
  { 'ControlBlocks'
    { 'includeblock'
      name='Own'
      filename='top.cir'
      filelocation=0
    } 'includeblock'
  } 'ControlBlocks'
} 'Design'
{ 'Design'
  name='Filter'
  { 'Circuit'
    Name='Filter'
    { 'Component'
      ID='C1'
      Pin('1', Net='p1')
      Pin('2', Net='p2')
      { 'Properties'
        Prop('TarvicNetlist', 'Text', 'C@ID %0 %1 1p')
      } 'Properties'
    } 'Component'
    { 'Component'
      ID='Port2'
      Pin('1', Net='p2')
      { 'Properties'
        Prop('pnum', 'Text', '2', Flags=2)
      } 'Properties'
    } 'Component'
    { 'Component'
      ID='Port1'
      Pin('1', Net='p1')
      { 'Properties'
        Prop('pnum', 'Text', '1', Flags=2)
      } 'Properties'
    } 'Component'
  } 'Circuit'
  { 'TarvicCircuit'
    InstanceName='U1'
    ID=2
    ParentID=1
  } 'TarvicCircuit'
  { 'TarvicCircuit'
    InstanceName='U2'
    ID=3
    ParentID=1
  } 'TarvicCircuit'
  portmgr('Port2', 'Port1')
  { 'ControlBlocks'
    { 'includeblock'
      name='Sub'
      filename='filter.cir'
      filelocation=0
    } 'includeblock'
  } 'ControlBlocks'
} 'Design'
)";

size_t Count(const std::string& text, const std::string& what)
{
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

TEST_F(NetlistTest, OneSubcircuitLayoutLineByLine)
{
    Read(kTwoLevels);
    const bool unitsBefore = Units::GetMustWriteUnits();
    const std::string text = Netlist();
    EXPECT_EQ(Units::GetMustWriteUnits(), unitsBefore);
    const std::string banner = OrvelSimIPNetlist::GetBanner().UTF8();
    const std::string expected = "* Top\n" + banner +
                                 "\n.subckt Filter p1 p2 \n"  // ports numbered 2, 1 are listed 1, 2
                                 "CC1 p1 p2 1p\n"
                                 ".ends\n"
                                 "\n* begin toplevel circuit\n";
    ASSERT_GE(text.size(), expected.size());
    EXPECT_EQ(text.substr(0, expected.size()), expected);
    // The whole text: includes of the sub-design and then the top's, the shared lines (none)
    // and an empty line, the top-level body, the port statements (none), the closing lines.
    EXPECT_EQ(text, expected +
                        "\n.inc \"filter.cir\"\n\n"
                        "\n.inc \"top.cir\"\n\n"
                        "\n"
                        "RR1 in a 50\n"
                        "xU1 a gnd Filter\n"
                        "xU2 in gnd Filter\n"
                        "\n* end toplevel circuit\n"
                        ".end\n");
    // Two instances of one sub-design: one definition; includes of the sub-design first,
    // each design's once, the own design's last.
    EXPECT_EQ(Count(text, ".subckt"), 1u);
    EXPECT_EQ(Count(text, "filter.cir"), 1u);
    EXPECT_LT(text.find("filter.cir"), text.find("top.cir"));
    EXPECT_NE(text.find("RR1 in a 50\nxU1 a gnd Filter\nxU2 in gnd Filter\n"), std::string::npos);
    EXPECT_NE(text.find("\n* end toplevel circuit\n.end\n"), std::string::npos);
    EXPECT_EQ(Count24464(), 0u);
    EXPECT_EQ(Netlist(), text);  // the same text every time
}

TEST_F(NetlistTest, BrowsingShowsTheSameTextInTheViewer)
{
    Read(kTwoLevels);
    COrvelSimDesignInstance* top = Top();
    top->BrowseNetlist();
    CNetlistViewer* viewer = top->GetNetlistViewer(-1);
    ASSERT_NE(viewer, nullptr);
    EXPECT_EQ(viewer->GetText().UTF8(), Netlist());
    EXPECT_EQ(viewer->GetInstance(), static_cast<IDesignInstance*>(top));
    top->BrowseNetlist();
    EXPECT_EQ(top->GetNetlistViewer(-1), viewer);  // one viewer per id
    EXPECT_EQ(viewer->GetShowCount(), 2);
    top->OnDeleteInstance();
    EXPECT_FALSE(viewer->IsOpen());
}

TEST_F(NetlistTest, NoSubcircuitPutsTheTopLevelRightAfterTheBlocks)
{
    Read(kTwoLevels);
    const std::string text = Netlist(1);  // the filter on its own (its first instance)
    const std::string banner = OrvelSimIPNetlist::GetBanner().UTF8();
    EXPECT_EQ(text.rfind("* U1\n" + banner + "\n* begin toplevel circuit\n", 0), 0u) << text;
    EXPECT_EQ(Count(text, ".subckt"), 0u);
}

TEST_F(NetlistTest, HierarchyPrefixDoesNotReachTheTopLevel)
{
    Read(kTwoLevels);
    CircuitNetlister netlister(Top(), nullptr, 0, nullptr);
    netlister.GetNetlist();
    EXPECT_EQ(netlister.GetDialect()->GetHierarchyPrefix(), AString());
}

TEST_F(NetlistTest, GlobalNetText)
{
    struct Case {
        const char* nets;
        const char* expected;
    };
    const Case cases[] = {
        {"", ""},
        {"Net('gnd', Global='0')", ""},
        {"Net('gnd', Global='0', Assigned='ground')", ""},  // only "0": no .global line
        {"Net('vcc', Global='g', Assigned='h')", ".global g\n.connect g h\n"},
        {"Net('vcc', Global='g2', Global='g1')\n Net('x', Global='g3')", ".global g1 g2 g3\n.connect g1 g2\n"},
        {"Net('vcc', Global='bad name')", ".global bad_name\n"},
        // Groups in the order of their first name, each group's names sorted; a name shared
        // by two nets joins their groups.
        {"Net('a', Global='z', Assigned='b')\n Net('c', Global='m', Assigned='a1')\n"
         " Net('x', Global='g1', Assigned='s')\n Net('y', Global='g0', Assigned='s')",
         ".global g0 g1 m z\n.connect b z\n.connect a1 m\n.connect g0 g1\n.connect g1 s\n"},
    };
    for (const Case& c : cases) {
        CProject p(L"P");
        COrvelSimDesign d(nullptr, &p, L"", true);
        d.SetDesktop(&desktop);
        d.ReadItem(Parse(std::string("{ 'Design'\n name='D'\n { 'Circuit'\n Name='D'\n ") + c.nets +
                         "\n } 'Circuit'\n} 'Design'\n"),
                   0, nullptr);
        auto* instance = dynamic_cast<COrvelSimDesignInstance*>(d.CreateDesignInstance(nullptr, nullptr, 0, 0));
        OrvelSimIPNetlist dialect(nullptr, nullptr, nullptr);
        EXPECT_EQ(instance->GetGlobalNetText(&dialect).UTF8(), c.expected) << c.nets;
    }
}

TEST_F(NetlistTest, DamagedHierarchiesStillWrite)
{
    // A design placing itself, a port on no net, a sub-instance of a non-circuit design
    // and a component without a template.
    Read(R"(
{ 'Design'
  name='Loop'
  { 'Circuit'
    Name='Loop'
    { 'Component'
      ID='U1'
      Pin('1', Net='a')
    } 'Component'
    { 'Component'
      ID='P1'
      Pin('1')
    } 'Component'
    { 'Component'
      ID='Odd'
      Pin('1', Net='a')
    } 'Component'
  } 'Circuit'
  { 'TarvicCircuit'
    InstanceName='Loop'
    ID=1
  } 'TarvicCircuit'
  { 'TarvicCircuit'
    InstanceName='U1'
    ID=2
    ParentID=1
  } 'TarvicCircuit'
  portmgr('P1')
} 'Design'
)");
    brv::ScopedAssertCapture asserts;
    const std::string text = Netlist();
    EXPECT_EQ(Count(text, ".subckt Loop Port_net_not_found"), 1u) << text;
    EXPECT_NE(text.find("xU1 a Loop"), std::string::npos);
    EXPECT_GE(Count24464(), 2u);  // the port without a net and the component without a template
    AString messages;
    for (const auto& m : desktop.GetMessageHandler()->GetMessages())
        for (const AString& a : m.GetMessage().GetArguments()) messages += a + AString(L"\n");
    EXPECT_TRUE(messages.Contains(L"Port 'P1' has no net")) << messages.UTF8();
    for (const auto& m : desktop.GetMessageHandler()->GetMessages())  // all belong to the instance
        EXPECT_EQ(m.GetContext().GetDesignInstance(), static_cast<IDesignEditorInstance*>(Top()));
    EXPECT_TRUE(messages.Contains(L"Component 'Odd' has no TarvicNetlist template")) << messages.UTF8();
}

// The top design's variables and parameters, each circuit's local variables and the
// sub-design's parameters as assignments of its ".subckt" line.
const char* const kVariables = R"(
{ 'Design'
  name='Top'
  { 'Circuit'
    Name='Top'
    { 'DesignVariables'
      Prop('w', 'Variable', '2mm', Units='mm')
    } 'DesignVariables'
    { 'LocalVariables'
      Prop('len', 'Variable', 'w*3')
      Prop('k', 'Variable', '5')
    } 'LocalVariables'
    { 'Parameters'
      Prop('gain', 'Value', '4')
    } 'Parameters'
    { 'Component'
      ID='R1'
      Pin('1', Net='in')
      Pin('2', Net='0')
      { 'Properties'
        Prop('TarvicNetlist', 'Text', 'R@ID %0 %1 50')
      } 'Properties'
    } 'Component'
    { 'Component'
      ID='U1'
      Pin('1', Net='in')
    } 'Component'
    { 'Component'
      ID='Odd'
      Pin('1', Net='in')
    } 'Component'
  } 'Circuit'
  { 'TarvicCircuit'
    InstanceName='Top'
    ID=1
  } 'TarvicCircuit'
} 'Design'
{ 'Design'
  name='Shunt'
  { 'Circuit'
    Name='Shunt'
    { 'LocalVariables'
      Prop('half', 'Value', '0.5')
    } 'LocalVariables'
    { 'Parameters'
      Prop('z0', 'Value', '50')
    } 'Parameters'
    { 'Component'
      ID='C1'
      Pin('1', Net='p')
      Pin('2', Net='0')
      { 'Properties'
        Prop('TarvicNetlist', 'Text', 'C@ID %0 %1 1p')
      } 'Properties'
    } 'Component'
    { 'Component'
      ID='P'
      Pin('1', Net='p')
      { 'Properties'
        Prop('pnum', 'Text', '1', Flags=2)
      } 'Properties'
    } 'Component'
  } 'Circuit'
  { 'TarvicCircuit'
    InstanceName='U1'
    ID=2
    ParentID=1
  } 'TarvicCircuit'
  portmgr('P')
} 'Design'
)";

TEST_F(NetlistTest, VariablesAndParametersOfTheHierarchy)
{
    Read(kVariables);
    const std::string banner = OrvelSimIPNetlist::GetBanner().UTF8();
    const std::string expected = "* Top\n" + banner +
                                 ".param w=0.002\n"   // the design manager's variables
                                 ".param gain=4\n"    // the instance's parameters
                                 "\n.subckt Shunt p z0=50 \n"
                                 ".param half=0.5\n"  // the sub-design's own local variables
                                 "CC1 p 0 1p\n"
                                 ".ends\n"
                                 "\n* begin toplevel circuit\n"
                                 "\n"
                                 ".param len='w*3'\n"  // the top circuit's local variables
                                 ".param k=5\n"
                                 "RR1 in 0 50\n"
                                 "xU1 in Shunt\n"
                                 "\n* end toplevel circuit\n.end\n";
    EXPECT_EQ(Netlist(), expected);
}

// The netlist of a run: warnings posted as 24464/24008, units restored, variation values of
// included variables taken from the key, and the rules check run when the design asks.
TEST_F(NetlistTest, RunNetlistUsesVariationValuesAndRunsTheRulesCheck)
{
    Read(kVariables);
    COrvelSimDesignInstance* top = Top();
    auto& schematic = dynamic_cast<HierarchyDesignBase&>(*top->GetCircuit()).GetSchematic();
    PropList designVariables = *schematic.GetDesignVariables(), locals = *schematic.GetLocalVariables();
    for (Property* p : {designVariables.Find(L"w"), locals.Find(L"k")}) {
        auto* v = dynamic_cast<ValueProp*>(p);
        ASSERT_NE(v, nullptr);
        v->GetOptiVariableForEdit()->GetAttributesForEdit(1)->SetIncluded(true);
    }
    schematic.SetVariableLists(std::move(designVariables), std::move(locals), *schematic.GetDesignParameters());
    SolutionVariationKey key(1, L"w='3mm' k='6'");
    const bool unitsBefore = Units::GetMustWriteUnits();
    MessageWindow& messages = *desktop.GetMessageHandler();

    AString text;
    EXPECT_FALSE(top->BuildNetlist(text, 1, &key, nullptr));  // "Odd" has no template
    EXPECT_EQ(Units::GetMustWriteUnits(), unitsBefore);
    EXPECT_TRUE(text.Contains(L"\n.param w=0.003\n")) << text.UTF8();
    EXPECT_TRUE(text.Contains(L"\n.param len='w*3'\n")) << text.UTF8();
    // The top level is written under no hierarchy prefix, also after a sub-circuit: its
    // variables are found in the key under their own names.
    EXPECT_TRUE(text.Contains(L"\n.param k=6\n")) << text.UTF8();
    EXPECT_EQ(messages.CountById(24008), 1u);
    EXPECT_EQ(messages.GetMessages().back().GetMessage().GetIndex(), 24464);
    EXPECT_EQ(schematic.GetRulesCheckRuns(), 0);

    top->GetCircuit()->SetRunERCBeforeSimulation(true);
    messages.Clear();
    top->BuildNetlist(text, 0, &key, nullptr);
    EXPECT_TRUE(text.Contains(L"\n.param w=0.002\n")) << text.UTF8();  // option 0: the nominal value
    EXPECT_EQ(schematic.GetRulesCheckRuns(), 1);
    // A pin on no net: the rules check tells it, and the netlist is refused naming it.
    auto* r1 = dynamic_cast<CComponent*>(schematic.FindComponent(L"R1"));
    ASSERT_NE(r1, nullptr);
    r1->ConnectPin(1, AString());
    messages.Clear();
    EXPECT_FALSE(top->BuildNetlist(text, 0, &key, nullptr));
    EXPECT_TRUE(text.IsEmpty()) << text.UTF8();
    EXPECT_EQ(schematic.GetRulesCheckRuns(), 2);
    AString posted;
    for (const auto& m : messages.GetMessages()) posted += messages.GetMessageText(m.GetMessage()) + AString(L"\n");
    EXPECT_TRUE(posted.Contains(L"Rules check of 'Top': pin '2' of 'R1' is on no net.")) << posted.UTF8();
    EXPECT_TRUE(posted.Contains(L"component 'R1': its template field '%1' names pin 1 ('2'), which is on no net"))
        << posted.UTF8();
}

// Designs placing each other in a circle (only a damaged project holds one) and a placed
// design that is not a circuit design: the netlist is written to its end, each circuit
// design once.
TEST_F(NetlistTest, BadHierarchiesNeverStopTheNetlist)
{
    Read(R"(
{ 'Design'
  name='A'
  { 'Circuit'
    Name='A'
    { 'Component'
      ID='U1'
      Pin('1', Net='a')
    } 'Component'
    { 'Component'
      ID='U9'
      Pin('1', Net='a')
    } 'Component'
  } 'Circuit'
  { 'TarvicCircuit'
    InstanceName='A'
    ID=1
  } 'TarvicCircuit'
  { 'TarvicCircuit'
    InstanceName='U1'
    ID=4
    ParentID=3
  } 'TarvicCircuit'
} 'Design'
{ 'Design'
  name='B'
  { 'Circuit'
    Name='B'
    { 'Component'
      ID='U1'
      Pin('1', Net='b')
    } 'Component'
  } 'Circuit'
  { 'TarvicCircuit'
    InstanceName='U1'
    ID=3
    ParentID=1
  } 'TarvicCircuit'
} 'Design'
)");
    DesignBase plain(nullptr, &project, L"Plain");
    plain.SetDesktop(&desktop);
    auto* foreign = new HierarchyDesignInstanceBase(&plain, L"U9");
    plain.AddDesignInstance(foreign);
    Top()->InsertSubDesignInstance(foreign);

    brv::ScopedAssertCapture asserts;
    const std::string text = Netlist();
    EXPECT_EQ(Count(text, ".subckt A "), 1u) << text;
    EXPECT_EQ(Count(text, ".subckt B "), 1u) << text;
    EXPECT_EQ(Count(text, ".subckt"), 2u) << text;  // nothing for the foreign design
    // Neither design has ports: the instance lines connect nothing, and say so.
    EXPECT_NE(text.find("xU1 B\n"), std::string::npos) << text;
    EXPECT_NE(text.find("xU1 A\n"), std::string::npos) << text;
    const std::string end = "\n* end toplevel circuit\n.end\n";
    ASSERT_GE(text.size(), end.size());
    EXPECT_EQ(text.substr(text.size() - end.size()), end);
    AString messages;
    for (const auto& m : desktop.GetMessageHandler()->GetMessages())
        for (const AString& a : m.GetMessage().GetArguments()) messages += a + AString(L"\n");
    EXPECT_TRUE(messages.Contains(L"Component 'U9' has no TarvicNetlist template")) << messages.UTF8();
    EXPECT_TRUE(messages.Contains(L"Design 'B' placed as 'U1' has no ports")) << messages.UTF8();
    EXPECT_TRUE(messages.Contains(L"Pin '1' of 'U1' names no port of design 'A'")) << messages.UTF8();
    EXPECT_EQ(Netlist(), text);
    Top()->RemoveSubDesignInstance(foreign);
}

// One project read twice into new objects gives the same netlist byte for byte: the order
// of sub-circuits and lines is the project's, never the objects' addresses.
TEST_F(NetlistTest, ManyPlacementsAreFoundByNameIgnoringCaseFirstOfANameFirst)
{
    // More placements in one circuit than it is searched through one by one.
    auto design = [&](const AString& name) {
        auto* d = new COrvelSimDesign(nullptr, &project, name, false);
        d->SetDesktop(&desktop);
        project.AddDesign(d);
        return d;
    };
    auto instance = [](COrvelSimDesign* d, const AString& name) {
        auto* i = dynamic_cast<COrvelSimDesignInstance*>(d->CreateDesignInstance(nullptr, nullptr, 0, 0));
        i->SetInstanceName(name);
        return i;
    };
    COrvelSimDesign* top = design(L"Top");
    COrvelSimDesignInstance* topInstance = instance(top, L"Top");
    std::string lines;
    for (int k = 0; k < 12; ++k) {
        COrvelSimDesign* sub = design(AString::Format(L"S%d", k));
        CComponent* r = sub->GetSchematic().AddComponent(L"R1");
        r->AddPin(L"1", L"p");
        r->GetProps().AddText(L"TarvicNetlist", L"R@ID %0 0 50");
        CComponent* port = sub->GetSchematic().AddComponent(L"P1");
        port->AddPin(L"1", L"p");
        InitialReadCommand read;
        ASSERT_NE(sub->GetPortMgr()->AddPort(port, &read, true), nullptr);
        top->GetSchematic().AddComponent(AString::Format(L"U%d", k))->AddPin(L"1", AString::Format(L"n%d", k));
        topInstance->InsertSubDesignInstance(instance(sub, AString::Format(L"u%d", k)));
        lines += "xU" + std::to_string(k) + " n" + std::to_string(k) + " S" + std::to_string(k) + "\n";
    }
    // A later component of a placing component's name (in another case) does not place it.
    top->GetSchematic().AddComponent(L"u3")->SetComponentKind(2);
    AString text;
    topInstance->BuildInstanceNetlist(text, 0);
    const std::string netlist = text.UTF8();
    EXPECT_EQ(Count(netlist, ".subckt"), 12u);
    EXPECT_NE(netlist.find("\n.subckt S3 p \nRR1 p 0 50\n.ends\n"), std::string::npos) << netlist;
    EXPECT_NE(netlist.find(lines), std::string::npos) << netlist;
    // Sub-circuits follow the order of the sub-instances.
    std::size_t previous = 0;
    for (int k = 0; k < 12; ++k) {
        const std::size_t at = netlist.find("\n.subckt S" + std::to_string(k) + " ");
        ASSERT_NE(at, std::string::npos) << k;
        EXPECT_GT(at, previous) << k;
        previous = at;
    }
}

TEST_F(NetlistTest, TheSameProjectGivesTheSameNetlist)
{
    std::string designs;
    for (int i = 0; i < 12; ++i) {
        const std::string n = std::to_string(i);
        designs += "{ 'Design'\n name='S" + n + "'\n { 'Circuit'\n  Name='S" + n +
                   "'\n  { 'Component'\n   ID='C1'\n   Pin('1', Net='p')\n   { 'Properties'\n"
                   "    Prop('TarvicNetlist', 'Text', 'C@ID %0 0 " + n + "p')\n   } 'Properties'\n"
                   "  } 'Component'\n  { 'Component'\n   ID='P1'\n   Pin('1', Net='p')\n"
                   "   { 'Properties'\n    Prop('pnum', 'Text', '1', Flags=2)\n   } 'Properties'\n"
                   "  } 'Component'\n } 'Circuit'\n portmgr('P1')\n { 'TarvicCircuit'\n  InstanceName='X" + n +
                   "'\n  ID=" + std::to_string(i + 2) + "\n  ParentID=1\n } 'TarvicCircuit'\n} 'Design'\n";
    }
    std::string top = "{ 'Design'\n name='Top'\n { 'Circuit'\n  Name='Top'\n";
    for (int i = 11; i >= 0; --i)
        top += "  { 'Component'\n   ID='X" + std::to_string(i) + "'\n   Pin('1', Net='n" + std::to_string(i % 3) +
               "')\n  } 'Component'\n";
    top += " } 'Circuit'\n { 'TarvicCircuit'\n  InstanceName='Top'\n  ID=1\n } 'TarvicCircuit'\n} 'Design'\n";
    Read(top + designs);
    const std::string first = Netlist();
    EXPECT_EQ(Count(first, ".subckt"), 12u);

    CDesktop otherDesktop;
    CProject other(L"P");
    otherDesktop.GetProjectTree()->InsertItem(&other, nullptr);
    // Something allocated in between, so that the objects land elsewhere.
    std::vector<std::unique_ptr<char[]>> spacers;
    for (int i = 0; i < 64; ++i) spacers.emplace_back(new char[static_cast<size_t>(100 + i * 7)]);
    ReadInto(other, otherDesktop, top + designs);
    auto& base = dynamic_cast<DesignBase&>(*other.GetDesigns().front());
    AString again;
    dynamic_cast<COrvelSimDesignInstance*>(base.GetDesignInstances().front().get())->BuildInstanceNetlist(again, 0);
    EXPECT_EQ(again.UTF8(), first);
    otherDesktop.GetProjectTree()->RemoveItem(&other);
}

// A sub-design Amp with ports P1 (1) and P2 (2) and the parameter z0, placed by components
// whose pins are stored by port number (U1), by port name in another order (U2), by names
// that are no port (U3) and with one port only (U4).
const char* const kPlacedAmp = R"(
{ 'Design'
  name='Top'
  { 'Circuit'
    Name='Top'
    { 'Component'
      ID='U1'
      Pin('1', Net='a')
      Pin('2', Net='b')
      { 'Properties'
        Prop('z0', 'Value', '75', Flags=2)
      } 'Properties'
    } 'Component'
    { 'Component'
      ID='U2'
      Pin('P2', Net='gnd')
      Pin('P1', Net='mid')
    } 'Component'
    { 'Component'
      ID='U3'
      Pin('X', Net='a')
      Pin('P2', Net='c')
    } 'Component'
    { 'Component'
      ID='U4'
      Pin('p1', Net='d')
    } 'Component'
  } 'Circuit'
  { 'TarvicCircuit'
    InstanceName='Top'
    ID=1
  } 'TarvicCircuit'
} 'Design'
{ 'Design'
  name='Amp'
  { 'Circuit'
    Name='Amp'
    { 'Parameters'
      Prop('z0', 'Value', '50')
    } 'Parameters'
    { 'Component'
      ID='R1'
      Pin('1', Net='n1')
      Pin('2', Net='n2')
      { 'Properties'
        Prop('TarvicNetlist', 'Text', 'R@ID %0 %1 z0')
      } 'Properties'
    } 'Component'
    { 'Component'
      ID='P2'
      Pin('1', Net='n2')
      { 'Properties'
        Prop('pnum', 'Text', '2', Flags=2)
      } 'Properties'
    } 'Component'
    { 'Component'
      ID='P1'
      Pin('1', Net='n1')
      { 'Properties'
        Prop('pnum', 'Text', '1', Flags=2)
      } 'Properties'
    } 'Component'
  } 'Circuit'
  portmgr('P2', 'P1')
  { 'TarvicCircuit'
    InstanceName='U1'
    ID=2
    ParentID=1
  } 'TarvicCircuit'
  { 'TarvicCircuit'
    InstanceName='U2'
    ID=3
    ParentID=1
  } 'TarvicCircuit'
  { 'TarvicCircuit'
    InstanceName='U3'
    ID=4
    ParentID=1
  } 'TarvicCircuit'
  { 'TarvicCircuit'
    InstanceName='U4'
    ID=5
    ParentID=1
  } 'TarvicCircuit'
} 'Design'
)";

std::string Messages(CDesktop& desktop)
{
    std::string text;
    for (const auto& m : desktop.GetMessageHandler()->GetMessages())
        for (const AString& a : m.GetMessage().GetArguments()) text += a.UTF8() + "\n";
    return text;
}

TEST_F(NetlistTest, InstanceLinesFollowThePortNumbers)
{
    Read(kPlacedAmp);
    auto& amp = dynamic_cast<COrvelSimDesign&>(*project.GetDesigns()[1]);
    struct Case {
        bool swapped;  // the ports' numbers exchanged
        const char* header;
        std::vector<const char*> lines;
    };
    const Case cases[] = {
        {false,
         "\n.subckt Amp n1 n2 z0=50 \n",
         {"xU1 a b Amp z0=75\n", "xU2 mid gnd Amp\n", "xU3 inet_0 c Amp\n", "xU4 d inet_1 Amp\n"}},
        {true,
         "\n.subckt Amp n2 n1 z0=50 \n",
         {"xU1 b a Amp z0=75\n", "xU2 gnd mid Amp\n", "xU3 c inet_0 Amp\n", "xU4 inet_1 d Amp\n"}},
    };
    for (const Case& c : cases) {
        if (c.swapped) {
            // Through a free number: a number is one port's at every step.
            InitialReadCommand cmd;
            const std::vector<CCSPort*>& ports = amp.GetPortMgr()->GetPorts();
            const int first = ports[0]->GetPortNumber();
            ports[0]->SetPortNumber(3, &cmd);
            ports[1]->SetPortNumber(first, &cmd);
            ports[0]->SetPortNumber(3 - first, &cmd);
        }
        desktop.GetMessageHandler()->Clear();
        const std::string text = Netlist();
        EXPECT_EQ(Count(text, ".subckt"), 1u) << text;
        EXPECT_NE(text.find(c.header), std::string::npos) << text;
        for (const char* line : c.lines) EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
        // What does not fit is told once per instance; the lines are still written.
        const std::string messages = Messages(desktop);
        EXPECT_EQ(Count(messages, "Pin 'X' of 'U3' names no port of design 'Amp'"), 1u) << messages;
        EXPECT_EQ(Count(messages, "Port 'P1' of design 'Amp' has no pin on 'U3'"), 1u) << messages;
        EXPECT_EQ(Count(messages, "Port 'P2' of design 'Amp' has no pin on 'U4'"), 1u) << messages;
        EXPECT_EQ(Count(messages, "'U1'"), 0u) << messages;
        EXPECT_EQ(Count(messages, "'U2'"), 0u) << messages;
        EXPECT_NE(text.find("\n.end\n"), std::string::npos);
    }
}

TEST_F(NetlistTest, NumberedPinsAreWrittenBackWithPortNames)
{
    Read(kPlacedAmp);
    const std::string before = Netlist();
    io::CBlock root(L"Root");
    std::vector<std::shared_ptr<io::CBlock_item>> none;
    design_io::WriteProjectDesigns(project, none, root);
    std::string stored = io::WriteBlockText(root);
    EXPECT_EQ(stored.find("Definition="), std::string::npos) << stored;
    EXPECT_NE(stored.find("Pin('P1', Net='a')"), std::string::npos) << stored;
    EXPECT_NE(stored.find("Pin('P2', Net='b')"), std::string::npos) << stored;
    // The stored text read again gives the same netlist.
    const std::string open = "{ 'Root'\n";
    ASSERT_EQ(stored.rfind(open, 0), 0u);
    stored = stored.substr(open.size(), stored.rfind("} 'Root'") - open.size());
    CDesktop otherDesktop;
    CProject other(L"P");
    otherDesktop.GetProjectTree()->InsertItem(&other, nullptr);
    ReadInto(other, otherDesktop, stored);
    auto& base = dynamic_cast<DesignBase&>(*other.GetDesigns().front());
    AString again;
    dynamic_cast<COrvelSimDesignInstance*>(base.GetDesignInstances().front().get())->BuildInstanceNetlist(again, 0);
    EXPECT_EQ(again.UTF8(), before);
    otherDesktop.GetProjectTree()->RemoveItem(&other);
}

TEST_F(NetlistTest, InstanceParameterValuesAreWrittenAsTheDialectWritesValues)
{
    struct Case {
        const char* prop;  // U1's z0, or none
        const char* line;
    };
    const Case cases[] = {
        {"", "xU1 a b Amp\n"},
        {"Prop('z0', 'Value', '75', Flags=2)", "xU1 a b Amp z0=75\n"},
        {"Prop('z0', 'Text', 'two words', Flags=2)", "xU1 a b Amp z0=\"two words\"\n"},
        // A name no scope knows is written as the expression it is, quoted.
        {"Prop('z0', 'Value', '$vz', Flags=2)", "xU1 a b Amp z0='_$vz'\n"},
        {"Prop('z0', 'Value', '75')", "xU1 a b Amp\n"},  // not flagged: no parameter value
    };
    for (const Case& c : cases) {
        std::string text = kPlacedAmp;
        const std::string from = "Prop('z0', 'Value', '75', Flags=2)";
        text.replace(text.find(from), from.size(), c.prop);
        CDesktop d;
        CProject p(L"P");
        d.GetProjectTree()->InsertItem(&p, nullptr);
        ReadInto(p, d, text);
        AString netlist;
        auto& base = dynamic_cast<DesignBase&>(*p.GetDesigns().front());
        dynamic_cast<COrvelSimDesignInstance*>(base.GetDesignInstances().front().get())->BuildInstanceNetlist(netlist, 0);
        const std::string out = netlist.UTF8();
        EXPECT_NE(out.find(c.line), std::string::npos) << c.prop << "\n" << out;
        EXPECT_NE(out.find("\n.subckt Amp n1 n2 z0=50 \n"), std::string::npos) << out;
        EXPECT_NE(out.find("xU2 mid gnd Amp\n"), std::string::npos) << out;  // the other instance: none
        d.GetProjectTree()->RemoveItem(&p);
    }
}

// A design of another product placed in the design, and a component linked only to a parent
// design: the foreign form of the instance line, with the design's parameters passed on.
TEST_F(NetlistTest, ForeignAndParentInstanceLines)
{
    Read(R"(
{ 'Design'
  name='Top'
  { 'Circuit'
    Name='Top'
    { 'Component'
      ID='U9'
      Pin('1', Net='a')
      Pin('2', Net='b')
      { 'Properties'
        Prop('w', 'Value', '3', Flags=2)
      } 'Properties'
    } 'Component'
    { 'Component'
      ID='L1'
      Parent='Outer stage'
      ReferencePin=true
      Pin('1', Net='a')
      Pin('2', Net='0')
    } 'Component'
  } 'Circuit'
  { 'TarvicCircuit'
    InstanceName='Top'
    ID=1
  } 'TarvicCircuit'
} 'Design'
)");
    HierarchyDesignBase coupler(nullptr, &project, L"Coupler");
    coupler.SetProductName(L"Solver");
    coupler.SetDesktop(&desktop);
    PropList parameters;
    parameters.AddValue(L"w", L"1");
    parameters.AddValue(L"len", L"2");
    coupler.GetSchematic().SetVariableLists(PropList(), PropList(), std::move(parameters));
    auto* foreign = new HierarchyDesignInstanceBase(&coupler, L"U9");
    coupler.AddDesignInstance(foreign);
    Top()->InsertSubDesignInstance(foreign);

    const std::string text = Netlist();
    EXPECT_NE(text.find("FieldSolver:U9 a b Coupler NP=2 DESIGN=\"Coupler\" PARAMS: w=3 w='w' len='len'\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("xL1 a 0 NP=1 DESIGN=\"PARENT:Outer stage\" PARAMS:\n"), std::string::npos) << text;
    EXPECT_EQ(Count(text, ".subckt"), 0u) << text;
    Top()->RemoveSubDesignInstance(foreign);
}

}  // namespace

// A name the netlist would write that holds a line break or another control character stops
// the whole netlist: nothing of it is written, the error names the design, the item and why,
// and the stored name stays as it is. Every kind of line break in every kind of name.
TEST_F(NetlistTest, NamesThatWouldEndTheirStatementStopTheNetlist)
{
    struct Case {
        const char* from;  // a text of kVariables that holds the name
        const char* name;  // the name in it, given the line break after it
        const char* design;
        const char* item;
    };
    const Case cases[] = {
        {"Prop('w', 'Variable'", "w", "Top", "variable"},
        {"Prop('gain', 'Value'", "gain", "Top", "parameter"},
        {"Prop('len', 'Variable'", "len", "Top", "variable"},
        {"Prop('half', 'Value'", "half", "Shunt", "variable"},
        {"Prop('z0', 'Value'", "z0", "Shunt", "parameter"},
        {"Pin('1', Net='in')", "in", "Top", "net"},
        {"Pin('1', Net='p')", "p", "Shunt", "net"},
        {"InstanceName='Top'", "Top", "Top", "instance name"},
        {"ID='R1'", "R1", "Top", "component"},
    };
    // As the project file stores them: escaped line ends, and the separators as they stand.
    const char* const breaks[] = {"\\n", "\\r", "\\r\\n", "\xC2\x85", "\xE2\x80\xA8", "\\t"};
    for (const Case& c : cases)
        for (const char* brk : breaks) {
            std::string text = kVariables;
            std::string changed = c.from;
            const std::string name = c.name;
            changed.replace(changed.find("'" + name + "'") + 1, name.size(), name + brk + ".include evil");
            text.replace(text.find(c.from), std::string(c.from).size(), changed);
            CDesktop d;
            CProject p(L"P");
            d.GetProjectTree()->InsertItem(&p, nullptr);
            ReadInto(p, d, text);
            auto& base = dynamic_cast<DesignBase&>(*p.GetDesigns().front());
            auto* top = dynamic_cast<COrvelSimDesignInstance*>(base.GetDesignInstances().front().get());
            CircuitNetlister netlister(top, nullptr, 0, nullptr);
            const std::string label = std::string(c.from) + " / " + brk;
            EXPECT_EQ(netlister.GetNetlist(), AString()) << label;
            const std::string why = netlister.GetRefusal().UTF8();
            EXPECT_EQ(why.rfind(std::string("Design '") + c.design + "', " + c.item + " '", 0), 0u) << label << ": " << why;
            EXPECT_NE(why.find("cannot be written into the netlist: it holds a line break"), std::string::npos) << why;
            EXPECT_EQ(why.find('\n'), std::string::npos) << why;  // the error itself is one line
            // Posted as an error of the instance; the run's netlist is refused as well.
            bool posted = false;
            for (const auto& m : d.GetMessageHandler()->GetMessages())
                posted = posted || d.GetMessageHandler()->GetMessageText(m.GetMessage()).UTF8() == why;
            EXPECT_TRUE(posted) << label;
            AString run;
            EXPECT_FALSE(top->BuildNetlist(run, 0, nullptr, nullptr, nullptr)) << label;
            EXPECT_TRUE(run.IsEmpty()) << label;
            d.GetProjectTree()->RemoveItem(&p);
        }
    // Ordinary names: the netlist as before, nothing refused.
    Read(kVariables);
    CircuitNetlister netlister(Top(), nullptr, 0, nullptr);
    EXPECT_FALSE(netlister.GetNetlist().IsEmpty());
    EXPECT_TRUE(netlister.GetRefusal().IsEmpty());
}

// A component placed from a definition that gives it no statement, between two nets, refuses
// the netlist, naming it: the circuit would be written without it. One on a single net (a
// ground symbol) joins nothing, and one stored with neither a template nor a definition is
// only told of, as before.
TEST_F(NetlistTest, AComponentBetweenNetsWithoutAStatementRefusesTheNetlist)
{
    Read(R"(
{ 'Design'
  name='Kept'
  { 'Circuit'
    Name='Kept'
    { 'Component'
      ID='G1'
      Definition='ground_earth'
      Pin('n1', Net='0')
    } 'Component'
    { 'Component'
      ID='Bare'
      Pin('1', Net='in')
      Pin('2', Net='out')
    } 'Component'
  } 'Circuit'
  { 'TarvicCircuit'
    InstanceName='Kept'
    ID=1
  } 'TarvicCircuit'
} 'Design'
{ 'Design'
  name='Cut'
  { 'Circuit'
    Name='Cut'
    { 'Component'
      ID='R9'
      Definition='RES_'
      Pin('n1', Net='in')
      Pin('n2', Net='out')
    } 'Component'
  } 'Circuit'
  { 'TarvicCircuit'
    InstanceName='Cut'
    ID=2
  } 'TarvicCircuit'
} 'Design'
)");
    CircuitNetlister kept(Top(0), nullptr, 0, nullptr);
    EXPECT_FALSE(kept.GetNetlist().IsEmpty());
    EXPECT_TRUE(kept.GetRefusal().IsEmpty()) << kept.GetRefusal().UTF8();
    CircuitNetlister cut(Top(1), nullptr, 0, nullptr);
    EXPECT_TRUE(cut.GetNetlist().IsEmpty());
    EXPECT_EQ(cut.GetRefusal(), AString(L"Design 'Cut', component 'R9' has no TarvicNetlist template, though its pins "
                                        L"'n1' and 'n2' are on the nets 'in' and 'out'; its statement is not written"));
    AString run;
    EXPECT_FALSE(Top(1)->BuildNetlist(run, 0, nullptr, nullptr, nullptr));
}

// A component of N-port data is written by the line its data make, whether it holds no
// template (read back, or placed without one) or one its data no longer make; the netlist,
// made again and again, leaves every component's properties as they were.
TEST_F(NetlistTest, NportComponentsAreWrittenFromTheirDataAndKeepTheirProperties)
{
    Read(R"(
{ 'Design'
  name='Top'
  { 'Circuit'
    Name='Top'
    { 'Component'
      ID='N1'
      Pin('1', Net='a')
      Pin('2', Net='0')
      { 'Properties'
        Prop('Data', 'Button', 'data/load.s2p', Flags=0u, Client='NportData')
      } 'Properties'
    } 'Component'
    { 'Component'
      ID='N2'
      Pin('1', Net='b')
      Pin('2', Net='c')
      Pin('3', Net='0')
      { 'Properties'
        Prop('Data', 'Button', 'data/two.s2p', Flags=0u, Client='NportData')
        Prop('TarvicNetlist', 'Text', 'S@ID %0 FQMODEL=old')
      } 'Properties'
    } 'Component'
  } 'Circuit'
  { 'TarvicCircuit'
    InstanceName='Top'
    ID=1
  } 'TarvicCircuit'
} 'Design'
)");
    const ICircuit* circuit = Top()->GetCircuit()->GetICircuit();
    const auto stored = [&] {
        io::CBlock block(L"Components");
        for (size_t i = 0; i < circuit->GetComponentCount(); ++i) circuit->GetComponent(i)->GetProps().WriteToBlock(block);
        return io::WriteBlockText(block);
    };
    const std::string before = stored();
    for (int pass = 0; pass < 2; ++pass) {
        const std::string text = Netlist();
        EXPECT_NE(text.find("\nSN1 a 0 FQMODEL=\"load\" Zo=50\n"), std::string::npos) << text;
        EXPECT_NE(text.find("\nSN2 b c 0 FQMODEL=\"two\" Zo=50\n"), std::string::npos) << text;
        EXPECT_EQ(text.find("FQMODEL=old"), std::string::npos) << text;
        EXPECT_EQ(stored(), before) << pass;
    }
}
