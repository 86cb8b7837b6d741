// N-port components of a circuit design: the netlist template the design writes into a
// component linked to N-port data, the netlist line that template gives, and the template's
// literal texts against the template language.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <typeinfo>

#include "module/CSDataBlockMgr.h"
#include "module/OrvelSimDesign.h"
#include "module/OrvelSimDesignInstance.h"
#include "netlist/ExpandNetlistProp.h"
#include "netlist/NportDataBlock.h"
#include "netlist/OrvelSimIPNetlist.h"
#include "platform/host/core/Assert.h"
#include "platform/host/design/Desktop.h"
#include "platform/host/design/Project.h"
#include "platform/host/nport/NportComponentLibrary.h"
#include "platform/host/nport/NportDataObject.h"
#include "platform/host/schematic/Schematic.h"
#include "platform/mfc/UiDriver.h"

namespace {

// Name of the property that holds the template. TemplateOf() and the ExpandNetlistProp() calls
// below look the template up by this name, so it has to match what the design writes.
constexpr const wchar_t* kTemplate = L"TarvicNetlist";

// A project with one circuit design and a desktop, made anew by a test so that no component or
// template is left from an earlier one. Members are constructed in the order written: `d` is given
// the address of `project`, which therefore has to stand before it.
struct NportDesign {
    CDesktop desktop;
    CProject project{L"P"};
    COrvelSimDesign* d = new COrvelSimDesign(nullptr, &project, L"D", false);
    CComponentDef def{AString(L"NPort"), {AString(L"1"), AString(L"2"), AString(L"ref")}};

    NportDesign()
    {
        d->SetDesktop(&desktop);
        project.AddDesign(d);
    }
    CCircuit& Schematic() { return *dynamic_cast<CCircuit*>(d->GetICircuit()); }
    // A component on nets a, b and gnd whose "Data" button holds `object`.
    CComponent* Component(const wchar_t* id, std::unique_ptr<CNportDataObject> object)
    {
        // The three pins are port 1, port 2 and the reference, whatever number of ports the data
        // has. Templates follow the data, so a case with three ports still gets a node %3 that
        // this component has no pin for.
        CComponent* c = Schematic().AddComponent(AString(id), &def);
        c->ConnectPin(0, AString(L"a"));
        c->ConnectPin(1, AString(L"b"));
        c->ConnectPin(2, AString(L"gnd"));
        // The property takes the data object over. After this the caller's pointer is empty and
        // the data is reached through DataOf().
        c->GetProps().Add(std::make_unique<ButtonProp>(AString(L"Data"), std::move(object)));
        return c;
    }
    // The tests vary these values because the template depends on them: the ports give the nodes,
    // and the kind together with the file's extension selects the rest of the text. The name is
    // what the netlist calls the model.
    static std::unique_ptr<CNportDataObject> Data(const wchar_t* name, const wchar_t* file, int kind, int ports = 2)
    {
        auto object = std::make_unique<CNportDataObject>();
        object->SetName(AString(name));
        object->SetFileName(AString(file));
        object->SetNumberOfPorts(ports);
        object->SetDataSourceKind(kind);
        return object;
    }
};

AString TemplateOf(const IComponent* c)
{
    const Property* p = c->GetProps().Find(AString(kTemplate));
    return p ? p->GetText() : AString(L"<none>");
}

// Goes from the "Data" button to its client and from there to the data object, which stays with
// the property. The component must have a "Data" button, since the property found is used
// unchecked.
CNportDataObject* DataOf(IComponent* c)
{
    auto* data = dynamic_cast<IComponentData*>(c->GetProps().Find(AString(L"Data"))->GetButtonClient());
    return dynamic_cast<CNportDataObject*>(data->GetComponentData());
}

}  // namespace

// The product's template has one node per port and one for the reference, so N ports give %0 to
// %N: three ports end at %3, and no ports leave %0 alone. The back-slash after @Data ends the
// reference, which makes the quote behind it plain text.
TEST(NportNetlistLine, TemplateByPortsKindAndFileType)
{
    // The row with AMP.YDF shows that the extension counts without case and with a folder in
    // front. The row with amp.enmf shows that the whole extension is compared: it ends in "nmf"
    // but still gets "Zo=50".
    struct Case {
        const wchar_t* file;
        int kind;
        int ports;
        const wchar_t* expected;
    };
    // Held data (kind 2) of the file types that carry their own reference impedances gets no
    // "Zo=50"; every other file counts as a plain file.
    const Case cases[] = {
        {L"amp.ts", kNportSourceFile, 2, L"S@ID %0 %1 %2 FQMODEL=\"@Data\\\" Zo=50"},
        {L"amp.ts", kNportSourceSolution, 2, L"S@ID %0 %1 %2 FQMODEL=\"@Data\\\" Zo=50"},
        {L"amp.sdf", kNportSourceSolution, 2, L"S@ID %0 %1 %2 FQMODEL=\"@Data\\\" "},
        {L"C:\\d\\AMP.YDF", kNportSourceSolution, 1, L"S@ID %0 %1 FQMODEL=\"@Data\\\" "},
        {L"amp.nmf", kNportSourceSolution, 3, L"S@ID %0 %1 %2 %3 FQMODEL=\"@Data\\\" "},
        {L"amp.nmf", kNportSourceFile, 2, L"S@ID %0 %1 %2 FQMODEL=\"@Data\\\" Zo=50"},
        {L"amp.enmf", kNportSourceSolution, 2, L"S@ID %0 %1 %2 FQMODEL=\"@Data\\\" Zo=50"},
        {L"", kNportSourceSolution, 0, L"S@ID %0 FQMODEL=\"@Data\\\" Zo=50"},
    };
    for (const Case& c : cases) {
        // A new design per case, because a component that already has a template would have it
        // changed and not added.
        NportDesign f;
        CComponent* n = f.Component(L"N1", NportDesign::Data(L"Amp", c.file, c.kind, c.ports));
        // A null answer means that the data is no link to another design; the template is then the
        // result to look at.
        EXPECT_EQ(f.d->GetNportNetlistLine(n, DataOf(n)), nullptr);
        EXPECT_EQ(TemplateOf(n), AString(c.expected)) << AString(c.file).UTF8() << " kind " << c.kind;
    }
}

TEST(NportNetlistLine, AddsOneTemplateButtonAndChangesItAfterwards)
{
    NportDesign f;
    CComponent* n = f.Component(L"N1", NportDesign::Data(L"Amp", L"amp.ts", kNportSourceFile));
    f.d->GetNportNetlistLine(n, DataOf(n));
    // The pointer is kept over the second call: finding the same address again proves that the
    // property was changed in place and not replaced by a new one.
    const Property* added = n->GetProps().Find(AString(kTemplate));
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->GetKind(), Property::kButton);
    EXPECT_EQ(added->GetFlags(), 0x20u);
    EXPECT_EQ(added->GetDisplayStyle(), 1);
    ASSERT_NE(added->GetButtonClient(), nullptr);
    EXPECT_EQ(added->GetButtonClient()->GetClientKind(), AString(L"NetlistTemplate"));
    // The text is reachable through the property and through its button client, and both have to
    // give the same template.
    EXPECT_EQ(added->GetButtonClient()->GetText(), added->GetText());

    // The data changes: the same property takes the new text, nothing is added.
    const size_t props = n->GetProps().Size();
    // Going from two ports to one drops %2 and leaves the rest of the text as it was.
    DataOf(n)->SetNumberOfPorts(1);
    f.d->GetNportNetlistLine(n, DataOf(n));
    EXPECT_EQ(n->GetProps().Size(), props);
    EXPECT_EQ(n->GetProps().Find(AString(kTemplate)), added);
    EXPECT_EQ(added->GetText(), AString(L"S@ID %0 %1 FQMODEL=\"@Data\\\" Zo=50"));

    // The style survives the project file.
    io::CBlock block(L"Properties");
    n->GetProps().WriteToBlock(block);
    // Reading into an empty list makes sure that style and text come from the block and not from
    // the component.
    PropList read;
    AString error;
    ASSERT_TRUE(read.ReadFromBlock(block, error)) << error.UTF8();
    EXPECT_EQ(read.Find(AString(kTemplate))->GetDisplayStyle(), 1);
    EXPECT_EQ(read.Find(AString(kTemplate))->GetText(), added->GetText());
}

// A link to another design's solutions is answered with the object itself, and no template is
// written for it. A null component or null data gives null.
TEST(NportNetlistLine, DynamicLinksAndMissingDataChangeNothing)
{
    NportDesign f;
    auto link = std::make_unique<CDynamicNportDataObject>();
    link->SetNumberOfPorts(2);
    CComponent* n = f.Component(L"N1", std::move(link));
    CNportDataObject* object = DataOf(n);
    EXPECT_EQ(f.d->GetNportNetlistLine(n, object), object);
    // This link is not in any property of the component: the object handed over decides, not the
    // component's own "Data".
    CKreltNportDataObject krelt;
    EXPECT_EQ(f.d->GetNportNetlistLine(n, &krelt), &krelt);
    EXPECT_EQ(f.d->GetNportNetlistLine(n, nullptr), nullptr);
    // Component N2 is here just to hold plain data. The data would get a template, so the null
    // component alone is the reason for the null answer.
    EXPECT_EQ(f.d->GetNportNetlistLine(nullptr, DataOf(f.Component(L"N2", NportDesign::Data(L"A", L"a.ts", 1)))),
              nullptr);
    EXPECT_EQ(TemplateOf(n), AString(L"<none>"));
}

// Takes the template all the way into the netlist: building it writes a ".nport" line for the data
// and one line per component that refers to the data by name.
TEST(NportNetlistLine, NetlistWritesTheDataLineAndTheComponentLine)
{
    NportDesign f;
    // The design is made without the product's factory (reported as such while the data
    // lines are written).
    brv::ScopedAssertCapture asserts;
    // N1 and N2 hold separate data objects with the same name and file. They are one model in the
    // netlist, which the last check relies on.
    f.Component(L"N1", NportDesign::Data(L"Amp", L"C:\\d\\amp.ts", kNportSourceFile));
    f.Component(L"N2", NportDesign::Data(L"Amp", L"C:\\d\\amp.ts", kNportSourceFile));
    // A data name holding what the template language acts on stays literal.
    f.Component(L"N3", NportDesign::Data(L"a@b$c\\d'e f", L"x.ts", kNportSourceFile));
    auto* instance = dynamic_cast<COrvelSimDesignInstance*>(f.d->CreateDesignInstance(nullptr, nullptr, 0, 0));
    ASSERT_NE(instance, nullptr);
    AString text;
    // The components were given no template by the test, so the lines found below also show that
    // building the netlist writes the templates first.
    instance->BuildInstanceNetlist(text, 0);
    const std::string netlist = text.UTF8();
    // Back-slashes of the stored path come out as slashes.
    EXPECT_NE(netlist.find(".nport Amp 2 file=\"C:/d/amp.ts\"\n"), std::string::npos) << netlist;
    // Expanded from "S@ID %0 %1 %2": the id N1 behind the S, then the nets of pins 0, 1 and 2.
    EXPECT_NE(netlist.find("SN1 a b gnd FQMODEL=\"Amp\" Zo=50\n"), std::string::npos) << netlist;
    EXPECT_NE(netlist.find("SN2 a b gnd FQMODEL=\"Amp\" Zo=50\n"), std::string::npos) << netlist;
    // The quote and the blank of the name become "_", while @, $ and the back-slash stay. The data
    // line and the component line must change the name in the same way, or SN3 would refer to a
    // model that is not defined.
    EXPECT_NE(netlist.find(".nport a@b$c\\d_e_f 2 file=\"x.ts\"\n"), std::string::npos) << netlist;
    EXPECT_NE(netlist.find("SN3 a b gnd FQMODEL=\"a@b$c\\d_e_f\" Zo=50\n"), std::string::npos) << netlist;
    // One data line for the two components on "Amp".
    EXPECT_EQ(netlist.find(".nport Amp"), netlist.rfind(".nport Amp")) << netlist;
}

// Escaping and expanding have to undo each other: a text put through EscapeTemplateText() and set
// between quotes in a template must come out of ExpandNetlistProp() unchanged.
TEST(NportNetlistLine, EscapedTextExpandsToItself)
{
    OrvelSimIPNetlist dialect(nullptr, nullptr, nullptr);
    wchar_t open = L'{', close = L'}';
    // The escaping has to use the quote characters of the dialect that expands the template later,
    // so they are asked from that same dialect.
    dialect.GetQuoteChars(open, close);
    // The texts hold characters the template language acts on, such as @, %, $ and back-slashes,
    // and the last one two blanks in a row, which have to survive inside the quotes.
    const wchar_t* texts[] = {L"C:\\new\\a b.s2p", L"@ID %0 $PROJECTDIR & *(x):(y) ?a(b) ~c |d", L"'q' \"dq\" \\n",
                              L"50%, 1%2", L"a  b"};
    for (const wchar_t* t : texts) {
        PropList props;
        // With an ID in the list an "@ID" that was not escaped would turn into "X", and a "%0"
        // into the net "n0" given below, so a gap in the escaping shows as a difference.
        props.AddText(AString(L"ID"), AString(L"X"));
        props.AddText(AString(kTemplate), AString(L"v file=\"") + EscapeTemplateText(AString(t), open, close) + L"\" ");
        int nets = 0;
        EXPECT_EQ(ExpandNetlistProp(props, AString(kTemplate), {AString(L"n0")}, dialect, nets, nullptr, AString()),
                  AString(L"v file=\"") + AString(t) + L"\" ")
            << AString(t).UTF8();
    }
}

namespace {

// A file object of the given kind with the options and flags of a template case.
struct TemplateCase {
    // Printed when the case fails, as the expected texts look much alike.
    const char* what;
    const wchar_t* file;
    int kind;
    const wchar_t* device;
    // True when the ports share one reference pin, which the template then repeats for each port.
    bool common;
    // The three options may be empty; an empty one leaves no trace in the template.
    const wchar_t* dc;
    const wchar_t* interp;
    const wchar_t* extrap;
    const wchar_t* expected;
};

}  // namespace

// The circuit's own template names two nodes per port, first the ports and then their references.
// Two ports give %0 %1 %2 %3, and with a common reference %0 %1 %2 %2, the third pin standing in
// for both.
TEST(NportTemplate, CasesOfPortsDataFileReferencesAndOptions)
{
    const TemplateCase cases[] = {
        {"file of kind 2 (two blanks: the file text follows an empty one)", L"C:\\d\\a.s2p", 2, L"", false, L"", L"",
         L"", L"nport:@ID %0 %1 %2 %3 np=2  file=\"C:/d/a.s2p\" "},
        {"written as this system names files", L"C:/d/a.s2p", 2, L"", false, L"", L"", L"",
         L"nport:@ID %0 %1 %2 %3 np=2  file=\"C:/d/a.s2p\" "},
        {"common reference", L"C:\\d\\a.s2p", 2, L"", true, L"", L"", L"",
         L"nport:@ID %0 %1 %2 %2 np=2  file=\"C:/d/a.s2p\" "},
        {"a file of the type-48 extension is the component's data", L"C:\\d\\a.TS", 2, L"", false, L"", L"", L"",
         L"nport:@ID %0 %1 %2 %3 np=2 data=\"@Data\\\" "},
        {"other kinds are the component's data", L"a.s2p", 1, L"Dev", false, L"", L"", L"",
         L"nport:@ID %0 %1 %2 %3 np=2 data=\"@Data\\\" "},
        {"device", L"a.s2p", 2, L"Dev 1", false, L"", L"", L"",
         L"nport:@ID %0 %1 %2 %3 np=2 device=\"Dev 1\" file=\"a.s2p\" "},
        {"dc, interp and extrap in that order", L"a.s2p", 2, L"", false, L"zero", L"linear", L"constant",
         L"nport:@ID %0 %1 %2 %3 np=2  file=\"a.s2p\"  dc=zero  interp=linear  extrap=constant "},
        {"empty options are left out", L"a.ts", 2, L"", true, L"", L"spline", L"",
         L"nport:@ID %0 %1 %2 %2 np=2 data=\"@Data\\\"  interp=spline "},
    };
    for (const TemplateCase& c : cases) {
        NportDesign f;
        auto object = NportDesign::Data(L"Amp", c.file, c.kind);
        // Everything is set before the object moves into the component, since the template is
        // written from the state it has at the call.
        object->SetDeviceName(AString(c.device));
        object->SetCommonReference(c.common);
        object->GetProductCustomization().SetNetlistOptions(AString(c.dc), AString(c.interp), AString(c.extrap));
        CComponent* n = f.Component(L"N1", std::move(object));
        // The circuit design's own template (the product's design writes another).
        EXPECT_EQ(f.d->CCSCircuit::UpdateNportNetlistTemplate(n, DataOf(n)), nullptr);
        EXPECT_EQ(TemplateOf(n), AString(c.expected)) << c.what;
    }
}

// Without a data object the number of ports comes from the component's definition, and neither a
// file nor a data reference is written.
TEST(NportTemplate, WithoutDataTheDefinitionsPortsAndFieldSolverLinksUntouched)
{
    NportDesign f;
    // Three port pins and then their three references, which is the order of the nodes %0 to %5 in
    // the template.
    CComponentDef three(AString(L"Three"), {L"1", L"2", L"3", L"r1", L"r2", L"r3"});
    three.SetPortCount(3);
    CComponent* c = f.Schematic().AddComponent(AString(L"N3"), &three);
    EXPECT_EQ(f.d->CCSCircuit::UpdateNportNetlistTemplate(c, nullptr), nullptr);
    EXPECT_EQ(TemplateOf(c), AString(L"nport:@ID %0 %1 %2 %3 %4 %5 np=3 "));

    CKreltNportDataObject link;
    link.SetNumberOfPorts(2);
    CComponent* k = f.Schematic().AddComponent(AString(L"K1"), &f.def);
    EXPECT_EQ(f.d->CCSCircuit::UpdateNportNetlistTemplate(k, &link), &link);
    EXPECT_EQ(TemplateOf(k), AString(L"<none>"));
}

// Names, paths and options come from outside the design and may hold anything. The test expands
// the finished template and looks for them unchanged in the line, apart from what would break the
// statement.
TEST(NportTemplate, OutsideTextsStayLiteralInTheNetlistLine)
{
    NportDesign f;
    auto object = NportDesign::Data(L"Amp", L"C:\\my data\\a&b $PROJECTDIR @ID %1 'q' (x).s2p", 2);
    // The double quote and the line end each become "_", so "dev\"ice @ID\nnext" is written as
    // "dev_ice @ID_next".
    object->SetDeviceName(AString(L"dev\"ice @ID\nnext"));
    // The options stand without quotes around them, so here the escaping alone keeps the * and ?
    // forms from being acted on.
    object->GetProductCustomization().SetNetlistOptions(AString(L"*(1):(2)"), AString(), AString(L"?a(b)"));
    CComponent* n = f.Component(L"N1", std::move(object));
    f.d->CCSCircuit::UpdateNportNetlistTemplate(n, DataOf(n));
    OrvelSimIPNetlist dialect(nullptr, nullptr, nullptr);
    // A copy, so that the ID needed for the expansion is not added to the component itself.
    PropList props = n->GetProps();
    props.AddText(AString(L"ID"), AString(L"N1"));
    int nets = 0;
    // The template has two blanks before "dc=" and "extrap=", the line has one: blanks between the
    // items are drawn together, those inside an escaped text are not.
    const AString line = ExpandNetlistProp(props, AString(kTemplate), {L"a", L"b", L"0", L"0"}, dialect, nets,
                                           nullptr, AString(L"N1"));
    // A quote or a line end cannot end the quoted text or the statement.
    EXPECT_EQ(line, AString(L"nport:N1 a b 0 0 np=2 device=\"dev_ice @ID_next\" "
                            L"file=\"C:/my data/a&b $PROJECTDIR @ID %1 'q' (x).s2p\" dc=*(1):(2) extrap=?a(b) "));

    // The component's own data: the reference ends at the back-slash, the quote is literal.
    CComponent* d = f.Component(L"N2", NportDesign::Data(L"Amp 2", L"amp.ts", 1));
    f.d->CCSCircuit::UpdateNportNetlistTemplate(d, DataOf(d));
    PropList dataProps = d->GetProps();
    dataProps.AddText(AString(L"ID"), AString(L"N2"));
    // @Data gives the name of the data with its blank replaced: "Amp 2" becomes "Amp_2".
    EXPECT_EQ(ExpandNetlistProp(dataProps, AString(kTemplate), {L"a", L"b", L"0", L"0"}, dialect, nets, nullptr,
                                AString(L"N2")),
              AString(L"nport:N2 a b 0 0 np=2 data=\"Amp_2\" "));
}

// The data file in the template is the file the engine opens: resolved against the project's
// folders, in this system's form, and it expands to itself inside its one pair of quotes.
TEST(NportTemplate, DataFileResolvedAgainstTheProject)
{
    NportDesign f;
    // Has to be set before the templates are written, because the path is resolved then and the
    // finished text holds the full path.
    f.project.DesignMgr().SetProjectDir(L"/work/proj");
    // The rows cover the project folder's variable, a relative path, back-slashes with template
    // characters in the name, and an absolute path, which stays as it is.
    const struct {
        const wchar_t* stored;
        const wchar_t* written;
    } cases[] = {
        {L"$projectdir/data/a.s2p", L"/work/proj/data/a.s2p"},
        {L"my data/a b.s2p", L"/work/proj/my data/a b.s2p"},
        {L"$projectdir\\d\\@ID %1.s2p", L"/work/proj/d/@ID %1.s2p"},
        {L"/abs/a.s2p", L"/abs/a.s2p"},
    };
    OrvelSimIPNetlist dialect(nullptr, nullptr, nullptr);
    // The cases share one design, so the counter gives each component an id of its own.
    int nets = 0, n = 0;
    for (const auto& c : cases) {
        const AString id = AString::Format(L"N%d", ++n);
        CComponent* component = f.Component(id.c_str(), NportDesign::Data(L"Amp", c.stored, 2));
        f.d->CCSCircuit::UpdateNportNetlistTemplate(component, DataOf(component));
        PropList props = component->GetProps();
        props.AddText(AString(L"ID"), id);
        const AString line = ExpandNetlistProp(props, AString(kTemplate), {L"a", L"b", L"0", L"0"}, dialect, nets,
                                               nullptr, id);
        EXPECT_EQ(line.UTF8(), (AString(L"nport:") + id + L" a b 0 0 np=2 file=\"" + c.written + L"\" ").UTF8())
            << AString(c.stored).UTF8();
    }
}

// The answer tells whether the component has a "Data" property, not whether a block was made:
// without one it is false, and with a mere text it is true although no block is added.
TEST(NportDataBlockOfComponent, OneBlockPerDataAndNoneWithoutData)
{
    NportDesign f;
    CComponent* plain = f.Schematic().AddComponent(AString(L"R1"), &f.def);
    EXPECT_FALSE(f.d->AddNportDataBlockOfComponent(nullptr, plain));
    plain->GetProps().AddText(AString(L"Data"), AString(L"x"));
    EXPECT_TRUE(f.d->AddNportDataBlockOfComponent(nullptr, plain));
    EXPECT_TRUE(f.d->GetDataBlocks().empty());

    CComponent* n1 = f.Component(L"N1", NportDesign::Data(L"Amp", L"amp.ts", 1));
    EXPECT_TRUE(f.d->AddNportDataBlockOfComponent(nullptr, n1));
    ASSERT_EQ(f.d->GetDataBlocks().size(), 1u);
    auto* block = dynamic_cast<CNportDataBlock*>(f.d->GetDataBlocks().front());
    ASSERT_NE(block, nullptr);
    // The block is tied to the component that brought the data in and carries that component's id
    // in its name, not the data's name "Amp".
    EXPECT_EQ(block->GetComponent(), n1);
    EXPECT_EQ(block->GetName(), AString(L"NPort_N1"));
    EXPECT_NE(TemplateOf(n1), AString(L"<none>"));

    // A second component on the same data adds no block but gets its template.
    CComponent* n2 = f.Component(L"N2", NportDesign::Data(L"AMP", L"amp.ts", 1));
    // "AMP" and "Amp" count as the same data, so the comparison of names ignores case.
    EXPECT_TRUE(f.d->AddNportDataBlockOfComponent(nullptr, n2));
    EXPECT_EQ(f.d->GetDataBlocks().size(), 1u);
    EXPECT_NE(TemplateOf(n2), AString(L"<none>"));
    // Nor does data named like another block.
    CNportDataObject free;
    free.SetName(AString(L"Load"));
    // A block without a component, attached by hand, whose data is the local object above.
    auto* freeBlock = new CNportDataBlock(f.d, nullptr);
    freeBlock->SetDataObject(&free);
    f.d->GetDataBlockMgr()->AttachDataBlock(freeBlock);
    CComponent* n3 = f.Component(L"N3", NportDesign::Data(L"Load", L"l.ts", 1));
    EXPECT_TRUE(f.d->AddNportDataBlockOfComponent(nullptr, n3));
    // The block for "Amp" and the free one; N3 found the name "Load" taken.
    EXPECT_EQ(f.d->GetDataBlocks().size(), 2u);
    // The block points to a local object that goes before the design does, so it is taken out of
    // the manager and deleted here.
    f.d->GetDataBlockMgr()->DetachDataBlock(freeBlock);
    delete freeBlock;
}

namespace {

// Runs an N-port insertion command on the design's first instance with UI scripts.
bool Insert(NportDesign& f, UINT command, std::initializer_list<const wchar_t*> scripts, CScriptedUiDriver& driver)
{
    // Uses the instance that is already there, so that a second command on the same design would
    // not open another one.
    auto* instance = dynamic_cast<COrvelSimDesignInstance*>(f.d->GetDesignInstances().empty()
                                                                 ? f.d->CreateDesignInstance(nullptr, nullptr, 0, 0)
                                                                 : f.d->GetDesignInstances().front().get());
    for (const wchar_t* s : scripts) EXPECT_TRUE(driver.AddScript(AString(s)));
    // The scripted driver is in force until this function returns, so the scripts have to be added
    // before and the command has to run inside this scope.
    CScopedUiDriver scope(&driver);
    return instance && instance->GetProductCmdTarget()->DoCommand(command);
}

}  // namespace

// Inserting is one step for the user: a single undo has to take back both the component and its
// data block, and a single redo has to bring both back.
TEST(NportInsertion, OkPlacesAComponentWithItsBlockAndUndoTakesBothBack)
{
    // The type is kept as its name, which can be compared and also printed when a case fails.
    struct Case {
        UINT command;
        const char* kind;
    };
    const Case cases[] = {{34232, typeid(CKreltNportDataObject).name()},
                          {34235, typeid(CZarnDynamicDataObject).name()},
                          {55543, typeid(CPellowDynamicDataObject).name()}};
    for (const Case& c : cases) {
        NportDesign f;
        CScriptedUiDriver driver;
        // The fields arrive in the data as checked below: 1002 as the linked design, 1003 as the
        // number of ports, 1004 as the common reference. Click 1 is OK.
        ASSERT_TRUE(Insert(f, c.command, {L"text 1002=Filter; text 1003=2; check 1004=1; click 1"}, driver));
        ASSERT_EQ(driver.Records().size(), 1u);
        // The model came with a name of its own.
        EXPECT_FALSE(driver.Records()[0].texts.at(CLinkedNportModelDlg::kName).IsEmpty()) << c.kind;
        ASSERT_EQ(f.Schematic().GetComponentCount(), 1u) << c.kind;
        IComponent* placed = f.Schematic().GetComponent(0);
        CNportDataObject* data = DataOf(placed);
        ASSERT_NE(data, nullptr);
        // Compares the exact class; a cast would also accept a class derived from the expected
        // one.
        EXPECT_EQ(typeid(*data).name(), std::string(c.kind));
        EXPECT_EQ(data->GetNumberOfPorts(), 2);
        EXPECT_TRUE(data->GetCommonReference());
        EXPECT_EQ(placed->GetPinCount(), 3);  // two ports and their common reference
        EXPECT_EQ(dynamic_cast<CDynamicNportDataObject*>(data)->GetLinkedDesign(), AString(L"Filter"));
        ASSERT_EQ(f.d->GetDataBlocks().size(), 1u);
        EXPECT_EQ(dynamic_cast<CNportDataBlock*>(f.d->GetDataBlocks().front())->GetComponent(), placed);

        ASSERT_TRUE(f.d->Undo());
        // From here on the schematic is asked for counts, as the component behind `placed` is no
        // longer in it.
        EXPECT_EQ(f.Schematic().GetComponentCount(), 0u);
        EXPECT_TRUE(f.d->GetDataBlocks().empty());
        ASSERT_TRUE(f.d->Redo());
        EXPECT_EQ(f.Schematic().GetComponentCount(), 1u);
        EXPECT_EQ(f.d->GetDataBlocks().size(), 1u);
    }
}

// The first script cancels; the others press OK with a blank text, with zero ports and with a
// number that is none. None of them may leave a component, a block or an undo step.
TEST(NportInsertion, CancelOrRefusedFieldsAddNothing)
{
    for (const wchar_t* script : {L"text 1003=2; click 2", L"text 1001= ; click 1", L"text 1003=0; click 1",
                                  L"text 1003=many; click 1"}) {
        NportDesign f;
        CScriptedUiDriver driver;
        // The command still reports success: it was carried out, even though the dialog placed
        // nothing.
        ASSERT_TRUE(Insert(f, 34235, {script}, driver));
        EXPECT_EQ(f.Schematic().GetComponentCount(), 0u) << AString(script).UTF8();
        EXPECT_TRUE(f.d->GetDataBlocks().empty());
        EXPECT_EQ(f.d->GetCommandProcessor().GetUndoCount(), 0u);
        ASSERT_EQ(driver.Records().size(), 1u);
        // A refused OK must not end the dialog with IDOK, so the result tells it from an accepted
        // one.
        EXPECT_NE(driver.Records()[0].result, IDOK);
        // The desktop's messages belong to the instance again.
        EXPECT_EQ(f.desktop.GetMessageHandler()->GetCurrentContext().GetDesignInstance(),
                  dynamic_cast<IDesignEditorInstance*>(f.d->GetDesignInstances().front().get()));
    }
}
