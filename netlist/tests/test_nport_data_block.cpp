// N-port data blocks: free and linked blocks, their model statement and the data kind it is
// written with, names, deletion and its refusals, the project-file block read and written,
// the netlister's N-port lines and the N-port data a design uses.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "module/CSDataBlockMgr.h"
#include "module/OrvelSimDesign.h"
#include "netlist/CSPort.h"
#include "netlist/CSPortMgr.h"
#include "netlist/IProductNetlist.h"
#include "netlist/NportDataBlock.h"
#include "platform/host/core/Assert.h"
#include "platform/host/core/Command.h"
#include "platform/host/core/MessageWindow.h"
#include "platform/host/design/Desktop.h"
#include "platform/host/design/Project.h"
#include "platform/host/nport/NportDataObject.h"
#include "platform/host/schematic/Schematic.h"
#include "platform/mfc/UiDriver.h"
#include "ui/elements/NportDataBlockDlg.h"

namespace {

struct NportFixture {
    CProject project{L"P"};
    COrvelSimDesign* d = new COrvelSimDesign(nullptr, &project, L"D", false);
    CComponentDef def{AString(L"NPort"), {AString(L"1"), AString(L"2")}};

    NportFixture() { project.AddDesign(d); }
    CCircuit& Schematic() { return *dynamic_cast<CCircuit*>(d->GetICircuit()); }
    // A component whose "Data" button holds N-port data of a file.
    CComponent* Component(const wchar_t* id, const wchar_t* dataName, const wchar_t* file)
    {
        CComponent* c = Schematic().AddComponent(AString(id), &def);
        auto object = std::make_unique<CNportDataObject>();
        object->SetName(AString(dataName));
        object->SetFileName(AString(file));
        object->SetNumberOfPorts(2);
        c->GetProps().Add(std::make_unique<ButtonProp>(AString(L"Data"), std::move(object)));
        return c;
    }
    CNportDataBlock* Free(CNportDataObject* object)
    {
        auto* block = new CNportDataBlock(d, nullptr);
        block->SetDataObject(object);
        d->GetDataBlockMgr()->AttachDataBlock(block);
        return block;
    }
};

std::string Written(CNportDataBlock& block)
{
    io::CBlock out(L"ControlBlocks");
    block.Write(out);
    return io::WriteBlockText(out);
}

}  // namespace

TEST(NportDataBlock, StatementKeepsTheObjectsKindAndResetsAFreeSolution)
{
    NportFixture f;
    brv::ScopedAssertCapture asserts;
    CNportDataObject object;
    object.SetName(AString(L"Amp"));
    object.SetNumberOfPorts(2);
    object.SetDataSourceKind(kNportSourceSolution);
    CNportDataBlock* block = f.Free(&object);
    EXPECT_EQ(block->GetName(), AString(L"Amp"));

    // Without a solution or a file nothing is written, but a free kind-2 object is given its
    // own solution again.
    AString text;
    EXPECT_EQ(block->AppendNetlistString(text), &object);
    EXPECT_TRUE(text.IsEmpty());
    EXPECT_EQ(object.GetSolutionSetCount(), 1);
    EXPECT_EQ(object.GetDataSourceKind(), kNportSourceSolution);

    // With a solution, the product's design writes a file of another extension as a file
    // source (kind 1 for the call); the kind is 2 again afterwards.
    object.SetFileName(AString(L"c:/data/amp.ts"));
    object.SetSolution(std::shared_ptr<CNetworkDataSolution>(reinterpret_cast<CNetworkDataSolution*>(&object),
                                                             [](CNetworkDataSolution*) {}));
    int sets = object.GetSolutionSetCount();
    EXPECT_EQ(block->AppendNetlistString(text), &object);
    EXPECT_EQ(text, AString(L".nport Amp 2 file=\"c:/data/amp.ts\""));
    EXPECT_EQ(object.GetDataSourceKind(), kNportSourceSolution);
    EXPECT_EQ(object.GetSolutionSetCount(), sets + 1);
    // The design here has no factory: reported, and the object writes without a writer.
    EXPECT_TRUE(asserts.Has("icdf"));

    // The product's own network files are forced: written as the held data, kind unchanged,
    // and the free block's object still gets its solution again.
    for (const wchar_t* file : {L"amp.nmf", L"AMP.ENMF"}) {
        object.SetFileName(AString(file));
        object.SetSolution(nullptr);
        sets = object.GetSolutionSetCount();
        text = AString();
        block->AppendNetlistString(text);
        EXPECT_EQ(text, AString(L".nport Amp 2 data=\"Amp\""));
        EXPECT_EQ(object.GetDataSourceKind(), kNportSourceSolution);
        EXPECT_EQ(object.GetSolutionSetCount(), sets + 1);
    }

    // A file object (kind 1) is never reset and writes as it is.
    CNportDataObject file;
    file.SetName(AString(L"Filt er\"x"));
    file.SetNumberOfPorts(1);
    file.SetFileName(AString(L"a\"b\n.c"));
    CNportDataBlock* plain = f.Free(&file);
    AString fileText;
    plain->AppendNetlistString(fileText);
    EXPECT_EQ(file.GetSolutionSetCount(), 0);
    // Quotes, blanks and line ends cannot leave the statement.
    EXPECT_EQ(fileText, AString(L".nport Filt_er_x 1 file=\"a_b_.c\""));

    CNportDataBlock empty(f.d, nullptr);
    AString none;
    EXPECT_EQ(empty.AppendNetlistString(none), nullptr);
    EXPECT_TRUE(none.IsEmpty());
}

TEST(NportDataBlock, NamesDeletionCopyAndRename)
{
    NportFixture f;
    CComponent* c = f.Component(L"N1", L"Amp", L"amp.ts");
    CNportDataBlock linked(f.d, c);
    for (const wchar_t* name : {L"", L"Other", L"NPort_N1"}) {
        linked.SetName(AString(name));
        EXPECT_EQ(linked.GetName(), AString(L"NPort_N1"));
    }
    EXPECT_EQ(linked.GetDataObject()->GetName(), AString(L"Amp"));
    EXPECT_FALSE(linked.CanDelete());

    CNportDataObject load;
    load.SetName(AString(L"Term"));
    CNportDataBlock* block = f.Free(&load);
    EXPECT_TRUE(block->CanDelete());
    CCSPortMgr* ports = f.d->GetPortMgr();
    ASSERT_NE(ports, nullptr);
    IScriptModule* script = f.d->GetScriptModule(L"Port");
    AString out, err;
    ASSERT_TRUE(script->RunScriptCommand(L"PlacePort", {ScriptArgInfo(AString(), L"P1"), ScriptArgInfo(AString(), L"n")},
                                         out, err));
    f.Schematic().FindComponent(AString(L"P1"))->GetProps().AddText(AString(L"term"), AString(L"Term"));
    EXPECT_FALSE(block->CanDelete());
    for (CNportDataBlock* b : {block, &linked}) {
        EXPECT_FALSE(b->CanCopy());
        EXPECT_FALSE(b->CanRename());
    }
    // The script refuses what the block refuses.
    IScriptModule* blocks = f.d->GetScriptModule(L"DataBlock");
    EXPECT_FALSE(blocks->RunScriptCommand(L"Remove", {ScriptArgInfo(AString(), L"Term")}, out, err));
    EXPECT_FALSE(blocks->RunScriptCommand(L"Rename", {ScriptArgInfo(AString(), L"Term"), ScriptArgInfo(AString(), L"T2")},
                                          out, err));
    EXPECT_EQ(f.d->FindDataBlockByName(AString(L"Term")), block);

    brv::ScopedAssertCapture asserts;
    CNportDataBlock bare(f.d, nullptr);
    EXPECT_TRUE(bare.CanDelete());
    EXPECT_TRUE(asserts.Has("m_pObj"));
    EXPECT_FALSE(bare.Edit(nullptr));
    EXPECT_TRUE(asserts.Has("pObj"));
}

TEST(NportDataBlock, ProjectBlockRoundTripsAndReads)
{
    NportFixture f;
    f.Component(L"N1", L"Amp", L"amp.ts");
    struct Case {
        const char* text;
        int result;
        const wchar_t* name;
        int icon;
        const char* kind;  // the data object's class, "" none
    };
    const Case cases[] = {
        {"Name='Load'\nDynamic=false\nDynamicIcon=3502u\nPorts=1\nFile='l.ts'\nKind=1\nId=''", 0, L"Load", 3502, "file"},
        {"Name='Em'\nDynamic=true\nPorts=2\nFile=''\nKind=2\nLinkedDesign='Krelt1'\nId=''", 0, L"Em", 26, "krelt"},
        // The icon of the object made replaces the stored one.
        {"Name='Dyn'\nDynamicIcon=7u\nPorts=3\nKind=2\nLinkedDesign='Q'\nId=''", 0, L"Dyn", 3502, "dynamic"},
        // Neither an icon nor a field-solver link: the block keeps its own icon.
        {"Name='Old'\nPorts=1\nKind=1\nId=''", 0, L"Old", 3502, "file"},
        {"Name='x'\nDynamic=false\nId='N1'", 0, L"NPort_N1", 3502, "file"},
        {"Name='x'\nId='Nobody'", -1, L"x", 3502, ""},
        {"Name='bad'\nPorts=-4\nId=''", -1, L"bad", 3502, ""},
        {"Name='bad'\nPorts=1\nKind=5\nId=''", -1, L"bad", 3502, ""},
        {"Name='bad'\nId=''", -1, L"bad", 3502, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        io::CBlock stored;
        ASSERT_TRUE(io::ReadBlockText(std::string("{ 'NportData'\n") + c.text + "\n} 'NportData'\n", stored).ok);
        CNportDataBlock block(f.d, nullptr);
        EXPECT_EQ(block.ReadFromBlock(stored), c.result);
        EXPECT_EQ(block.GetName(), AString(c.name));
        const CNportDataObject* object = block.GetDataObject();
        const std::string kind = !object ? "" : dynamic_cast<const CKreltNportDataObject*>(object) ? "krelt"
                               : dynamic_cast<const CDynamicNportDataObject*>(object)            ? "dynamic"
                                                                                                  : "file";
        EXPECT_EQ(kind, c.kind);
        if (c.result != 0) continue;
        EXPECT_EQ(block.GetIconId(), c.icon);
        const std::string first = Written(block);
        io::CBlock again;
        ASSERT_TRUE(io::ReadBlockText(first, again).ok);
        CNportDataBlock reread(f.d, nullptr);
        ASSERT_EQ(reread.ReadFromBlock(*again.FindBlock(AString(L"NportData"))), 0);
        EXPECT_EQ(Written(reread), first);
    }
}

TEST(NportDataBlock, CloneAssignAndTheEditDialog)
{
    NportFixture f;
    CNportDataObject object;
    object.SetName(AString(L"Amp"));
    object.SetFileName(AString(L"amp.ts"));
    CNportDataBlock* block = f.Free(&object);
    std::unique_ptr<CNportDataBlock> copy(static_cast<CNportDataBlock*>(block->Clone()));
    EXPECT_EQ(copy->GetDataObject(), &object);
    EXPECT_EQ(copy->GetName(), AString(L"Amp"));
    EXPECT_EQ(Written(*copy), Written(*block));

    CComponent* c = f.Component(L"N2", L"Amp", L"amp.ts");
    CNportDataBlock linked(f.d, c);
    linked.Assign(block);
    EXPECT_FALSE(linked.IsLinked());
    EXPECT_EQ(linked.GetDataObject(), &object);

    // The free block's dialog is the object's own: the user's answer decides.
    for (int answer : {IDOK, IDCANCEL}) {
        CScriptedUiDriver driver;
        ASSERT_TRUE(driver.AddScript(answer == IDOK ? L"text 1003=2; click 1" : L"click 2"));
        IUiDriver* was = AfxSetUiDriver(&driver);
        std::unique_ptr<CDialog> dialog(f.d->CreateEditDialog(block));
        ASSERT_NE(dynamic_cast<CNportDataBlockDlg*>(dialog.get()), nullptr);
        EXPECT_EQ(dialog->DoModal(), answer == IDOK ? IDOK : 0);
        AfxSetUiDriver(was);
    }
    CNportDataBlock empty(f.d, nullptr);
    EXPECT_EQ(CNportDataBlockDlg(&empty).DoModal(), IDCANCEL);
}

TEST(NportDataBlock, NetlistLinesOncePerDataNameAndBody)
{
    NportFixture f;
    f.Component(L"N1", L"Amp", L"amp.ts");
    f.Component(L"N2", L"Amp", L"amp.ts");
    f.Component(L"N3", L"Filter", L"f.ts");
    CNportDataObject load;
    load.SetName(AString(L"Load"));
    load.SetNumberOfPorts(1);
    load.SetFileName(AString(L"l.ts"));
    f.Free(&load);
    AString body;
    AppendNportStatements(f.d, body);
    EXPECT_EQ(body, AString(L".nport Load 1 file=\"l.ts\"\n.nport Amp 2 file=\"amp.ts\"\n.nport Filter 2 file=\"f.ts\"\n"));

    // A second body writes its own line for the same data name.
    auto* other = new COrvelSimDesign(nullptr, &f.project, L"E", false);
    f.project.AddDesign(other);
    dynamic_cast<CCircuit*>(other->GetICircuit())->AddComponent(AString(L"N1"), &f.def)->GetProps().Add(
        std::make_unique<ButtonProp>(AString(L"Data"), std::make_unique<StoredButtonPropClient>(AString(L"NportData"),
                                                                                                  AString(L"c:\\d.x\\amp.ts"))));
    AString second;
    AppendNportStatements(other, second);
    // Read back (or written by hand): the data is named after the component's definition, its
    // ports are its pins but the last, the reference's, and its file is written as this system
    // names it.
    EXPECT_EQ(second, AString(L".nport NPort 1 file=\"c:/d.x/amp.ts\"\n"));

    std::vector<AString> names;
    f.d->GetDefinitionsInUseInDesign(8, names);
    EXPECT_EQ(names, (std::vector<AString>{L"Load", L"Amp", L"Filter"}));
    names.clear();
    f.d->GetDefinitionsInUseInDesign(1, names);
    EXPECT_TRUE(names.empty());
}

// Model names are unique ignoring case: data of a component whose name a statement of other
// data took gets a name of its own, which the component's line names; the same data shares
// one statement. Netlisting again writes the same.
TEST(NportDataBlock, ModelNamesOfOtherDataNeverMeet)
{
    NportFixture f;
    CNportDataObject load;
    load.SetName(AString(L"Load"));
    load.SetNumberOfPorts(1);
    load.SetFileName(AString(L"load.s2p"));
    f.Free(&load);
    f.Component(L"N1", L"load", L"load.s2p");
    f.Component(L"N2", L"X", L"a/x.ts");
    f.Component(L"N3", L"X", L"b/x.ts");
    f.Component(L"N4", L"X", L"a/x.ts");
    const AString expected(L".nport Load 1 file=\"load.s2p\"\n.nport load_N1 2 file=\"load.s2p\"\n"
                           L".nport X 2 file=\"a/x.ts\"\n.nport X_N3 2 file=\"b/x.ts\"\n");
    for (int pass = 0; pass < 2; ++pass) {
        AString body;
        AppendNportStatements(f.d, body);
        EXPECT_EQ(body, expected) << pass;
    }
    const auto dataName = [&](const wchar_t* id) {
        auto* button = dynamic_cast<ButtonProp*>(f.Schematic().FindComponent(AString(id))->GetProps().Find(L"Data"));
        return dynamic_cast<CNportDataObject*>(button->GetButtonClient())->GetName();
    };
    EXPECT_EQ(dataName(L"N1"), AString(L"load_N1"));
    EXPECT_EQ(dataName(L"N3"), AString(L"X_N3"));
    EXPECT_EQ(dataName(L"N4"), AString(L"X"));
}

// A component's line names its data's model: data that give no statement (no file, no
// solution) leave the model undefined, and the netlist is refused, naming the component and
// the model; a statement of that name written for other data defines it.
TEST(NportDataBlock, AModelNamedButNotDefinedRefusesTheNetlist)
{
    NportFixture f;
    f.Component(L"N1", L"Amp", L"amp.ts");
    f.Component(L"N2", L"Empty", L"");
    TakeNetlistRefusal();
    AString body;
    AppendNportStatements(f.d, body);
    EXPECT_EQ(body, AString(L".nport Amp 2 file=\"amp.ts\"\n"));
    EXPECT_EQ(TakeNetlistRefusal(), AString(L"component 'N2': the N-port model 'Empty' it names is not defined (its "
                                            L"data give no statement); its statement is not written"));
    f.Component(L"N3", L"Empty", L"e.ts");
    body.clear();
    AppendNportStatements(f.d, body);
    EXPECT_NE(body.Find(L".nport Empty 2 file=\"e.ts\""), -1) << body.UTF8();
    EXPECT_TRUE(TakeNetlistRefusal().IsEmpty());
}

// A data file is written as the engine opens it: a location prefix or a name relative to the
// project becomes the full path, in this system's form, in one pair of double quotes; a
// prefix whose folder is not known stays and is told; nothing in the name ends it early.
TEST(NportDataBlock, DataFilesAreWrittenAsTheEngineOpensThem)
{
    CDesktop desktop;
    std::vector<std::unique_ptr<CNportDataObject>> objects;
    NportFixture f;
    f.d->SetDesktop(&desktop);
    f.project.DesignMgr().SetProjectDir(L"/work/proj");
    f.project.DesignMgr().SetDesktop(&desktop);
    desktop.SetRegistryString(0, CDesignMgr::kLibrarySection, CDesignMgr::kUserLibKey, L"/work/userlib");
    const struct {
        const wchar_t* stored;
        const char* written;
    } cases[] = {
        {L"$projectdir/data/load.s2p", "/work/proj/data/load.s2p"},
        {L"load.s2p", "/work/proj/load.s2p"},
        {L"$userlib/x.s2p", "/work/userlib/x.s2p"},
        {L"\"/abs/my dir/a.s2p\"", "/abs/my dir/a.s2p"},
        {L"$projectdir\\data\\b.s2p", "/work/proj/data/b.s2p"},
        {L"c:\\d\\e.s2p", "c:/d/e.s2p"},
        {L"$syslib/s.s2p", "$syslib/s.s2p"},
        {L"a\"b\n.include x\r.c", "/work/proj/a_b_.include x_.c"},
    };
    for (const auto& c : cases) {
        objects.push_back(std::make_unique<CNportDataObject>());
        objects.back()->SetName(AString::Format(L"F%d", static_cast<int>(objects.size())));
        objects.back()->SetNumberOfPorts(1);
        objects.back()->SetFileName(AString(c.stored));
        f.Free(objects.back().get());
    }
    f.Component(L"N1", L"Amp", L"$projectdir/amp.s2p");
    MessageWindow& messages = *desktop.GetMessageHandler();
    messages.Clear();
    AString body;
    AppendNportStatements(f.d, body);
    const std::string text = body.UTF8();
    int n = 0;
    for (const auto& c : cases) {
        const std::string line = ".nport F" + std::to_string(++n) + " 1 file=\"" + c.written + "\"\n";
        EXPECT_NE(text.find(line), std::string::npos) << AString(c.stored).UTF8() << "\n" << text;
    }
    EXPECT_NE(text.find(".nport Amp 2 file=\"/work/proj/amp.s2p\"\n"), std::string::npos) << text;
    EXPECT_EQ(text.find('\\'), std::string::npos) << text;
    // One statement a line: nothing of a name starts a line of its own.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), static_cast<long>(std::size(cases)) + 1) << text;
    EXPECT_EQ(text.find('\r'), std::string::npos) << text;
    AString told;
    for (const auto& m : messages.GetMessages()) told += messages.GetMessageText(m.GetMessage()) + L"\n";
    EXPECT_TRUE(told.Contains(L"system library folder is not known")) << told.UTF8();

    // The data block's listing shows the statement the netlist writes.
    AString listed;
    auto* block = dynamic_cast<CNportDataBlock*>(f.d->FindDataBlockByName(L"F1"));
    ASSERT_NE(block, nullptr);
    block->AppendNetlistString(listed);
    EXPECT_EQ(listed, AString(L".nport F1 1 file=\"/work/proj/data/load.s2p\""));
}

TEST(NportDataBlock, LinkedEditChangesTheComponentsDataUndoably)
{
    // N-port data whose button chooses other data of a file.
    struct Choosing : CNportDataObject {
        IButtonPropClient* Clone() const override { return new Choosing(*this); }
        IButtonPropClient* OnClickButton(ButtonProp*) override
        {
            if (GetFileName() == AString(L"none.ts")) return nullptr;
            auto* chosen = new CNportDataObject;
            chosen->SetName(AString(L"New"));
            chosen->SetFileName(AString(L"new.ts"));
            return chosen;
        }
    };
    NportFixture f;
    CComponent* c = f.Schematic().AddComponent(AString(L"N1"), &f.def);
    auto old = std::make_unique<Choosing>();
    old->SetName(AString(L"Old"));
    old->SetFileName(AString(L"old.ts"));
    c->GetProps().Add(std::make_unique<ButtonProp>(AString(L"Data"), std::move(old)));
    auto* block = new CNportDataBlock(f.d, c);
    block->SetName(AString());
    f.d->GetDataBlockMgr()->AttachDataBlock(block);

    IDesignInstance* instance = f.d->CreateDesignInstance(nullptr, nullptr, 0, 0);
    ASSERT_TRUE(block->Edit(instance));
    EXPECT_EQ(block->GetDataObject()->GetName(), AString(L"New"));
    EXPECT_EQ(c->GetProps().Find(AString(L"Data"))->GetText(), AString(L"new.ts"));
    EXPECT_EQ(block->GetName(), AString(L"NPort_N1"));
    ASSERT_TRUE(f.d->Undo());
    EXPECT_EQ(block->GetDataObject()->GetName(), AString(L"Old"));

    // A button that gives nothing changes nothing.
    block->GetDataObject()->SetFileName(AString(L"none.ts"));
    EXPECT_FALSE(block->Edit(instance));
    EXPECT_EQ(block->GetDataObject()->GetName(), AString(L"Old"));
}

// Two free blocks whose model names differ only in letter case (a project written by hand)
// refuse the netlist, naming both; two of one statement share it.
TEST(NportDataBlock, TwoFreeBlocksOfOneModelNameRefuseTheNetlist)
{
    NportFixture f;
    CNportDataObject load, other;
    load.SetName(AString(L"Load"));
    load.SetNumberOfPorts(1);
    load.SetFileName(AString(L"load.s2p"));
    other.SetName(AString(L"Load"));
    other.SetNumberOfPorts(1);
    other.SetFileName(AString(L"load.s2p"));
    f.Free(&load);
    CNportDataBlock* second = f.Free(&other);
    TakeNetlistRefusal();
    AString body;
    AppendNportStatements(f.d, body);
    EXPECT_EQ(body, AString(L".nport Load 1 file=\"load.s2p\"\n"));
    EXPECT_TRUE(TakeNetlistRefusal().IsEmpty());
    second->SetName(AString(L"load"));
    other.SetFileName(AString(L"other.s2p"));
    body.clear();
    AppendNportStatements(f.d, body);
    EXPECT_EQ(body, AString(L".nport Load 1 file=\"load.s2p\"\n"));
    EXPECT_EQ(TakeNetlistRefusal(), AString(L"N-port data 'load': its model 'load' is the model of N-port data 'Load' "
                                            L"too (names that differ only in letter case are one name); its "
                                            L"statement is not written"));
}

// A block's edit takes a new name only when the block could take it, whatever dialog or
// script gave it: another block's name, one that cannot be written, and a new name for data
// a port terminates on are refused with the reason, the block as it was.
TEST(NportDataBlock, AnEditTakesOnlyANameTheBlockCouldTake)
{
    NportFixture f;
    CNportDataObject a, b;
    a.SetName(AString(L"A"));
    a.SetNumberOfPorts(1);
    b.SetName(AString(L"B"));
    b.SetNumberOfPorts(1);
    f.Free(&a);
    CNportDataBlock* block = f.Free(&b);
    CCSDataBlockMgr& mgr = *f.d->GetDataBlockMgr();
    const auto edit = [&](const wchar_t* name) {
        auto* copy = static_cast<CNportDataBlock*>(block->Clone());
        copy->TakeOwnDataObject();
        copy->SetName(AString(name));
        IDesignInstance* instance = f.d->GetDesignInstances().empty() ? nullptr : f.d->GetDesignInstances().front().get();
        const bool done = mgr.EditDataBlock(instance, block, copy);
        return done ? AString() : f.d->GetCommandProcessor().GetLastErrorText();
    };
    EXPECT_EQ(edit(L"a"), AString(L"The name 'a' is taken"));
    EXPECT_EQ(edit(L"B\nC"), AString(L"The name 'B\\nC' cannot be given: ") + NetlistTextFault(L"B\nC"));
    EXPECT_EQ(block->GetName(), AString(L"B"));
    EXPECT_EQ(edit(L"B2"), AString());
    EXPECT_EQ(block->GetName(), AString(L"B2"));
    EXPECT_EQ(block->GetDataObject()->GetName(), AString(L"B2"));
    ASSERT_TRUE(f.d->Undo());
    EXPECT_EQ(block->GetName(), AString(L"B"));
    EXPECT_EQ(block->GetDataObject()->GetName(), AString(L"B"));
    ASSERT_TRUE(f.d->Redo());
    EXPECT_EQ(block->GetName(), AString(L"B2"));

    // A port terminates on it: its name stays.
    CComponent* c = f.Schematic().AddComponent(AString(L"P1"));
    c->AddPin(AString(L"n1"), AString(L"a"));
    c->GetProps().AddText(L"term", L"B2");
    InitialReadCommand cmd;
    ASSERT_NE(f.d->GetPortMgr()->AddPort(c, &cmd, false), nullptr);
    EXPECT_EQ(edit(L"B3"), AString(L"The N-port data 'B2' keeps its name: port 'P1' terminates on it"));
    EXPECT_EQ(edit(L"B2"), AString());
}
