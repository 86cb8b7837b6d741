// Ports as views on their schematic components: reads, the change mechanism with and
// without a command, the display text, the symbol, the product port's sources and
// template, and the port manager's numbering, adding, removing and stored names.
#include <gtest/gtest.h>

#include "module/ComponentValueKinds.h"
#include "module/OrvelSimDesign.h"
#include "netlist/CSPortMgr.h"
#include "netlist/CSSourceMgr.h"
#include "platform/host/core/Assert.h"
#include "platform/host/core/Command.h"
#include "platform/host/design/ProjectDesigns.h"

#include <functional>
#include <string>

namespace {

// A parse failure is reported with EXPECT rather than ASSERT because a gtest ASSERT returns from
// the function without a value, which a function returning a block cannot do. The caller therefore
// still gets the block and its test runs on.
io::CBlock Parse(const std::string& text)
{
    io::CBlock b;
    const io::CBlockReadResult r = io::ReadBlockText(text, b);
    EXPECT_TRUE(r.ok) << r.message;
    return b;
}

// A command that runs a function.
class FnCommand : public BrevixCommand {
public:
    // The tests pass lambdas that capture their locals by reference, so the function has to run
    // while the frame that created it is still alive.
    FnCommand(IProject* project, std::function<bool(BrevixCommand*)> fn) : BrevixCommand(project), m_fn(std::move(fn)) {}
    // The function's result is the command's result: a false here makes Run return false, which
    // the tests use to check refused adds and removals.
    bool DoIt() override { return m_fn(this); }

private:
    std::function<bool(BrevixCommand*)> m_fn;
};

using Props = std::vector<std::pair<const wchar_t*, const wchar_t*>>;

class PortTest : public ::testing::Test {
protected:
    // The project is declared before the design, so it is already constructed when its address
    // goes to the design's constructor. Keep the two members in that order.
    PortTest() : project(L"P"), design(new COrvelSimDesign(nullptr, &project, L"D1", true))
    {
        // From here the project owns the design, so the fixture has no destructor that deletes it.
        project.AddDesign(design);
    }

    // A component on the schematic with one pin on `net` and the given text properties.
    CComponent* Place(const wchar_t* id, const Props& props = {}, const wchar_t* net = L"a")
    {
        // Placing runs outside a command and leaves no undo step. An Undo after it therefore
        // reverts the last Run, and the placed component stays on the schematic.
        CComponent* c = design->GetSchematic().AddComponent(id);
        c->AddPin(L"n1", net);
        for (const auto& [name, text] : props) c->GetProps().AddText(name, text);
        return c;
    }
    // Runs `fn` as one command of the design.
    bool Run(std::function<bool(BrevixCommand*)> fn) { return design->ExecCommand(new FnCommand(&project, std::move(fn))); }
    // Dereferences the manager directly, so a test using it relies on the design having one.
    CCSPortMgr& Ports() { return *design->GetPortMgr(); }
    // The port of a placed component, added (and initialised) in one command.
    CCSPort* AddPort(CComponent* c, bool initialize = true)
    {
        // Filled from inside the command. When the manager gives no port, the lambda returns
        // false, the command fails and the caller gets null, so tests assert on the pointer before
        // using it.
        CCSPort* port = nullptr;
        Run([&](BrevixCommand* cmd) {
            port = Ports().AddPort(c, cmd, initialize);
            return port != nullptr;
        });
        return port;
    }
    // The marker keeps a missing property apart from one that is present with an empty text, which
    // matters where a setter or an undo has to delete rather than clear.
    static AString Text(const IComponent* c, const wchar_t* name)
    {
        const Property* p = c->GetProps().Find(name);
        return p ? p->GetText() : AString(L"<absent>");
    }
    // Port sources of the design's source manager, read from a stored design block.
    void Sources(const std::vector<std::pair<const char*, const char*>>& sources)
    {
        // Two texts grow side by side: the block with one child per source, and the list of the
        // children's names. For {"Vs", "vssin"} the child is 'portsrc_Vs' with the properties
        // Name=Vs and primitive=vssin, and the list gets the entry 'portsrc_Vs'.
        std::string text = "{ 'Design'\n", names;
        for (const auto& [name, primitive] : sources) {
            const std::string item = std::string("portsrc_") + name;
            text += "{ '" + item + "'\n{ 'Properties'\nProp('Name', 'Text', '" + name +
                    "', Flags=0)\nProp('primitive', 'Text', '" + primitive + "', Flags=0)\n} 'Properties'\n} '" +
                    item + "'\n";
            // The first name opens the list without a comma; later ones bring their own separator,
            // giving 'portsrc_Vs', 'portsrc_Is'.
            names += (names.empty() ? "'" : ", '") + item + "'";
        }
        // Written after the loop because the list of names is complete only then. The names must
        // equal those of the child blocks above.
        text += "sourcemgr(" + names + ")\n} 'Design'\n";
        design->GetSourceMgr()->ReadFromBlock(Parse(text));
    }
    std::vector<AString> SourceNames()
    {
        // Keeps the manager's order, since tests compare the whole vector and not just its
        // members.
        std::vector<AString> names;
        for (const CCSSource* s : design->GetSourceMgr()->GetSources()) names.push_back(s->GetName());
        return names;
    }

    // Must stay ahead of the design pointer, whose initialiser uses its address.
    CProject project;
    COrvelSimDesign* design;  // owned by the project
};

}  // namespace

TEST_F(PortTest, ReadsOfTheComponentProperties)
{
    CComponent* c = Place(L"In", {{L"pnum", L"2"},
                                  {L"RefNode", L"0"},
                                  {L"term", L"\"50\":Amp"},
                                  {L"source1", L"V1"},
                                  {L"source2", L""},
                                  {L"Source3", L"V3"},
                                  {L"sourcevalue1", L"sourcevalue1"},
                                  {L"sourceX", L"not a source"},
                                  {L"source4", L"Hidden"}});
    // Setting the flag on the stored property hides source4 without removing it, so the count and
    // the name lookup below must both skip it.
    c->GetProps().Find(L"source4")->SetPropFlag(CCSPort::kFlagPendingDelete);
    COrvelSimPort port(c, design);
    EXPECT_EQ(port.GetName(), AString(L"In"));
    EXPECT_EQ(port.GetPortNumber(), 2);
    // The node is stored as "0" and shown as "Ground"; the static read at the end of this group
    // returns the stored form instead.
    EXPECT_EQ(port.GetRefNodeDisplay(), AString(L"Ground"));
    EXPECT_EQ(port.GetTerm(), AString(L"\"50\":Amp"));
    EXPECT_EQ(port.GetSourceCount(), 2);  // source1 and Source3; the gap does not matter
    EXPECT_EQ(port.GetSourceName(3), AString(L"V3"));
    EXPECT_EQ(port.GetSourceName(4), AString());  // hidden
    // The static reads work from the component alone and need no port object.
    EXPECT_EQ(CCSPort::GetComponentPortNumber(c), 2);
    EXPECT_EQ(CCSPort::GetComponentRefNode(c), AString(L"0"));

    // Texts that are no number read as 0 for both the port number and the symbol flag, and a
    // missing reference node shows as empty rather than as ground.
    CComponent* odd = Place(L"Odd", {{L"pnum", L"x"}, {L"PortSymbol", L"y"}});
    CCSPort oddPort(odd, design);
    EXPECT_EQ(oddPort.GetPortNumber(), 0);
    EXPECT_EQ(oddPort.GetPortSymbolFlag(), 0);
    EXPECT_EQ(oddPort.GetRefNodeDisplay(), AString());
}

TEST_F(PortTest, DisplayTextFromImpedanceAdmittanceAndTerm)
{
    struct Case {
        Props props;
        const char* expected;
    };
    // With no impedance given the text is the default 50 ohm with units. An admittance is
    // inverted: 0.01 + j0.01 has a squared magnitude of 0.0002, so Z = (0.01 - j0.01) / 0.0002 =
    // 50 - j50. A zero admittance gives 1e+30 instead of a division by zero. With ry 0.02 the
    // result is 1 / 0.02 = 50 whatever rz says. A term replaces the impedance text altogether.
    const Case cases[] = {
        {{{L"pnum", L"1"}}, "Z1 = 50ohm + j0ohm"},
        {{{L"pnum", L"2"}, {L"rz", L"25"}, {L"iz", L"-12.5"}}, "Z2 = 25 - j12.5"},
        {{{L"pnum", L"1"}, {L"ry", L"0.01"}, {L"iy", L"0.01"}}, "Z1 = 50 - j50"},
        {{{L"pnum", L"1"}, {L"ry", L"0"}, {L"iy", L"0"}}, "Z1 = 1e+30 + j0"},
        {{{L"pnum", L"1"}, {L"rz", L"75"}, {L"ry", L"0.02"}}, "Z1 = 50 - j0"},  // the admittance wins (X is -0/d)
        {{{L"pnum", L"3"}, {L"rz", L"75"}, {L"term", L"\"P1:D1\""}}, "Z3 = \"P1:D1\""},
    };
    // The counter only makes component names distinct. The number after Z comes from "pnum": the
    // third case is placed as P3 and still reads Z1.
    int i = 0;
    for (const Case& c : cases) {
        CCSPort port(Place(AString::Format(L"P%d", ++i).c_str(), c.props), design);
        EXPECT_EQ(port.GetDisplayText().UTF8(), c.expected);
    }
    // The product port shows no such summary.
    EXPECT_EQ(COrvelSimPort(Place(L"Q"), design).GetDisplayText(), AString());
}

TEST_F(PortTest, SettersWithACommandAreOneUndoStep)
{
    CComponent* c = Place(L"P1", {{L"pnum", L"1"}, {L"RefNode", L"n5"}});
    // Built straight on the component without the port manager, which is enough for setters that
    // work on the component's properties.
    CCSPort port(c, design);
    ASSERT_TRUE(Run([&](BrevixCommand* cmd) {
        port.SetRefNode(L"ground", cmd);
        port.SetTerm(L"P1", false, cmd);
        port.SetPortNumber(4, cmd);
        return true;
    }));
    // The word "ground" is stored as "0", in the same form a component read from a block would
    // carry.
    EXPECT_EQ(Text(c, L"RefNode"), AString(L"0"));
    // One SetTerm call writes two properties: the plain name in "RefImpedance" and the quoted name
    // with the design's name, "P1:D1", in "term". Both have to come and go together.
    EXPECT_EQ(Text(c, L"RefImpedance"), AString(L"P1"));
    EXPECT_EQ(Text(c, L"term"), AString(L"\"P1:D1\""));
    EXPECT_EQ(Text(c, L"pnum"), AString(L"4"));
    EXPECT_TRUE(c->GetProps().Find(L"pnum")->TestPropFlag(CCSPort::kFlagChanged));

    // A single Undo must revert the three setters, because they shared one command. Properties
    // that did not exist before become absent again, not empty.
    ASSERT_TRUE(design->Undo());
    EXPECT_EQ(Text(c, L"RefNode"), AString(L"n5"));
    EXPECT_EQ(Text(c, L"RefImpedance"), AString(L"<absent>"));
    EXPECT_EQ(Text(c, L"term"), AString(L"<absent>"));
    EXPECT_EQ(Text(c, L"pnum"), AString(L"1"));
    ASSERT_TRUE(design->Redo());
    EXPECT_EQ(Text(c, L"term"), AString(L"\"P1:D1\""));

    // An empty text deletes; an empty reference node with none there changes nothing.
    ASSERT_TRUE(Run([&](BrevixCommand* cmd) {
        port.SetTerm(L"", false, cmd);
        port.SetRefNode(L"", cmd);
        port.SetRefNode(L"", cmd);
        return true;
    }));
    EXPECT_EQ(Text(c, L"RefImpedance"), AString(L"<absent>"));
    EXPECT_EQ(Text(c, L"term"), AString(L"<absent>"));
    EXPECT_EQ(Text(c, L"RefNode"), AString(L"<absent>"));
}

TEST_F(PortTest, EditCopyKeepsChangesPending)
{
    CComponent* c = Place(L"P1", {{L"pnum", L"1"}, {L"rz", L"75"}, {L"iz", L"5"}});
    CCSPort committed(c, design);
    // The clone is an edit copy. Given a null command, its changes collect in a list of pending
    // records while the component keeps its state, and its reads see the component through those
    // records.
    std::unique_ptr<CCSPort> copy(committed.Clone());
    ASSERT_TRUE(copy && copy->IsEditing());

    copy->DeleteProperty(L"rz", nullptr);
    // Both start at 90 so that a value left untouched would show. With "rz" pending deletion the
    // resistance comes back invalid while the reactance is read from "iz".
    Value r(90), x(90);
    EXPECT_TRUE(copy->GetImpedanceValues(r, x));  // from "iz" alone
    EXPECT_FALSE(r.IsValid());
    EXPECT_EQ(x.GetValue(), 5.0);
    EXPECT_EQ(Text(c, L"rz"), AString(L"75"));  // the component is untouched
    // Pending changes belong to the copy, so another port on the same component still finds the
    // property.
    EXPECT_TRUE(committed.FindProperty(L"rz"));

    // A name whose deletion is pending is still there: adding it adds nothing.
    EXPECT_EQ(copy->AddTextProperty(L"rz", L"10", nullptr), nullptr);
    // The refused add must also leave the deletion in place, so the property stays hidden.
    EXPECT_EQ(copy->FindProperty(L"rz"), nullptr);
    EXPECT_TRUE(copy->ChangeProperty(L"pnum", L"3", nullptr));
    // Changing needs an existing property; a missing name is refused and leaves no record behind,
    // which the count of two below relies on.
    EXPECT_FALSE(copy->ChangeProperty(L"absent", L"3", nullptr));
    EXPECT_EQ(copy->GetPortNumber(), 3);
    EXPECT_EQ(committed.GetPortNumber(), 1);
    // The template text is held apart from the property records: it can be read back at once but
    // does not raise the number of pending changes.
    copy->SetNetlistTemplate(L"TarvicNetlist", L"R1 %0 0", nullptr);
    EXPECT_EQ(copy->GetPendingTemplateText(), AString(L"R1 %0 0"));
    // Fatal on purpose, since the next two lines index into the list. The records are the deletion
    // of "rz" and the change of "pnum", in the order they were made; the refused add and the
    // refused change are not among them.
    ASSERT_EQ(copy->GetPendingChanges().size(), 2u);
    EXPECT_EQ(copy->GetPendingChanges()[0].flags, PropChange::kDeleted);
    EXPECT_EQ(copy->GetPendingChanges()[1].flags, PropChange::kValueChanged);

    // Applied as one step, the pending records give the edited state.
    ASSERT_TRUE(Run([&](BrevixCommand* cmd) {
        // Hands the collected records to the component's list under one command, which is the
        // point where the edits become real and undoable.
        c->GetProps().ChangeAllProps(copy->GetPendingChanges(), cmd, 1);
        return true;
    }));
    EXPECT_EQ(Text(c, L"rz"), AString(L"<absent>"));
    EXPECT_EQ(Text(c, L"pnum"), AString(L"3"));
    // The copy is released before the Undo to show that restoring "rz" does not depend on the edit
    // copy still existing.
    copy.reset();
    ASSERT_TRUE(design->Undo());
    EXPECT_EQ(Text(c, L"rz"), AString(L"75"));
}

TEST_F(PortTest, ImpedanceTextsBecomeValuesAndButtonIsBound)
{
    // The template property edited below is named by this type name followed by "Netlist", so the
    // name and the property in Place have to match.
    design->SetDesignTypeName(L"Tarvic Circuit");
    CComponent* c = Place(L"P1", {{L"rz", L"25"}, {L"iy", L"0.5"},
                                  {L"Tarvic CircuitNetlist", L"PORT %0 &($=#)^(Name,pnum)"}});
    CCSPort port(c, design);
    ASSERT_TRUE(Run([&](BrevixCommand* cmd) {
        // Conversion replaces a text property by a value property of the same name, hence the
        // casts below. The unit follows the quantity: impedance parts get ohms, admittance parts
        // siemens.
        port.ConvertImpedanceTextsToValues(cmd);
        port.AttachEditPortButton(cmd);
        return true;
    }));
    auto* rz = dynamic_cast<ValueProp*>(c->GetProps().Find(L"rz"));
    ASSERT_NE(rz, nullptr);
    EXPECT_EQ(rz->GetDefaultUnits(), Units::kOhm);
    auto* iy = dynamic_cast<ValueProp*>(c->GetProps().Find(L"iy"));
    ASSERT_NE(iy, nullptr);
    EXPECT_EQ(iy->GetDefaultUnits(), Units::kSiemens);
    // The two names go to the front of the list in the ^(...) part, ahead of the names already
    // there, and the rest of the template is unchanged.
    EXPECT_EQ(Text(c, L"Tarvic CircuitNetlist"), AString(L"PORT %0 &($=#)^(PortSymbol,EditPort,Name,pnum)"));
    auto* button = dynamic_cast<ButtonProp*>(c->GetProps().Find(L"EditPort"));
    ASSERT_NE(button, nullptr);
    // The label comes from the button's client, so this also checks that a callback was attached
    // along with the property.
    EXPECT_EQ(button->GetButtonClient()->GetButtonText(button), AString(L"Edit"));

    // Binding again keeps the template; a button whose port is gone does nothing.
    CCSPort other(c, design);
    // A second port object binds on the same component. The names must not be inserted into the
    // template twice.
    ASSERT_TRUE(Run([&](BrevixCommand* cmd) {
        other.AttachEditPortButton(cmd);
        return true;
    }));
    EXPECT_EQ(Text(c, L"Tarvic CircuitNetlist"), AString(L"PORT %0 &($=#)^(PortSymbol,EditPort,Name,pnum)"));
    PropList orphan;
    {
        // The inner scope destroys the port while its callback lives on in the outer list, so the
        // callback has to notice that its port is gone.
        CCSPort gone(c, design);
        orphan.Add(std::make_unique<ButtonProp>(L"EditPort", std::make_unique<CCSPort::CBtnCallback>(&gone)));
    }
    // A static cast is enough here because the list was filled with a ButtonProp just above.
    auto* orphanButton = static_cast<ButtonProp*>(orphan.Find(L"EditPort"));
    // The click must return null instead of reaching for the destroyed port.
    EXPECT_EQ(orphanButton->GetButtonClient()->OnClickButton(orphanButton), nullptr);
}

TEST_F(PortTest, SymbolFollowsSourcesAndReferenceNode)
{
    // The primitive decides the kind of symbol, so one voltage and one current source are defined;
    // the port properties below refer to them by name.
    Sources({{"Vs", "vssin"}, {"Is", "issin"}});
    struct Case {
        Props props;
        const char* symbol;
    };
    // A symbol flag of 0 gives the default symbol whatever the sources are. With the flag at 1,
    // the first source picks the kind, a second one adds "n", and a reference node other than
    // ground adds "_ref". So Vs, Is and node r give port_vsourcen_ref, while node "0" adds
    // nothing.
    const Case cases[] = {
        {{{L"PortSymbol", L"1"}}, "port_term"},
        {{{L"PortSymbol", L"1"}, {L"RefNode", L"0"}}, "port_term"},
        {{{L"PortSymbol", L"1"}, {L"RefNode", L"gnd2"}}, "port_term_ref"},
        {{{L"PortSymbol", L"1"}, {L"source1", L"Is"}}, "port_isource"},
        {{{L"PortSymbol", L"1"}, {L"source1", L"Vs"}, {L"source2", L"Is"}, {L"RefNode", L"r"}}, "port_vsourcen_ref"},
        {{{L"PortSymbol", L"0"}, {L"source1", L"Vs"}}, "defaultinterfaceport"},
    };
    int i = 0;
    for (const Case& c : cases) {
        CComponent* comp = Place(AString::Format(L"P%d", ++i).c_str(), c.props);
        CCSPort port(comp, design);
        ASSERT_TRUE(Run([&](BrevixCommand* cmd) {
            port.UpdateSymbol(cmd);
            return true;
        }));
        // Fatal, because the next line dereferences the definition.
        ASSERT_NE(comp->GetDefinition(), nullptr);
        EXPECT_EQ(comp->GetDefinition()->GetDefName().UTF8(), c.symbol);
        // The newest notice is the one this update raised. It names the default symbol as the
        // previous one although the component had no definition set, as the null after the Undo
        // below shows.
        const auto& notice = design->GetSchematic().GetDefinitionNotices().back();
        EXPECT_EQ(notice.component, comp->GetInstanceName());
        EXPECT_EQ(notice.previous, AString(L"defaultinterfaceport"));
    }
    // Undo gives the component its previous definition back.
    const IComponent* last = design->GetSchematic().FindComponent(L"P6");
    // P6 was the last case of the loop, so its symbol update is the last command and the one this
    // Undo reverts.
    ASSERT_TRUE(design->Undo());
    EXPECT_EQ(last->GetDefinition(), nullptr);

    // An unknown first source is reported and leaves the symbol as it is.
    brv::ScopedAssertCapture asserts;
    CComponent* unknown = Place(L"U", {{L"PortSymbol", L"1"}, {L"source1", L"Nope"}});
    CCSPort port(unknown, design);
    // Runs without a command, so nothing needs undoing. The capture object keeps the expected
    // assertion for the check that follows.
    port.UpdateSymbol(nullptr);
    EXPECT_TRUE(asserts.Has("pSrc"));
    EXPECT_EQ(unknown->GetDefinition(), nullptr);
}

TEST_F(PortTest, ProductTemplates)
{
    Sources({{"V1", "vssin"}, {"V2", "vsdc"}, {"I1", "issin"}, {"Q1", "vssiq"}});
    // Cuts the fixed beginning off the product's own template by length and keeps the remainder,
    // so the expected texts do not repeat it. The first case puts both halves together again and
    // so also proves the beginning.
    const std::string lp = COrvelSimPort::GetPortTemplateNoSource().UTF8().substr(
        std::string("R@InterfacePort %0 ?RefNode(@RefNode):( %1 ) PORTNUM=@pnum ").size());
    const std::string statement = ".PORT %0 ?RefNode(@RefNode):( %1 ) @pnum R@InterfacePort";
    struct Case {
        Props props;
        std::string expected;
    };
    const Case cases[] = {
        {{}, "R@InterfacePort %0 ?RefNode(@RefNode):( %1 ) PORTNUM=@pnum " + lp + "\n" + statement},
        {{{L"source1", L"V1"}, {L"source2", L"V2"}},
         "R@InterfacePort %0 %_0 PORTNUM=@pnum " + lp + "\nV@source1 %_0 %_1 @sourcevalue1 \n" +
             "V@source2 %_1 ?RefNode(@RefNode):( %1 ) @sourcevalue2 \n" + statement + " NSRC=@NSRC"},
        {{{L"source1", L"I1"}, {L"source2", L"V1"}},
         "R@InterfacePort %0 0 PORTNUM=@pnum " + lp + "\nI@source1 %0 0 @sourcevalue1 \nI@source2 %0 0 @sourcevalue2 \n" +
             statement + " NSRC=@NSRC"},
        {{{L"source1", L"Q1"}},
         "R@InterfacePort %0 %_0 PORTNUM=@pnum " + lp + "\nA@source1 %_0 ?RefNode(@RefNode):( %1 ) @sourcevalue1 \n" +
             statement + " NSRC=@NSRC"},
        {{{L"source1", L"Gone"}},
         "R@InterfacePort %0 %_0 PORTNUM=@pnum " + lp + "\n@source1 %_0 ?RefNode(@RefNode):( %1 ) @sourcevalue1 \n" +
             statement + " NSRC=@NSRC"},
        {{{L"noise", L"1"}, {L"noisefile", L"n.dat"}},
         "R@InterfacePort %0 ?RefNode(@RefNode):( %1 ) PORTNUM=@pnum " + lp +
             "noise=@noise noisetemp=@noisetemp noisedata\n" + statement},
        {{{L"noise", L"1"}},
         "R@InterfacePort %0 ?RefNode(@RefNode):( %1 ) PORTNUM=@pnum " + lp + "noise=@noise noisetemp=@noisetemp \n" +
             statement},
    };
    int i = 0;
    for (const Case& c : cases) {
        // The port is not added to the manager, so the template is built purely from the
        // properties placed for this case.
        COrvelSimPort port(Place(AString::Format(L"P%d", ++i).c_str(), c.props), design);
        AString text;
        port.BuildNetlistTemplate(text);
        EXPECT_EQ(text.UTF8(), c.expected) << i;
    }
}

TEST_F(PortTest, ReadPortsKeepATemplateWithSourcesSwitchedOff)
{
    Sources({{"V1", "vssin"}, {"V2", "vsdc"}, {"V3", "vsdc"}});
    const AString head = COrvelSimPort::GetPortTemplateSeriesSources() + L"\n";
    const AString tail = COrvelSimPort::GetPortStatementTemplate() + L" NSRC=@NSRC";
    // One driven source out of three: source2 alone runs from %_0 to the reference, in the form a
    // template has when the other two are switched off.
    const AString second = head + L"V@source2 %_0 ?RefNode(@RefNode):( %1 ) @sourcevalue2 \n" + tail;
    struct Case {
        const char* what;
        const wchar_t* nsrc;
        AString stored;
        bool kept;
    };
    // A stored template survives when NSRC is below the number of attached sources, equals the
    // number of sources the template drives, and the keys it holds are attached. The first case
    // has NSRC 1 and one line for source2. The second claims 3 against one line, the third drives
    // source7, which the component lacks, and the last has three of three, so even the text "old"
    // is replaced.
    const Case cases[] = {
        {"one of three driven", L"1", second, true},
        {"a count that does not match", L"3", second, false},
        {"a source that is not attached", L"1", head + L"V@source7 %_0 0 @sourcevalue7 \n" + tail, false},
        {"all driven is built again", L"3", L"old", false},
    };
    int i = 0;
    for (const Case& c : cases) {
        CComponent* comp = Place(AString::Format(L"R%d", ++i).c_str(),
                                 {{L"source1", L"V1"}, {L"source2", L"V2"}, {L"source3", L"V3"}, {L"NSRC", c.nsrc},
                                  {L"TarvicNetlist", c.stored.c_str()}});
        // Passes false for initialising, as for a port that comes with stored properties, so what
        // happens to the template is decided by the stored text and count.
        AddPort(comp, false);
        const AString now = Text(comp, L"TarvicNetlist");
        EXPECT_EQ(now == c.stored, c.kept) << c.what;
        if (!c.kept) {
            // A rebuilt template holds the whole chain: source1 starts at %_0, source2 at %_1, and
            // source3 runs from %_2 to the reference.
            EXPECT_TRUE(now.Contains(L"V@source3 %_2 ?RefNode")) << c.what;
        }
    }
    // The key test takes whole keys.
    EXPECT_TRUE(COrvelSimPort::TemplateHoldsSourceKey(L"V@source1 %_0", 1));
    // "source10" begins with "source1", so a plain substring search would wrongly find source 1
    // here.
    EXPECT_FALSE(COrvelSimPort::TemplateHoldsSourceKey(L"V@source10 %_0", 1));
    // The value placeholder carries the same number but is a different key and does not count as a
    // driven source.
    EXPECT_FALSE(COrvelSimPort::TemplateHoldsSourceKey(L"@sourcevalue1", 1));
}

TEST_F(PortTest, ProductSourcesStayNumberedWithoutGaps)
{
    CComponent* c = Place(L"P1", {{L"source1", L"A"}, {L"source2", L"B"}, {L"source3", L"C"},
                                  {L"sourcevalue1", L"sourcevalue1"}, {L"sourcevalue2", L"sourcevalue2"},
                                  {L"sourcevalue3", L"sourcevalue3"}, {L"NSRC", L"3"}});
    COrvelSimPort port(c, design);
    ASSERT_TRUE(Run([&](BrevixCommand* cmd) {
        // Removing the first source moves the others down: B goes from 2 to 1 and C from 3 to 2,
        // then the freed last place is deleted and NSRC drops to 2.
        port.RemoveSource(1, cmd);
        return true;
    }));
    EXPECT_EQ(Text(c, L"source1"), AString(L"B"));
    EXPECT_EQ(Text(c, L"source2"), AString(L"C"));
    EXPECT_EQ(Text(c, L"source3"), AString(L"<absent>"));
    // The placeholder goes with the last place, not with the first, since the text of a
    // placeholder is its own numbered name and stays right for places 1 and 2.
    EXPECT_EQ(Text(c, L"sourcevalue3"), AString(L"<absent>"));
    EXPECT_EQ(Text(c, L"NSRC"), AString(L"2"));
    ASSERT_TRUE(design->Undo());
    EXPECT_EQ(Text(c, L"source1"), AString(L"A"));
    EXPECT_EQ(Text(c, L"NSRC"), AString(L"3"));

    // On an edit copy the same removal brings the hidden names back as they are renumbered.
    std::unique_ptr<CCSPort> copy(port.Clone());
    ASSERT_NE(copy, nullptr);
    // A is kept, C moves from place 3 to 2, and place 3 is hidden by a pending deletion, so its
    // name reads as empty.
    copy->RemoveSource(2, nullptr);
    EXPECT_EQ(copy->GetSourceCount(), 2);
    EXPECT_EQ(copy->GetSourceName(1), AString(L"A"));
    EXPECT_EQ(copy->GetSourceName(2), AString(L"C"));
    EXPECT_EQ(copy->GetSourceName(3), AString());
    ASSERT_TRUE(Run([&](BrevixCommand* cmd) {
        // Applying the records must lead the component to the state the edit copy already showed,
        // including the lowered NSRC.
        c->GetProps().ChangeAllProps(copy->GetPendingChanges(), cmd, 1);
        return true;
    }));
    EXPECT_EQ(Text(c, L"source2"), AString(L"C"));
    EXPECT_EQ(Text(c, L"source3"), AString(L"<absent>"));
    EXPECT_EQ(Text(c, L"NSRC"), AString(L"2"));

    // A stored port with several gaps is numbered 1 .. n when it is added.
    CComponent* gaps = Place(L"G", {{L"source1", L"A"}, {L"source4", L"B"}, {L"sourcevalue4", L"sourcevalue4"},
                                    {L"source6", L"C"}});
    // Even with initialising off, adding renumbers the sources: 1, 4 and 6 become 1, 2 and 3 in
    // their existing order.
    ASSERT_NE(AddPort(gaps, false), nullptr);
    EXPECT_EQ(Text(gaps, L"source2"), AString(L"B"));
    EXPECT_EQ(Text(gaps, L"source3"), AString(L"C"));
    // C was stored without a placeholder, so this one is created under its new number.
    EXPECT_EQ(Text(gaps, L"sourcevalue3"), AString(L"sourcevalue3"));
    for (const wchar_t* gone : {L"source4", L"sourcevalue4", L"source6"}) EXPECT_EQ(Text(gaps, gone), AString(L"<absent>"));
    // The component carried no NSRC; the count is written as part of the same renumbering.
    EXPECT_EQ(Text(gaps, L"NSRC"), AString(L"3"));

    // A new placeholder gets the flags 3 and 5.
    COrvelSimPort fresh(Place(L"P2"), design);
    // The component has no sources yet, so setting the first name has to create the placeholder
    // beside it.
    ASSERT_TRUE(Run([&](BrevixCommand* cmd) {
        fresh.SetSourceName(1, L"V9", cmd);
        return true;
    }));
    const Property* placeholder = design->GetSchematic().FindComponent(L"P2")->GetProps().Find(L"sourcevalue1");
    ASSERT_NE(placeholder, nullptr);
    EXPECT_TRUE(placeholder->TestPropFlag(3) && placeholder->TestPropFlag(5) && placeholder->TestPropFlag(1));
}

TEST_F(PortTest, NoiseSettings)
{
    CComponent* c = Place(L"P1");
    COrvelSimPort port(c, design);
    ASSERT_TRUE(Run([&](BrevixCommand* cmd) {
        port.SetNoiseEnabled(false, cmd);  // adds nothing
        // The entered text is kept with its unit in "noisetemporig", while "noisetemp" gets the
        // bare number in Celsius for the netlist.
        port.SetNoiseTemperature(L"16.85cel", cmd);
        return true;
    }));
    EXPECT_EQ(Text(c, L"noise"), AString(L"<absent>"));
    EXPECT_EQ(Text(c, L"noisetemporig"), AString(L"16.85cel"));
    EXPECT_EQ(Text(c, L"noisetemp"), AString(L"16.85"));
    // Setting a temperature does not switch the noise on.
    EXPECT_FALSE(port.IsNoiseEnabled());
    PropList list;
    // A list apart from any component, as the source of the copy; the copy back into another empty
    // list below closes the circle.
    list.AddText(L"noisefile", L"n.dat");
    ASSERT_TRUE(Run([&](BrevixCommand* cmd) {
        port.SetNoiseEnabled(true, cmd);
        port.CopyNoiseDataFrom(list, cmd);
        return true;
    }));
    EXPECT_TRUE(port.IsNoiseEnabled());
    EXPECT_TRUE(port.HasNoiseData());
    PropList out;
    port.CopyNoiseDataTo(out);
    EXPECT_EQ(out.Find(L"noisefile")->GetText(), AString(L"n.dat"));
}

// The noise is one setting on every route that changes the component's list: a text handed
// for one of its properties (as the property editor and the steps hand them) sets the others
// from it in the same undoable step, and the template's noise part follows the switch.
TEST_F(PortTest, NoiseSettingFollowsAnyOfItsProperties)
{
    CComponent* c = Place(L"P1");
    // Initialised on purpose: the template it writes is the text whose noise part the following
    // changes switch in and out.
    ASSERT_NE(AddPort(c), nullptr);
    PropList& list = c->GetProps();
    const auto change = [&](const wchar_t* name, const wchar_t* text) {
        // The change record points at this local property, so it must live until Run has returned.
        const TextProp given(name, text);
        return Run([&](BrevixCommand* cmd) {
            // The record's kind depends on whether the list already holds the name, so the same
            // helper serves the first setting of a property and later changes to it.
            list.ChangeAllProps({PropChange(name, &given, list.Find(name) ? PropChange::kValueChanged : PropChange::kAdded)},
                                cmd);
            return true;
        });
    };
    const auto templateText = [&] { return Text(c, L"TarvicNetlist"); };
    // Taken before any noise property exists. It is the base for the expected texts and the exact
    // text that must return when the switch goes off.
    const AString off = templateText();
    EXPECT_EQ(off.Find(L"noise="), -1);

    // The switch on without a temperature: the dialog's temperature, and the statement's part.
    ASSERT_TRUE(change(L"noise", L"1"));
    EXPECT_EQ(Text(c, L"noisetemporig"), COrvelSimPort::GetDefaultNoiseTemperature());
    EXPECT_EQ(Text(c, L"noisetemp"), AString(L"16.85"));
    EXPECT_EQ(templateText(), COrvelSimPort::TemplateWithNoisePart(off, true, false));
    // The blank before the line end belongs to the form without a noise table; with one, the word
    // noisedata stands there.
    EXPECT_NE(templateText().Find(L"noise=@noise noisetemp=@noisetemp \n"), -1);

    // The temperature as entered sets the written one; the written one alone (Celsius
    // unless it names a unit) sets the entered one.
    ASSERT_TRUE(change(L"noisetemporig", L"250"));
    // A bare number entered here counts as kelvin: 250 - 273.15 = -23.15 in Celsius.
    EXPECT_EQ(Text(c, L"noisetemp"), AString(L"-23.15"));
    ASSERT_TRUE(change(L"noisetemp", L"10"));
    // A bare number in the written property counts as Celsius, so the entered one gets the unit
    // spelled out. Without it, 10 would later be read as kelvin.
    EXPECT_EQ(Text(c, L"noisetemporig"), AString(L"10cel"));
    EXPECT_EQ(Text(c, L"noisetemp"), AString(L"10"));
    ASSERT_TRUE(change(L"noisetemp", L"300kel"));
    EXPECT_EQ(Text(c, L"noisetemporig"), AString(L"300kel"));
    // The unit given wins: 300 - 273.15 = 26.85. The entered property keeps the text 300kel, and
    // the written one is normalised to Celsius.
    EXPECT_EQ(Text(c, L"noisetemp"), AString(L"26.85"));
    // A table puts its marker in; the switch off takes the part out; undo brings it back.
    ASSERT_TRUE(change(L"noisedata", L"1e9,1e-20"));
    EXPECT_EQ(templateText(), COrvelSimPort::TemplateWithNoisePart(off, true, true));
    ASSERT_TRUE(change(L"noise", L"0"));
    // Compares the whole template, so switching off must leave no trace such as an extra blank.
    EXPECT_EQ(templateText(), off);
    ASSERT_TRUE(design->GetCommandProcessor().Undo());
    // The template change belonged to the same command as the switch, so one Undo restores the
    // noise part together with its table marker.
    EXPECT_EQ(templateText(), COrvelSimPort::TemplateWithNoisePart(off, true, true));
    // A switch that is neither is refused by the list's check.
    EXPECT_FALSE(list.CheckText(L"noise", L"2").IsEmpty());
    EXPECT_TRUE(list.CheckText(L"noise", L"0").IsEmpty());
    // A template of another form is left as it is.
    EXPECT_EQ(COrvelSimPort::TemplateWithNoisePart(L"X %0 %1", true, false), AString(L"X %0 %1"));
}

TEST_F(PortTest, NumberingRules)
{
    struct Case {
        std::vector<const wchar_t*> numbers;
        bool complete;
        int nextFree;
        std::vector<const wchar_t*> byNumber;
    };
    // Complete means the numbers run from 1 without gaps or duplicates, which an empty list
    // fulfils. With 1, 2, 4 the next free number is the gap, 3; with 1 to 3 it is 4. Two ports
    // numbered 1 are incomplete, keep the order they were added in, and leave 2 free. The text x
    // reads as 0, so that port sorts ahead of number 1 and makes the list incomplete.
    const Case cases[] = {
        {{}, true, 1, {}},
        {{L"1", L"2", L"4"}, false, 3, {L"A", L"B", L"C"}},
        {{L"2", L"1", L"3"}, true, 4, {L"B", L"A", L"C"}},
        {{L"1", L"1"}, false, 2, {L"A", L"B"}},
        {{L"x", L"1"}, false, 2, {L"A", L"B"}},
    };
    for (const Case& c : cases) {
        // A design per case, so ports and numbers of earlier cases cannot influence the next one.
        COrvelSimDesign* d = new COrvelSimDesign(nullptr, &project, L"N", true);
        project.AddDesign(d);
        InitialReadCommand cmd;
        const wchar_t* names[] = {L"A", L"B", L"C"};
        for (size_t i = 0; i < c.numbers.size(); ++i) {
            CComponent* comp = d->GetSchematic().AddComponent(names[i]);
            comp->GetProps().AddText(L"pnum", c.numbers[i]);
            // Initialising is off so that the numbers stay as given, duplicates and unreadable
            // ones included.
            ASSERT_NE(d->GetPortMgr()->AddPort(comp, &cmd, false), nullptr);
        }
        std::vector<CCSPort*> sorted;
        // The sorted list is filled even when the result is false, which the comparison below
        // depends on.
        EXPECT_EQ(d->GetPortMgr()->GetPortsByNumber(sorted), c.complete);
        EXPECT_EQ(d->GetPortMgr()->GetNextFreePortNumber(), c.nextFree);
        std::vector<AString> got, expected(c.byNumber.begin(), c.byNumber.end());
        for (const CCSPort* p : sorted) got.push_back(p->GetName());
        EXPECT_EQ(got, expected);
    }
}

TEST_F(PortTest, AddingPorts)
{
    CComponent* plain = Place(L"P1");
    CComponent* withRz = Place(L"P2", {{L"rz", L"75"}});
    CCSPort* p1 = AddPort(plain);
    CCSPort* p2 = AddPort(withRz);
    ASSERT_TRUE(p1 && p2);
    EXPECT_NE(dynamic_cast<COrvelSimPort*>(p1), nullptr);
    // Start values differ from the expected 50 and 0, so a call that wrote nothing would be
    // noticed.
    double r = 0, x = 1;
    EXPECT_TRUE(p1->GetImpedance(r, x));
    EXPECT_EQ(r, 50.0);
    EXPECT_EQ(x, 0.0);
    EXPECT_TRUE(p2->GetImpedance(r, x));
    EXPECT_EQ(r, 75.0);
    // An impedance already begun by "rz" is left alone: the defaults are not mixed in, and no "iz"
    // is added.
    EXPECT_EQ(Text(withRz, L"iz"), AString(L"<absent>"));
    EXPECT_EQ(p1->GetPortNumber(), 1);
    EXPECT_EQ(p2->GetPortNumber(), 2);
    EXPECT_EQ(Text(plain, L"TarvicNetlist"), COrvelSimPort::GetNoSourcePortTemplate());
    EXPECT_NE(dynamic_cast<ButtonProp*>(plain->GetProps().Find(L"EditPort")), nullptr);

    // The product manager adds nothing for a component that has a port.
    EXPECT_FALSE(Run([&](BrevixCommand* cmd) { return Ports().AddPort(plain, cmd, true) != nullptr; }));
    EXPECT_EQ(Ports().GetPorts().size(), 2u);
    // The find returns an iterator, so the difference gives the index, and p2 finds P2 because
    // case is ignored. The name check on the next line ignores case too.
    EXPECT_EQ(Ports().FindPortByName(L"p2") - Ports().GetPorts().begin(), 1);
    EXPECT_FALSE(Ports().IsNameFree(L"p1"));
    EXPECT_TRUE(Ports().IsNameFree(L"P3"));

    // Undo takes the port out and its properties back; redo puts the same object back.
    ASSERT_TRUE(design->Undo());
    EXPECT_EQ(Ports().GetPorts().size(), 1u);
    EXPECT_EQ(Text(withRz, L"pnum"), AString(L"<absent>"));
    ASSERT_TRUE(design->Redo());
    ASSERT_EQ(Ports().GetPorts().size(), 2u);
    // Compares pointers, so redo has to reinsert the object created by the first add; pointers
    // held elsewhere then stay usable across undo and redo.
    EXPECT_EQ(Ports().GetPorts()[1], p2);
    EXPECT_EQ(Text(withRz, L"pnum"), AString(L"2"));

    // An undone add that a new command replaces deletes its port.
    ASSERT_TRUE(design->Undo());
    CCSPort* p3 = AddPort(Place(L"P3"));
    ASSERT_NE(p3, nullptr);
    // Number 2 became free when the add of P2 was undone, so the new port takes it.
    EXPECT_EQ(p3->GetPortNumber(), 2);
}

namespace {

// The generic manager: ports of the generic class, no editor.
class GenericPortMgr : public CCSPortMgr {
public:
    using CCSPortMgr::CCSPortMgr;
    int EditPort(CCSPort*) override { return 0; }
};

}  // namespace

TEST_F(PortTest, GenericManagerReturnsTheExistingPort)
{
    // A manager separate from the design's own, so the ports added here do not show up in the
    // design's list.
    GenericPortMgr mgr(design);
    InitialReadCommand cmd;
    CComponent* c = Place(L"P1");
    CCSPort* first = mgr.AddPort(c, &cmd, true);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(dynamic_cast<COrvelSimPort*>(first), nullptr);
    // The generic manager hands back the port that the component already has, whereas the product
    // manager gives null in that case.
    EXPECT_EQ(mgr.AddPort(c, &cmd, true), first);
    EXPECT_EQ(mgr.GetPorts().size(), 1u);
    EXPECT_EQ(first->GetPortNumber(), 1);
    // Initialising numbers the port but writes no netlist template; that part belongs to the
    // product's port class.
    EXPECT_EQ(Text(c, L"TarvicNetlist"), AString(L"<absent>"));

    // Without a command the port is reported and kept.
    brv::ScopedAssertCapture asserts;
    EXPECT_NE(mgr.AddPort(Place(L"P2"), nullptr, false), nullptr);
    EXPECT_TRUE(asserts.Has("cmd"));
    EXPECT_EQ(mgr.GetPorts().size(), 2u);
}

TEST_F(PortTest, RemovingAPortRemovesItsSourcesInOneCommand)
{
    Sources({{"V1", "vssin"}, {"V2", "vsdc"}, {"Other", "vsdc"}});
    CComponent* c = Place(L"P1", {{L"source1", L"V1"}, {L"source2", L"V2"}});
    CCSPort* port = AddPort(c);
    ASSERT_NE(port, nullptr);
    // Remembered so that the next check can show that port and sources were removed in one undo
    // step rather than one step per source.
    const size_t undoBefore = design->GetCommandProcessor().GetUndoCount();
    ASSERT_TRUE(Run([&](BrevixCommand* cmd) { return Ports().RemovePort(L"p1", cmd); }));
    EXPECT_EQ(design->GetCommandProcessor().GetUndoCount(), undoBefore + 1);
    EXPECT_TRUE(Ports().GetPorts().empty());
    // V1 and V2 go because the port names them; Other is not named by it and stays.
    EXPECT_EQ(SourceNames(), std::vector<AString>{L"Other"});
    ASSERT_TRUE(design->Undo());
    // The same port object returns, not a new one built from the component.
    EXPECT_EQ(Ports().GetPorts(), std::vector<CCSPort*>{port});
    EXPECT_EQ(SourceNames().size(), 3u);
    ASSERT_TRUE(design->Redo());
    EXPECT_TRUE(Ports().GetPorts().empty());
    // With the port gone the removal returns false and the command fails.
    EXPECT_FALSE(Run([&](BrevixCommand* cmd) { return Ports().RemovePort(L"p1", cmd); }));
}

// A source the port names that another port or a placed source holds is not the port's:
// it stays with its holder when the port goes.
TEST_F(PortTest, RemovingAPortKeepsTheSourcesOthersHold)
{
    Sources({{"Own", "vsdc"}, {"Shared", "vsdc"}});
    CComponent* placed = Place(L"V9", {{L"primitive", L"vdc"}});
    CCSSource* bound = nullptr;
    ASSERT_TRUE(Run([&](BrevixCommand* cmd) {
        // Makes a source held by the placed component V9. Its name is read from the manager
        // afterwards instead of being assumed.
        bound = design->GetSourceMgr()->AddComponentSource(placed, cmd, false);
        return bound != nullptr;
    }));
    const AString boundName = bound->GetName();
    // P1 names one source of each sort: one of its own, one that P2 also names, and one held by
    // V9.
    CCSPort* first = AddPort(Place(L"P1", {{L"source1", L"Own"}, {L"source2", L"Shared"}, {L"source3", boundName.c_str()}}));
    ASSERT_NE(AddPort(Place(L"P2", {{L"source1", L"Shared"}})), nullptr);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(Ports().OwnerOfSource(first, L"Own"), AString());
    // The lookup ignores case and returns the name of the other holder.
    EXPECT_EQ(Ports().OwnerOfSource(first, L"shared"), AString(L"P2"));
    EXPECT_EQ(Ports().OwnerOfSource(first, boundName), AString(L"V9"));
    // Empty means that no one else holds the name. It does not say that the source exists.
    EXPECT_EQ(Ports().OwnerOfSource(first, L"Undefined"), AString());
    ASSERT_TRUE(Run([&](BrevixCommand* cmd) { return Ports().RemovePort(L"P1", cmd); }));
    // Own is the one source removed; the other two keep their order in the manager.
    EXPECT_EQ(SourceNames(), (std::vector<AString>{L"Shared", boundName}));
    ASSERT_TRUE(design->Undo());
    EXPECT_EQ(SourceNames().size(), 3u);
}

TEST_F(PortTest, PortNamesReadInBothFormsAndTheFindsByTerm)
{
    // The second form is one text with names split at blanks, and its double blank must not
    // produce an empty name.
    const char* const forms[] = {"portmgr('P1', 'P2', 'Missing')\n", "portmgr='P1  P2 Missing'\n"};
    for (const char* form : forms) {
        COrvelSimDesign* d = new COrvelSimDesign(nullptr, &project, L"R", true);
        project.AddDesign(d);
        // The components stand in the order P2, P1 while the list says P1, P2, so the checks below
        // show that the ports follow the stored list. The last name has no component and gives no
        // port.
        d->ReadItem(Parse(std::string("{ 'Design'\nname='R'\n{ 'Circuit'\nName='R'\n") +
                          "{ 'Component'\nID='P2'\nPin('1', Net='b')\n{ 'Properties'\n"
                          "Prop('pnum', 'Text', '2', Flags=2)\nProp('term', 'Text', '\"x:R\"', Flags=0)\n"
                          "} 'Properties'\n} 'Component'\n"
                          "{ 'Component'\nID='P1'\nPin('1', Net='a')\n} 'Component'\n} 'Circuit'\n" +
                          form + "} 'Design'\n"),
                    0, nullptr);
        CCSPortMgr& mgr = *d->GetPortMgr();
        ASSERT_EQ(mgr.GetPorts().size(), 2u) << form;
        EXPECT_EQ(mgr.GetPorts()[0]->GetName(), AString(L"P1"));
        EXPECT_EQ(mgr.GetPorts()[1]->GetPortNumber(), 2);
        // The term is compared without regard to case: the stored text is "x:R" and the search is
        // for "X:r".
        EXPECT_EQ(mgr.FindPortByTerm(L"\"X:r\""), mgr.GetPorts()[1]);
        EXPECT_EQ(mgr.FindPortByTerm(L"none"), nullptr);
        io::CBlock written(L"Design");
        EXPECT_TRUE(mgr.WriteToBlock(written));
        // A stored name without a component is kept for the next save.
        EXPECT_NE(io::WriteBlockText(written).find("portmgr('P1', 'P2', 'Missing')"), std::string::npos)
            << io::WriteBlockText(written);
    }
    GenericPortMgr none(design);
    // A block without a port list gives the result 2, in contrast to the 0 returned when a list
    // was read.
    EXPECT_EQ(none.ReadFromBlock(Parse("{ 'Design'\n} 'Design'\n")), 2);
}

TEST_F(PortTest, PortsSurviveSaveAndReopen)
{
    Place(L"P1", {{L"RefNode", L"0"}});
    CComponent* c2 = Place(L"P2", {}, L"out");
    ASSERT_NE(AddPort(static_cast<CComponent*>(design->GetSchematic().FindComponent(L"P1"))), nullptr);
    CCSPort* p2 = AddPort(c2);
    ASSERT_TRUE(Run([&](BrevixCommand* cmd) {
        // The flag must be set before the symbol is updated, as UpdateSymbol reads it; with the
        // flag at 0 the saved definition would be the default symbol instead of port_term.
        p2->SetPortSymbolFlag(1, cmd);
        p2->UpdateSymbol(cmd);
        return true;
    }));
    io::CBlock saved(L"Design");
    ASSERT_TRUE(design->WriteItem(saved, false, 0));
    const std::string text = io::WriteBlockText(saved);
    EXPECT_NE(text.find("portmgr('P1', 'P2')"), std::string::npos) << text;
    EXPECT_NE(text.find("Definition='port_term'"), std::string::npos) << text;

    COrvelSimDesign* again = new COrvelSimDesign(nullptr, &project, L"", true);
    project.AddDesign(again);
    // Reads into a fresh design of the same project, so the checks below see what came through the
    // text and not objects left from the first design.
    again->ReadItem(Parse(text), 0, nullptr);
    CCSPortMgr& mgr = *again->GetPortMgr();
    ASSERT_EQ(mgr.GetPorts().size(), 2u);
    EXPECT_EQ(mgr.GetPorts()[0]->GetRefNodeDisplay(), AString(L"Ground"));
    EXPECT_EQ(mgr.GetPorts()[1]->GetPortNumber(), 2);
    EXPECT_EQ(mgr.GetPorts()[1]->GetPortSymbolFlag(), 1);
    auto* button = dynamic_cast<ButtonProp*>(mgr.GetPorts()[1]->GetComponent()->GetProps().Find(L"EditPort"));
    ASSERT_NE(button, nullptr);
    auto* callback = dynamic_cast<CCSPort::CBtnCallback*>(button->GetButtonClient());
    ASSERT_NE(callback, nullptr);
    // The button must call the port of the design just read. A property that merely has the right
    // name would not be enough.
    EXPECT_EQ(callback->GetPort(), mgr.GetPorts()[1]);
    io::CBlock savedAgain(L"Design");
    ASSERT_TRUE(again->WriteItem(savedAgain, false, 0));
    // Saving what was read must give the same text again, which catches a property that is
    // dropped, added or reordered on the way.
    EXPECT_EQ(io::WriteBlockText(savedAgain), text);
}

TEST_F(PortTest, NamesWithBlanks)
{
    // The function item keeps a name with blanks; the older text splits at blanks, and a
    // word naming no component is joined with the next ones while they name one.
    struct Case {
        const char* stored;
        std::vector<const wchar_t*> ports;
        const char* written;
    };
    // In the second case Port names nothing, so it is joined with the next word to Port A, which
    // does, and B stands alone. In the third, the extra blanks are skipped and Lost matches
    // nothing: it gives no port but is written back. Whichever form was read, the function form is
    // written.
    const Case cases[] = {
        {"portmgr('Port A', 'B')", {L"Port A", L"B"}, "portmgr('Port A', 'B')"},
        {"portmgr='Port A B'", {L"Port A", L"B"}, "portmgr('Port A', 'B')"},
        {"portmgr='B  Port  A Lost'", {L"B", L"Port A"}, "portmgr('B', 'Port A', 'Lost')"},
    };
    for (const Case& c : cases) {
        COrvelSimDesign* d = new COrvelSimDesign(nullptr, &project, L"B", true);
        project.AddDesign(d);
        // The components must exist before the list is read, because splitting the older text
        // depends on which names the schematic knows.
        d->GetSchematic().AddComponent(L"Port A");
        d->GetSchematic().AddComponent(L"B");
        EXPECT_EQ(d->GetPortMgr()->ReadFromBlock(Parse(std::string("{ 'Design'\n") + c.stored + "\n} 'Design'\n")), 0);
        std::vector<AString> got, expected(c.ports.begin(), c.ports.end());
        for (const CCSPort* p : d->GetPortMgr()->GetPorts()) got.push_back(p->GetName());
        EXPECT_EQ(got, expected) << c.stored;
        io::CBlock written(L"Design");
        d->GetPortMgr()->WriteToBlock(written);
        EXPECT_NE(io::WriteBlockText(written).find(c.written), std::string::npos) << io::WriteBlockText(written);
    }
}

// A name or number that tells an item apart in the netlist (a component's "ID", a port's
// number, name and reference node) is refused where it is set when another item holds it or
// when it holds the templates' own characters: the component's list (every property route) and
// the port's own setters (its edit copy, its commands) give the same reason.
TEST_F(PortTest, NamesAndNumbersBelongToOneItem)
{
    CComponent* r1 = Place(L"R1");
    CComponent* r2 = Place(L"R2");
    CCSPort* p1 = AddPort(Place(L"P1"));
    CCSPort* p2 = AddPort(Place(L"P2", {}, L"b"));
    // R2 has no port, yet its "ID" must be refused as well, so the plain components are equipped
    // alongside those of the ports.
    for (CComponent* c : {r1, r2, static_cast<CComponent*>(p1->GetComponent()), static_cast<CComponent*>(p2->GetComponent())})
        EquipComponentValueKinds(design, c);
    // R1 now answers to two names, its instance name R1 and its "ID" Rx. The table expects both to
    // be taken.
    r1->GetProps().AddText(L"ID", L"Rx");
    // Each refusal is the beginning of the reason, not the full text. An item does not collide
    // with itself, so r2 is accepted for R2, and names are compared without case, so rX meets Rx.
    // Numbers are compared by value: 01 is refused as 1.
    const struct {
        CComponent* component;
        const wchar_t* property;
        const wchar_t* text;
        const wchar_t* refusal;  // empty: taken
    } cases[] = {
        {r2, L"ID", L"R3", L""},
        {r2, L"ID", L"r2", L""},
        {r2, L"ID", L"R1", L"The name 'R1' is taken by component 'R1'"},
        {r2, L"ID", L"rX", L"The name 'rX' is taken by component 'R1'"},
        {r2, L"ID", L"p1", L"The name 'p1' is taken by component 'P1'"},
        {r2, L"ID", L"a(b", L"The name 'a(b' cannot be given: it holds '(', a character the netlist templates read as their own"},
        {r2, L"ID", L"a b", L"The name 'a b' cannot be given: "},
        {r2, L"pnum", L"1", L""},  // not a port: no number to hold
        {static_cast<CComponent*>(p2->GetComponent()), L"pnum", L"3", L""},
        {static_cast<CComponent*>(p2->GetComponent()), L"pnum", L"1", L"The port number 1 is taken by port 'P1'"},
        {static_cast<CComponent*>(p2->GetComponent()), L"pnum", L"01", L"The port number 1 is taken by port 'P1'"},
        {static_cast<CComponent*>(p2->GetComponent()), L"pnum", L"2)", L"The port number '2)' cannot be given: it holds ')'"},
        {static_cast<CComponent*>(p2->GetComponent()), L"InterfacePort", L"p1", L"The port name 'p1' is taken by port 'P1'"},
        {static_cast<CComponent*>(p1->GetComponent()), L"RefNode", L"gnd2", L""},
        {static_cast<CComponent*>(p1->GetComponent()), L"RefNode", L"@ID", L"The reference node '@ID' cannot be given: it holds '@'"},
        {static_cast<CComponent*>(p1->GetComponent()), L"RefNode", L"a)b", L"The reference node 'a)b' cannot be given: it holds ')'"},
    };
    for (const auto& c : cases) {
        const std::string what = c.component->GetInstanceName().UTF8() + " " + AString(c.property).UTF8() + "=" +
                                 AString(c.text).UTF8();
        // Checks the text without setting it, so the rows do not affect one another and the second
        // port still has number 2 after the loop.
        const AString refused = c.component->GetProps().CheckText(c.property, c.text);
        EXPECT_EQ(refused.Find(c.refusal), 0) << what << ": " << refused.UTF8();
        // Needed beside the prefix test, because an empty expected refusal is a prefix of whatever
        // reason comes back.
        EXPECT_EQ(refused.IsEmpty(), AString(c.refusal).IsEmpty()) << what;
        // Null for R1 and R2, which have no port; for the other two the port's own check must give
        // the same reason as the list.
        CCSPort* port = c.component == p1->GetComponent() ? p1 : c.component == p2->GetComponent() ? p2 : nullptr;
        if (port) {
            EXPECT_EQ(port->CheckPropertyText(c.property, c.text), refused) << what;
        }
    }
    // Refused, the value stays as it is, on every route.
    AString error;
    EXPECT_FALSE(p2->GetComponent()->GetProps().SetPropText(L"pnum", L"1", error));
    EXPECT_EQ(p2->GetPortNumber(), 2);
    std::unique_ptr<CCSPort> copy(p2->Clone());
    // On the edit copy the refusal comes back as false, and the reason is read separately
    // afterwards.
    EXPECT_FALSE(copy->ChangeProperty(L"pnum", L"1", nullptr));
    EXPECT_EQ(copy->GetValueError(), AString(L"The port number 1 is taken by port 'P1'"));
    EXPECT_TRUE(Run([&](BrevixCommand* cmd) {
        // The setter reports nothing and the command still succeeds, so the unchanged number is
        // the sign that the value was refused.
        p2->SetPortNumber(1, cmd);
        return true;
    }));
    EXPECT_EQ(p2->GetPortNumber(), 2);
    EXPECT_FALSE(r2->GetProps().SetPropText(L"ID", L"R1", error));
    // The refused "ID" must not leave an empty property behind on a component that had none.
    EXPECT_EQ(r2->GetProps().Find(L"ID"), nullptr);
}

// A design block whose older port list comes twice (as a damaged file may hold it) reads
// the first list, keeps the second in its place, and saves the same after being read again.
TEST_F(PortTest, ARepeatedOlderPortListSavesTheSameAfterBeingReadAgain)
{
    // The first list is followed on the same line by the remains of another item, and the older
    // list then comes a second time.
    const std::string stored = "{ 'Design'\n\tportmgr='Port4'ortmgr('Port1', 'Port2')\n\tportmgr='Port4'\n} 'Design'\n";
    std::string first;
    // Round 0 reads the damaged text and keeps what it saves. Rounds 1 and 2 read that saved text
    // and must reproduce it exactly, so repeated saving neither drops nor piles up entries.
    for (int round = 0; round < 3; ++round) {
        COrvelSimDesign* d = new COrvelSimDesign(nullptr, &project, L"D", true);
        project.AddDesign(d);
        d->ReadItem(Parse(round == 0 ? stored : first), 0, nullptr);
        // The design has no components, so the listed name gives no port; it is carried along as a
        // name for the next save.
        EXPECT_TRUE(d->GetPortMgr()->GetPorts().empty());
        io::CBlock saved(L"Design");
        d->WriteItem(saved, false, 0);
        const std::string text = io::WriteBlockText(saved);
        if (round == 0) {
            // The older form is read, but the function form is written.
            EXPECT_NE(text.find("portmgr('Port4')"), std::string::npos) << text;
            first = text;
        } else {
            EXPECT_EQ(text, first);
        }
    }
}
