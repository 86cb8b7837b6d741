// What the schematic tells the design that owns it: placing, deleting, restoring and editing
// components (ports apart), the set-up of every component read or placed; and the second text of a
// button property, kept through writing and reading.
#include <gtest/gtest.h>

#include "platform/host/core/Command.h"
#include "platform/host/core/CommandProcessor.h"
#include "platform/host/schematic/Schematic.h"

#include <functional>

namespace {

class FnCommand : public BrevixCommand {
public:
    explicit FnCommand(std::function<bool(BrevixCommand*)> fn) : BrevixCommand(nullptr), m_fn(std::move(fn)) {}
    // Passing the command itself lets the test body hand it on to the circuit, which is how an
    // edit becomes part of what Undo takes back.
    bool DoIt() override { return m_fn(this); }

private:
    std::function<bool(BrevixCommand*)> m_fn;
};

// Notes each notice as "kind id [command]" and, while notified, what the schematic holds.
struct Recorder : ISchematicNotify {
    CCircuit* circuit = nullptr;
    std::vector<std::string> notes;
    void Note(const char* kind, IComponent* c, BrevixCommand* cmd)
    {
        // The lookup must give this very component, not just one of the same name. A "removed"
        // note without the "(not placed)" mark therefore shows that the notice came while the
        // component was still in the circuit.
        const bool placed = circuit && circuit->FindComponent(c->GetInstanceName()) == c;
        notes.push_back(std::string(kind) + " " + c->GetInstanceName().UTF8() + (cmd ? " cmd" : "") +
                        (placed ? "" : " (not placed)"));
    }
    void OnComponentAdded(IComponent* c, BrevixCommand* cmd) override { Note("added", c, cmd); }
    void OnComponentRemoved(IComponent* c, BrevixCommand* cmd) override { Note("removed", c, cmd); }
    void OnComponentEdited(IComponent* c, BrevixCommand* cmd) override { Note("edited", c, cmd); }
    void OnPortAdded(IComponent* c, BrevixCommand* cmd) override { Note("port-added", c, cmd); }
    void OnPortRemoved(IComponent* c, BrevixCommand* cmd) override { Note("port-removed", c, cmd); }
    void OnPortRestored(IComponent* c, BrevixCommand* cmd) override
    {
        Note("port-restored", c, cmd);
        // The number is read during the notice and Find is not checked for null, so the restored
        // properties must already be on the component when the owner is told.
        notes.back() += " pnum=" + c->GetProps().Find(L"pnum")->GetText().UTF8();
    }
    void SetUpComponentProperties(PropList& props, IComponent* c) override
    {
        // Comparing addresses shows whether the list to set up is the component's own or a
        // separate one; the expected notes below allow only the former.
        notes.push_back("set-up " + c->GetInstanceName().UTF8() + (&props == &c->GetProps() ? "" : " (other list)"));
    }
};

}  // namespace

TEST(SchematicNotify, TheOwnerHearsOfEachEditAsItHappens)
{
    const CCircuitMgr& library = GetSystemSymbolLibrary();
    CComponentDef line(L"tline", {L"1", L"2"});
    CCircuit circuit(L"c");
    Recorder recorder;
    recorder.circuit = &circuit;
    circuit.SetNotify(&recorder);
    CommandProcessor processor;
    // The circuit calls return a pointer or a bool, and the function type turns either into the
    // command's success, so a null component counts as a failed command.
    auto run = [&](std::function<bool(BrevixCommand*)> fn) { return processor.ExecCommand(new FnCommand(std::move(fn))); };

    // An interface port is reported through the port notices, so the expected note is "port-added"
    // and no "added" comes with it.
    ASSERT_TRUE(run([&](BrevixCommand* c) { return circuit.InsertComponent(L"P1", library.FindDefinition(L"port_term_ref"), c); }));
    ASSERT_TRUE(run([&](BrevixCommand* c) { return circuit.InsertComponent(L"TL1", &line, c); }));
    // Instance names are compared without regard to case, so "tl1" collides with "TL1" and the
    // insert answers null.
    EXPECT_EQ(circuit.InsertComponent(L"tl1", &line, nullptr), nullptr);  // taken: nobody is told
    ASSERT_TRUE(run([&](BrevixCommand* c) {
        return circuit.EditComponentProps(L"TL1", {PropChange(L"w", nullptr, PropChange::kDeleted)}, c);
    }));
    ASSERT_TRUE(run([&](BrevixCommand* c) { return circuit.DeleteComponent(L"TL1", c); }));
    ASSERT_TRUE(run([&](BrevixCommand* c) { return circuit.DeleteComponent(L"P1", c); }));
    // P1 is already gone, so the delete answers false and leaves no second "port-removed" note.
    EXPECT_FALSE(circuit.DeleteComponent(L"P1", nullptr));
    // The value 5 should come back as "pnum=5" in the restore note, which shows that the kept
    // properties reach the new component.
    PropList kept;
    kept.AddText(L"pnum", L"5");
    ASSERT_TRUE(run([&](BrevixCommand* c) {
        return circuit.RestorePortComponent(L"P1", library.FindDefinition(L"defaultinterfaceport"), kept, c);
    }));
    // A component placed by a tool's own command, told nothing else, is set up all the same.
    ASSERT_TRUE(run([&](BrevixCommand* c) { return circuit.PlaceComponent(L"N1", &line, c); }));
    // The order matters: a component is set up before its arrival is announced. Each add, edit,
    // remove and restore note carries "cmd", so the running command reached the owner. N1 gets a
    // set-up note but no "added" one, because PlaceComponent leaves the announcement out.
    EXPECT_EQ(recorder.notes,
              (std::vector<std::string>{"set-up P1", "port-added P1 cmd", "set-up TL1", "added TL1 cmd",
                                        "edited TL1 cmd", "removed TL1 cmd", "port-removed P1 cmd", "set-up P1",
                                        "port-restored P1 cmd pnum=5", "set-up N1"}));
    // Undo takes the edits back without telling anyone again.
    ASSERT_TRUE(processor.Undo());
    ASSERT_TRUE(processor.Undo());
    ASSERT_TRUE(processor.Undo());
    EXPECT_NE(circuit.FindComponent(L"P1"), nullptr);
    // Ten is the length of the list above, so undo caused neither notices nor set-ups.
    EXPECT_EQ(recorder.notes.size(), 10u);

    // The port set holds the interface ports in placing order.
    circuit.AddComponent(L"P0", library.FindDefinition(L"port_vsource_ref"));
    circuit.AddComponent(L"V1", library.FindDefinition(L"vdc"));
    circuit.AddComponent(L"X1");
    std::vector<AString> ports;
    for (IComponent* port : circuit.GetPortSet()) ports.push_back(port->GetInstanceName());
    EXPECT_EQ(ports, (std::vector<AString>{L"P1", L"P0"}));
    EXPECT_TRUE(CCircuit(L"empty").GetPortSet().empty());

    EXPECT_TRUE(IsInterfacePortDefinition(library.FindDefinition(L"port_vsource")));
    EXPECT_FALSE(IsInterfacePortDefinition(library.FindDefinition(L"vdc")));
    EXPECT_FALSE(IsInterfacePortDefinition(nullptr));
}

TEST(SchematicNotify, EveryComponentReadIsSetUpAndButtonsKeepTheirSecondText)
{
    CCircuitMgr defs;
    auto* line = defs.AddDefinition(std::make_unique<CComponentDef>(AString(L"tline"), std::vector<AString>{L"1"}));
    EXPECT_EQ(line->GetDefinitionPropsForEdit(), &line->GetDefaultProps());
    CCircuit written(L"c");
    CComponent* c = written.AddComponent(L"TL1", line);
    // Add hands back the property as a more general type; the cast is sound because the object was
    // created as a ButtonProp in this same statement.
    auto* button = static_cast<ButtonProp*>(
        c->GetProps().Add(std::make_unique<ButtonProp>(AString(L"sub"), std::make_unique<StoredButtonPropClient>(L"Substrate", L""))));
    button->SetExtraText(L"FR4");
    written.AddComponent(L"TL2", line);
    io::CBlock block(L"Circuit");
    written.WriteToBlock(block);

    CCircuit read;
    Recorder recorder;
    // The owner has to be set before the read, since the set-ups happen while the components are
    // being read.
    read.SetNotify(&recorder);
    AString error;
    ASSERT_TRUE(read.ReadFromBlock(block, &defs, error)) << error.UTF8();
    // Reading sets up each component in the order written but announces none as added: the owner
    // hears of edits, not of loading.
    EXPECT_EQ(recorder.notes, (std::vector<std::string>{"set-up TL1", "set-up TL2"}));
    // The dynamic cast checks that the property came back as a button and not as a plain text
    // property.
    auto* again = dynamic_cast<ButtonProp*>(read.FindComponent(L"TL1")->GetProps().Find(L"sub"));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->GetExtraText(), AString(L"FR4"));
    EXPECT_EQ(again->GetButtonClient()->GetClientKind(), AString(L"Substrate"));
    // Copies keep it; resetting the text takes the client's.
    ButtonProp copy(*again);
    EXPECT_EQ(copy.GetExtraText(), AString(L"FR4"));
    // A different text is set first so that the reset has something to replace.
    copy.SetText(L"shown");
    copy.ResetButtonText();
    EXPECT_EQ(copy.GetText(), AString());
}
