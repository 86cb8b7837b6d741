// Component properties that name data blocks: how placing a component equips them, how the
// "sub" binding follows substrate commands (with undo and redo) over a design hierarchy,
// the button's dialog and script forms, and the design's reactions to the schematic.
#include <gtest/gtest.h>

#include "module/CSDataBlockMgr.h"
#include "module/ControlBPC.h"
#include "module/OrvelSimDesign.h"
#include "module/OrvelSimDesignInstance.h"
#include "module/OrvelSimFactory.h"
#include "module/OrvelsimApp.h"
#include "module/ScriptChangeCommand.h"
#include "netlist/CSPort.h"
#include "netlist/CSPortMgr.h"
#include "netlist/CSSourceMgr.h"
#include "netlist/NportDataBlock.h"
#include "platform/host/nport/NportDataObject.h"
#include "platform/host/core/Assert.h"
#include "platform/host/core/StringTable.h"
#include "platform/host/design/Desktop.h"
#include "platform/host/design/ProjectTree.h"
#include "platform/host/design/PropChangeCommand.h"
#include "platform/host/solution/BaseSolutionManager.h"
#include "platform/mfc/UiDriver.h"
#include "substrate/SubstrateDef.h"
#include "ui/elements/ControlSelectionDlg.h"
#include "ui/elements/VendorCompClient.h"

#include <functional>
#include <memory>

namespace {

// Four designs in one project: Top holds Own and Plain, and Plain holds Deep. A name looked up
// from Deep therefore passes two levels before it reaches Top. The raw design pointers refer to
// objects owned by the designs vector.
class BindingsTest : public ::testing::Test {
protected:
    BindingsTest() : project(L"P")
    {
        // The project has to be in the tree first, since the top design's item is inserted under
        // it. After that each parent is made before its children, because MakeDesign reads the
        // parent's instance.
        tree().InsertItem(&project, nullptr);
        top = MakeDesign(L"Top", nullptr);
        own = MakeDesign(L"Own", top);   // a sub-design with substrates of its own
        plain = MakeDesign(L"Plain", top);  // one without
        deep = MakeDesign(L"Deep", plain);  // two levels down
        // The four properties start as plain text; placing a component turns them into buttons, in
        // the definition as well. The definition is therefore made anew for each test.
        def = std::make_unique<CComponentDef>(AString(L"tline"), std::vector<AString>{L"1", L"2"});
        def->GetDefaultProps().AddText(L"sub", L"");
        def->GetDefaultProps().AddText(L"noise", L"");
        def->GetDefaultProps().AddText(L"file", L"a.s2p");
        def->GetDefaultProps().AddText(L"VComp", L"");
    }
    ~BindingsTest() override
    {
        // Sub-designs go before the designs that hold their instances.
        while (!designs.empty()) designs.pop_back();
    }

    COrvelSimDesign* MakeDesign(const wchar_t* name, COrvelSimDesign* parent)
    {
        designs.push_back(std::make_unique<COrvelSimDesign>(nullptr, &project, name, false));
        // The pointer stays valid as the vector grows, since only the unique_ptr moves.
        COrvelSimDesign* d = designs.back().get();
        d->SetDesktop(&desktop);
        auto* i = dynamic_cast<COrvelSimDesignInstance*>(d->CreateDesignInstance(nullptr, nullptr, 0, 0));
        // A design without a parent goes directly under the project.
        IItem* under = parent ? static_cast<IItem*>(Item(*parent)) : &project;
        if (i && tree().InsertItem(i, under)) i->OnInsertItem();
        if (parent) {
            // Two links are needed: the parent's instance learns of the sub-design's instance, and
            // the design learns its parent.
            Item(*parent)->InsertSubDesignInstance(i);
            d->SetParentDesign(parent);
        }
        return d;
    }
    static COrvelSimDesignInstance* Item(COrvelSimDesign& d)
    {
        // Uses the first instance, so the design must already have one; MakeDesign sees to that.
        return dynamic_cast<COrvelSimDesignInstance*>(d.GetDesignInstances().front().get());
    }
    CProjectTree& tree() { return *desktop.GetProjectTree(); }

    // A substrate definition added by the user (one undoable command).
    CSubstrateDef* AddSubstrate(COrvelSimDesign& d, const wchar_t* name)
    {
        auto* block = new CSubstrateDef(&d);
        // The name is set before the block is added, because adding is what binds the components
        // waiting for that name.
        block->SetName(name);
        EXPECT_TRUE(d.GetDataBlockMgr()->AddDataBlock(Item(d), block));
        return block;
    }
    // A component of the line definition naming a substrate, as the schematic places it.
    CComponent* Place(COrvelSimDesign& d, const wchar_t* id, const wchar_t* sub)
    {
        CComponent* c = d.GetSchematic().AddComponent(id, def.get());
        // The name must be in the property before OnComponentAdded runs, since that call equips
        // the property and resolves the name it finds there.
        c->GetProps().ChangeProp(L"sub", sub);
        d.OnComponentAdded(c, nullptr);
        return c;
    }
    // Null when the property is missing or is still plain text.
    static ButtonProp* Button(IComponent* c, const wchar_t* name)
    {
        return dynamic_cast<ButtonProp*>(c->GetProps().Find(name));
    }
    static CSubstrateBPC* SubClient(IComponent* c)
    {
        ButtonProp* b = Button(c, L"sub");
        return b ? dynamic_cast<CSubstrateBPC*>(b->GetButtonClient()) : nullptr;
    }
    // Needs a component that has a "sub" property. The text is what the user sees; a name that
    // could not be bound is kept apart, in the button's extra text.
    static AString Shown(IComponent* c) { return c->GetProps().Find(L"sub")->GetText(); }
    // Null both for a property without a substrate client and for a client without a block.
    static CSubstrateDef* Bound(IComponent* c) { return SubClient(c) ? SubClient(c)->GetDataBlock() : nullptr; }

    CDesktop desktop;
    CProject project;
    std::vector<std::unique_ptr<COrvelSimDesign>> designs;
    COrvelSimDesign* top;
    COrvelSimDesign* own;
    COrvelSimDesign* plain;
    COrvelSimDesign* deep;
    std::unique_ptr<CComponentDef> def;
};

// The name is typed as "s" in Deep and found in Top by way of Plain. The property then shows the
// block's own spelling, "S".
TEST_F(BindingsTest, PlacingEquipsTheFourPropertiesAndBindsUpTheHierarchy)
{
    CSubstrateDef* s = AddSubstrate(*top, L"S");
    CComponent* line = Place(*deep, L"TL1", L"s");  // any case, two designs up

    ButtonProp* sub = Button(line, L"sub");
    ASSERT_NE(sub, nullptr);
    ASSERT_NE(SubClient(line), nullptr);
    EXPECT_EQ(Bound(line), s);
    // The client's circuit is the design the component stands in, not the one that holds the
    // block.
    EXPECT_EQ(SubClient(line)->GetCircuit(), deep);
    EXPECT_EQ(Shown(line), AString(L"S"));
    EXPECT_TRUE(sub->TestPropFlag(1));
    EXPECT_NE(dynamic_cast<CNoiseDeviceBPC*>(Button(line, L"noise")->GetButtonClient()), nullptr);
    auto* file = dynamic_cast<FileNameButtonPropClient*>(Button(line, L"file")->GetButtonClient());
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->GetFullPath(), AString(L"a.s2p"));  // the path the definition gave stays
    EXPECT_EQ(file->GetTitle(), AString(L"Select File"));
    EXPECT_EQ(file->GetFilter(), AString(L"All Files (*.*)|*.*|"));
    EXPECT_EQ(Button(line, L"file")->GetDisplayStyle(), 3);
    auto* vendor = dynamic_cast<CVendorCompClient*>(Button(line, L"VComp")->GetButtonClient());
    ASSERT_NE(vendor, nullptr);
    EXPECT_EQ(vendor->GetDesign(), deep);
    EXPECT_EQ(vendor->GetButtonText(nullptr), AString(L"Choose Model"));

    // The definition's buttons have clients without a design.
    auto* defSub = dynamic_cast<ButtonProp*>(def->GetDefaultProps().Find(L"sub"));
    ASSERT_NE(defSub, nullptr);
    auto* defClient = dynamic_cast<CSubstrateBPC*>(defSub->GetButtonClient());
    ASSERT_NE(defClient, nullptr);
    // Without a circuit there is nowhere to look up names; the definition button test relies on
    // this.
    EXPECT_EQ(defClient->GetCircuit(), nullptr);
    EXPECT_EQ(dynamic_cast<CVendorCompClient*>(Button(line, L"VComp")->GetButtonClient())->GetComponent(), line);

    // A second placing over the same definition keeps the clients it has.
    CComponent* again = Place(*top, L"TL2", L"S");
    EXPECT_EQ(Bound(again), s);
    // Placing TL2 in Top must not redirect TL1's client, which still belongs to Deep.
    EXPECT_EQ(SubClient(line)->GetCircuit(), deep);
}

// An unresolved name is not lost: the visible text is empty, but the extra text holds the name
// until a block with it appears.
TEST_F(BindingsTest, AnUnknownNameWaitsAndBindsWhenItsBlockIsAdded)
{
    CComponent* line = Place(*plain, L"TL1", L"Later");
    EXPECT_EQ(Bound(line), nullptr);
    EXPECT_EQ(Shown(line), AString());
    EXPECT_EQ(Button(line, L"sub")->GetExtraText(), AString(L"Later"));

    CSubstrateDef* later = AddSubstrate(*plain, L"Later");
    EXPECT_EQ(Bound(line), later);
    EXPECT_EQ(Shown(line), AString(L"Later"));
    // The count covers the whole path so far: placing with an unknown name and then binding add up
    // to one change.
    EXPECT_EQ(line->GetPropertyChangeCount(), 1);
    ASSERT_TRUE(plain->Undo());
    EXPECT_EQ(Bound(line), nullptr);
    EXPECT_EQ(Shown(line), AString());
    ASSERT_TRUE(plain->Redo());
    // The pointers are compared, so redo brings back the same block object and not a copy of it.
    EXPECT_EQ(Bound(line), later);
}

// Two blocks are called S. The one in Own hides the one in Top for components of Own, while Deep
// has none on its way up and so uses Top's. T2 names a block that does not exist.
TEST_F(BindingsTest, RenameFollowsButNotIntoADesignWithItsOwnBlockOfTheOldName)
{
    CSubstrateDef* s = AddSubstrate(*top, L"S");
    CSubstrateDef* ownS = AddSubstrate(*own, L"S");
    CComponent* atTop = Place(*top, L"T1", L"S");
    CComponent* inOwn = Place(*own, L"O1", L"S");
    CComponent* inDeep = Place(*deep, L"D1", L"S");
    CComponent* other = Place(*top, L"T2", L"Q");
    ASSERT_EQ(Bound(inOwn), ownS);
    ASSERT_EQ(Bound(inDeep), s);

    // The command belongs to Top but has to reach D1 two levels down. Names in Own are left alone,
    // as S means another block there.
    top->GetDataBlockMgr()->RenameDataBlock(Item(*top), s, L"R");
    EXPECT_EQ(Shown(atTop), AString(L"R"));
    EXPECT_EQ(Shown(inDeep), AString(L"R"));
    EXPECT_EQ(Bound(inDeep), s);
    EXPECT_EQ(Shown(inOwn), AString(L"S"));
    EXPECT_EQ(Bound(inOwn), ownS);
    // A waiting property with a different name is not touched by the rename.
    EXPECT_EQ(Shown(other), AString());

    ASSERT_TRUE(top->Undo());
    EXPECT_EQ(s->GetName(), AString(L"S"));
    EXPECT_EQ(Shown(atTop), AString(L"S"));
    EXPECT_EQ(Shown(inDeep), AString(L"S"));
    // Going back to S must not draw O1 over to Top's block, although both have the same name
    // again.
    EXPECT_EQ(Bound(inOwn), ownS);
    ASSERT_TRUE(top->Redo());
    EXPECT_EQ(Shown(atTop), AString(L"R"));
    EXPECT_EQ(Shown(inDeep), AString(L"R"));
    EXPECT_EQ(Shown(inOwn), AString(L"S"));
}

// While both blocks exist the nearer one wins; taking it away uncovers the parent's block of the
// same name.
TEST_F(BindingsTest, RemovingAnOwnBlockRebindsToTheParentsAndUndoRedoFollow)
{
    CSubstrateDef* s = AddSubstrate(*top, L"S");
    CSubstrateDef* ownS = AddSubstrate(*own, L"S");
    CComponent* inOwn = Place(*own, L"O1", L"S");
    ASSERT_EQ(Bound(inOwn), ownS);

    ASSERT_TRUE(own->GetDataBlockMgr()->RemoveDataBlock(Item(*own), ownS));
    EXPECT_EQ(Bound(inOwn), s);
    // The shown text is the same before and after, so only the bound pointer tells that the block
    // has changed.
    EXPECT_EQ(Shown(inOwn), AString(L"S"));
    ASSERT_TRUE(own->Undo());
    // The removed block has to outlive its removal, as undo puts the same object back.
    EXPECT_EQ(Bound(inOwn), ownS);
    // Redo binds what the removal bound: the parent's block, not nothing.
    ASSERT_TRUE(own->Redo());
    EXPECT_EQ(Bound(inOwn), s);
    EXPECT_EQ(Shown(inOwn), AString(L"S"));

    // With no block of the name left anywhere the property shows nothing and keeps the name.
    ASSERT_TRUE(top->GetDataBlockMgr()->RemoveDataBlock(Item(*top), s));
    EXPECT_EQ(Bound(inOwn), nullptr);
    EXPECT_EQ(Shown(inOwn), AString());
    EXPECT_EQ(Button(inOwn, L"sub")->GetExtraText(), AString(L"S"));
    // Undo runs on Top, whose command removed the block, and still restores the binding of a
    // component in Own.
    ASSERT_TRUE(top->Undo());
    EXPECT_EQ(Bound(inOwn), s);
}

TEST_F(BindingsTest, EditingASubstrateUnderANewNameRebindsItsComponents)
{
    CSubstrateDef* s = AddSubstrate(*top, L"S");
    CComponent* line = Place(*top, L"T1", L"S");
    // The edit works on a changed copy, while s stays the block that the design and its clients
    // know.
    auto* copy = static_cast<CSubstrateDef*>(s->Clone());
    copy->SetName(L"E");
    ASSERT_TRUE(top->GetDataBlockMgr()->EditDataBlock(Item(*top), s, copy));
    EXPECT_EQ(Shown(line), AString(L"E"));
    // The edit leaves the block object in place and gives it the copy's content, so the binding
    // keeps its pointer and only the shown name follows.
    EXPECT_EQ(Bound(line), s);
    ASSERT_TRUE(top->Undo());
    EXPECT_EQ(Shown(line), AString(L"S"));
}

// Pressing the button of a property of the component definition: no design to choose from.
TEST_F(BindingsTest, DefinitionButtonShowsItsMessageAndChangesNothing)
{
    // The factory state is shared by the whole process, so it is reset before the test and again
    // at the end; otherwise it would refer to this fixture's desktop after the desktop is gone.
    orvel_testing::ResetFactoryModuleState();
    auto* unknown = static_cast<IOrvelSimFactory*>(DllGetFactoryInterface(IidOf<IOrvelSimFactory>()));
    ASSERT_NE(unknown, nullptr);
    // The factory gets this fixture's desktop, which records the message box that is checked
    // below.
    ASSERT_TRUE(GetProductFactory()->InitializeFactory(&desktop));
    // Placing a component is what gives the definition its button; before that, "sub" is only
    // text.
    Place(*top, L"T1", L"");
    auto* defSub = dynamic_cast<ButtonProp*>(def->GetDefaultProps().Find(L"sub"));
    ASSERT_NE(defSub, nullptr);
    CScriptedUiDriver driver;
    CScopedUiDriver scope{&driver};
    // Null means there is no new client to install.
    EXPECT_EQ(defSub->GetButtonClient()->OnClickButton(defSub), nullptr);
    ASSERT_EQ(desktop.GetAskedBoxes().size(), 1u);
    EXPECT_EQ(desktop.GetAskedBoxes()[0].text, LoadStringById(38638));
    EXPECT_EQ(desktop.GetAskedBoxes()[0].type, 48u);
    EXPECT_TRUE(driver.Records().empty());  // no dialog ran
    EXPECT_EQ(defSub->GetText(), AString());
    unknown->Release();
    orvel_testing::ResetFactoryModuleState();
}

// Deep has no substrate of its own, Plain has P and Top has S, so every choice in the list comes
// from further up.
TEST_F(BindingsTest, TheDialogBindsTheChosenNameFromAnyLevelUp)
{
    CSubstrateDef* s = AddSubstrate(*top, L"S");
    AddSubstrate(*plain, L"P");
    CComponent* line = Place(*deep, L"D1", L"");
    ButtonProp* button = Button(line, L"sub");
    CScriptedUiDriver driver;
    CScopedUiDriver scope{&driver};

    // The list holds the design's blocks, then those further up; the top design's block
    // is two levels up and still binds.
    ASSERT_TRUE(driver.AddScript(L"dialog 3141: select 1006=S; click 1"));
    // The click does not change the button. It returns a new client that the caller owns and has
    // to install itself, as done below; null would mean no change.
    std::unique_ptr<IButtonPropClient> chosen(button->GetButtonClient()->OnClickButton(button));
    ASSERT_NE(chosen, nullptr);
    ASSERT_EQ(driver.Records().size(), 1u);
    // The nearer design's block comes first: P from Plain, then S from Top.
    EXPECT_EQ(driver.Records()[0].lists.at(1006), (std::vector<AString>{L"P", L"S"}));
    button->SetIButtonPropClient(std::move(chosen), true);
    // Installing the client and refreshing the text are separate steps; the shown name is checked
    // after both.
    button->ResetButtonText();
    EXPECT_EQ(Bound(line), s);
    EXPECT_EQ(Shown(line), AString(L"S"));

    // Cancel changes nothing.
    ASSERT_TRUE(driver.AddScript(L"dialog 3141: click 2"));
    // Cancelling yields no client, so there is nothing to install and the binding to S stays.
    EXPECT_EQ(button->GetButtonClient()->OnClickButton(button), nullptr);
    EXPECT_EQ(Bound(line), s);
}

TEST_F(BindingsTest, ANameInNoDesignLeavesThePropertyUnboundAndEmpty)
{
    AddSubstrate(*top, L"S");
    // At this point the name still resolves, to the block in Top.
    CComponent* line = Place(*own, L"O1", L"S");
    ButtonProp* button = Button(line, L"sub");
    // The design's block "S" went away while its name still stood in the dialog's list: the
    // dialog answers a name no design holds.
    struct RemoveThenOK : IUiDriver {
        COrvelSimDesign* design;
        // Runs in place of the user, after the button has opened the dialog and before its answer
        // is read.
        void RunDialog(CDialog& dlg) override
        {
            CDataBlock* block = design->FindDataBlockByName(L"S");
            // The block is detached directly and not through an undoable removal, so no command
            // keeps it and it is deleted here. Detaching comes first, so that the manager does not
            // hold a deleted block.
            design->GetDataBlockMgr()->DetachDataBlock(block);
            delete block;
            static_cast<CSubCTEx&>(dlg).OnOK();
        }
    } driver;
    driver.design = top;
    // A name is put here on purpose, so that the empty extra text at the end shows it was cleared.
    button->SetExtraText(L"S");
    CScopedUiDriver scope{&driver};
    std::unique_ptr<IButtonPropClient> chosen(button->GetButtonClient()->OnClickButton(button));
    // Accepting a name that has vanished still returns a client, unlike cancelling; the client
    // simply has no block.
    ASSERT_NE(chosen, nullptr);
    button->SetIButtonPropClient(std::move(chosen), true);
    button->ResetButtonText();
    EXPECT_EQ(Bound(line), nullptr);
    EXPECT_EQ(Shown(line), AString());
    // A name that is waiting for its block stays in the extra text, but one chosen in the dialog
    // and not found is dropped.
    EXPECT_EQ(button->GetExtraText(), AString());
}

// The script form is one argument called "Name" whose list holds a single unnamed text. Reading
// and recording use the same shape, so a recorded script can be played back.
TEST_F(BindingsTest, ScriptArgumentsCarryTheName)
{
    CSubstrateDef* s = AddSubstrate(*top, L"S");
    CComponent* line = Place(*plain, L"P1", L"");
    ButtonProp* button = Button(line, L"sub");
    CSubstrateBPC* client = SubClient(line);
    const std::vector<ScriptArgInfo> args{
        ScriptArgInfo(AString(L"Name"), std::vector<ScriptArgInfo>{ScriptArgInfo(AString(), AString(L"s"))})};
    EXPECT_TRUE(client->AssignFromScriptArguments(button, args));
    EXPECT_EQ(client->GetDataBlock(), s);
    // The extra text keeps the script's spelling, "s", while the recorded argument below gives the
    // block's own name, "S".
    EXPECT_EQ(button->GetExtraText(), AString(L"s"));
    std::vector<ScriptArgInfo> recorded;
    client->GetScriptArguments(button, recorded);
    ASSERT_EQ(recorded.size(), 1u);
    EXPECT_EQ(recorded[0].GetName(), AString(L"Name"));
    AString name;
    ASSERT_TRUE(recorded[0].GetList().at(0).GetValue(name));
    EXPECT_EQ(name, AString(L"S"));

    const std::vector<ScriptArgInfo> unknown{
        ScriptArgInfo(AString(L"Name"), std::vector<ScriptArgInfo>{ScriptArgInfo(AString(), AString(L"Z"))})};
    // No design from Plain upwards has a Z, so the assignment is refused.
    EXPECT_FALSE(client->AssignFromScriptArguments(button, unknown));
    CSubstrateBPC definitionClient;
    // These arguments worked above; they fail here because a client without a circuit has no
    // design to search.
    EXPECT_FALSE(definitionClient.AssignFromScriptArguments(button, args));

    // Copies carry the block and the circuit; a client of another kind changes nothing.
    CSubstrateBPC copy;
    copy.AssignData(client);
    EXPECT_EQ(copy.GetDataBlock(), s);
    EXPECT_EQ(copy.GetCircuit(), plain);
    // The noise button's client is of another kind, so the copy keeps its block.
    copy.AssignData(Button(line, L"noise")->GetButtonClient());
    EXPECT_EQ(copy.GetDataBlock(), s);
}

// One component is bound and one waits for a missing block. Both states have to come through the
// project-file block.
TEST_F(BindingsTest, BindingsSurviveSavingAndReading)
{
    AddSubstrate(*top, L"S");
    Place(*top, L"T1", L"S");
    Place(*top, L"T2", L"Nowhere");
    io::CBlock written(L"Design");
    ASSERT_TRUE(top->WriteItem(written, false, 0));

    COrvelSimDesign again(nullptr, &project, L"Top", true);
    brv::ScopedAssertCapture asserts;
    again.GetSchematic().SetDefinitions(nullptr);
    CCircuitMgr library;
    library.AddDefinition(std::make_unique<CComponentDef>(*def));
    // The definitions are set before the item is read, so that the components read can find
    // theirs.
    again.GetSchematic().SetDefinitions(&library);
    again.ReadItem(written, 0, nullptr);
    // From here on the checks look only at the second design, which was filled from the written
    // block.
    IComponent* t1 = again.GetSchematic().FindComponent(L"T1");
    IComponent* t2 = again.GetSchematic().FindComponent(L"T2");
    ASSERT_TRUE(t1 && t2);
    ASSERT_NE(SubClient(t1), nullptr);
    // The block must be the one the second design read for itself, not the S of the design that
    // was written.
    EXPECT_EQ(Bound(t1), again.FindSubstrateDef(L"S"));
    EXPECT_EQ(Shown(t1), AString(L"S"));
    EXPECT_EQ(Bound(t2), nullptr);
    EXPECT_EQ(Button(t2, L"sub")->GetExtraText(), AString(L"Nowhere"));
    // A name without a block is a normal state in a file and must not trip a program check.
    EXPECT_EQ(asserts.Count(), 0u);
}

TEST_F(BindingsTest, PortsAndSourcesFollowTheSchematic)
{
    const ICircuitMgr& library = GetSystemSymbolLibrary();
    CCircuit& schematic = top->GetSchematic();
    // Each edit of the user is one command.
    auto run = [&](std::function<bool(BrevixCommand*)> change) {
        // Wraps a change in one command of Top and returns whether it succeeded. The change
        // receives the command, so that its parts can be undone together.
        return top->ExecCommand(new CScriptChangeCommand(top, AString(L"Port"), AString(L"Edit"), std::move(change)));
    };
    BaseSolutionManager* solutions = top->GetISolutionMgr();
    // Invalidations are counted from here, since building the design may already have caused some.
    const int before = solutions->GetInvalidationCount();
    for (const wchar_t* id : {L"P1", L"P2", L"P3"})
        ASSERT_TRUE(run([&](BrevixCommand* cmd) {
            return schematic.InsertComponent(id, library.FindDefinition(L"defaultinterfaceport"), cmd) != nullptr;
        }));
    CCSPortMgr* ports = top->GetPortMgr();
    ASSERT_EQ(ports->GetPorts().size(), 3u);
    // One invalidation for each inserted port component.
    EXPECT_EQ(solutions->GetInvalidationCount(), before + 3);
    EXPECT_EQ(solutions->GetLastInvalidationMask(), 0xFFFFu);

    // A port component that comes back numbered 5 among ports 1 and 2 becomes port 3.
    CCSPort* p3 = *ports->FindPortByName(L"P3");
    ASSERT_TRUE(run([&](BrevixCommand* cmd) {
        // Moves the port from 3 to 5 and so leaves a gap after 1 and 2, which the restoring below
        // has to close.
        p3->SetPortNumber(5, cmd);
        return true;
    }));
    ASSERT_EQ(p3->GetPortNumber(), 5);
    ASSERT_TRUE(run([&](BrevixCommand* cmd) {
        top->OnPortRestored(schematic.FindComponent(L"P3"), cmd);
        return true;
    }));
    EXPECT_EQ(p3->GetPortNumber(), 3);
    // One without a port (its port removed on its own) is added as new: a state the user
    // reaches, no program check. A component that is no port restores nothing.
    {
        brv::ScopedAssertCapture asserts;
        ASSERT_TRUE(run([&](BrevixCommand* cmd) {
            // P9 had no port before, so restoring its component makes one and the count goes from
            // 3 to 4.
            return schematic.RestorePortComponent(L"P9", library.FindDefinition(L"defaultinterfaceport"), PropList(),
                                                  cmd) != nullptr;
        }));
        EXPECT_EQ(ports->GetPorts().size(), 4u);
        ASSERT_TRUE(run([&](BrevixCommand* cmd) { return schematic.InsertComponent(L"X1", def.get(), cmd) != nullptr; }));
        ASSERT_TRUE(run([&](BrevixCommand* cmd) {
            // X1 is made from the line definition, so the call must neither add a port nor raise a
            // check.
            top->OnPortRestored(schematic.FindComponent(L"X1"), cmd);
            return true;
        }));
        EXPECT_EQ(ports->GetPorts().size(), 4u);
        EXPECT_TRUE(ports->FindPortByName(L"X1") == ports->GetPorts().end());
        ASSERT_TRUE(run([&](BrevixCommand* cmd) { return schematic.DeleteComponent(L"X1", cmd); }));
        EXPECT_EQ(asserts.Count(), 0u);
    }
    // The port goes with its component, 4 to 3, and comes back with undo; the redo leaves three
    // ports for the rest of the test.
    ASSERT_TRUE(run([&](BrevixCommand* cmd) { return schematic.DeleteComponent(L"P9", cmd); }));
    EXPECT_EQ(ports->GetPorts().size(), 3u);
    ASSERT_TRUE(top->Undo());
    EXPECT_EQ(ports->GetPorts().size(), 4u);
    ASSERT_TRUE(top->Redo());

    // A source component brings its source, and takes it when it goes.
    ASSERT_TRUE(run([&](BrevixCommand* cmd) {
        return schematic.InsertComponent(L"V1", library.FindDefinition(L"vdc"), cmd) != nullptr;
    }));
    ASSERT_EQ(top->GetSourceMgr()->GetSources().size(), 1u);
    ASSERT_TRUE(run([&](BrevixCommand* cmd) { return schematic.DeleteComponent(L"V1", cmd); }));
    EXPECT_TRUE(top->GetSourceMgr()->GetSources().empty());

    // A property edit of a port invalidates the solutions, one of another component not;
    // a schematic edit invalidates only while being done.
    Place(*top, L"TL", L"");
    // Runs one property edit as a command and returns how many invalidations it caused. The edit
    // is the same for both components, so a different result can only come from the component it
    // is made on.
    auto edit = [&](const wchar_t* id) {
        const int was = solutions->GetInvalidationCount();
        std::vector<PropChangeCommand::Server> servers(1);
        servers[0].component = schematic.FindComponent(id);
        servers[0].changes.emplace_back(AString(L"note"), nullptr, PropChange::kDeleted);
        EXPECT_TRUE(top->ExecCommand(new PropChangeCommand(&project, Item(*top), Item(*top), std::move(servers))));
        return solutions->GetInvalidationCount() - was;
    };
    EXPECT_EQ(edit(L"P1"), 1);
    EXPECT_EQ(edit(L"TL"), 0);
    const int was = solutions->GetInvalidationCount();
    // Called directly, without a command: an edit of a component that is no port leaves the
    // solutions valid.
    top->OnComponentEdited(schematic.FindComponent(L"TL"), nullptr);
    EXPECT_EQ(solutions->GetInvalidationCount(), was);
    // A change of the schematic as a whole invalidates once, whichever component it concerns.
    top->OnSchematicChanged(nullptr);
    EXPECT_EQ(solutions->GetInvalidationCount(), was + 1);
}

// Deleting the component also takes the data block behind its "Data" button, within the same
// command, so a single undo returns both.
TEST_F(BindingsTest, RemovingAnNportComponentTakesItsDataBlockUndoably)
{
    CComponentDef box(L"box", {L"1", L"2"});
    CCircuit& schematic = top->GetSchematic();
    auto run = [&](std::function<bool(BrevixCommand*)> change) {
        return top->ExecCommand(new CScriptChangeCommand(top, AString(L"Port"), AString(L"Edit"), std::move(change)));
    };
    CComponent* nport = schematic.AddComponent(L"N1", &box);
    auto data = std::make_unique<CNportDataObject>();
    data->SetName(L"amp");
    // The button takes over the data object, and it is in place before the data block is made from
    // the component.
    nport->GetProps().Add(std::make_unique<ButtonProp>(AString(L"Data"), std::move(data)));
    auto* block = new CNportDataBlock(top, nport);
    // Attached directly, without a command, so the undo below meets the deletion of N1 and not
    // this step.
    top->GetDataBlockMgr()->AttachDataBlock(block);
    CCSDataBlockMgr* blocks = top->GetDataBlockMgr();
    ASSERT_TRUE(blocks->Contains(block));
    ASSERT_TRUE(run([&](BrevixCommand* cmd) { return schematic.DeleteComponent(L"N1", cmd); }));
    EXPECT_FALSE(blocks->Contains(block));
    ASSERT_TRUE(top->Undo());
    // The same block object returns, so it was kept while the deletion stood.
    EXPECT_TRUE(blocks->Contains(block));
    EXPECT_NE(schematic.FindComponent(L"N1"), nullptr);

    // A "Data" that is not a button, or a button of another kind, is reported; nothing goes.
    CComponent* odd = schematic.AddComponent(L"X1", &box);
    odd->GetProps().AddText(L"Data", L"x");
    CComponent* other = schematic.AddComponent(L"X2", &box);
    other->GetProps().Add(std::make_unique<ButtonProp>(AString(L"Data"), std::make_unique<FileNameButtonPropClient>()));
    brv::ScopedAssertCapture asserts;
    ASSERT_TRUE(run([&](BrevixCommand* cmd) {
        return schematic.DeleteComponent(L"X1", cmd) && schematic.DeleteComponent(L"X2", cmd);
    }));
    // One report for X1, whose "Data" is text, and one for X2, whose button has a file name
    // client. The deletions themselves still succeed.
    EXPECT_EQ(asserts.Count(), 2u);
    // N1's block must survive, as neither of the two components refers to it.
    EXPECT_TRUE(blocks->Contains(block));
}

}  // namespace
