// Sources: kinds and polarities, component sources with their model defaults and symbols,
// port sources, their edits with and without a command, their script arguments, and the
// source manager's names and stored form.
#include <gtest/gtest.h>

#include "module/CSDataBlockMgr.h"
#include "module/DataBlock.h"
#include "module/OrvelSimDesign.h"
#include "netlist/CSPortMgr.h"
#include "netlist/CSSourceMgr.h"
#include "netlist/ExpandNetlistProp.h"
#include "netlist/OrvelSimIPNetlist.h"
#include "platform/host/core/Assert.h"
#include "platform/host/core/Command.h"
#include "platform/host/core/ScriptArgInfo.h"
#include "platform/host/design/ProjectDesigns.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <string>

namespace {

// A text that fails to parse is reported with the reader's message, and the block is still
// returned as it stands. The check is an EXPECT because a fatal ASSERT cannot be used in a
// function that returns a value.
io::CBlock Parse(const std::string& text)
{
    io::CBlock b;
    const io::CBlockReadResult r = io::ReadBlockText(text, b);
    EXPECT_TRUE(r.ok) << r.message;
    return b;
}

// Wraps a lambda as a command so that each test can write its edit in place. DoIt passes the
// command itself to the lambda, which hands it on to the source calls so that their changes belong
// to this one step; the lambda's bool becomes the result of DoIt.
class FnCommand : public BrevixCommand {
public:
    FnCommand(IProject* project, std::function<bool(BrevixCommand*)> fn) : BrevixCommand(project), m_fn(std::move(fn)) {}
    bool DoIt() override { return m_fn(this); }

private:
    std::function<bool(BrevixCommand*)> m_fn;
};

// A null list and a missing property both give the marker text. A property that is present but
// empty therefore compares differently from one that is gone, and a failed lookup fails the
// comparison instead of crashing the test.
AString Text(const PropList* list, const wchar_t* name)
{
    const Property* p = list ? list->Find(name) : nullptr;
    return p ? p->GetText() : AString(L"<absent>");
}

class SourceTest : public ::testing::Test {
protected:
    // Members are initialised in the order they are declared, so project is already built when its
    // address goes to the design. Keep project declared before design.
    SourceTest() : project(L"P"), design(new COrvelSimDesign(nullptr, &project, L"D1", true))
    {
        project.AddDesign(design);
        // Only these six two-pin symbols exist for most tests. The gaps matter: there is no symbol
        // for isin or vsq, for instance, which is what drives the fallback cases. The interface
        // port doubles as a neutral starting symbol and as the component of a port.
        for (const wchar_t* name : {L"vdc", L"idc", L"vsin", L"vpulset", L"ipulset", L"defaultinterfaceport"})
            library.AddDefinition(std::make_unique<CComponentDef>(name, std::vector<AString>{L"p", L"n"}));
        design->GetSchematic().SetDefinitions(&library);
    }

    // Places the component directly, outside any command, so a later Undo reverts what a command
    // did to it and leaves the component itself in the schematic. The definition must be one that
    // the library already holds.
    CComponent* Place(const wchar_t* id, const wchar_t* definition)
    {
        CComponent* c = design->GetSchematic().AddComponent(id, library.FindDefinition(definition));
        return c;
    }
    // Everything the lambda does is one step: a single Undo takes all of it back. Tests that need
    // separately undoable edits call Run once for each.
    bool Run(std::function<bool(BrevixCommand*)> fn) { return design->ExecCommand(new FnCommand(&project, std::move(fn))); }
    CCSSourceMgr& Sources() { return *design->GetSourceMgr(); }
    // A committed port source of that name and model, added in one command.
    CCSSource* PortSource(const wchar_t* name, const wchar_t* primitive)
    {
        CCSSource* added = nullptr;
        // The order inside the command counts. A source built from a keyword starts in edit mode,
        // so SetName with a null command only records the name in its edit copy. CommitEdit then
        // writes keyword and name to the properties, and only after that does the source go into
        // the manager's list.
        EXPECT_TRUE(Run([&](BrevixCommand* cmd) {
            auto* s = new CCSSource(AString(primitive), design);
            s->SetName(name, nullptr);
            s->CommitEdit(cmd);
            added = s;
            return Sources().AddSource(s, cmd, false);
        }));
        return added;
    }

    CProject project;
    COrvelSimDesign* design;  // owned by the project
    CCircuitMgr library;
};

}  // namespace

TEST(SourceKinds, KindAndPolarityByModelKeyword)
{
    struct Case {
        const wchar_t* primitive;
        SourceKind kind;
        SourcePolarity polarity;
    };
    // The numbers are kind, then polarity. Forms starting with v, i and p have polarity 1, 2 and
    // 3, so vsin, psin and isin differ in polarity but not in kind. Case is ignored, as VPULSE and
    // VDC show. With the mh prefix the kind is 0 (vdc is 1, mhvdc is 0), yet mhbiasi still gets
    // polarity 2.
    const Case cases[] = {{L"vsin", 2, 1},   {L"isinmt", 11, 2}, {L"psin", 2, 3},   {L"mhbiasi", 0, 2},
                          {L"dcv", 0, 1},    {L"VPULSE", 5, 1},  {L"vsinmt", 11, 1}, {L"xdc", 0, 1},
                          {L"VDC", 1, 1},    {L"mhvdc", 0, 1},   {L"isq", 6, 2},    {L"pprbs", 10, 3}};
    for (const Case& c : cases) {
        // No design is given, so kind and polarity must follow from the keyword alone. That
        // keyword is still in the edit copy here, which shows that both getters read uncommitted
        // edits.
        CCSSource source(AString(c.primitive), nullptr);
        EXPECT_EQ(source.GetKind(), c.kind) << AString(c.primitive).UTF8();
        EXPECT_EQ(source.GetPolarity(), c.polarity) << AString(c.primitive).UTF8();
    }
    EXPECT_EQ(GetSourceKindCode(L"VPULSE"), 5);
    // A recognised name can still have kind 0: mhvdc is accepted here and has kind 0 in the table
    // above. Kind 0 is therefore no test for an unknown keyword.
    EXPECT_TRUE(IsSourceKindName(L"MHvdc"));
    EXPECT_FALSE(IsSourceKindName(L"mhxdc"));
    EXPECT_EQ(GetSourceKindDisplayName(L"isin"), AString(L"Sinusoidal"));
    // A keyword without a display name comes back unchanged, which is why the default name made
    // for xyz in a later test is xyz1.
    EXPECT_EQ(GetSourceKindDisplayName(L"xyz"), AString(L"xyz"));

    // Without "primitive" a source is a voltage sinusoid.
    CCSSource empty(static_cast<IComponent*>(nullptr), nullptr);
    EXPECT_EQ(empty.GetPrimitive(), AString(L"vsin"));
    EXPECT_EQ(empty.GetKind(), 2);
}

TEST_F(SourceTest, ComponentSourceGetsItsModelDefaultsAsOneUndoableStep)
{
    CComponent* c = Place(L"V1", L"vdc");
    CComponent* kept = Place(L"V2", L"vdc");
    // Set before the source is added, so that filling in the model defaults meets a parameter that
    // already has a value.
    kept->GetProps().AddText(L"v", L"3V");
    EXPECT_TRUE(CCSSource::IsSourceComponent(c));
    {
        // Making the source object changes nothing on the component.
        CCSSource view(c, design);
        EXPECT_TRUE(c->GetProps().Empty());
    }
    // Both sources are added in one command, so the Undo below must remove the two together and
    // the Redo must bring back two.
    ASSERT_TRUE(Run([&](BrevixCommand* cmd) {
        return Sources().AddComponentSource(c, cmd, true) && Sources().AddComponentSource(kept, cmd, false);
    }));
    EXPECT_EQ(Text(&c->GetProps(), L"primitive"), AString(L"vdc"));
    const Property* v = c->GetProps().Find(L"v");
    ASSERT_NE(v, nullptr);
    EXPECT_TRUE(v->TestPropFlag(1));
    EXPECT_EQ(v->GetKind(), Property::kValue);
    // The default is remembered rather than written out as a literal. The test then checks that
    // Redo restores the same text without depending on what the model's default is.
    const AString defaultText = v->GetText();
    EXPECT_EQ(Text(&kept->GetProps(), L"v"), AString(L"3V"));  // present parameters keep their value
    // The product names its sources after its own kinds: a generic keyword is its own stem.
    EXPECT_EQ(Text(&c->GetProps(), L"Name"), AString(L"vdc1"));
    const Property* button = c->GetProps().Find(L"EditSource");
    ASSERT_NE(button, nullptr);
    // The cast checks more than the presence of a button: its client must be the source's own
    // callback, not the plain stored client that a button can also carry.
    auto* callback = dynamic_cast<CCSSource::CBtnCallback*>(button->GetButtonClient());
    ASSERT_NE(callback, nullptr);
    EXPECT_EQ(callback->GetButtonText(nullptr), AString(L"Edit"));

    ASSERT_TRUE(design->Undo());
    // The component had no properties before the command, so an empty list proves that primitive,
    // v, Name and the button were all written through the command. A write that bypassed it would
    // be left behind here.
    EXPECT_TRUE(c->GetProps().Empty());
    EXPECT_TRUE(Sources().GetSources().empty());
    ASSERT_TRUE(design->Redo());
    EXPECT_EQ(Sources().GetSources().size(), 2u);
    EXPECT_EQ(Text(&c->GetProps(), L"v"), defaultText);
}

// A source symbol whose definition holds "V": the component source takes it from the
// component's definition properties, the instance's "v" keeps its value, and the line the
// definition's template writes has that value.
TEST_F(SourceTest, DefinitionPropertyVGoesAndTheInstanceValueStays)
{
    auto* def = library.AddDefinition(std::make_unique<CComponentDef>(L"vsym", std::vector<AString>{L"p", L"n"}));
    // The template asks for @V in upper case while the instance holds v in lower case. The test
    // depends on the two spellings reaching the same parameter.
    def->GetDefaultProps().AddText(L"TarvicNetlist", L"vdc:@ID %0 %1 V=@V", 1u << 5);
    def->GetDefaultProps().AddValue(L"V", L"1", Units::kNoUnit, 2);
    CComponent* c = Place(L"V1", L"vsym");
    c->GetProps().AddText(L"primitive", L"vdc");
    // Clears any V on the instance first, so that the v of 5 added next is the only one there and
    // the definition's 1 is the only competing value.
    c->GetProps().Remove(L"V");
    c->GetProps().AddValue(L"v", L"5", Units::kNoUnit, 2);
    // Guards the check after the command: if the definition properties had no V to begin with,
    // finding none later would prove nothing.
    ASSERT_NE(c->GetProps().GetDefinitionProps()->Find(L"V"), nullptr);
    ASSERT_TRUE(Run([&](BrevixCommand* cmd) { return Sources().AddComponentSource(c, cmd, false) != nullptr; }));
    // Read again after the command. The component's definition properties and the definition's own
    // defaults are told apart here: V leaves the first, while def keeps its 1, so other components
    // of the same definition are not affected.
    const PropList* definition = c->GetProps().GetDefinitionProps();
    EXPECT_EQ(definition->Find(L"V"), nullptr);
    EXPECT_EQ(Text(definition, L"TarvicNetlist"), AString(L"vdc:@ID %0 %1 V=@V"));
    EXPECT_EQ(Text(&c->GetProps(), L"v"), AString(L"5"));
    EXPECT_EQ(def->GetDefaultProps().Find(L"V")->GetText(), AString(L"1"));  // the definition's own stays

    // The instance's template is the keyword's; the definition's falls back for the line.
    c->GetProps().Remove(L"TarvicNetlist");
    OrvelSimIPNetlist dialect(nullptr, nullptr, nullptr);
    int nets = 0;
    PropList id;
    id.AddText(L"ID", L"V1");
    // With the instance's template removed, the first list supplies TarvicNetlist and the second
    // supplies ID. The instance's own properties are passed separately as the first argument and
    // supply v.
    const PropList* fallbacks[] = {definition, &id};
    const AString line = ExpandNetlistProp(c->GetProps(), AString(L"TarvicNetlist"), {L"a", L"0"}, dialect, nets,
                                           std::span<const PropList* const>(fallbacks), AString(L"Component 'V1'"));
    // Traced through the template: @ID becomes V1, %0 and %1 take the nets a and 0, and @V takes
    // the instance's 5. A result of V=1 would mean that the definition's value had won.
    EXPECT_EQ(line, AString(L"vdc:V1 a 0 V=5"));
}

TEST_F(SourceTest, DefinitionFollowsKindAndPolarityWithFallbacks)
{
    struct Case {
        const wchar_t* primitive;
        const wchar_t* expected;
    };
    // The first two have a symbol of their own kind. The multitone vsinmt uses the plain vsin
    // symbol. For vsq and isinmt the library has no matching symbol, so they fall back to the DC
    // symbol of their polarity, vdc and idc.
    const Case cases[] = {{L"vpulse", L"vpulset"}, {L"ipulse", L"ipulset"}, {L"vsq", L"vdc"},
                          {L"isinmt", L"idc"},     {L"vsinmt", L"vsin"}};
    int i = 0;
    for (const Case& c : cases) {
        CComponent* comp = Place(AString::Format(L"S%d", ++i).c_str(), L"defaultinterfaceport");
        comp->GetProps().AddText(L"primitive", c.primitive);
        CCSSource source(comp, design);
        // Each case runs as its own command, so the single Undo after the loop reverts only the
        // last one, S5, to the symbol it was placed with.
        ASSERT_TRUE(Run([&](BrevixCommand* cmd) {
            source.UpdateComponentDefinition(cmd);
            return true;
        }));
        EXPECT_EQ(comp->GetDefinition()->GetDefName(), AString(c.expected)) << AString(c.primitive).UTF8();
    }
    ASSERT_TRUE(design->Undo());
    EXPECT_EQ(design->GetSchematic().FindComponent(L"S5")->GetDefinition()->GetDefName(), AString(L"defaultinterfaceport"));

    // Neither the kind's symbol nor the fallback: the definition stays.
    CCircuitMgr bare;
    // This library holds neither vpulset nor the vdc fallback, so there is nothing to switch to.
    // The schematic is pointed at it because the lookup goes through the schematic's definitions.
    bare.AddDefinition(std::make_unique<CComponentDef>(L"box", std::vector<AString>{}));
    design->GetSchematic().SetDefinitions(&bare);
    CComponent* comp = design->GetSchematic().AddComponent(L"B1", bare.FindDefinition(L"box"));
    comp->GetProps().AddText(L"primitive", L"vpulse");
    CCSSource source(comp, design);
    ASSERT_TRUE(Run([&](BrevixCommand* cmd) {
        source.UpdateComponentDefinition(cmd);
        return true;
    }));
    EXPECT_EQ(comp->GetDefinition()->GetDefName(), AString(L"box"));
}

TEST(SourceDefinition, DesignWithoutACircuitKeepsTheDefinition)
{
    // A design that offers no circuit: the check reports it and nothing is changed.
    class NoCircuitDesign : public COrvelSimDesign {
    public:
        using COrvelSimDesign::COrvelSimDesign;
        // Only this accessor is overridden. GetSchematic still works, so the component can be
        // placed as usual and the missing circuit is met only inside UpdateComponentDefinition.
        ICircuit* GetICircuit() override { return nullptr; }
    };
    CProject project(L"P");
    auto* design = new NoCircuitDesign(nullptr, &project, L"D", true);
    project.AddDesign(design);
    CComponent* c = design->GetSchematic().AddComponent(L"V1", GetSystemSymbolLibrary().FindDefinition(L"vdc"));
    c->GetProps().AddText(L"primitive", L"vpulse");
    CCSSource source(c, design);
    // Must exist before the call below so that the failed check is captured and can be looked up
    // by its condition text, "ic".
    brv::ScopedAssertCapture asserts;
    // A command made directly on the stack is enough here, because the update is expected to stop
    // before it changes anything and no Undo follows.
    InitialReadCommand command;
    source.UpdateComponentDefinition(&command);
    EXPECT_TRUE(asserts.Has("ic"));
    EXPECT_EQ(c->GetDefinition()->GetDefName(), AString(L"vdc"));
}

TEST_F(SourceTest, LegacyTemplatesAndStoredPropertiesConvert)
{
    struct Case {
        const char* props;
        const wchar_t* circuit;
        const wchar_t* system;
    };
    // MurrelNetlist becomes CircuitNetlist and BrannicNetlist becomes SystemNetlist. When the new
    // name is already stored it wins: with a under the old name and b under the new one, b stays
    // and a is dropped. The old names are gone in every case.
    const Case cases[] = {
        {"Prop('MurrelNetlist', 'Text', 'a', Flags=0)\nProp('CircuitNetlist', 'Text', 'b', Flags=0)", L"b", L"<absent>"},
        {"Prop('MurrelNetlist', 'Text', 'a', Flags=0)", L"a", L"<absent>"},
        {"Prop('BrannicNetlist', 'Text', 's', Flags=0)", L"<absent>", L"s"},
    };
    for (const Case& c : cases) {
        // The cast selects the constructor that takes a component. With none given, the source
        // gets its properties from the stored block alone.
        CCSSource source(static_cast<IComponent*>(nullptr), design);
        io::CBlock stored = Parse(std::string("{ 'portsrc_S1'\n{ 'Properties'\n") + c.props +
                                  "\n} 'Properties'\n} 'portsrc_S1'\n");
        ASSERT_EQ(source.DoDataExchange(stored, true), io::kReadOK);
        const PropList* props = source.GetProperties();
        EXPECT_EQ(Text(props, L"CircuitNetlist"), AString(c.circuit));
        EXPECT_EQ(Text(props, L"SystemNetlist"), AString(c.system));
        EXPECT_EQ(Text(props, L"MurrelNetlist"), AString(L"<absent>"));
        EXPECT_EQ(Text(props, L"BrannicNetlist"), AString(L"<absent>"));
    }

    CCSSource named(AString(L"vsin"), design);
    named.SetName(L"S1", nullptr);
    EXPECT_EQ(named.GetItemName(), AString(L"portsrc_S1"));
    AString port, component;
    // The form depends on whether the source has a component. A port source is written as a
    // .source line led by its name; a placed one is written as keyword, colon and instance id,
    // followed by its two nets.
    named.GetNetlistTemplate(L"vsin", port, nullptr);
    EXPECT_EQ(port, AString(L".source @Name @primitive (&($=#)^(Name,primitive,EditSource))"));
    CCSSource placed(Place(L"V9", L"vsin"), design);
    placed.GetNetlistTemplate(L"vsin", component, nullptr);
    EXPECT_EQ(component, AString(L"vsin:@ID %0 %1 &(#)^(Name,primitive,EditSource)"));
}

TEST_F(SourceTest, EditCopiesCommitAndRenameTheOwnerPortsEntry)
{
    // A new port source holds its model only in its edit copy.
    CCSSource fresh(AString(L"vssin"), design);
    EXPECT_TRUE(fresh.IsEditing());
    EXPECT_TRUE(fresh.GetProperties()->Empty());
    EXPECT_EQ(Text(&fresh.GetEditCopy(), L"primitive"), AString(L"vssin"));
    // The one pending change is the model keyword itself. A clone of a committed source starts
    // with no changes instead, as checked further down.
    ASSERT_EQ(fresh.GetPendingChanges().size(), 1u);

    CCSSource* s = PortSource(L"S1", L"vssin");
    CComponent* pc = Place(L"P1", L"defaultinterfaceport");
    CCSPort* port = nullptr;
    ASSERT_TRUE(Run([&](BrevixCommand* cmd) {
        port = design->GetPortMgr()->AddPort(pc, cmd, true);
        // Entry 1 names another source on purpose. It shows that the index is found by matching
        // the name S1, giving 2, and that a rename leaves the other entries alone.
        port->SetSourceName(1, L"S0", cmd);
        port->SetSourceName(2, L"S1", cmd);
        return port != nullptr;
    }));
    s->SetOwnerPort(port);
    EXPECT_EQ(s->GetPortSourceIndex(), 2);

    // The clone is a separate object owned by the test, but it stays tied to s: committing it
    // writes into s. Until then the copy reads the new name from GetName and the old one from
    // GetCommittedName, while s does not change at all.
    std::unique_ptr<CCSSource> copy(s->Clone());
    ASSERT_TRUE(copy->IsEditing());
    EXPECT_TRUE(copy->GetPendingChanges().empty());
    copy->SetName(L"Drive", nullptr);
    EXPECT_EQ(copy->GetName(), AString(L"Drive"));
    EXPECT_EQ(copy->GetCommittedName(), AString(L"S1"));
    EXPECT_EQ(s->GetName(), AString(L"S1"));
    ASSERT_TRUE(Run([&](BrevixCommand* cmd) { return copy->CommitEdit(cmd); }));
    EXPECT_EQ(s->GetName(), AString(L"Drive"));
    EXPECT_EQ(port->GetSourceName(2), AString(L"Drive"));
    EXPECT_EQ(port->GetSourceName(1), AString(L"S0"));
    // A commit without the second argument ends the editing. Passing true, as in the commit
    // further down, keeps the copy open for more edits.
    EXPECT_FALSE(copy->IsEditing());
    // The source's name and the port's entry change in the same command, so one Undo must restore
    // both. If they came apart, the port would name a source that does not exist.
    ASSERT_TRUE(design->Undo());
    EXPECT_EQ(s->GetName(), AString(L"S1"));
    EXPECT_EQ(port->GetSourceName(2), AString(L"S1"));

    // Without an owner port set (a source read with its design has none), the port naming
    // the source is its owner: its entry is renamed too.
    s->SetOwnerPort(nullptr);
    std::unique_ptr<CCSSource> again(s->Clone());
    again->SetName(L"Other", nullptr);
    ASSERT_TRUE(Run([&](BrevixCommand* cmd) { return again->CommitEdit(cmd, true); }));
    EXPECT_EQ(port->GetSourceName(2), AString(L"Other"));
    EXPECT_EQ(port->GetSourceName(1), AString(L"S0"));
    // Kept editing, the copy reads what was committed.
    EXPECT_TRUE(again->IsEditing());
    EXPECT_EQ(again->GetName(), AString(L"Other"));
}

TEST_F(SourceTest, ChangesWithoutACommandNeedAnEditCopy)
{
    CCSSource* s = PortSource(L"S1", L"vssin");
    brv::ScopedAssertCapture asserts;
    // A committed source would record the change and never apply it: it is refused.
    EXPECT_FALSE(s->ChangeProperty(L"Name", L"X", nullptr));
    EXPECT_EQ(s->AddTextProperty(L"extra", L"1", nullptr), nullptr);
    s->SetName(L"Y", nullptr);
    // SetName returns nothing, so its refusal can only be seen here: no change was queued, and the
    // name below is still S1.
    EXPECT_TRUE(s->GetPendingChanges().empty());
    EXPECT_EQ(s->GetName(), AString(L"S1"));
    EXPECT_TRUE(asserts.Has("cmd"));
    // The refusals above were meant to raise asserts. They are cleared so that the count of 0 at
    // the end speaks only for the calls made with a command.
    asserts.Clear();
    // CommitEdit returns false on a source that is not in edit mode. The result is negated so that
    // the command itself succeeds.
    ASSERT_TRUE(Run([&](BrevixCommand* cmd) { return !s->CommitEdit(cmd); }));  // nothing to commit

    // With a command the change is applied at once; deletion needs flag 1.
    ASSERT_TRUE(Run([&](BrevixCommand* cmd) {
        s->AddTextProperty(L"plain", L"1", cmd);
        s->AddTextProperty(L"mine", L"2", cmd, {1});
        // The property added without flag 1 survives its deletion, and the flagged one goes. The
        // refusal is silent: unlike a change without a command, it raises no assert.
        s->DeleteProperty(L"plain", cmd);
        s->DeleteProperty(L"mine", cmd);
        return true;
    }));
    EXPECT_EQ(Text(s->GetProperties(), L"plain"), AString(L"1"));
    EXPECT_EQ(Text(s->GetProperties(), L"mine"), AString(L"<absent>"));
    EXPECT_EQ(asserts.Count(), 0u);
}

TEST_F(SourceTest, EmptyNoiseOrModulationNameTakesTheReferenceAway)
{
    CCSSource* s = PortSource(L"S1", L"vssin");
    // Written straight into the committed properties. Without flag 1 an ordinary DeleteProperty
    // would keep them, so setting an empty name has to remove the reference by another rule.
    s->GetProperties()->AddText(L"noise", L"Hot");  // as stored: no flag 1
    s->GetProperties()->AddText(L"mod", L"QPSK");
    std::unique_ptr<CCSSource> copy(s->Clone());
    copy->SetNoiseBlockName(L"", nullptr);
    copy->SetModulationName(L"", nullptr);
    EXPECT_EQ(copy->GetNoiseBlockName(), AString());
    EXPECT_EQ(copy->GetModulationName(), AString());
    ASSERT_TRUE(Run([&](BrevixCommand* cmd) { return copy->CommitEdit(cmd); }));
    EXPECT_EQ(Text(s->GetProperties(), L"noise"), AString(L"<absent>"));
    EXPECT_EQ(Text(s->GetProperties(), L"mod"), AString(L"<absent>"));
    ASSERT_TRUE(design->Undo());
    EXPECT_EQ(s->GetNoiseBlockName(), AString(L"Hot"));
}

TEST_F(SourceTest, EditSourceButtonJoinsTheTemplate)
{
    // The property name is built from the design's type, so the test edits the same template
    // property that EnsureEditSourceButton looks at for this design.
    const AString templateName = design->GetDesignTypeName() + AString(L"Netlist");
    struct Case {
        const wchar_t* before;
        const wchar_t* after;
    };
    // EditSource goes to the front of the name list that follows &(#). The second template has no
    // &(#) part and is left alone; the third already lists EditSource and must not get it twice.
    const Case cases[] = {{L"V@ID &(#)^(Name,primitive)", L"V@ID &(#)^(EditSource,Name,primitive)"},
                          {L"X ^(Name)", L"X ^(Name)"},
                          {L"V &(#)^(EditSource,Name)", L"V &(#)^(EditSource,Name)"}};
    int i = 0;
    for (const Case& c : cases) {
        CComponent* comp = Place(AString::Format(L"V%d", ++i).c_str(), L"vsin");
        comp->GetProps().AddText(templateName, c.before);
        CCSSource source(comp, design);
        ASSERT_TRUE(Run([&](BrevixCommand* cmd) {
            source.EnsureEditSourceButton(cmd);
            return true;
        }));
        EXPECT_EQ(Text(&comp->GetProps(), templateName.c_str()), AString(c.after));
        // The button is added in all three cases, including the second, where the template text
        // does not change.
        ASSERT_NE(comp->GetProps().Find(L"EditSource"), nullptr);
    }
    // A stored button is bound to the source, with no new step.
    CComponent* comp = Place(L"W", L"vsin");
    comp->GetProps().Add(std::make_unique<ButtonProp>(L"EditSource", std::make_unique<StoredButtonPropClient>(L"Source", L"")));
    // Held by pointer so that the test can destroy the source while the component, its button and
    // the callback live on.
    auto source = std::make_unique<CCSSource>(comp, design);
    source->EnsureEditSourceButton(nullptr);
    auto* callback = dynamic_cast<CCSSource::CBtnCallback*>(comp->GetProps().Find(L"EditSource")->GetButtonClient());
    ASSERT_NE(callback, nullptr);
    EXPECT_EQ(callback->GetSource(), source.get());
    // A callback whose source is gone does nothing.
    source.reset();
    EXPECT_EQ(callback->GetButtonText(nullptr), AString());
    EXPECT_EQ(callback->OnClickButton(nullptr), nullptr);
}

TEST_F(SourceTest, ScriptArgumentsRoundTrip)
{
    CCSSource* s = PortSource(L"S1", L"vssin");
    ASSERT_TRUE(Run([&](BrevixCommand* cmd) {
        s->AddTextProperty(L"f", L"1GHz", cmd, {1});
        // Flag 1 is needed here because the edit below deletes this property, and a deletion
        // without the flag is refused.
        s->AddTextProperty(L"old", L"x", cmd, {1});
        return true;
    }));
    // A copy without changes still gives one argument: a Source block around an empty Properties
    // block, not an empty list.
    std::unique_ptr<CCSSource> empty(s->Clone());
    std::vector<ScriptArgInfo> args;
    empty->GetScriptArguments(args, nullptr);
    ASSERT_EQ(args.size(), 1u);
    EXPECT_EQ(args[0], ScriptArgInfo::MakeBlock(L"Source", {ScriptArgInfo::MakeBlock(L"Properties", {})}));

    // These edits cover a new property, a new one with flag 1, a changed one and a deleted one, so
    // that the text has to contain all four parts looked for below.
    std::unique_ptr<CCSSource> edit(s->Clone());
    edit->AddTextProperty(L"v", L"2V", nullptr);
    edit->AddTextProperty(L"mine", L"1", nullptr, {1});
    edit->ChangeProperty(L"f", L"2GHz", nullptr);
    edit->DeleteProperty(L"old", nullptr);
    args.clear();
    edit->GetScriptArguments(args, nullptr);
    ASSERT_EQ(args.size(), 1u);
    const std::string text = args[0].ToScriptText().UTF8();
    for (const char* part : {"NewProps", "ChangedProps", "DeletedProps", "OverridingDef"})
        EXPECT_NE(text.find(part), std::string::npos) << part << "\n" << text;

    // Replayed on a second clone of the same source, which is still unchanged because edit was
    // never committed. Writing the arguments out again must give an equal list, so nothing is lost
    // or reordered on the way.
    std::unique_ptr<CCSSource> replay(s->Clone());
    ASSERT_TRUE(replay->ApplyScriptArguments(args[0], nullptr));
    std::vector<ScriptArgInfo> again;
    replay->GetScriptArguments(again, nullptr);
    EXPECT_EQ(again, args) << again[0].ToScriptText().UTF8();
    ASSERT_TRUE(Run([&](BrevixCommand* cmd) { return replay->CommitEdit(cmd); }));
    EXPECT_EQ(Text(s->GetProperties(), L"f"), AString(L"2GHz"));
    EXPECT_EQ(Text(s->GetProperties(), L"v"), AString(L"2V"));
    EXPECT_EQ(Text(s->GetProperties(), L"old"), AString(L"<absent>"));
    // The flag has to survive the trip through the arguments in both directions: set on mine,
    // which was added with it, and not set on v, which was added without.
    EXPECT_TRUE(s->GetProperties()->Find(L"mine")->TestPropFlag(1));
    EXPECT_FALSE(s->GetProperties()->Find(L"v")->TestPropFlag(1));
}

TEST_F(SourceTest, PendingDataBlockChangesCommitAndFreeTheirBlocks)
{
    CCSDataBlockMgr* blocks = design->GetDataBlockMgr();
    ASSERT_NE(blocks->CreateAndAttach(kTemperatureType, L"Room"), nullptr);
    ASSERT_NE(blocks->CreateAndAttach(kTemperatureType, L"Cold"), nullptr);
    CCSSource* s = PortSource(L"S1", L"vssin");
    std::unique_ptr<CCSSource> copy(s->Clone());
    auto renamed = std::unique_ptr<CDataBlock>(design->CreateDataBlock(kTemperatureType));
    renamed->SetName(L"Warm");
    auto added = std::unique_ptr<CDataBlock>(design->CreateDataBlock(kTemperatureType));
    added->SetName(L"Hot");
    // The first two arguments tell the kind of change. Both given replaces a block, a null first
    // adds one, and a null second removes one. Replacement blocks are moved in, so the copy owns
    // them until the commit.
    copy->ApplyDataBlockChange(blocks->FindBlock(L"Room"), std::move(renamed), nullptr);
    copy->ApplyDataBlockChange(nullptr, std::move(added), nullptr);
    copy->ApplyDataBlockChange(blocks->FindBlock(L"Cold"), nullptr, nullptr);
    EXPECT_EQ(copy->GetPendingBlockChanges().size(), 3u);
    std::vector<ScriptArgInfo> args;
    copy->GetScriptArguments(args, nullptr);
    const std::string text = args[0].ToScriptText().UTF8();
    for (const char* part : {"NewDataBlk", "ChangedDataBlk", "DeletedDataBlk"})
        EXPECT_NE(text.find(part), std::string::npos) << part << "\n" << text;

    ASSERT_TRUE(Run([&](BrevixCommand* cmd) { return copy->CommitEdit(cmd); }));
    // Room was replaced by a block named Warm, so after the commit only the new name is found.
    // Undo must bring back both the replaced Room and the removed Cold.
    EXPECT_NE(blocks->FindBlock(L"Warm"), nullptr);
    EXPECT_NE(blocks->FindBlock(L"Hot"), nullptr);
    EXPECT_EQ(blocks->FindBlock(L"Room"), nullptr);
    EXPECT_EQ(blocks->FindBlock(L"Cold"), nullptr);  // the pending removal is committed too
    EXPECT_TRUE(copy->GetPendingBlockChanges().empty());
    ASSERT_TRUE(design->Undo());
    EXPECT_NE(blocks->FindBlock(L"Room"), nullptr);
    EXPECT_NE(blocks->FindBlock(L"Cold"), nullptr);
    EXPECT_EQ(blocks->FindBlock(L"Hot"), nullptr);

    // A copy dropped with its changes pending frees the blocks it was given.
    std::unique_ptr<CCSSource> dropped(s->Clone());
    auto loose = std::unique_ptr<CDataBlock>(design->CreateDataBlock(kTemperatureType));
    dropped->ApplyDataBlockChange(nullptr, std::move(loose), nullptr);
    // Destroys the copy while its change is still pending. No check follows, so a leak here shows
    // up only when a memory checker runs over the test.
    dropped.reset();

    // Replayed, a new or changed block that no pending "mod" or "noise" change names is
    // skipped; the removal of a block the design has is recorded.
    std::unique_ptr<CCSSource> replay(s->Clone());
    // Undo has brought Cold back, so its removal can be matched to a block again. Of the three
    // recorded block changes only that one is kept.
    replay->ApplyScriptArguments(args[0], nullptr);
    ASSERT_EQ(replay->GetPendingBlockChanges().size(), 1u);
    EXPECT_EQ(replay->GetPendingBlockChanges()[0].current, blocks->FindBlock(L"Cold"));
    EXPECT_EQ(replay->GetPendingBlockChanges()[0].replacement, nullptr);
}

TEST_F(SourceTest, DefaultNamesAreFreeAmongSourcesPendingSourcesAndBlocks)
{
    PortSource(L"Sinusoidal1", L"vssin");
    PortSource(L"sinusoidal3", L"vssin");
    ASSERT_NE(design->GetDataBlockMgr()->CreateAndAttach(kTemperatureType, L"SINUSOIDAL2"), nullptr);
    // Numbers 1 and 3 are taken by sources and 2 by a data block, so 4 is the first free one. The
    // names differ in case on purpose: the comparison ignores it.
    EXPECT_EQ(Sources().MakeDefaultName(L"vssin"), AString(L"Sinusoidal4"));
    // The generic manager names after the generic kinds, with the same rules.
    EXPECT_EQ(CCSSourceMgr(design).MakeDefaultName(L"vsin"), AString(L"Sinusoidal1"));
    // This temporary manager has no sources of its own, so Sinusoidal1 is free for it although the
    // design's manager holds that name. It also names vsin by kind, where the design's manager
    // gives vsin1.
    EXPECT_EQ(CCSSourceMgr(design).MakeDefaultName(L"isin"), AString(L"Sinusoidal1"));
    CCSSource pending(AString(L"vssin"), design);
    pending.SetName(L"Sinusoidal4", nullptr);
    // A pending source reserves its name before it joins the list, which moves the next default
    // from 4 to 5. Here it lives on the stack, so it must be taken out again before it goes away.
    Sources().AddPendingSource(&pending);
    EXPECT_EQ(Sources().MakeDefaultName(L"issin"), AString(L"Sinusoidal5"));
    Sources().RemovePendingSource(&pending);
    EXPECT_EQ(Sources().MakeDefaultName(L"issin"), AString(L"Sinusoidal4"));
    EXPECT_EQ(Sources().MakeDefaultName(L"xyz"), AString(L"xyz1"));
    EXPECT_EQ(Sources().MakeDefaultName(L"vsin"), AString(L"vsin1"));

    std::unique_ptr<CCSSource> made(Sources().CreatePortSource(L"vsdc"));
    EXPECT_EQ(made->GetName(), AString(L"DC1"));
    // The name is matched without regard to case, and an existing source is returned as it is: the
    // vsdc keyword has no effect, and the vssin source is what comes back.
    EXPECT_EQ(Sources().FindOrCreatePortSource(L"sinusoidal1", L"vsdc"), *Sources().FindSource(L"Sinusoidal1"));

    // Undo takes an added source out of the list and redo puts the same object back.
    CCSSource* added = PortSource(L"New", L"vsin");
    ASSERT_TRUE(design->Undo());
    EXPECT_EQ(Sources().FindSource(L"New"), Sources().GetSources().end());
    ASSERT_TRUE(design->Redo());
    EXPECT_EQ(*Sources().FindSource(L"New"), added);
}

TEST_F(SourceTest, StoredFormsReadAlikeAndRoundTrip)
{
    // The list's first entry names this component, so it must be in the schematic before the list
    // is read.
    Place(L"C1", L"vdc");
    const std::string body =
        "{ 'portsrc_P1'\n{ 'Properties'\nProp('Name', 'Text', 'P1', Flags=0)\n"
        "Prop('primitive', 'Text', 'vssin', Flags=0)\n} 'Properties'\n} 'portsrc_P1'\n"
        "{ 'portsrc_X'\n{ 'Properties'\nProp('primitive', 'Text', 'isdc', Flags=0)\n} 'Properties'\n"
        "} 'portsrc_X'\n";
    // Of five entries three survive. An entry with the portsrc_ prefix names a port source, any
    // other a component. The bare prefix is exactly 8 characters, fails the size check and raises
    // one assert; portsrc_Gone has no block and is dropped. In the second form the double space
    // must not produce an empty entry.
    const std::string forms[] = {"sourcemgr('C1', 'portsrc_P1', 'portsrc_X', 'portsrc_', 'portsrc_Gone')\n",
                                 "sourcemgr='C1 portsrc_P1  portsrc_X portsrc_ portsrc_Gone'\n"};
    std::string first;
    for (const std::string& form : forms) {
        brv::ScopedAssertCapture asserts;
        const io::CBlock stored = Parse("{ 'Design'\n" + body + form + "} 'Design'\n");
        ASSERT_EQ(Sources().ReadFromBlock(stored), io::kReadOK);
        EXPECT_EQ(asserts.Count("szSrc.size() > 8"), 1u);
        // Reading replaces the list. The second round finds 3 sources again, not 6.
        ASSERT_EQ(Sources().GetSources().size(), 3u) << form;
        EXPECT_EQ(Sources().GetSources()[0]->GetComponentName(), AString(L"C1"));
        EXPECT_EQ(Sources().GetSources()[1]->GetPrimitive(), AString(L"vssin"));
        EXPECT_EQ(Sources().GetSources()[2]->GetName(), AString(L"X"));  // named by its block
        EXPECT_EQ(Sources().GetSources()[2]->GetPolarity(), 2);
        io::CBlock written(L"Design");
        ASSERT_TRUE(Sources().WriteToBlock(written));
        const std::string text = io::WriteBlockText(written);
        // Whichever form was read, the parenthesised one is written, with the two dropped entries
        // left out.
        EXPECT_NE(text.find("sourcemgr('C1', 'portsrc_P1', 'portsrc_X')"), std::string::npos) << text;
        if (first.empty())
            first = text;
        else
            EXPECT_EQ(text, first);
        // Written, read and written again gives the same text.
        ASSERT_EQ(Sources().ReadFromBlock(written), io::kReadOK);
        io::CBlock again(L"Design");
        Sources().WriteToBlock(again);
        EXPECT_EQ(io::WriteBlockText(again), text);
    }
    // Without a sourcemgr entry the read reports it missing, and it also empties the list instead
    // of keeping the sources from the previous read.
    EXPECT_EQ(Sources().ReadFromBlock(Parse("{ 'Design'\n} 'Design'\n")), io::kReadMissing);
    EXPECT_TRUE(Sources().GetSources().empty());
}

TEST_F(SourceTest, MultitoneSourceExpandsToItsCarriers)
{
    const AString templ = L"@Name @primitive v=@v f=@f";
    struct Case {
        const char* name;
        std::vector<std::pair<const wchar_t*, const wchar_t*>> props;
        const wchar_t* expected;
    };
    // The base line keeps v and f; carrier n uses cv and f + n * deltaf. For 1GHz and 10MHz,
    // carrier 2 is at 1000000000 + 2 * 10000000 = 1020000000. A count of 1.9 becomes 1, giving one
    // carrier at 1 + 2 = 3. An empty cv leaves only the base line, while a missing deltaf or an
    // unusable count gives no text at all.
    const Case cases[] = {
        {"two carriers",
         {{L"ncarriers", L"2"}, {L"f", L"1GHz"}, {L"deltaf", L"10MHz"}, {L"v", L"a"}, {L"cv", L"b"}},
         L"\nS1 vsin v='a' f=1000000000\nS1_carrier1 vsin v='b' f=1010000000\nS1_carrier2 vsin v='b' f=1020000000\n"},
        {"count truncated", {{L"ncarriers", L"1.9"}, {L"f", L"1"}, {L"deltaf", L"2"}, {L"v", L"a"}, {L"cv", L"b"}},
         L"\nS1 vsin v='a' f=1\nS1_carrier1 vsin v='b' f=3\n"},
        {"empty carrier amplitude", {{L"ncarriers", L"3"}, {L"f", L"1"}, {L"deltaf", L"2"}, {L"v", L"a"}, {L"cv", L""}},
         L"\nS1 vsin v='a' f=1\n"},
        {"no deltaf", {{L"ncarriers", L"2"}, {L"f", L"1"}, {L"v", L"a"}, {L"cv", L"b"}}, L""},
        {"count not a number", {{L"ncarriers", L"many"}, {L"f", L"1"}, {L"deltaf", L"2"}, {L"v", L"a"}, {L"cv", L"b"}}, L""},
        {"count negative", {{L"ncarriers", L"-1"}, {L"f", L"1"}, {L"deltaf", L"2"}, {L"v", L"a"}, {L"cv", L"b"}}, L""},
        {"count beyond the bound",
         {{L"ncarriers", L"1e12"}, {L"f", L"1"}, {L"deltaf", L"2"}, {L"v", L"a"}, {L"cv", L"b"}}, L""},
    };
    // Asked of the dialect rather than spelled out, so that the template is stored under the
    // property name the expansion reads.
    const AString templateProp = OrvelSimIPNetlist(nullptr, nullptr, nullptr).GetTemplatePropertyName(L"");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CCSSource& source = *PortSource(L"S1", L"vsinmt");
        PropList* props = source.GetProperties();
        ASSERT_NE(props, nullptr);
        props->AddText(L"primitive", L"vsinmt");
        props->AddText(templateProp, templ);
        // Amplitudes and frequencies are values, as the source's model makes them.
        for (const auto& [name, text] : c.props) props->AddValue(name, text);
        EXPECT_EQ(Sources().ExpandMultitoneSource(source).UTF8(), AString(c.expected).UTF8());
        // The source itself keeps its properties.
        EXPECT_EQ(props->Find(L"primitive")->GetText(), AString(L"vsinmt"));
        // The carrier names and the plain vsin keyword must appear only in the text. Writing them
        // to the source would change the design each time a netlist is made.
        EXPECT_EQ(source.GetName(), AString(L"S1"));
        // Each round adds its own S1, so the old one has to go first; otherwise its properties and
        // name would carry over into the next case.
        ASSERT_TRUE(Run([&](BrevixCommand* cmd) { return Sources().RemoveSource(L"S1", cmd); }));
    }
    // The bound itself is accepted.
    CCSSource& big = *PortSource(L"B", L"vsinmt");
    for (const auto& [name, text] : std::vector<std::pair<const wchar_t*, AString>>{
             {L"ncarriers", AString::Format(L"%d", CCSSourceMgr::kMaxMultitoneCarriers)},
             {L"f", L"1"}, {L"deltaf", L"2"}, {L"v", L"a"}, {L"cv", L"b"}})
        big.GetProperties()->AddText(name, text);
    big.GetProperties()->AddText(templateProp, templ);
    const AString lines = Sources().ExpandMultitoneSource(big);
    // One line break leads the text, one ends the base line and one ends each carrier, hence the
    // count plus 2. The two-carrier case above shows it with 4 breaks.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), L'\n'), CCSSourceMgr::kMaxMultitoneCarriers + 2);
}

// A model parameter is a value of its unit kind whichever route adds it first: an edit copy's
// text (the source steps, the dialog, a script), the component's checked setter and the
// property editor's change; a stored text becomes the value it stands for when the source is
// read or built, keeping its text.
TEST_F(SourceTest, ModelParametersAreValuesOnEveryRoute)
{
    // All three parts are needed: the kind must be a value, the text must be exactly what was
    // given, so 3GHz is not rewritten as a number, and a value object must stand behind it.
    const auto isValue = [](const PropList* list, const wchar_t* name, const wchar_t* text) {
        const Property* p = list ? list->Find(name) : nullptr;
        return p && p->GetKind() == Property::kValue && p->GetText() == AString(text) && p->GetValueObject();
    };
    CCSSource* port = PortSource(L"S1", L"vsin");
    std::unique_ptr<CCSSource> copy(port->Clone());
    ASSERT_NE(copy->AddTextProperty(L"f", L"3GHz", nullptr, {CCSSource::kFlagChanged}), nullptr);
    ASSERT_TRUE(Run([&](BrevixCommand* cmd) { return copy->CommitEdit(cmd, false); }));
    EXPECT_TRUE(isValue(port->GetProperties(), L"f", L"3GHz"));

    CComponent* c = Place(L"V1", L"vsin");
    c->GetProps().AddText(L"primitive", L"vsin");
    CCSSource placed(c, design);
    AString error;
    ASSERT_TRUE(c->GetProps().SetPropText(L"td", L"2ns", error)) << error.UTF8();
    EXPECT_TRUE(isValue(&c->GetProps(), L"td", L"2ns"));
    EXPECT_TRUE(c->GetProps().Find(L"td")->TestPropFlag(CCSSource::kFlagChanged));  // the statement writes it
    // A plain text property is handed in on purpose. The change refers to it by address, so it has
    // to outlive the call, and the component must end up with a value of the same text.
    const TextProp typed(L"phs", L"45");
    c->GetProps().ChangeAllProps({PropChange(L"phs", &typed, PropChange::kValueChanged)}, nullptr);
    EXPECT_TRUE(isValue(&c->GetProps(), L"phs", L"45"));
    // A property that is no parameter stays a text.
    ASSERT_TRUE(c->GetProps().SetPropText(L"note", L"2*x", error));
    EXPECT_EQ(c->GetProps().Find(L"note")->GetKind(), Property::kText);

    // Stored as texts: values once read or built.
    CCSSource read(static_cast<IComponent*>(nullptr), design);
    io::CBlock stored = Parse("{ 'portsrc_S2'\n{ 'Properties'\nProp('primitive', 'Text', 'vsin', Flags=0)\n"
                              "Prop('f', 'Text', '3GHz', Flags=2)\n} 'Properties'\n} 'portsrc_S2'\n");
    ASSERT_EQ(read.DoDataExchange(stored, true), io::kReadOK);
    EXPECT_TRUE(isValue(read.GetProperties(), L"f", L"3GHz"));
    // Turning the text into a value must not touch the stored flags: 2 was read and 2 remains.
    EXPECT_EQ(read.GetProperties()->Find(L"f")->GetFlags(), 2u);
    CComponent* old = Place(L"V2", L"vsin");
    old->GetProps().AddText(L"primitive", L"vsin");
    // The text is in place before the source is built, so the constructor itself has to convert
    // it; no command is involved.
    old->GetProps().AddText(L"f", L"3GHz", 2u);
    CCSSource built(old, design);
    EXPECT_TRUE(isValue(&old->GetProps(), L"f", L"3GHz"));
}
