// A port edited as a whole: its data blocks and sources pending with the edit, the commit
// under one command, and the script arguments that describe a pending edit and play it
// back onto a fresh edit copy.
#include <gtest/gtest.h>

#include "netlist/tests/FnCommand.h"

#include "module/CSDataBlockMgr.h"
#include "module/OrvelSimDesign.h"
#include "netlist/CSPortMgr.h"
#include "netlist/CSSourceMgr.h"
#include "netlist/PortTunerBlock.h"
#include "platform/host/core/Assert.h"
#include "platform/host/core/Command.h"
#include "platform/host/design/ProjectDesigns.h"

#include <functional>
#include <memory>
#include <string>

namespace {

// A product design that writes the generic circuit netlist.
class CircuitNetlistDesign : public COrvelSimDesign {
public:
    using COrvelSimDesign::COrvelSimDesign;
    // Changes how a "DisabledSources" part plays back: here it builds a pending "CircuitNetlist"
    // template, while on the plain design the same part leaves the template name empty.
    bool IsCircuitNetlistDesign() const override { return true; }
};

ScriptArgInfo Text(const wchar_t* text) { return ScriptArgInfo(AString(), AString(text)); }
ScriptArgInfo Block(const wchar_t* name, std::vector<ScriptArgInfo> elements)
{
    // MakeBlock and the two-argument constructor used by List give different kinds of argument.
    // Playback tells them apart: two texts placed straight in a "NetlistProperty" block are
    // ignored, but the same two inside a List are taken.
    return ScriptArgInfo::MakeBlock(AString(name), elements);
}
ScriptArgInfo List(const wchar_t* name, std::vector<ScriptArgInfo> elements)
{
    return ScriptArgInfo(AString(name), elements);
}

// Gives each test a project with one design, one component P1 and one committed port on it. Tests
// edit clones of that port with a null command, then commit the clone inside Run, so the design
// changes only at the commit and one Undo takes the whole edit back.
class PortEditTest : public ::testing::Test {
protected:
    explicit PortEditTest(bool circuitNetlist = false)
        : project(L"P"),
          design(circuitNetlist ? new CircuitNetlistDesign(nullptr, &project, L"D1", true)
                                : new COrvelSimDesign(nullptr, &project, L"D1", true))
    {
        // The project takes ownership here, so the fixture keeps a plain pointer and has no
        // destructor to free the design.
        project.AddDesign(design);
        component = design->GetSchematic().AddComponent(L"P1");
        component->AddPin(L"n1", L"a");
        // AddPort needs a command, so the port is made through Run. The lambda stores it in the
        // member and answers false on null, which reports the command as failed.
        Run([&](BrevixCommand* cmd) {
            port = design->GetPortMgr()->AddPort(component, cmd, true);
            return port != nullptr;
        });
    }
    // Answers what the function returned, so a commit with nothing to apply shows up as false. The
    // function runs before Run returns, which is why callers may capture their locals by
    // reference.
    bool Run(std::function<bool(BrevixCommand*)> fn) { return design->ExecCommand(new FnCommand(&project, std::move(fn))); }
    // The clone is an edit copy: it accepts changes with a null command and holds them as pending.
    // The caller owns it and may drop it without committing.
    std::unique_ptr<CCSPort> Copy() { return std::unique_ptr<CCSPort>(port->Clone()); }
    AString Prop(const wchar_t* name) const
    {
        // Reads the component's committed properties, so a pending change on a copy does not show
        // here. The marker text keeps a missing property apart from one with an empty value.
        const Property* p = component->GetProps().Find(name);
        return p ? p->GetText() : AString(L"<absent>");
    }
    // A port source of the design attached to the port as its next source.
    CCSSource* AttachSource(const wchar_t* name, const wchar_t* primitive)
    {
        CCSSource* s = nullptr;
        Run([&](BrevixCommand* cmd) {
            s = design->GetSourceMgr()->AddPortSource(primitive, cmd, false);
            if (!s) return false;
            s->SetName(name, cmd);
            s->SetOwnerPort(port);
            // Source numbers start at 1: with no source attached the count is 0 and the name goes
            // to number 1, and the next call uses 2.
            port->SetSourceName(port->GetSourceCount() + 1, name, cmd);
            return true;
        });
        return s;
    }
    CCSSource* Source(const wchar_t* name) const
    {
        const auto it = design->GetSourceMgr()->FindSource(name);
        // A failed search gives the end iterator, which must not be dereferenced; tests get null
        // instead and can compare it directly.
        return it == design->GetSourceMgr()->GetSources().end() ? nullptr : *it;
    }
    CIPortLPT* AddTuner(const wchar_t* name)
    {
        auto* t = new CIPortLPT(design);
        t->SetName(name);
        Run([&](BrevixCommand* cmd) { return design->GetDataBlockMgr()->InsertDataBlock(t, cmd); });
        return t;
    }
    // The first script argument of a tuner block named `name` of the given kind.
    ScriptArgInfo TunerArgument(const wchar_t* name, int kind)
    {
        // A local block that is never inserted into the design; it exists only to have its script
        // argument written, so the design's own blocks stay as they were.
        CIPortLPT t(design);
        t.SetName(name);
        t.SetKind(kind);
        std::vector<ScriptArgInfo> args;
        t.GetScriptArguments(args, nullptr);
        EXPECT_EQ(args.size(), 1u);
        // EXPECT_EQ records a failure but does not stop the function, so the empty case still
        // needs its own answer before front() is called.
        return args.empty() ? ScriptArgInfo() : args.front();
    }
    static std::vector<ScriptArgInfo> Arguments(CCSPort& edit)
    {
        std::vector<ScriptArgInfo> args;
        edit.GetScriptArguments(args, nullptr);
        return args;
    }

    // Must stay declared before design: members are initialised in declaration order, and the
    // design's constructor is handed the address of this project.
    CProject project;
    COrvelSimDesign* design;  // owned by the project
    CComponent* component = nullptr;
    CCSPort* port = nullptr;
};

class CircuitNetlistPortEditTest : public PortEditTest {
protected:
    CircuitNetlistPortEditTest() : PortEditTest(true) {}
};

}  // namespace

TEST_F(PortEditTest, EmptyEditGivesOnlyAnEmptyPropertiesPart)
{
    auto edit = Copy();
    const auto args = Arguments(*edit);
    ASSERT_EQ(args.size(), 1u);
    EXPECT_EQ(args[0], Block(L"", {Block(L"Properties", {})})) << args[0].ToScriptText().UTF8();
}

TEST(PortTemplates, DisabledSourcesAreTheExclusionsBeforeName)
{
    struct Case {
        const wchar_t* text;
        std::vector<const wchar_t*> names;
    };
    // In the first template the names before Name are src2 and src1, kept in that order, and pnum
    // after it does not count. NAME matches as well, so case is ignored, and a template without an
    // exclusion list gives no names.
    const Case cases[] = {
        {L"X %0 ^(src2,src1,Name,pnum)", {L"src2", L"src1"}},
        {L"X ^(a,b) @c", {L"a", L"b"}},  // no piece Name: every piece of the list
        {L"X ^(NAME,a)", {}},
        {L"X %0 @pnum", {}},
    };
    for (const Case& c : cases) {
        const std::vector<AString> names = CCSPort::GetDisabledSourceNames(c.text);
        // Must stop the test on a mismatch, because the loop below indexes c.names by the size of
        // the other list.
        ASSERT_EQ(names.size(), c.names.size()) << AString(c.text).UTF8();
        for (size_t i = 0; i < names.size(); ++i) EXPECT_EQ(names[i], AString(c.names[i]));
    }
}

TEST_F(PortEditTest, PendingTemplateGivesDisabledSourcesAndNetlistProperty)
{
    auto edit = Copy();
    edit->SetNetlistTemplate(L"TarvicNetlist", L"R %0 ^(src2,src1,Name,pnum)", nullptr);
    const auto args = Arguments(*edit);
    ASSERT_EQ(args.size(), 1u);
    // One template gives two parts: the names in front of Name as "DisabledSources", and the
    // template's name with its full text as "NetlistProperty".
    const ScriptArgInfo expected =
        Block(L"", {Block(L"Properties", {}), Block(L"DisabledSources", {List(L"", {Text(L"src2"), Text(L"src1")})}),
                    Block(L"NetlistProperty",
                          {List(L"", {Text(L"TarvicNetlist"), Text(L"R %0 ^(src2,src1,Name,pnum)")})})});
    EXPECT_EQ(args[0], expected) << args[0].ToScriptText().UTF8();

    // Played back on the product design "DisabledSources" changes nothing; the template
    // comes with "NetlistProperty".
    auto replay = Copy();
    // Element 0 is the empty "Properties" part and element 1 is "DisabledSources", so this plays
    // back the disabled sources alone.
    replay->ApplyScriptArguments(Block(L"", {expected.GetList()[1]}), nullptr);
    EXPECT_TRUE(replay->GetPendingTemplateName().IsEmpty());
    replay->ApplyScriptArguments(expected, nullptr);
    EXPECT_EQ(Arguments(*replay), args);
}

TEST_F(CircuitNetlistPortEditTest, DisabledSourcesPlayBackInReverseOrder)
{
    auto edit = Copy();
    // The names go in as src1, src2 and must come out as src2, src1 ahead of Name. No template was
    // set on the copy, so playback has to supply the whole text around the exclusion list.
    edit->ApplyScriptArguments(Block(L"", {Block(L"DisabledSources", {List(L"", {Text(L"src1"), Text(L"src2")})})}),
                               nullptr);
    EXPECT_EQ(edit->GetPendingTemplateName(), AString(L"CircuitNetlist"));
    const AString text = edit->GetPendingTemplateText();
    EXPECT_TRUE(text.Contains(L"^(src2,src1,Name,pnum,")) << text.UTF8();
    EXPECT_TRUE(text.StartsWith(L"PORT:@InterfacePort")) << text.UTF8();
}

TEST_F(PortEditTest, NetlistPropertyTakesTwoTextsNamingATemplateProperty)
{
    struct Case {
        ScriptArgInfo part;
        const wchar_t* name;  // the pending template name afterwards
    };
    const Case cases[] = {
        {Block(L"NetlistProperty", {List(L"", {Text(L"TarvicNetlist"), Text(L"R %0 0")})}), L"TarvicNetlist"},
        {Block(L"NetlistProperty", {List(L"", {Text(L"CircuitNetlist"), Text(L"R %0 0")})}), L"CircuitNetlist"},
        // A script cannot set another property of the component this way.
        {Block(L"NetlistProperty", {List(L"", {Text(L"pnum"), Text(L"7")})}), L""},
        {Block(L"NetlistProperty", {List(L"", {Text(L"TarvicNetlist")})}), L""},
        {Block(L"NetlistProperty", {List(L"", {Text(L"TarvicNetlist"), Text(L"a"), Text(L"b")})}), L""},
        {Block(L"NetlistProperty", {Text(L"TarvicNetlist"), Text(L"R %0 0")}), L""},
        {Block(L"NetlistProperty", {}), L""},
    };
    for (const Case& c : cases) {
        // A fresh copy for each case, so a template name accepted by an earlier case cannot hide
        // or fake the result of a later one.
        auto edit = Copy();
        edit->ApplyScriptArguments(Block(L"", {c.part}), nullptr);
        EXPECT_EQ(edit->GetPendingTemplateName(), AString(c.name)) << c.part.ToScriptText().UTF8();
    }
}

TEST_F(PortEditTest, DeletedSourcePlaysBackAndTheCommitRemovesIt)
{
    CCSSource* v1 = AttachSource(L"V1", L"vsdc");
    ASSERT_NE(v1, nullptr);
    auto edit = Copy();
    // The lower-case "v1" still finds V1, and "Unknown" matches no source and is skipped, which
    // leaves one pending change.
    edit->ApplyScriptArguments(
        Block(L"", {Block(L"Sources", {List(L"DeletedSource", {Text(L"v1"), Text(L"Unknown")})})}), nullptr);
    ASSERT_EQ(edit->GetPendingSourceChanges().size(), 1u);
    EXPECT_EQ(edit->GetPendingSourceChanges()[0].current, v1);
    // A change with a current source and no edited one stands for a deletion.
    EXPECT_EQ(edit->GetPendingSourceChanges()[0].edited, nullptr);
    ASSERT_TRUE(Run([&](BrevixCommand* cmd) { return edit->CommitEdit(cmd, true); }));
    EXPECT_EQ(Source(L"V1"), nullptr);
    // With true as the second argument the copy stays in editing after the commit; without it, as
    // in the round-trip test, editing ends.
    EXPECT_TRUE(edit->IsEditing());
    ASSERT_TRUE(design->Undo());
    // Compares pointers: undo brings back the same source object, so v1 stays valid across the
    // removal.
    EXPECT_EQ(Source(L"V1"), v1);
}

TEST_F(PortEditTest, ChangedDataBlocksComeInPairsAndAnOddLastIsIgnored)
{
    CIPortLPT* t1 = AddTuner(L"T1");
    auto edit = Copy();
    // Has to come before the playback, since a replacement block is accepted only when its name is
    // already pending as "tuner" or "term".
    edit->SetTunerName(L"T2", nullptr);
    const ScriptArgInfo replacement = TunerArgument(L"T2", CIPortLPT::kDbSlug);
    edit->ApplyScriptArguments(
        Block(L"", {Block(L"DataBlocks", {Block(L"ChangedDataBlk", {Text(L"T1"), replacement, Text(L"T1")})})}),
        nullptr);
    ASSERT_EQ(edit->GetPendingBlockChanges().size(), 1u);
    EXPECT_EQ(edit->GetPendingBlockChanges()[0].current, t1);

    // A replacement whose name no pending "tuner" or "term" gives is skipped.
    auto other = Copy();
    other->ApplyScriptArguments(Block(L"", {Block(L"DataBlocks", {Block(L"ChangedDataBlk", {Text(L"T1"), replacement})})}),
                                nullptr);
    EXPECT_TRUE(other->GetPendingBlockChanges().empty());

    ASSERT_TRUE(Run([&](BrevixCommand* cmd) { return edit->CommitEdit(cmd, true); }));
    // The commit changes the existing block in place: t1 is the same object with a new name, kind
    // and owner port, so pointers to it keep working.
    EXPECT_EQ(t1->GetName(), AString(L"T2"));
    EXPECT_EQ(t1->GetKind(), CIPortLPT::kDbSlug);
    EXPECT_EQ(Prop(L"tuner"), AString(L"T2"));
    EXPECT_EQ(t1->GetOwnerPort(), port);
    ASSERT_TRUE(design->Undo());
    EXPECT_EQ(t1->GetName(), AString(L"T1"));
    EXPECT_EQ(t1->GetKind(), CIPortLPT::kIdeal);
}

TEST_F(PortEditTest, CommitAppliesOnceAndAnswersWhetherAnythingChanged)
{
    auto edit = Copy();
    // Nothing pending: nothing committed.
    ASSERT_FALSE(Run([&](BrevixCommand* cmd) { return edit->CommitEdit(cmd, true); }));

    edit->SetPortNumber(4, nullptr);
    edit->ApplyScriptArguments(
        Block(L"", {Block(L"Sources", {Block(L"NewSource", {Block(L"Source", {Block(L"Properties",
                                                                                    {Block(L"NewProps",
                                                                                           {Block(L"primitive", {Text(L"vsdc")}),
                                                                                            Block(L"Name", {Text(L"Vb")})})})})})})}),
        nullptr);
    ASSERT_EQ(edit->GetPendingSourceChanges().size(), 0u);  // no "Value": skipped
    const ScriptArgInfo newSource = Block(
        L"Sources",
        {Block(L"NewSource",
               {Block(L"Source", {Block(L"Properties", {Block(L"NewProps", {Block(L"primitive", {Block(L"Value", {Text(L"vsdc")})})}),
                                                         // the new source has a default name: a recorded name is a change
                                                         Block(L"ChangedProps", {Block(L"Name", {Block(L"Value", {Text(L"Vb")})})})})})})});
    edit->ApplyScriptArguments(Block(L"", {newSource}), nullptr);
    ASSERT_EQ(edit->GetPendingSourceChanges().size(), 1u);
    const size_t before = design->GetSourceMgr()->GetSources().size();
    // Starts as true so that the check below fails if the second commit is never reached.
    bool second = true;
    ASSERT_TRUE(Run([&](BrevixCommand* cmd) {
        const bool first = edit->CommitEdit(cmd, true);
        second = edit->CommitEdit(cmd, true);
        return first;
    }));
    EXPECT_FALSE(second);
    EXPECT_EQ(design->GetSourceMgr()->GetSources().size(), before + 1);
    EXPECT_EQ(Prop(L"pnum"), AString(L"4"));
    CCSSource* vb = Source(L"Vb");
    ASSERT_NE(vb, nullptr);
    EXPECT_EQ(vb->GetPrimitive(), AString(L"vsdc"));
    // The script gave only a primitive and a name, so this property comes from the creation of the
    // source.
    EXPECT_TRUE(vb->GetProperties()->Find(L"TarvicNetlist") != nullptr);
    // The new source belongs to the committed port, not to the copy that goes now.
    edit.reset();
    EXPECT_EQ(vb->GetOwnerPort(), port);
}

TEST_F(PortEditTest, ScriptArgumentsRoundTripOntoAFreshCopy)
{
    AttachSource(L"V1", L"vsdc");
    AttachSource(L"V2", L"vssin");
    AddTuner(L"T1");
    auto edit = Copy();
    edit->AddTextProperty(L"extra", L"1", nullptr);
    edit->ChangeProperty(L"pnum", L"3", nullptr);
    edit->DeleteProperty(L"rz", nullptr);
    edit->SetTunerName(L"T9", nullptr);
    auto tuner = std::make_unique<CIPortLPT>(design);
    tuner->SetName(L"T9");
    tuner->SetKind(CIPortLPT::kIdealA);
    // The pair of arguments selects the edit: null and a block adds, a block and null removes.
    // ApplySourceEdit works alike, and a source with an edited clone is a change. The edited
    // object is moved in, so the copy owns it.
    edit->ApplyDataBlockEdit(nullptr, std::move(tuner), nullptr);
    edit->ApplyDataBlockEdit(design->GetDataBlockMgr()->FindBlock(L"T1"), nullptr, nullptr);
    std::unique_ptr<CCSSource> added(design->GetSourceMgr()->CreatePortSource(L"vsexp"));
    edit->ApplySourceEdit(nullptr, std::move(added), nullptr);
    std::unique_ptr<CCSSource> changed(Source(L"V1")->Clone());
    changed->ChangeProperty(L"Name", L"V1b", nullptr);
    edit->ApplySourceEdit(Source(L"V1"), std::move(changed), nullptr);
    edit->ApplySourceEdit(Source(L"V2"), nullptr, nullptr);
    edit->SetNetlistTemplate(L"TarvicNetlist", L"R %0 ^(x,Name)", nullptr);
    const auto args = Arguments(*edit);
    ASSERT_EQ(args.size(), 1u);
    const std::string text = args[0].ToScriptText().UTF8();
    // "ChangedDataBlk" is left out because no block is changed here, only one added and one
    // removed.
    for (const char* part : {"NewProps", "ChangedProps", "DeletedProps", "NewDataBlk", "DeletedDataBlk", "NewSource",
                             "ChangedSource", "DeletedSource", "DisabledSources", "NetlistProperty"})
        EXPECT_NE(text.find(part), std::string::npos) << part << "\n" << text;

    auto replay = Copy();
    EXPECT_TRUE(replay->ApplyScriptArguments(args[0], nullptr));
    EXPECT_EQ(Arguments(*replay), args) << Arguments(*replay)[0].ToScriptText().UTF8() << "\n" << text;
    // A copy dropped with its edit pending frees the blocks and sources it was given (the
    // sanitizer build checks it).
    edit.reset();
    ASSERT_TRUE(Run([&](BrevixCommand* cmd) { return replay->CommitEdit(cmd); }));
    EXPECT_FALSE(replay->IsEditing());
    EXPECT_EQ(Prop(L"pnum"), AString(L"3"));
    EXPECT_EQ(Prop(L"rz"), AString(L"<absent>"));
    EXPECT_NE(design->GetDataBlockMgr()->FindBlock(L"T9"), nullptr);
    EXPECT_EQ(design->GetDataBlockMgr()->FindBlock(L"T1"), nullptr);  // the pending removal is made
    EXPECT_NE(Source(L"V1b"), nullptr);
    EXPECT_EQ(Source(L"V2"), nullptr);
    EXPECT_EQ(Prop(L"TarvicNetlist"), AString(L"R %0 ^(x,Name)"));
    // Properties, blocks, sources and template were committed under one command, so a single Undo
    // must restore them all.
    ASSERT_TRUE(design->Undo());
    EXPECT_EQ(Prop(L"pnum"), AString(L"1"));
    EXPECT_NE(design->GetDataBlockMgr()->FindBlock(L"T1"), nullptr);
    EXPECT_EQ(design->GetDataBlockMgr()->FindBlock(L"T9"), nullptr);
    EXPECT_NE(Source(L"V1"), nullptr);
    EXPECT_NE(Source(L"V2"), nullptr);
    ASSERT_TRUE(design->Redo());
    EXPECT_NE(Source(L"V1b"), nullptr);
}

TEST_F(PortEditTest, ACommittedPortTakesNoChangeWithoutACommand)
{
    // Collects the asserts raised by the calls below, so the test can go on and look for the one
    // about the missing command.
    brv::ScopedAssertCapture asserts;
    EXPECT_EQ(port->AddTextProperty(L"extra", L"1", nullptr), nullptr);
    EXPECT_FALSE(port->ChangeProperty(L"pnum", L"5", nullptr));
    port->DeleteProperty(L"pnum", nullptr);
    port->SetNetlistTemplate(L"TarvicNetlist", L"x", nullptr);
    port->ApplyScriptArguments(Block(L"", {Block(L"Properties", {Block(L"NewProps", {Block(L"a", {Text(L"1")})})})}),
                               nullptr);
    EXPECT_TRUE(asserts.Has("cmd"));
    EXPECT_TRUE(port->GetPendingChanges().empty());
    EXPECT_TRUE(port->GetPendingTemplateText().IsEmpty());
    EXPECT_EQ(Prop(L"pnum"), AString(L"1"));
    // Even with a command the commit answers false, because the refused calls left nothing pending
    // on the port.
    ASSERT_FALSE(Run([&](BrevixCommand* cmd) { return port->CommitEdit(cmd); }));
}
