// The product's sources: kind codes and display names, default names, port-source
// templates by kind and polarity and what they expand to, new port sources, edit copies,
// and the product manager's objects.
#include <gtest/gtest.h>

#include "module/OrvelSimDesign.h"
#include "netlist/CSPortMgr.h"
#include "netlist/CSSourceMgr.h"
#include "netlist/ExpandNetlistProp.h"
#include "netlist/OrvelSimIPNetlist.h"
#include "netlist/OrvelSimSource.h"
#include "platform/host/core/Command.h"
#include "platform/host/design/ProjectDesigns.h"

#include <functional>
#include <memory>
#include <string>

namespace {

// EXPECT_TRUE is used because gtest's fatal assertions need a function that returns void. A text
// that does not parse is reported with the reader's message, and the test goes on with whatever
// the block then holds.
io::CBlock Parse(const std::string& text)
{
    io::CBlock b;
    const io::CBlockReadResult r = io::ReadBlockText(text, b);
    EXPECT_TRUE(r.ok) << r.message;
    return b;
}

// Turns a lambda into a command, so that a test can make its edits inside ExecCommand. DoIt hands
// the lambda the command itself, which calls such as CommitEdit and AddSource take as an argument,
// and the lambda's result becomes the result of the command.
class FnCommand : public BrevixCommand {
public:
    FnCommand(IProject* project, std::function<bool(BrevixCommand*)> fn) : BrevixCommand(project), m_fn(std::move(fn)) {}
    bool DoIt() override { return m_fn(this); }

private:
    std::function<bool(BrevixCommand*)> m_fn;
};

// A null list and a missing property both give "<absent>", so a property that is not there can be
// told from one whose text is empty, and callers need no null check.
AString Text(const PropList* list, const wchar_t* name)
{
    const Property* p = list ? list->Find(name) : nullptr;
    return p ? p->GetText() : AString(L"<absent>");
}

// The property that holds a source's netlist template. Expand stores the template under this name
// and passes the same name to the expansion.
const wchar_t* const kTemplate = L"TarvicNetlist";

// Gives each test a fresh project with one product design. Template yields the raw text for a
// primitive, Expand turns that text into the final statement, and Run wraps edits of Sources that
// need a command.
class ProductSourceTest : public ::testing::Test {
protected:
    // The member project is declared before design and so is built first, which matters because
    // the design's constructor takes its address. AddDesign then passes on the ownership, so the
    // fixture has no delete.
    ProductSourceTest() : project(L"P"), design(new COrvelSimDesign(nullptr, &project, L"D1", true))
    {
        project.AddDesign(design);
    }
    bool Run(std::function<bool(BrevixCommand*)> fn) { return design->ExecCommand(new FnCommand(&project, std::move(fn))); }
    CCSSourceMgr& Sources() { return *design->GetSourceMgr(); }
    // The port-source template of a primitive, with the given properties.
    AString Template(const wchar_t* primitive, const PropList* props = nullptr)
    {
        // A temporary source made from the same primitive that serves as the key below, so kind
        // and polarity agree here. PortSourceTemplatesByKindAndPolarity also uses a key that
        // differs from the source.
        COrvelSimSource source{AString(primitive), design};
        AString out;
        source.GetNetlistTemplate(AString(primitive), out, props);
        return out;
    }
    // The expansion of a primitive's template over the properties.
    AString Expand(const wchar_t* primitive, const std::vector<std::pair<const wchar_t*, const wchar_t*>>& values,
                   bool withFile = false)
    {
        PropList props;
        // With a "file" property the template of "vspwl" has the fixed text "PWL(0 0)" in place of
        // the point list. The file name itself does not show in the expected statement.
        if (withFile) props.AddText(L"file", L"w.pwl");
        props.AddText(L"Name", L"S1");
        props.AddText(L"primitive", primitive);
        // As a source's parameters, each carries flag 1 (the optional parts and the point
        // list need it).
        for (const auto& [name, text] : values) props.AddValue(name, text, Units::kNoUnit, 1u << 1);
        // The template is asked for once the parameters are in the list, because the choice of
        // template can depend on them, and it is then stored where the expansion looks for it.
        props.AddText(kTemplate, Template(primitive, &props));
        OrvelSimIPNetlist dialect(nullptr, nullptr, nullptr);
        int nets = 0;
        return ExpandNetlistProp(props, AString(kTemplate), {}, dialect, nets, nullptr, AString(L"Source 'S1'"));
    }

    CProject project;
    COrvelSimDesign* design;  // owned by the project
};

}  // namespace

TEST(ProductSourceKinds, CodesDisplayNamesAndDefaultNames)
{
    struct Case {
        const wchar_t* keyword;
        SourceKind code;
        const wchar_t* display;
    };
    // GetKindCode takes the keyword as it stands: the first letter may be upper case ("Vssin"
    // gives 2), the rest may not ("VSSIN" gives 0). The whole keyword has to match, so "vssinx"
    // and "xssin" give 0 too. For code 0 the display name is the keyword itself.
    const Case cases[] = {{L"vssin", 2, L"Sinusoidal"}, {L"Vssin", 2, L"Sinusoidal"}, {L"VSSIN", 0, L"VSSIN"},
                          {L"vsin", 0, L"vsin"},        {L"isdc", 1, L"DC"},         {L"psdc", 1, L"DC"},
                          {L"ispulse", 5, L"PulseTime"}, {L"Pspwl", 9, L"Piecewise"}, {L"vssiq", 12, L"IQ"},
                          {L"xssin", 0, L"xssin"},      {L"vssinx", 0, L"vssinx"},   {L"", 0, L""}};
    for (const Case& c : cases) {
        EXPECT_EQ(COrvelSimSource::GetKindCode(c.keyword), c.code) << AString(c.keyword).UTF8();
        EXPECT_EQ(COrvelSimSource::GetKindDisplayName(c.keyword), AString(c.display)) << AString(c.keyword).UTF8();
    }
    // The kind of a source lower-cases its primitive first.
    EXPECT_EQ(COrvelSimSource(AString(L"VSSIN"), nullptr).GetKind(), 2);
    EXPECT_EQ(COrvelSimSource(AString(L"vsin"), nullptr).GetKind(), 0);
    // The polarity survives upper case as well: a leading "P" gives 3.
    EXPECT_EQ(COrvelSimSource(AString(L"PSSIQ"), nullptr).GetPolarity(), 3);

    // A text that is not a kind name followed by the rest of the title falls back to 2, not to 0.
    // That is why "DC" alone gives 2 like "Other", while "DC Voltage Source" gives 1.
    const std::pair<const wchar_t*, SourceKind> entries[] = {
        {L"Piecewise Current Source", 9}, {L"DC", 2},           {L"Other", 2},
        {L"DC Voltage Source", 1},        {L"IQ Power Source", 12}, {L"PulseTime Voltage Source", 5},
        {L"sinusoidal Voltage Source", 2}};
    for (const auto& [text, code] : entries)
        EXPECT_EQ(COrvelSimSource::KindFromDisplayName(text), code) << AString(text).UTF8();

    // A default name is the display name of the kind followed by a number from 1 up, compared
    // without regard to case. "Piecewise0" fails on the number, "Sinusoidal" has none, and "DC3"
    // has the name of another kind. For an unknown primitive such as "xyz" the primitive itself is
    // the stem.
    EXPECT_FALSE(COrvelSimSource::IsDefaultName(L"Piecewise0", L"vspwl"));
    EXPECT_TRUE(COrvelSimSource::IsDefaultName(L"piecewise7", L"ispwl"));
    EXPECT_TRUE(COrvelSimSource::IsDefaultName(L"Sinusoidal3", L"vssin"));
    EXPECT_FALSE(COrvelSimSource::IsDefaultName(L"Sinusoidal", L"vssin"));
    EXPECT_FALSE(COrvelSimSource::IsDefaultName(L"DC3", L"vssin"));
    EXPECT_TRUE(COrvelSimSource::IsDefaultName(L"xyz2", L"xyz"));
}

TEST_F(ProductSourceTest, PortSourceTemplatesByKindAndPolarity)
{
    // The template keeps its quotes and the asterisk behind a backslash; the expansion drops the
    // backslashes, so that \'@(ACMAG)\*2\' becomes '1*2' for an ACMAG of 1.
    EXPECT_EQ(Template(L"vsdc"), AString(L"DC=@V AC \\'@(ACMAG)\\*2\\' @ACPHASE"));
    EXPECT_EQ(Template(L"isdc"), AString(L"DC=@I AC \\'@(ACMAG)\\*2\\' @ACPHASE"));
    EXPECT_EQ(Template(L"psdc"), Template(L"isdc"));
    EXPECT_EQ(Template(L"pssin"),
              AString(L"POWER SIN(?vdc(@vdc) ?p(@p) ?f(@f) ?td(@td) ?df(@df) \\'@(phs)\\*57.295779513082320\\') "
                      L"*tone(tone=@tone) AC \\'@(ACMAG)\\*2\\' @(ACPHASE)"));
    // A current source's template is over its own parameters; the rest is the voltage source's.
    EXPECT_EQ(Template(L"issin"),
              AString(L"SIN(?idc(@idc) ?i(@i) ?f(@f) ?td(@td) ?df(@df) \\'@(phs)\\*57.295779513082320\\') "
                      L"*tone(tone=@tone) AC \\'@(ACMAG)\\*2\\' @(ACPHASE)"));
    EXPECT_EQ(Template(L"vssin"),
              AString(L"SIN(?vdc(@vdc) ?v(@v) ?f(@f) ?td(@td) ?df(@df) \\'@(phs)\\*57.295779513082320\\') "
                      L"*tone(tone=@tone) AC \\'@(ACMAG)\\*2\\' @(ACPHASE)"));
    EXPECT_EQ(Template(L"vspulse"), AString(L"PULSE(?v1(@v1) ?v2(@v2) ?td(@td) ?tr(@tr) ?tf(@tf) ?w(@w) ?t(@t) ) "
                                            L"*tone(tone=@tone) AC \\'@(ACMAG)\\*2\\' @ACPHASE"));
    // The template depends on the properties here: the same primitive gives the fixed point with a
    // "file" property and the point list without one.
    PropList withFile;
    withFile.AddText(L"file", L"\"a.pwl\"");
    EXPECT_EQ(Template(L"vspwl", &withFile), AString(L"PWL(0 0) *tone(tone=@tone) AC \\'@(ACMAG)\\*2\\' @ACPHASE"));
    // The names in the brackets after ^ are left out of the list that &(#) writes. Otherwise the
    // name, the primitive or the AC values would end up among the points.
    EXPECT_TRUE(Template(L"vspwl").StartsWith(L"PWL(&(#)^(Name,primitive,EditSource,tone,ACMAG,ACPHASE,noisefile,noisedata)) "));
    // The IQ sources share this tail and differ just in the first parameter, "va" for power and
    // "v" for current.
    const AString tail = L" *fc(fc=@fc) *ts(ts=@ts) *dc(dc=@dc) *r(r=@r) *td(td=@td) *vo(vo=@vo) *rz(rz=@rz) "
                         L"*iz(iz=@iz) *alpha(alpha=@alpha) *theta(theta=@theta) *tone(tone=@tone) component=vsiq_source";
    EXPECT_EQ(Template(L"pssiq"), AString(L"va=@va") + tail);
    EXPECT_EQ(Template(L"issiq"), AString(L"v=@v") + tail);

    // The kind of the key decides, the polarity is the source's own; a key of no product
    // kind leaves the text alone.
    COrvelSimSource current{AString(L"isdc"), design};
    AString out = L"kept";
    current.GetNetlistTemplate(L"vsin", out, nullptr);
    EXPECT_EQ(out, AString(L"kept"));
    // The key "vsdc" on a source of primitive "isdc" gives "DC=@I", not "DC=@V".
    current.GetNetlistTemplate(L"vsdc", out, nullptr);
    EXPECT_EQ(out, Template(L"isdc"));
    // A component source has the generic template.
    CComponent* c = design->GetSchematic().AddComponent(L"V1");
    // The key "vssin" is a known kind and still does not select the port-source text; it only
    // appears as the first word of the generic template.
    COrvelSimSource component(c, design);
    component.GetNetlistTemplate(L"vssin", out, nullptr);
    EXPECT_EQ(out, AString(L"vssin:@ID %0 %1 &(#)^(Name,primitive,EditSource)"));
}

TEST_F(ProductSourceTest, TemplatesExpandToSourceStatements)
{
    EXPECT_EQ(Expand(L"vsdc", {{L"V", L"5"}, {L"ACMAG", L"1"}, {L"ACPHASE", L"0"}}).UTF8(), "DC=5 AC '1*2' 0");
    // Parts of the form ?x(...) and *x(...) vanish when x is not given. Without vdc the blank
    // after the bracket stays, hence "SIN( 1"; without td and df a single blank remains before the
    // quote. "1GHz" is written as the plain number 1000000000.
    EXPECT_EQ(Expand(L"pssin", {{L"p", L"1"}, {L"f", L"1GHz"}, {L"phs", L"0"}, {L"ACMAG", L"0"}, {L"ACPHASE", L"0"}})
                  .UTF8(),
              "POWER SIN( 1 1000000000 '0*57.295779513082320') AC '0*2' 0");
    // With "tone" given, its optional part appears as "tone=1". The product with the phase is
    // written out as an expression and not worked out.
    EXPECT_EQ(Expand(L"vssin", {{L"vdc", L"0"}, {L"v", L"2"}, {L"f", L"1e9"}, {L"phs", L"0"}, {L"tone", L"1"},
                                {L"ACMAG", L"0"}, {L"ACPHASE", L"0"}})
                  .UTF8(),
              "SIN(0 2 1000000000 '0*57.295779513082320') tone=1 AC '0*2' 0");
    // Offset, amplitude and frequency in their places, from the current source's parameters.
    EXPECT_EQ(Expand(L"issin", {{L"idc", L"0"}, {L"i", L"1"}, {L"f", L"1e9"}, {L"td", L"0"}, {L"df", L"0."},
                                {L"phs", L"0"}, {L"ACMAG", L"1"}, {L"ACPHASE", L"0"}})
                  .UTF8(),
              "SIN(0 1 1000000000 0 0 '0*57.295779513082320') AC '1*2' 0");
    // The list writes the values without their names, each followed by a blank, so t1=0 and v1=1
    // become "0 1 " and the bracket follows the last blank.
    EXPECT_EQ(Expand(L"vspwl", {{L"t1", L"0"}, {L"v1", L"1"}, {L"ACMAG", L"0"}, {L"ACPHASE", L"0"}}).UTF8(),
              "PWL(0 1 ) AC '0*2' 0");
    EXPECT_EQ(Expand(L"vspwl", {{L"ACMAG", L"0"}, {L"ACPHASE", L"0"}}, true).UTF8(), "PWL(0 0) AC '0*2' 0");
    // Just the three given parameters appear, in the order of the template;
    // "component=vsiq_source" is fixed text and comes out regardless.
    EXPECT_EQ(Expand(L"pssiq", {{L"va", L"1"}, {L"fc", L"2GHz"}, {L"rz", L"75"}}).UTF8(),
              "va=1 fc=2000000000 rz=75 component=vsiq_source");
}

TEST_F(ProductSourceTest, NewPortSourceGetsItsModelAndTemplateWithoutUndo)
{
    // The new source is not in the manager's list yet, so the test owns it until AddSource has
    // taken it.
    std::unique_ptr<CCSSource> made(Sources().FindOrCreatePortSource(L"Drive", L"vssin"));
    ASSERT_NE(dynamic_cast<COrvelSimSource*>(made.get()), nullptr);
    const PropList* committed = made->GetProperties();
    EXPECT_EQ(Text(committed, L"Name"), AString(L"Drive"));
    EXPECT_EQ(Text(committed, L"primitive"), AString(L"vssin"));
    // Nobody passed a "v". It comes from the model of "vssin", which is filled in when the source
    // is made, and it carries the changed flag from the start.
    EXPECT_NE(Text(committed, L"v"), AString(L"<absent>"));
    EXPECT_TRUE(committed->Find(L"v")->TestPropFlag(CCSSource::kFlagChanged));
    EXPECT_EQ(Text(committed, kTemplate), Template(L"vssin"));
    EXPECT_EQ(committed->At(0)->PropertyName(), AString(L"Name"));
    // Still being edited, with the pending name and primitive of its making.
    EXPECT_TRUE(made->IsEditing());
    // The two records are "Name" and "primitive". They are pending although the committed list has
    // both already.
    EXPECT_EQ(made->GetPendingChanges().size(), 2u);
    // The source was made without a command, so there is nothing to undo.
    EXPECT_FALSE(design->Undo());

    // A source that has a committed "Name" is left as it is.
    auto* product = static_cast<COrvelSimSource*>(made.get());
    // The size is taken before the template is removed. If the second initialization added
    // anything back, the size would not be one less afterwards. The pointer committed refers to
    // the live list, so it sees the removal.
    const size_t before = committed->Size();
    product->GetProperties()->Remove(kTemplate);
    product->InitializeNewPortSource();
    EXPECT_EQ(committed->Size(), before - 1);
    EXPECT_EQ(Text(committed, kTemplate), AString(L"<absent>"));

    // Committed and added, it is the manager's and the lookup finds it.
    ASSERT_TRUE(Run([&](BrevixCommand* cmd) { return made->CommitEdit(cmd) && Sources().AddSource(made.get(), cmd, false); }));
    // The manager owns the source from here on. Without the release, the unique_ptr would delete
    // it a second time.
    CCSSource* added = made.release();
    // The lookup ignores case, and a name that is found wins over the primitive: "vsdc" is asked
    // for, yet the "vssin" source comes back.
    EXPECT_EQ(Sources().FindOrCreatePortSource(L"drive", L"vsdc"), added);
}

TEST_F(ProductSourceTest, CloneKeepsNoPendingRecordOfTheDroppedList)
{
    // A new port source has its "primitive" pending on its own list; its copy edits the
    // source's list instead, so that record must not come along.
    COrvelSimSource fresh{AString(L"vssin"), design};
    // One record, not two as after FindOrCreatePortSource: this constructor was given a primitive
    // but no name.
    ASSERT_EQ(fresh.GetPendingChanges().size(), 1u);
    std::unique_ptr<CCSSource> copy(fresh.Clone());
    ASSERT_NE(dynamic_cast<COrvelSimSource*>(copy.get()), nullptr);
    EXPECT_TRUE(copy->IsEditing());
    EXPECT_TRUE(copy->GetPendingChanges().empty());
    EXPECT_TRUE(copy->GetPendingTemplateText().IsEmpty());
    // The pointers are equal, so both objects work on one list. The source has to outlive its
    // copy, which holds here because fresh is declared first and destroyed last.
    EXPECT_EQ(copy->GetProperties(), fresh.GetProperties());
    // Committing the copy applies only what was changed on it.
    copy->AddTextProperty(L"f", L"2GHz", nullptr);
    ASSERT_TRUE(Run([&](BrevixCommand* cmd) { return copy->CommitEdit(cmd); }));
    EXPECT_EQ(Text(fresh.GetProperties(), L"f"), AString(L"2GHz"));
    // The source's own pending "primitive" was not committed along with the copy's "f". Had the
    // record been cloned, it would show up in this list.
    EXPECT_EQ(Text(fresh.GetProperties(), L"primitive"), AString(L"<absent>"));

    // A source of no product design gives no copy, and the manager copies only its own kind.
    COrvelSimSource loose{AString(L"vssin"), nullptr};
    // Without a design the clone is null, so callers have to check the result before using it.
    EXPECT_EQ(loose.Clone(), nullptr);
    CCSSource generic(AString(L"vsin"), design);
    EXPECT_EQ(Sources().CloneSource(generic), nullptr);
    std::unique_ptr<CCSSource> same(Sources().CloneSource(fresh));
    EXPECT_NE(dynamic_cast<COrvelSimSource*>(same.get()), nullptr);
}

TEST_F(ProductSourceTest, ManagerMakesProductSourcesOnlyForAProductDesign)
{
    COrvelSimSourceMgr orphan(nullptr);
    // The component is a valid one from the real design, so the nulls below come from the
    // manager's missing design.
    CComponent* c = design->GetSchematic().AddComponent(L"V1");
    EXPECT_EQ(orphan.CreatePortSource(L"vssin"), nullptr);
    EXPECT_EQ(orphan.CreateComponentSource(c, nullptr), nullptr);
    EXPECT_EQ(orphan.FindOrCreatePortSource(L"A", L"vssin"), nullptr);
    InitialReadCommand read;
    EXPECT_EQ(orphan.AddPortSource(L"vssin", &read, true), nullptr);
    EXPECT_EQ(orphan.AddComponentSource(c, &read, true), nullptr);

    std::unique_ptr<CCSSource> made(Sources().CreatePortSource(L"pssiq"));
    EXPECT_NE(dynamic_cast<COrvelSimSource*>(made.get()), nullptr);
    // The name is made of the display name "IQ" and the first free number.
    EXPECT_EQ(made->GetName(), AString(L"IQ1"));
    CCSSource* port = nullptr;
    ASSERT_TRUE(Run([&](BrevixCommand* cmd) {
        // AddPortSource both makes the source and adds it, so port is a plain pointer to an object
        // of the manager. It comes back committed, unlike the source from FindOrCreatePortSource,
        // which is still being edited.
        port = Sources().AddPortSource(L"vspwl", cmd, true);
        return port != nullptr;
    }));
    EXPECT_NE(dynamic_cast<COrvelSimSource*>(port), nullptr);
    EXPECT_EQ(port->GetName(), AString(L"Piecewise1"));
    EXPECT_FALSE(port->IsEditing());
    EXPECT_EQ(Text(port->GetProperties(), L"primitive"), AString(L"vspwl"));
    EXPECT_TRUE(Text(port->GetProperties(), kTemplate).StartsWith(L"PWL(&(#)"));
    // Numbers are shared between polarities, because "vspwl" and "ispwl" have the same display
    // name and "Piecewise1" is taken.
    EXPECT_EQ(Sources().MakeDefaultName(L"ispwl"), AString(L"Piecewise2"));
}

TEST_F(ProductSourceTest, ReadPortSourcesGetTheirTemplate)
{
    // Source A is stored without a template and B with one, and the sourcemgr entry at the end
    // names the blocks of both. Reading has to supply the first and keep the second.
    const io::CBlock stored = Parse(
        "{ 'Design'\n"
        "{ 'portsrc_A'\n{ 'Properties'\nProp('Name', 'Text', 'A', Flags=0)\n"
        "Prop('primitive', 'Text', 'pssin', Flags=0)\n} 'Properties'\n} 'portsrc_A'\n"
        "{ 'portsrc_B'\n{ 'Properties'\nProp('Name', 'Text', 'B', Flags=0)\n"
        "Prop('primitive', 'Text', 'vsin', Flags=0)\nProp('TarvicNetlist', 'Text', 'DC=1', Flags=0)\n"
        "} 'Properties'\n} 'portsrc_B'\n"
        "sourcemgr('portsrc_A', 'portsrc_B')\n} 'Design'\n");
    ASSERT_EQ(Sources().ReadFromBlock(stored), io::kReadOK);
    ASSERT_EQ(Sources().GetSources().size(), 2u);
    EXPECT_NE(dynamic_cast<COrvelSimSource*>(Sources().GetSources()[0]), nullptr);
    EXPECT_TRUE(Text(Sources().GetSources()[0]->GetProperties(), kTemplate).StartsWith(L"POWER SIN("));
    // A primitive the product does not know keeps the template it was stored with.
    EXPECT_EQ(Text(Sources().GetSources()[1]->GetProperties(), kTemplate), AString(L"DC=1"));
}

TEST_F(ProductSourceTest, ComponentSourceKeepsItsGenericSymbol)
{
    // The schematic gets a pointer to this local library, so the pointer has to be taken back
    // before the test ends; the fixture's design lives longer.
    CCircuitMgr library;
    // "vdc" is there as a second symbol, so that a wrong switch of the definition would have
    // somewhere to go and would show in the name check below.
    for (const wchar_t* name : {L"vdc", L"vsin"})
        library.AddDefinition(std::make_unique<CComponentDef>(name, std::vector<AString>{L"p", L"n"}));
    design->GetSchematic().SetDefinitions(&library);
    CComponent* c = design->GetSchematic().AddComponent(L"V1", library.FindDefinition(L"vsin"));
    c->GetProps().AddText(L"primitive", L"vsin");
    CCSSource* source = nullptr;
    ASSERT_TRUE(Run([&](BrevixCommand* cmd) {
        source = Sources().AddComponentSource(c, cmd, true);
        return source != nullptr;
    }));
    // The product knows no kind "vsin"; the symbol still follows the generic kind.
    EXPECT_EQ(source->GetKind(), 0);
    std::unique_ptr<CCSSource> copy(source->Clone());
    // The change is made on the copy and reaches the component's source with the commit, after
    // which the symbol must still be "vsin".
    copy->ChangeProperty(L"v", L"2", nullptr);
    ASSERT_TRUE(Run([&](BrevixCommand* cmd) { return copy->CommitEdit(cmd); }));
    EXPECT_EQ(c->GetDefinition()->GetDefName(), AString(L"vsin"));
    design->GetSchematic().SetDefinitions(nullptr);
}
