// The project-tree items of ports and sources: properties shown in the desktop's property
// editor, edits through the dialogs committed as one command (or nothing on Cancel) under
// the dialogs' value parser, deleting and renaming through the commands, the excitation
// menu and its command target, and the dialogs' value parser itself.
#include <gtest/gtest.h>

#include "netlist/tests/FnCommand.h"

#include "module/CSDataBlockMgr.h"
#include "module/DataBlock.h"
#include "module/CSFolders.h"
#include "module/OrvelSimDesign.h"
#include "module/OrvelSimDesignInstance.h"
#include "netlist/CSElementItems.h"
#include "netlist/CSPortMgr.h"
#include "netlist/CSSourceMgr.h"
#include "platform/host/core/Command.h"
#include "platform/host/design/Desktop.h"
#include "platform/host/design/ProjectDesigns.h"
#include "platform/host/values/Value.h"
#include "platform/mfc/Menu.h"
#include "platform/mfc/ModuleState.h"
#include "platform/mfc/UiDriver.h"
#include "resources/FactoryResources.h"

#include <functional>
#include <memory>

namespace {

// Notes the message boxes shown outside dialogs.
class BoxDriver : public CBatchUiDriver {
public:
    // Answers OK at once, so the code that shows the box carries on without a user, and keeps only
    // the text, not the title.
    int MessageBox(const AString& text, const AString&, UINT) override
    {
        boxes.push_back(text);
        return IDOK;
    }
    std::vector<AString> boxes;
};

// Builds a project with one design, two ports on components P1 and P2, and a source V1 that
// belongs to the first port, then fills the tree folders. Each test starts from this state and
// reaches the tree items through the lookup helpers.
class ItemTest : public ::testing::Test {
protected:
    ItemTest() : project(L"P"), design(new COrvelSimDesign(nullptr, &project, L"D1", true))
    {
        // From here on the project owns the design, so the fixture never deletes it.
        project.AddDesign(design);
        design->SetDesktop(&desktop);
        // The project goes into the tree first because the design instance is inserted beneath it.
        desktop.GetProjectTree()->InsertItem(&project, nullptr);
        instance = dynamic_cast<COrvelSimDesignInstance*>(design->CreateDesignInstance(nullptr, nullptr, 0, 0));
        if (desktop.GetProjectTree()->InsertItem(instance, &project)) instance->OnInsertItem();
        for (const wchar_t* id : {L"P1", L"P2"}) {
            CComponent* c = design->GetSchematic().AddComponent(id);
            c->AddPin(L"n1", id);
            c->GetProps().AddText(L"InterfacePort", id);
        }
        // The ports are added inside a command, as the program does it, and the source in a second
        // one. Both are therefore already on the undo list when a test starts, which is why tests
        // compare undo counts with an earlier count and not with zero.
        Run([&](BrevixCommand* cmd) {
            for (const wchar_t* id : {L"P1", L"P2"})
                design->GetPortMgr()->AddPort(design->GetSchematic().FindComponent(id), cmd, true);
            return true;
        });
        port = design->GetPortMgr()->GetPorts()[0];
        Run([&](BrevixCommand* cmd) {
            source = design->GetSourceMgr()->AddPortSource(L"vsdc", cmd, false);
            source->SetName(L"V1", cmd);
            // The link is made from both sides: the source is told its port, and the port records
            // the source's name in slot 1. Tests that rename the source check both.
            source->SetOwnerPort(port);
            port->SetSourceName(1, L"V1", cmd);
            return true;
        });
        // The tree items are made from the ports and sources that now exist, so this has to come
        // after both commands.
        instance->GetPortsFolder()->SyncPortItems();
        instance->GetExcitationsFolder()->SyncSourceItems();
    }

    // Runs the function as one undoable command and gives back whether it succeeded.
    bool Run(std::function<bool(BrevixCommand*)> fn) { return design->ExecCommand(new FnCommand(&project, std::move(fn))); }
    CCSPortItem* PortItem(CCSPort* p) { return instance->GetPortsFolder()->FindItem(p); }
    CCSSourceItem* SourceItem() { return instance->GetExcitationsFolder()->FindItem(source); }
    size_t UndoCount() { return design->GetCommandProcessor().GetUndoCount(); }
    // Reads a property of the port's component; the marker text keeps a missing property apart
    // from an empty one.
    AString Prop(CCSPort* p, const wchar_t* name)
    {
        const Property* prop = p->GetComponent()->GetProps().Find(name);
        return prop ? prop->GetText() : AString(L"<absent>");
    }
    // Double-clicks the item with the dialog played by the script; answers whether the
    // value parser in force afterwards is the one in force before.
    bool DoubleClick(IItem* item, const wchar_t* script)
    {
        // A parser known only to this helper is put in force, so any parser the dialog leaves
        // behind can be told from it.
        IValueParser sentinel;
        ValueParserScope outer(&sentinel);
        CScriptedUiDriver driver;
        EXPECT_TRUE(driver.AddScript(script));
        {
            // The scripted driver is in force just for the double click; its scope ends before the
            // parser is checked.
            CScopedUiDriver scope(&driver);
            item->OnDoubleClickItem();
        }
        // SetValueParser hands back the parser that was in force until now, which is the sentinel
        // only if the dialog restored it.
        return Value::SetValueParser(&sentinel) == &sentinel;
    }

    // The module state and the object that makes it current come first, so the resources are
    // available while the members after them are built and destroyed.
    AFX_MODULE_STATE state{L"Tarvic", nullptr, &tarvic_res::ModuleResourceTable(), nullptr, false};
    AFX_MAINTAIN_STATE2 current{&state};
    CDesktop desktop;
    CProject project;
    COrvelSimDesign* design;  // owned by the project
    COrvelSimDesignInstance* instance = nullptr;
    CCSPort* port = nullptr;
    CCSSource* source = nullptr;
};

}  // namespace

TEST_F(ItemTest, TextsIconsAndOrder)
{
    CCSPortItem* p = PortItem(port);
    CCSSourceItem* s = SourceItem();
    ASSERT_NE(p, nullptr);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(p->GetItemText(), AString(L"P1"));
    EXPECT_EQ(s->GetItemText(), AString(L"V1"));
    EXPECT_EQ(p->GetItemIcon(), 603);
    EXPECT_EQ(s->GetItemIcon(), 601);
    EXPECT_EQ(p->GetOrderNumber(), 101);
    // The item answers for interface 0 with itself and gives null for a number it does not
    // support.
    EXPECT_EQ(p->GetInterface(0), p);
    EXPECT_EQ(p->GetInterface(2), nullptr);
    EXPECT_EQ(s->GetID(), 0);
    EXPECT_GT(p->GetID(), 0);
    EXPECT_TRUE(p->CanDeleteItem() && p->CanRenameItem() && s->CanDeleteItem() && s->CanRenameItem());
}

TEST_F(ItemTest, SelectingShowsThePropertiesInTheEditor)
{
    CPropertyEditor& editor = *desktop.GetPropertyEditor();
    struct Case {
        IItem* item;
        const void* object;
        std::vector<int> tabs;
        const wchar_t* property;
    };
    // A port fills a single property tab, while a source has a second one of kind 7; the last
    // column names a property that must be present in each case.
    const Case cases[] = {{PortItem(port), port, {1}, L"pnum"}, {SourceItem(), source, {1, 7}, L"primitive"}};
    for (const Case& c : cases) {
        c.item->OnSelectItem();
        EXPECT_EQ(editor.GetObject(), c.object);
        EXPECT_EQ(editor.GetDesignInstance(), instance);
        std::vector<int> tabs;
        for (const auto& t : editor.GetTabs()) tabs.push_back(t->GetKind());
        EXPECT_EQ(tabs, c.tabs);
        EXPECT_TRUE(editor.IsShown());
        EXPECT_NE(editor.GetProperties().Find(c.property), nullptr);
        // Deselecting must empty the editor, so that it does not hold on to an object that may be
        // deleted later.
        c.item->OnDeselectItem();
        EXPECT_EQ(editor.GetObject(), nullptr);
    }
    // Selecting and deselecting an item costs one refresh in total, so two cases make two.
    EXPECT_EQ(editor.GetRefreshCount(), 2);
}

TEST_F(ItemTest, DialogsCommitOnOkOnlyAndPutTheParserBack)
{
    struct Case {
        const char* what;
        IItem* item;
        const wchar_t* cancel;
        const wchar_t* ok;
        std::function<bool()> changed;
    };
    // Both scripts type the same new text and differ only in the button: 2 is Cancel and 1 is OK.
    // The last column tells whether the edit reached the port or the source.
    const Case cases[] = {
        {"port", PortItem(port), L"text 1110=3; click 2", L"text 1110=3; click 1",
         [&] { return Prop(port, L"pnum") == AString(L"3"); }},
        {"source", SourceItem(), L"text 1119=Vnew; click 2", L"text 1119=Vnew; click 1",
         [&] { return source->GetName() == AString(L"Vnew"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const size_t undo = UndoCount();
        // Cancel is played first, while the old value is still there; after an OK the check for no
        // change could not hold.
        EXPECT_TRUE(DoubleClick(c.item, c.cancel));
        EXPECT_EQ(UndoCount(), undo);
        EXPECT_FALSE(c.changed());
        EXPECT_TRUE(DoubleClick(c.item, c.ok));
        // The whole dialog is one command, so a single undo takes back everything edited in it.
        EXPECT_EQ(UndoCount(), undo + 1);
        EXPECT_TRUE(c.changed());
    }
    // The renamed source is still the port's, under its new name.
    EXPECT_EQ(port->GetSourceName(1), AString(L"Vnew"));
    EXPECT_EQ(source->GetOwnerPort(), port);
}

TEST_F(ItemTest, DeletingAPortWithSourcesNeedsYes)
{
    CCSPortItem* item = PortItem(port);
    // The answer is queued ahead of the call because the delete asks its question and reads the
    // answer before it returns.
    desktop.QueueMessageBoxAnswer(IDNO);
    item->OnDeleteItem();
    ASSERT_EQ(desktop.GetAskedBoxes().size(), 1u);
    EXPECT_EQ(desktop.GetAskedBoxes()[0].text,
              AString(L"Deleting a port will delete all port sources as well.\n\nAre you sure?"));
    EXPECT_EQ(design->GetPortMgr()->GetPorts().size(), 2u);

    desktop.QueueMessageBoxAnswer(IDYES);
    // The item pointer must not be used after this call; later lookups go through the folders
    // again.
    item->OnDeleteItem();  // the item goes with its port
    EXPECT_EQ(design->GetPortMgr()->GetPorts().size(), 1u);
    EXPECT_EQ(instance->GetPortsFolder()->FindItem(port), nullptr);
    // The source belonged to the deleted port, so it goes in the same command, and so does its
    // tree item.
    EXPECT_TRUE(design->GetSourceMgr()->GetSources().empty());
    EXPECT_EQ(instance->GetExcitationsFolder()->FindItem(source), nullptr);

    // A port without sources goes without a question.
    CCSPort* p2 = design->GetPortMgr()->GetPorts()[0];
    PortItem(p2)->OnDeleteItem();
    EXPECT_TRUE(design->GetPortMgr()->GetPorts().empty());
    // Still the two questions from the first port: No, then Yes. The second port added none.
    EXPECT_EQ(desktop.GetAskedBoxes().size(), 2u);
    // Two deletions need two undos: the first brings back P2, the second brings back P1 together
    // with its source. The source's tree item must return without the test syncing the folder.
    ASSERT_TRUE(design->Undo());
    ASSERT_TRUE(design->Undo());
    EXPECT_EQ(design->GetPortMgr()->GetPorts().size(), 2u);
    EXPECT_NE(SourceItem(), nullptr);
}

TEST_F(ItemTest, RenamesRefuseTakenNamesWithTheMessage)
{
    // Names are shared between ports, sources and data blocks, so this block makes "Room" taken
    // for the other two, in any letter case.
    auto* block = design->GetDataBlockMgr()->CreateAndAttach(kTemperatureType, L"Room");
    ASSERT_NE(block, nullptr);
    struct Case {
        const char* what;
        std::function<bool()> rename;
        bool answer;
        bool message;
        std::function<bool()> renamed;
    };
    // The answer and the rename are separate things: "a b" and the source's unchanged name are
    // answered with true, yet nothing is renamed. The cases run in order on one design, so the
    // unchanged name V1 has to be tried before the source becomes v1.
    const Case cases[] = {
        {"another port, other case", [&] { return PortItem(port)->OnRenameItem(L"p2", true); }, false, true,
         [] { return false; }},
        {"a data block", [&] { return PortItem(port)->OnRenameItem(L"room", true); }, false, true, [] { return false; }},
        {"not a component name", [&] { return PortItem(port)->OnRenameItem(L"a b", true); }, true, false,
         [] { return false; }},
        {"its own name, other case", [&] { return PortItem(port)->OnRenameItem(L"p1", true); }, true, false,
         [&] { return Prop(port, L"InterfacePort") == AString(L"p1"); }},
        {"source to a data block", [&] { return SourceItem()->OnRenameItem(L"ROOM", true); }, false, true,
         [] { return false; }},
        {"source to its own name", [&] { return SourceItem()->OnRenameItem(L"V1", true); }, true, false,
         [] { return false; }},
        {"source, other case", [&] { return SourceItem()->OnRenameItem(L"v1", true); }, true, false,
         [&] { return source->GetName() == AString(L"v1"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both counts are taken anew for each case, since earlier cases have already added boxes
        // and undo steps.
        const size_t boxes = desktop.GetAskedBoxes().size(), undo = UndoCount();
        EXPECT_EQ(c.rename(), c.answer);
        EXPECT_EQ(desktop.GetAskedBoxes().size(), boxes + (c.message ? 1 : 0));
        if (c.message) {
            EXPECT_EQ(desktop.GetAskedBoxes().back().text, AString(L"The specified name is invalid"));
        }
        // A refused or unchanged name must not leave an empty step on the undo list; only a real
        // rename adds one.
        EXPECT_EQ(UndoCount(), undo + (c.renamed() ? 1 : 0));
    }
}

TEST_F(ItemTest, ExcitationMenuAndItsCommands)
{
    CMenu menu;
    menu.CreatePopupMenu();
    std::vector<CCmdTarget*> targets;
    SourceItem()->InsertRightClickMenuItems(menu, targets);
    EXPECT_GE(menu.GetMenuItemCount(), 3);
    ASSERT_EQ(targets.size(), 1u);
    // The menu's commands go to the target kept by the excitations folder, not to one made for
    // each item.
    EXPECT_EQ(targets[0], instance->GetExcitationsFolder()->GetItemCmdTarget());
    std::vector<CCmdTarget*> none;
    PortItem(port)->InsertRightClickMenuItems(menu, none);
    EXPECT_TRUE(none.empty());

    // A target of the test's own, with no design instance yet. It still recognises the three
    // commands, but shows them as disabled, and running them must do nothing.
    CCSExcitationCmdTarget target;
    BoxDriver driver;
    CScopedUiDriver scope(&driver);
    for (UINT id : {38440u, 38441u, 38442u}) {
        CCmdUI ui(id);
        EXPECT_TRUE(target.QueryCommandState(id, ui));
        EXPECT_FALSE(ui.m_bEnabled) << id;
        target.DoCommand(id);
    }
    EXPECT_TRUE(target.GetInsertRequests().empty());
    EXPECT_TRUE(driver.boxes.empty());
    // The same commands are now enabled and handled; only the instance was lacking.
    target.SetDesignInstance(instance);
    for (UINT id : {38440u, 38441u, 38442u}) {
        CCmdUI ui(id);
        EXPECT_TRUE(target.QueryCommandState(id, ui));
        EXPECT_TRUE(ui.m_bEnabled) << id;
        EXPECT_TRUE(target.DoCommand(id));
    }
    // Three commands leave two insert requests, in this order, and one message box; the driver in
    // force catches the box.
    EXPECT_EQ(target.GetInsertRequests(), (std::vector<AString>{L"mhbiasi", L"mhbiasv"}));
    EXPECT_EQ(driver.boxes, std::vector<AString>{AString(L"Not implemented yet")});
}

TEST_F(ItemTest, ValueParserReadsInstanceThenDesignProperties)
{
    // The name "gain" is in both lists with different values, so the result 5 shows that the
    // instance is asked before the design. "loss" is found only in the design and gives 3.
    instance->GetProps().AddText(L"gain", L"5");
    design->GetDesignProps().AddText(L"gain", L"7");
    design->GetDesignProps().AddText(L"loss", L"3");
    // A property whose text is its own name can never come to a number; the parser must give up
    // with null and not follow it forever.
    design->GetDesignProps().AddText(L"self", L"self");
    MyAutoVariableCreator parser(&project, instance);
    struct Case {
        const wchar_t* text;
        bool ok;
        double value;
    };
    const Case cases[] = {{L"gain", true, 5}, {L"loss", true, 3}, {L"2.5", true, 2.5}, {L"self", false, 0}};
    for (const Case& c : cases) {
        AString error;
        // The caller owns the parsed value, and null stands for a text that could not be read.
        std::unique_ptr<ValueBase> v(parser.ParseText(c.text, Units::kNoUnit, error));
        EXPECT_EQ(v != nullptr, c.ok) << AString(c.text).UTF8() << " " << error.UTF8();
        if (v && c.ok) {
            EXPECT_DOUBLE_EQ(v->GetValue(), c.value);
        }
    }
    // Without an instance there are no properties to look in, so "gain" is not found even though
    // the design in the project has it.
    MyAutoVariableCreator plain(&project, nullptr);
    AString error;
    std::unique_ptr<ValueBase> v(plain.ParseText(L"gain", Units::kNoUnit, error));
    EXPECT_EQ(v, nullptr);
}
