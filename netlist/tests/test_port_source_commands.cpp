// The port and source commands: renames with the instance told before undo and redo,
// deletions of ports and of listed and unlisted port sources, commits of edit copies that
// invalidate only when something changed, the SPICE import, their script records and the
// playback of recorded edits.
#include <gtest/gtest.h>

#include "netlist/tests/FnCommand.h"

#include "module/OrvelSimDesign.h"
#include "netlist/CSPortMgr.h"
#include "netlist/CSSourceMgr.h"
#include "netlist/PortSourceCommands.h"
#include "platform/host/core/Command.h"
#include "platform/host/design/ProjectDesigns.h"
#include "platform/host/solution/BaseSolutionManager.h"
#include "platform/host/nport/SpcDataObject.h"

#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

namespace {

// A design instance that notes, at each properties-changed notice, what `probe` reads then.
class RecordingInstance : public DesignInstanceBase {
public:
    using DesignInstanceBase::DesignInstanceBase;
    // The probe runs before the base class handles the notice, so each entry shows the design as
    // it stood when the command told the instance. Without a probe an empty text is still added,
    // which keeps one entry per notice.
    void PropertiesHaveChanged(BrevixCommand* command) override
    {
        notices.push_back(probe ? probe() : AString());
        DesignInstanceBase::PropertiesHaveChanged(command);
    }
    std::function<AString()> probe;
    std::vector<AString> notices;
};

class CommandTest : public ::testing::Test {
protected:
    // `project` is declared ahead of `design`, so it is already built when its address is passed
    // to the design. Keep that member order.
    CommandTest() : project(L"P"), design(new COrvelSimDesign(nullptr, &project, L"D1", true))
    {
        project.AddDesign(design);
        instance = new RecordingInstance(design);
        design->AddDesignInstance(instance);
        design->SetSolutionManager(new BaseSolutionManager);
        component = design->GetSchematic().AddComponent(L"P1");
        component->AddPin(L"n1", L"a");
        // The property is set before the port is added, because AddPort does not create it: a port
        // added without it has none, as the last test checks.
        component->GetProps().AddText(L"InterfacePort", L"P1");
        // The port is added through a command, so it is itself a step in the undo history. Tests
        // that count undos must count just the commands they run after this one.
        Run([&](BrevixCommand* cmd) {
            port = design->GetPortMgr()->AddPort(component, cmd, true);
            return port != nullptr;
        });
    }
    bool Run(std::function<bool(BrevixCommand*)> fn) { return design->ExecCommand(new FnCommand(&project, std::move(fn))); }
    // Makes a port source in one command, so a single Undo takes back the whole set-up. With
    // `listed` false the source is known to the source manager but the port does not name it.
    // Returns null when the manager refuses the primitive.
    CCSSource* PortSource(const wchar_t* name, const wchar_t* primitive, bool listed)
    {
        CCSSource* s = nullptr;
        Run([&](BrevixCommand* cmd) {
            s = design->GetSourceMgr()->AddPortSource(primitive, cmd, false);
            if (!s) return false;
            s->SetName(name, cmd);
            if (listed) {
                s->SetOwnerPort(port);
                // Source slots count from 1: with nothing listed the count is 0, so the first
                // source goes into slot 1, the one the tests read with GetSourceName(1).
                const int n = port->GetSourceCount() + 1;
                port->SetSourceName(n, name, cmd);
                port->SetNoiseSourceCount(n, cmd);
                // Comes after the name and noise count are set, so the template is rebuilt from
                // the finished list. The deletion test relies on it to find "source1" in the
                // TarvicNetlist property.
                static_cast<COrvelSimPort*>(port)->UpdateNetlistTemplate(cmd);
            }
            return true;
        });
        return s;
    }
    // Turns the manager's end iterator into null, so a test can compare the result with nullptr or
    // with a source it kept.
    CCSSource* Source(const wchar_t* name) const
    {
        const auto it = design->GetSourceMgr()->FindSource(name);
        return it == design->GetSourceMgr()->GetSources().end() ? nullptr : *it;
    }
    // The "<absent>" text keeps a missing property distinct from one that is stored with an empty
    // text.
    AString Prop(const wchar_t* name) const
    {
        const Property* p = component->GetProps().Find(name);
        return p ? p->GetText() : AString(L"<absent>");
    }
    // A running total that the set-up may already have raised, so tests read it first and compare
    // the difference.
    int Invalidations() const { return design->GetISolutionMgr()->GetInvalidationCount(); }
    // Needs at least one recorded command. It gives a reference to the last entry, so a test that
    // runs further commands and still needs the record must copy it.
    const ScriptCommandRecord& LastRecord() const { return design->GetCommandProcessor().GetScriptRecord().back(); }
    // An argument that is not a text gets a marker instead of being skipped, so the number and
    // positions of the arguments still compare.
    static std::vector<AString> Texts(const std::vector<ScriptArgInfo>& args)
    {
        std::vector<AString> texts;
        for (const ScriptArgInfo& a : args) {
            AString t;
            texts.push_back(a.GetValue(t) ? t : AString(L"<not a text>"));
        }
        return texts;
    }

    CProject project;
    COrvelSimDesign* design;  // owned by the project
    RecordingInstance* instance;
    CComponent* component = nullptr;
    CCSPort* port = nullptr;
};

}  // namespace

TEST_F(CommandTest, RenamesTellTheInstanceBeforeTheHostRestoresOrRepeats)
{
    CCSSource* v1 = PortSource(L"V1", L"vsdc", true);
    struct Case {
        const char* what;
        // A factory and not a ready command, so each command is built in its own turn from the
        // state the earlier case left.
        std::function<BrevixCommand*()> make;
        std::function<AString()> probe;
        const wchar_t* script;
        std::vector<const wchar_t*> args;
    };
    const Case cases[] = {
        {"port", [&] { return new RenamePortCmd(instance, port, L"In"); }, [&] { return Prop(L"InterfacePort"); },
         L"RenamePort", {L"P1", L"In"}},
        {"source", [&] { return new RenameSourceCmd(instance, v1, L"Vin"); }, [&] { return v1->GetName(); },
         L"RenameSource", {L"V1", L"Vin"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Drops the notices caused by the set-up and by the previous case, so the final comparison
        // sees just this case's three.
        instance->notices.clear();
        instance->probe = c.probe;
        const AString before = c.probe();
        ASSERT_TRUE(design->ExecCommand(c.make()));
        const AString after = c.probe();
        EXPECT_NE(after, before);
        EXPECT_EQ(LastRecord().command, AString(c.script));
        std::vector<AString> expected;
        for (const wchar_t* a : c.args) expected.emplace_back(a);
        EXPECT_EQ(Texts(LastRecord().arguments), expected);
        ASSERT_TRUE(design->Undo());
        EXPECT_EQ(c.probe(), before);
        ASSERT_TRUE(design->Redo());
        EXPECT_EQ(c.probe(), after);
        // Done: told after the change; undone and redone: told before the host's step.
        EXPECT_EQ(instance->notices, (std::vector<AString>{after, after, before}));
    }
    // The port lists the source under its new name.
    EXPECT_EQ(port->GetSourceName(1), AString(L"Vin"));
}

TEST_F(CommandTest, DeletingListedAndUnlistedPortSources)
{
    CCSSource* listed = PortSource(L"V1", L"vsdc", true);
    CCSSource* loose = PortSource(L"V2", L"vsdc", false);
    ASSERT_EQ(port->GetSourceCount(), 1);
    const int invalidations = Invalidations();

    // A source the port does not name can be deleted too, and the port's own list must keep its
    // one entry.
    ASSERT_TRUE(design->ExecCommand(new DeleteSourceCmd(instance, loose)));
    EXPECT_EQ(Source(L"V2"), nullptr);
    EXPECT_EQ(port->GetSourceCount(), 1);

    // Built here but run after the rename below. This order separates what is fixed at
    // construction, the recorded name, from what is looked at when the command runs.
    auto* remove = new DeleteSourceCmd(instance, listed);
    // The record names the source as it was when the command was built.
    ASSERT_TRUE(Run([&](BrevixCommand* cmd) {
        listed->SetName(L"Renamed", cmd);
        return true;
    }));
    // By now the manager knows the source as "Renamed", so the deletion has to follow the source
    // itself and not the name "V1" it records.
    ASSERT_TRUE(design->ExecCommand(remove));
    EXPECT_EQ(Texts(LastRecord().arguments), std::vector<AString>{AString(L"V1")});
    EXPECT_EQ(Source(L"Renamed"), nullptr);
    EXPECT_EQ(port->GetSourceCount(), 0);
    EXPECT_FALSE(Prop(L"TarvicNetlist").Contains(L"source1"));
    EXPECT_EQ(Invalidations(), invalidations);  // port sources: only the manager changes
    ASSERT_TRUE(design->Undo());
    // Compared by pointer: undo must put back the same object, not an equal copy, since tests and
    // other code may still hold its address.
    EXPECT_EQ(Source(L"Renamed"), listed);
    EXPECT_EQ(port->GetSourceName(1), AString(L"Renamed"));
    EXPECT_TRUE(Prop(L"TarvicNetlist").Contains(L"source1"));
    // These two undos take back the rename and then the deletion of V2, the reverse of the order
    // in which they were run.
    ASSERT_TRUE(design->Undo());
    ASSERT_TRUE(design->Undo());
    EXPECT_EQ(Source(L"V2"), loose);
}

TEST_F(CommandTest, DeletingAPortTakesItsComponentAndSources)
{
    PortSource(L"V1", L"vsdc", true);
    const int invalidations = Invalidations();
    ASSERT_TRUE(design->ExecCommand(new DeletePortCmd(instance, port)));
    EXPECT_EQ(LastRecord().command, AString(L"DeletePort"));
    EXPECT_EQ(Texts(LastRecord().arguments), std::vector<AString>{AString(L"P1")});
    EXPECT_TRUE(design->GetPortMgr()->GetPorts().empty());
    EXPECT_EQ(design->GetSchematic().FindComponent(L"P1"), nullptr);
    EXPECT_EQ(Source(L"V1"), nullptr);
    // Deleting a port invalidates solutions once, even though its component and source go with it.
    // Deleting a port source alone adds nothing to this count.
    EXPECT_EQ(Invalidations(), invalidations + 1);
    ASSERT_TRUE(design->Undo());
    ASSERT_EQ(design->GetPortMgr()->GetPorts().size(), 1u);
    // The very same port object returns, so pointers taken before the deletion are valid again
    // after the undo.
    EXPECT_EQ(design->GetPortMgr()->GetPorts()[0], port);
    EXPECT_NE(design->GetSchematic().FindComponent(L"P1"), nullptr);
    EXPECT_NE(Source(L"V1"), nullptr);
    ASSERT_TRUE(design->Redo());
    EXPECT_TRUE(design->GetPortMgr()->GetPorts().empty());
}

TEST_F(CommandTest, ChangeCommandsCommitOnlyWhatChanged)
{
    CCSSource* v1 = PortSource(L"V1", L"vsdc", true);
    struct Case {
        const char* what;
        // With `change` false the command gets an untouched copy; with true, a copy with one edit.
        // Both go through the same constructor, so the edit is the sole difference.
        std::function<BrevixCommand*(bool change)> make;
    };
    const Case cases[] = {
        {"port",
         [&](bool change) {
             // The edits go to a detached clone with a null command, so they belong to no undo
             // step and the real port stays as it is until the command runs. The clone is handed
             // to the command and not freed here.
             CCSPort* copy = port->Clone();
             if (change) copy->SetPortNumber(7, nullptr);
             return new ChangePortCmd(instance, copy);
         }},
        {"source",
         [&](bool change) {
             CCSSource* copy = v1->Clone();
             if (change) copy->ChangeProperty(L"Name", L"Vx", nullptr);
             return new ChangeSrcCmd(instance, copy);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int invalidations = Invalidations(), notices = instance->GetPropertyChangeCount();
        const size_t undo = design->GetCommandProcessor().GetUndoCount();
        // An unchanged copy makes the command fail on purpose: no invalidation, no notice, and no
        // empty step that a user would have to undo.
        EXPECT_FALSE(design->ExecCommand(c.make(false)));
        EXPECT_EQ(Invalidations(), invalidations);
        EXPECT_EQ(instance->GetPropertyChangeCount(), notices);
        EXPECT_EQ(design->GetCommandProcessor().GetUndoCount(), undo);

        // The pointer is kept because GetInfo is read after the command has run, while it is still
        // held in the undo history.
        BrevixCommand* command = c.make(true);
        ASSERT_TRUE(design->ExecCommand(command));
        EXPECT_EQ(Invalidations(), invalidations + 1);
        EXPECT_EQ(design->GetISolutionMgr()->GetLastInvalidationMask(), 0xFFFFu);
        EXPECT_EQ(instance->GetPropertyChangeCount(), notices + 1);
        const BrevixCommandInfo* info = command->GetInfo(14);
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->GetType(), 1);
        EXPECT_EQ(info->GetSubtype(), 4);
    }
    // Neither case was undone, so both edits are still in place here, and the last record belongs
    // to the source case, which ran second.
    EXPECT_EQ(Prop(L"pnum"), AString(L"7"));
    EXPECT_EQ(v1->GetName(), AString(L"Vx"));
    EXPECT_EQ(port->GetSourceName(1), AString(L"Vx"));  // the port follows the rename
    EXPECT_EQ(LastRecord().command, AString(L"ChangeSourceProperty"));
    AString recordedName;
    ASSERT_FALSE(LastRecord().arguments.empty());
    EXPECT_TRUE(LastRecord().arguments[0].GetValue(recordedName));
    EXPECT_EQ(recordedName, AString(L"V1"));  // the committed name when the command was built
}

TEST_F(CommandTest, RecordedEditsPlayBack)
{
    CCSSource* v1 = PortSource(L"V1", L"vsdc", true);
    CCSPort* copy = port->Clone();
    copy->SetPortNumber(5, nullptr);
    copy->SetRefNode(L"ref", nullptr);
    ASSERT_TRUE(design->ExecCommand(new ChangePortCmd(instance, copy)));
    // Copied by value, since the source edit below adds a record of its own and LastRecord would
    // then give that one.
    const ScriptCommandRecord portRecord = LastRecord();
    CCSSource* edit = v1->Clone();
    edit->AddTextProperty(L"vdc", L"2V", nullptr, {1});
    ASSERT_TRUE(design->ExecCommand(new ChangeSrcCmd(instance, edit)));
    const ScriptCommandRecord sourceRecord = LastRecord();
    ASSERT_TRUE(design->Undo());
    ASSERT_TRUE(design->Undo());
    // Both edits are proved gone first: the port is back at number 1 and the source has no "vdc".
    // What is found after the playback can then come from the playback alone.
    EXPECT_EQ(Prop(L"pnum"), AString(L"1"));
    EXPECT_EQ(v1->GetProperties()->Find(L"vdc"), nullptr);

    AString error;
    ASSERT_TRUE(PlayChangePortProperty(instance, portRecord.arguments, error)) << error.UTF8();
    ASSERT_TRUE(PlayChangeSourceProperty(instance, sourceRecord.arguments, error)) << error.UTF8();
    EXPECT_EQ(Prop(L"pnum"), AString(L"5"));
    EXPECT_EQ(Prop(L"RefNode"), AString(L"ref"));
    ASSERT_NE(v1->GetProperties()->Find(L"vdc"), nullptr);
    EXPECT_EQ(v1->GetProperties()->Find(L"vdc")->GetText(), AString(L"2V"));

    // Wrong arguments are refused.
    const std::vector<ScriptArgInfo> noPort{ScriptArgInfo(AString(), L"nope"), portRecord.arguments[1]};
    // The second argument is borrowed from a record that played back correctly, so the unknown
    // port name is the one thing wrong here.
    EXPECT_FALSE(PlayChangePortProperty(instance, noPort, error));
    EXPECT_EQ(error, AString(L"no port named 'nope'"));
    // The source exists, but the argument that describes the edit is missing, so a valid name
    // alone is not enough.
    EXPECT_FALSE(PlayChangeSourceProperty(instance, {ScriptArgInfo(AString(), L"V1")}, error));
}

TEST_F(CommandTest, SpiceImportMakesADefinitionOrFailsWithoutChange)
{
    const std::string path = ::testing::TempDir() + "tarvic_import.sp";
    {
        std::ofstream f(path);
        // The pin list runs over a "+" continuation line and ends at "params:", so the pins are
        // in, out and gnd, and gain=2 is not taken for a pin. The inner block closes the file, so
        // its text is on disk before the import reads it.
        f << "* amplifier\n.SUBCKT amp in out\n+ gnd params: gain=2\nR1 in out 50\n.ends\n";
    }
    CSpiceDefinitionLibrary library;
    ASSERT_TRUE(design->ExecCommand(new ImportSpcDataCmd(L"Amp1", AString(path), &library, instance)));
    // Looked up as "amp1" though imported as "Amp1": the library ignores letter case in names. The
    // Subckt property still holds "amp", the name from the file.
    const IComponentDef* def = library.FindDefinition(L"amp1");
    ASSERT_NE(def, nullptr);
    EXPECT_EQ(def->GetPinNames(), (std::vector<AString>{L"in", L"out", L"gnd"}));
    EXPECT_EQ(def->GetDefaultProps().Find(L"Subckt")->GetText(), AString(L"amp"));
    EXPECT_EQ(LastRecord().command, AString(L"ImportSpiceData"));
    EXPECT_EQ(Texts(LastRecord().arguments), (std::vector<AString>{L"Amp1", AString(path)}));

    struct Case {
        const wchar_t* name;
        std::string file;
    };
    const std::string empty = ::testing::TempDir() + "tarvic_empty.sp";
    { std::ofstream(empty) << "* nothing\nR1 a b 1\n"; }
    // Three separate reasons to fail: a file that does not exist, a file with no .SUBCKT, and a
    // name that differs from the imported "Amp1" in letter case alone.
    const Case failures[] = {{L"Amp2", path + ".missing"}, {L"Amp3", empty}, {L"AMP1", path}};
    for (const Case& c : failures) {
        auto* command = new ImportSpcDataCmd(c.name, AString(c.file), &library, instance);
        EXPECT_FALSE(design->ExecCommand(command)) << AString(c.name).UTF8();
    }
    // Still the one definition from the first import, so no failed import left a partial entry
    // behind.
    EXPECT_EQ(library.GetCount(), 1u);
    std::remove(path.c_str());
    std::remove(empty.c_str());
}

TEST_F(CommandTest, RenamingAPortWithoutANetlistNameGivesItOne)
{
    CComponent* bare = design->GetSchematic().AddComponent(L"P3");
    bare->AddPin(L"n1", L"b");
    CCSPort* p3 = nullptr;
    ASSERT_TRUE(Run([&](BrevixCommand* cmd) { return (p3 = design->GetPortMgr()->AddPort(bare, cmd, true)) != nullptr; }));
    // Confirms the starting point: adding the port did not create the property, so the rename has
    // to add it and not just change its text.
    ASSERT_EQ(bare->GetProps().Find(L"InterfacePort"), nullptr);
    ASSERT_TRUE(design->ExecCommand(new RenamePortCmd(instance, p3, L"Load")));
    ASSERT_NE(bare->GetProps().Find(L"InterfacePort"), nullptr);
    EXPECT_EQ(bare->GetProps().Find(L"InterfacePort")->GetText(), AString(L"Load"));
    ASSERT_TRUE(design->Undo());
    // Undo must remove the property altogether. An empty text left behind would be a different
    // state from the one before the rename.
    EXPECT_EQ(bare->GetProps().Find(L"InterfacePort"), nullptr);
}
