// Design instances of circuit designs: names, project-tree folders and their items,
// sub-design instances, the instance block, and the data-block tree items' commands.
#include <gtest/gtest.h>

#include <functional>

#include "module/CSDataBlockMgr.h"
#include "module/CSFolders.h"
#include "netlist/CircuitDataBlocks.h"
#include "module/DataBlockItem.h"
#include "module/OrvelSimDesign.h"
#include "module/OrvelSimDesignInstance.h"
#include "netlist/CSPortMgr.h"
#include "platform/host/core/Assert.h"
#include "platform/host/core/Command.h"
#include "platform/host/design/Desktop.h"
#include "platform/host/design/ProjectTree.h"
#include "platform/host/schematic/Schematic.h"
#include "platform/mfc/Menu.h"
#include "platform/host/solution/BaseSolutionManager.h"

namespace {

// A failed read is reported but does not stop the test: the caller still gets the block, holding
// whatever was read.
io::CBlock Parse(const std::string& text)
{
    io::CBlock b;
    const io::CBlockReadResult r = io::ReadBlockText(text, b);
    EXPECT_TRUE(r.ok) << r.message;
    return b;
}

// Keeps the order of the items, so a comparison with a list of names also checks their order in
// the tree.
std::vector<AString> Texts(const std::vector<IItem*>& items)
{
    std::vector<AString> texts;
    for (IItem* i : items) texts.push_back(i->GetItemText());
    return texts;
}

// Gives each test a desktop whose tree holds a project, with the design "Amp" and its instance
// below it. Tests change the design through its managers or commands and then read the tree back
// as texts.
class InstanceTest : public ::testing::Test {
protected:
    InstanceTest() : project(L"P")
    {
        // The project has to be in the tree first, because Instantiate inserts the instance
        // beneath it.
        tree().InsertItem(&project, nullptr);
        design = MakeDesign(L"Amp");
        instance = Instantiate(*design);
        mgr = design->GetDataBlockMgr();
    }
    ~InstanceTest() override
    {
            // The designs go first: their instances take themselves out of the tree.
        designs.clear();
        // Only the project may remain; a higher count means that an instance or one of its folders
        // stayed behind in the tree.
        EXPECT_EQ(tree().Size(), 1u);
    }

    // The designs are held by pointer, so the returned address stays good when a later call makes
    // the vector grow.
    COrvelSimDesign* MakeDesign(const wchar_t* name)
    {
        designs.push_back(std::make_unique<COrvelSimDesign>(nullptr, &project, name, false));
        designs.back()->SetDesktop(&desktop);
        return designs.back().get();
    }
    // A design instance shown in the tree under the project.
    COrvelSimDesignInstance* Instantiate(COrvelSimDesign& d, bool intoTree = true)
    {
        auto* i = dynamic_cast<COrvelSimDesignInstance*>(d.CreateDesignInstance(nullptr, nullptr, 0, 0));
        EXPECT_NE(i, nullptr);
        // OnInsertItem builds the folders below the instance, so it runs only after the tree has
        // taken the item. With intoTree false the instance stays outside the tree, for
        // InsertSubDesignInstance to place.
        if (intoTree && tree().InsertItem(i, &project)) i->OnInsertItem();
        return i;
    }
    CProjectTree& tree() { return *desktop.GetProjectTree(); }
    std::vector<AString> Children(const IItem* item) { return Texts(tree().GetChildren(item)); }
    CTemperatureData* AddTemp(const wchar_t* name)
    {
        // The tests that go on to read the folder call SyncBlockItems after adding blocks.
        auto* t = new CTemperatureData(design);
        t->SetName(name);
        EXPECT_TRUE(mgr->AddDataBlock(instance, t));
        return t;
    }
    std::vector<AString> DataItems() { return Children(instance->GetDataFolder()); }
    CDataBlockItem* ItemOf(const CDataBlock* block)
    {
        // Matches by the block's address and not by its name, so a renamed block is still found;
        // null means that the folder shows no item for it.
        for (auto& item : instance->GetDataFolder()->GetItems())
            if (item->GetBlock() == block) return item.get();
        return nullptr;
    }
    // Compared before and after an action to show that a refused one left nothing to undo.
    size_t UndoCount() { return design->GetCommandProcessor().GetUndoCount(); }

    // Members are destroyed in reverse order, so the desktop, which holds the tree, outlives the
    // project and the designs shown in it.
    CDesktop desktop;
    CProject project;
    std::vector<std::unique_ptr<COrvelSimDesign>> designs;
    // This pointer and the two above it are not owned here: they reach into the designs and are
    // dead once that vector is cleared.
    COrvelSimDesign* design;
    COrvelSimDesignInstance* instance;
    CCSDataBlockMgr* mgr;
};

using Names = std::vector<AString>;

TEST(SetupName, CommaRefusedWithReason)
{
    struct Case {
        const wchar_t* name;
        bool ok;
    };
    for (const Case& c : {Case{L"LNA1", true}, Case{L"HB sweep", true}, Case{L"a,b", false}, Case{L",", false},
                          Case{L"", false}}) {
        // The starting text shows whether the check writes to its output: an accepted name must
        // leave it alone.
        AString error(L"untouched");
        EXPECT_EQ(IsValidSetupName(c.name, error), c.ok) << AString(c.name).UTF8();
        if (c.ok) {
            EXPECT_EQ(error, L"untouched");
        } else {
            EXPECT_TRUE(error.StartsWith(L"Invalid setup name. ")) << error.UTF8();
            // The prefix "Invalid setup name. " is 20 characters long, so a greater length proves
            // that a reason follows it.
            EXPECT_GT(error.GetLength(), 20);
        }
    }
}

TEST_F(InstanceTest, InstanceNameChecks)
{
    // The last case asks for "taken+": the lookup ignores case. That name also holds the plus sign
    // for which "Amp+1" is refused, yet it gets 24638 alone, so the project's check comes before
    // the character check.
    project.AddReportedName(L"Taken+");
    MessageWindow& window = *desktop.GetMessageHandler();
    struct Case {
        const wchar_t* name;
        bool ok;
        int message;
    };
    for (const Case& c : {Case{L"Amp2", true, 0}, Case{L"Amp+1", false, 24637}, Case{L"Amp-1", false, 24637},
                          Case{L"a/b", false, 24637}, Case{L"taken+", false, 24638}}) {
        // Messages pile up in the window, so it is emptied for each name to make the count below
        // belong to that name.
        window.Clear();
        EXPECT_EQ(instance->IsInstanceNameValid(c.name), c.ok) << AString(c.name).UTF8();
        if (c.ok) {
            EXPECT_EQ(window.GetCount(), 0u);
            continue;
        }
        ASSERT_EQ(window.GetCount(), 1u);
        const BrevixMessage& m = window.GetMessages()[0].GetMessage();
        EXPECT_EQ(m.GetIndex(), c.message);
        EXPECT_EQ(m.GetSeverity(), 1);
        EXPECT_EQ(m.GetElementKind(), 6);
        // The character check's reason goes with 24637; the project's check gives none.
        EXPECT_EQ(m.GetArguments().size(), c.message == 24637 ? 1u : 0u);
    }
}

TEST_F(InstanceTest, TreeShowsTheFoldersAndOneItemPerBlock)
{
    AddTemp(L"Room");
    AddTemp(L"Hot");
    instance->GetDataFolder()->SyncBlockItems();
    EXPECT_EQ(Children(&project), (Names{L"Amp"}));
    EXPECT_EQ(Children(instance), (Names{L"Analysis", L"Results", L"Excitations", L"Ports", L"Data"}));
    EXPECT_EQ(DataItems(), (Names{L"Room", L"Hot"}));
    // Inserting the instance again rebuilds the folders without doubling anything.
    tree().RemoveItem(instance);
    // The tree takes the instance back, but the folders return only with the OnInsertItem call
    // that follows, as in Instantiate.
    ASSERT_TRUE(tree().InsertItem(instance, &project));
    instance->OnInsertItem();
    EXPECT_EQ(Children(instance), (Names{L"Analysis", L"Results", L"Excitations", L"Ports", L"Data"}));
    EXPECT_EQ(DataItems(), (Names{L"Room", L"Hot"}));
    EXPECT_EQ(instance->GetDataFolder()->GetMenuId(), 1199);
}

TEST_F(InstanceTest, DataFolderSyncKeepsOrderAndIdentity)
{
    CTemperatureData* a = AddTemp(L"A");
    CTemperatureData* b = AddTemp(L"B");
    AddTemp(L"C");
    CCSDataBlockItemFolder& data = *instance->GetDataFolder();
    data.SyncBlockItems();
    // Kept to show by address that later syncs reuse the item instead of making a new one with the
    // same text.
    CDataBlockItem* itemA = ItemOf(a);
    AddTemp(L"D");
    data.SyncBlockItems();
    EXPECT_EQ(DataItems(), (Names{L"A", L"B", L"C", L"D"}));
    EXPECT_EQ(ItemOf(a), itemA);  // existing items stay
    // A sync with nothing to add still touches each item it keeps: one refresh and one update,
    // counted from here.
    const int refreshes = tree().GetRefreshCount(itemA), updates = tree().GetUpdateCount(itemA);
    data.SyncBlockItems();
    EXPECT_EQ(tree().GetRefreshCount(itemA), refreshes + 1);
    EXPECT_EQ(tree().GetUpdateCount(itemA), updates + 1);
    ASSERT_TRUE(mgr->RemoveDataBlock(instance, b));
    data.SyncBlockItems();
    EXPECT_EQ(DataItems(), (Names{L"A", L"C", L"D"}));
    EXPECT_EQ(ItemOf(b), nullptr);
    ASSERT_TRUE(design->Undo());
    data.SyncBlockItems();
    EXPECT_EQ(DataItems(), (Names{L"A", L"C", L"D", L"B"}));  // a returning block is appended
    EXPECT_EQ(data.GetItems().size(), 4u);
}

TEST_F(InstanceTest, DeletedPortRemovesExactlyItsItem)
{
    for (const wchar_t* name : {L"P1", L"P2", L"P3"}) design->GetSchematic().AddComponent(name);
    // The list names the three components placed above, and its order becomes the order of the
    // ports.
    design->GetPortMgr()->ReadFromBlock(Parse("{ 'Design'\nportmgr('P1', 'P2', 'P3')\n} 'Design'\n"));
    CCSPortItemFolder& ports = *instance->GetPortsFolder();
    ports.SyncPortItems();
    EXPECT_EQ(Children(&ports), (Names{L"P1", L"P2", L"P3"}));
    // The items as they are before the removal; afterwards the first and third must be the same
    // objects, not new ones with equal texts.
    std::vector<CCSPortItem*> before = ports.GetItemList();
    CCSPort* p2 = design->GetPortMgr()->GetPorts()[1];
    InitialReadCommand removal;  // keeps the removed port until the test ends
    ASSERT_TRUE(design->GetPortMgr()->RemovePort(L"P2", &removal));
    ports.SyncPortItems();
    EXPECT_EQ(Children(&ports), (Names{L"P1", L"P3"}));
    EXPECT_EQ(ports.GetItemList(), (std::vector<CCSPortItem*>{before[0], before[2]}));
    // The removed port is still alive through the command above, so its address can be passed in;
    // the folder has no item for it and answers false.
    EXPECT_FALSE(ports.OpenPortItem(p2));
    EXPECT_TRUE(ports.OpenPortItem(design->GetPortMgr()->GetPorts()[0]));
    // Shows that opening went through the item itself, and that the failed call for P2 opened
    // nothing here.
    EXPECT_EQ(before[0]->GetEditCount(), 1);
    EXPECT_EQ(ports.GetItemCmdTarget(), instance->GetInstanceCmdTarget());
}

// An edit of the schematic as a plain command: it does not follow the tree itself.
class PlainEdit : public BrevixCommand {
public:
    PlainEdit(IProject* project, std::function<bool(BrevixCommand*)> change)
        : BrevixCommand(project), m_change(std::move(change)) {}
    // The change gets the command itself, so that the schematic can record its undo steps in it.
    // Its result becomes the command's result, and false makes the command fail even after
    // something was changed.
    bool DoIt() override { return m_change(this); }

private:
    std::function<bool(BrevixCommand*)> m_change;
};

TEST_F(InstanceTest, EveryCommandKeepsThePortsFolderInStepWithThePorts)
{
    const IComponentDef* port = GetSystemSymbolLibrary().FindDefinition(L"defaultinterfaceport");
    ASSERT_NE(port, nullptr);
    CCircuit& schematic = design->GetSchematic();
    CCSPortItemFolder& ports = *instance->GetPortsFolder();
    // With keep false the component is inserted and the command then reports failure, so the
    // insertion has to be taken back. The id is captured by value, because the parameter is gone
    // once this lambda returns, while the command can be kept for undo and redo.
    auto place = [&](const wchar_t* id, bool keep) {
        return design->ExecCommand(new PlainEdit(&project, [&schematic, port, id, keep](BrevixCommand* c) {
            return schematic.InsertComponent(id, port, c) != nullptr && keep;
        }));
    };
    // Each route leaves the folder showing what the port manager holds; a later command that
    // drops the undone edits finds no item of theirs (each text is read, so a port freed
    // under an item would show here).
    struct Step {
        const char* what;
        std::function<bool()> run;
        bool result;
        Names shown;
    };
    // The steps build on each other and must stay in this order. The refused P3 leaves no undo
    // record, so the first undo takes away P2 and the second P1. The redo brings back P1 only, and
    // placing P4 then drops the step that could have brought back P2.
    const Step steps[] = {
        {"placed", [&] { return place(L"P1", true); }, true, {L"P1"}},
        {"placed and restored", [&] {
             return design->ExecCommand(new PlainEdit(&project, [&](BrevixCommand* c) {
                 return schematic.RestorePortComponent(L"P2", port, PropList(), c) != nullptr;
             }));
         }, true, {L"P1", L"P2"}},
        {"refused after placing", [&] { return place(L"P3", false); }, false, {L"P1", L"P2"}},
        {"undone", [&] { return design->Undo(); }, true, {L"P1"}},
        {"undone again", [&] { return design->Undo(); }, true, {}},
        {"redone", [&] { return design->Redo(); }, true, {L"P1"}},
        {"the undone one dropped by a new edit", [&] { return place(L"P4", true); }, true, {L"P1", L"P4"}},
        {"deleted", [&] {
             return design->ExecCommand(
                 new PlainEdit(&project, [&](BrevixCommand* c) { return schematic.DeleteComponent(L"P1", c); }));
         }, true, {L"P4"}},
    };
    for (const Step& s : steps) {
        EXPECT_EQ(s.run(), s.result) << s.what;
        EXPECT_EQ(Children(&ports), s.shown) << s.what;
        // Texts alone could hide a mismatch with the port manager, so the number of items is also
        // held against its number of ports.
        EXPECT_EQ(ports.GetItemList().size(), design->GetPortMgr()->GetPorts().size()) << s.what;
    }
}

// A block of the N-port kind (stands for the N-port data block of a linked model).
class NportLikeBlock : public CTemperatureData {
public:
    using CTemperatureData::CTemperatureData;
    // Clones as its own class, so that a copy still gives "NportData" as its item name.
    MUndoableObject* Clone() override
    {
        auto* c = new NportLikeBlock(GetOwnerDesign());
        c->Assign(this);
        return c;
    }
    // This name is what sets the block apart from a plain temperature block, so the refusal to
    // paste it rests on the name and not on the C++ type.
    AString GetItemName() const override { return AString(L"NportData"); }
};

TEST_F(InstanceTest, PasteTakesDataBlocksButNeverNportData)
{
    CCSDataBlockItemFolder& data = *instance->GetDataFolder();
    // The block lives on the stack, so pasting must add a copy: the manager could not own this
    // object.
    CTemperatureData room(design);
    room.SetName(L"Room");
    NportLikeBlock nport(design);
    nport.SetName(L"S2P");
    EXPECT_FALSE(data.CanPasteItem(nullptr));
    EXPECT_TRUE(data.CanPasteItem(&room));
    data.PasteItem(nullptr);
    data.PasteItem(&nport);
    // Neither the null nor the N-port block was added, and neither attempt left an undo record.
    EXPECT_TRUE(mgr->GetDataBlocks().empty());
    EXPECT_EQ(UndoCount(), 0u);
    data.PasteItem(&room);
    data.PasteItem(&room);
    ASSERT_EQ(mgr->GetDataBlocks().size(), 2u);
    // The first copy already holds the name "Room", so the second gets a number at its end.
    EXPECT_EQ(mgr->GetDataBlocks()[1]->GetName(), L"Room1");
    EXPECT_EQ(design->GetCommandProcessor().GetUndoText(), L"Paste Data Block");
}

TEST_F(InstanceTest, TreeRenameAndDelete)
{
    CTemperatureData* room = AddTemp(L"Room");
    AddTemp(L"Hot");
    instance->GetDataFolder()->SyncBlockItems();
    CDataBlockItem* item = ItemOf(room);
    ASSERT_NE(item, nullptr);
    // Adding the blocks may have left records of its own, so the refused renames are measured
    // against this count and not against zero.
    const size_t commands = UndoCount();
    EXPECT_FALSE(item->OnRenameItem(L"", true));
    EXPECT_EQ(UndoCount(), commands);
    // The item passes this name on and the command refuses it because of the block "Hot"; the
    // empty name above is refused as well, and neither leaves a record.
    EXPECT_FALSE(item->OnRenameItem(L"HOT", true));  // taken ignoring case: refused, nothing changes
    EXPECT_EQ(UndoCount(), commands);  // refused by the command: nothing recorded
    EXPECT_EQ(room->GetName(), L"Room");
    EXPECT_TRUE(item->OnRenameItem(L"Cold", true));
    EXPECT_EQ(item->GetItemText(), L"Cold");

    // The folder follows the commands, their undo and their redo by itself.
    EXPECT_TRUE(item->CanDeleteItem());
    item->OnDeleteItem();
    EXPECT_EQ(DataItems(), (Names{L"Hot"}));
    ASSERT_TRUE(design->Undo());
    // The restored block comes back at the end, under its new name, although it stood first before
    // the deletion.
    EXPECT_EQ(DataItems(), (Names{L"Hot", L"Cold"}));
    EXPECT_TRUE(mgr->Contains(room));  // the same block, back in the same manager
    ASSERT_TRUE(design->Redo());
    EXPECT_EQ(DataItems(), (Names{L"Hot"}));
    // "Hot" is the only block left, so cutting it empties the folder; the single undo below brings
    // it back, so the cut is one step.
    ItemOf(mgr->GetDataBlocks()[0])->OnCutItem();
    EXPECT_TRUE(DataItems().empty());
    ASSERT_TRUE(design->Undo());
    EXPECT_EQ(DataItems(), (Names{L"Hot"}));
}

TEST_F(InstanceTest, PlanarEmSubInstancesGoToTheEmFolderOnce)
{
    COrvelSimDesign* patch = MakeDesign(L"Patch");
    // This type name is what sends the instance to the "EM" folder; the filter design keeps its
    // default type and its instance goes directly below the parent.
    patch->SetDesignTypeName(L"Planar EM");
    COrvelSimDesign* filter = MakeDesign(L"Filter");
    // Both instances are made outside the tree, because InsertSubDesignInstance is what places
    // them there.
    auto* em = Instantiate(*patch, false);
    auto* sub = Instantiate(*filter, false);
    sub->SetInstanceName(L"U1");
    instance->InsertSubDesignInstance(em);
    // Inserting the same instance again must change nothing: the folder still counts one.
    instance->InsertSubDesignInstance(em);
    instance->InsertSubDesignInstance(sub);
    std::vector<IDesignInstance*> subs;
    instance->GetSubDesignInstances(subs);
    // Instances directly below the parent are listed before those in the EM folder, so the filter
    // comes first although it was inserted last.
    EXPECT_EQ(subs, (std::vector<IDesignInstance*>{sub, em}));
    ASSERT_NE(instance->FindEmDesignFolder(), nullptr);
    EXPECT_EQ(instance->FindEmDesignFolder()->GetInstances().size(), 1u);
    EXPECT_EQ(Children(instance), (Names{L"Analysis", L"Results", L"Excitations", L"Ports", L"Data", L"EM", L"U1"}));
    EXPECT_EQ(Children(instance->FindEmDesignFolder()), (Names{L"Patch"}));
    EXPECT_EQ(tree().GetParent(sub), static_cast<IItem*>(instance));
    EXPECT_EQ(Children(sub), (Names{L"Analysis", L"Results", L"Excitations", L"Ports", L"Data"}));
    // A path is looked up without regard to case, and a dot leads one level down; a level that is
    // not found gives null, even when the part before it exists.
    EXPECT_EQ(instance->ResolveInstancePath(L"u1"), sub);
    EXPECT_EQ(instance->ResolveInstancePath(L"U1.U9"), nullptr);
    EXPECT_EQ(sub->GetParentDesignInstance(), static_cast<IDesignInstance*>(instance));

    instance->RemoveSubDesignInstance(em);
    // The folder itself stays after its last instance has gone, which is why it can be used here
    // without a null check.
    EXPECT_TRUE(instance->FindEmDesignFolder()->GetInstances().empty());
    EXPECT_FALSE(tree().Contains(em));
    // A sub-instance that goes tells its parent.
    filter->DeleteDesignInstance(sub);
    // Emptied so that entries from the earlier call cannot be mistaken for the result of this one.
    subs.clear();
    instance->GetSubDesignInstances(subs);
    EXPECT_TRUE(subs.empty());
}

TEST_F(InstanceTest, AnalyzeFromAFolderOnlyForTheTopLevelInstance)
{
    COrvelSimDesign* filter = MakeDesign(L"Filter");
    auto* sub = Instantiate(*filter, false);
    instance->InsertSubDesignInstance(sub);
    // True means that the command was handled, not that an analysis ran: the count of the
    // sub-instance's design stays at 0.
    ASSERT_TRUE(sub->GetFolderCmdTarget()->DoCommand(38454));
    EXPECT_EQ(filter->GetISolutionMgr()->GetAnalysisCount(), 0);
    ASSERT_TRUE(instance->GetFolderCmdTarget()->DoCommand(38454));
    EXPECT_EQ(design->GetISolutionMgr()->GetAnalysisCount(), 1);
    EXPECT_EQ(design->GetISolutionMgr()->GetLastAnalyzedInstance(), static_cast<IDesignInstance*>(instance));

    // The folder's substrate command reaches the instance's hook: its dialog, cancelled in
    // batch, adds nothing and leaves no undo record.
    const size_t blocks = design->GetDataBlocks().size();
    const size_t undo = UndoCount();
    EXPECT_TRUE(instance->GetFolderCmdTarget()->DoCommand(38449));
    EXPECT_EQ(design->GetDataBlocks().size(), blocks);
    EXPECT_EQ(UndoCount(), undo);
    CCmdUI ui(38460);
    ASSERT_TRUE(instance->GetFolderCmdTarget()->QueryCommandState(38460, ui));
    EXPECT_TRUE(ui.m_bEnabled);
    CCSFolderCmdTarget detached;  // made without an instance: every command does nothing
    EXPECT_TRUE(detached.DoCommand(38451));
    // Without an instance the query is still answered, but with the command disabled, unlike the
    // same query above.
    EXPECT_TRUE(detached.QueryCommandState(38460, ui));
    EXPECT_FALSE(ui.m_bEnabled);
}

TEST_F(InstanceTest, FolderMenus)
{
    struct Case {
        IItem* folder;
        UINT first;
        int count;
    };
    AFolder* analysis = instance->GetAnalysisFolder();
    AFolder* results = instance->GetResultsFolder();
    ASSERT_NE(analysis, nullptr);
    ASSERT_NE(results, nullptr);
    // Each case gives the folder, the id of its first menu entry and the number of entries. The
    // ports folder adds none, so its first id is not checked.
    for (const Case& c : {Case{analysis, 38460, 6}, Case{results, 38455, 3}, Case{instance->GetDataFolder(), 34407, 4},
                          Case{instance->GetExcitationsFolder(), 38441, 3}, Case{instance->GetPortsFolder(), 0, 0}}) {
        // A new menu for each folder, or the entries of one would be counted with those of the
        // next.
        CMenu menu;
        menu.CreatePopupMenu();
        std::vector<CCmdTarget*> targets;
        c.folder->InsertRightClickMenuItems(menu, targets);
        EXPECT_EQ(menu.GetMenuItemCount(), c.count) << c.folder->GetItemText().UTF8();
        if (c.count) {
            EXPECT_EQ(menu.GetMenuItemID(0), c.first);
        }
    }
    // Building the menus must not put any question to the user.
    EXPECT_TRUE(desktop.GetAskedBoxes().empty());
}

// Holds a one-resistor schematic and the stored instance with ID 4. Of the instance's two
// properties, "CircuitNetlist" is kept only when the design has it too, while "Gain" is kept
// either way.
const char* const kDesignWithInstance = R"({ 'Design'
  name='Amp'
  { 'Circuit'
    Name='Amp'
    { 'Component'
      ID='R1'
      Pin('1', Net='in')
      Pin('2', Net='out')
      { 'Properties'
        Prop('R', 'Value', '50')
      } 'Properties'
    } 'Component'
  } 'Circuit'
  { 'TarvicCircuit'
    InstanceName='Amp'
    ID=4
    { 'Properties'
      Prop('CircuitNetlist', 'Text', 'R@ID %0 %1')
      Prop('Gain', 'Text', '10')
    } 'Properties'
    { 'Reports'
      Report='S Parameter Plot 1'
    } 'Reports'
  } 'TarvicCircuit'
} 'Design'
)";

TEST_F(InstanceTest, InstanceBlockRoundTripAndCircuitNetlistDropped)
{
    COrvelSimDesign read(nullptr, &project, L"", true);
    read.SetDesktop(&desktop);
    read.ReadItem(Parse(kDesignWithInstance), 0, nullptr);
    ASSERT_EQ(read.GetDesignInstances().size(), 1u);
    auto* inst = dynamic_cast<COrvelSimDesignInstance*>(read.GetDesignInstances()[0].get());
    ASSERT_NE(inst, nullptr);
    EXPECT_EQ(inst->GetInstanceId(), 4);
    EXPECT_EQ(inst->GetProps().Find(L"CircuitNetlist"), nullptr);  // the design has none
    EXPECT_NE(inst->GetProps().Find(L"Gain"), nullptr);
    EXPECT_EQ(inst->GetReports().size(), 1u);
    EXPECT_EQ(read.GetSchematic().GetComponentCount(), 1u);

    io::CBlock once(L"Design");
    read.WriteItem(once, false, 0);
    COrvelSimDesign again(nullptr, &project, L"", true);
    again.SetDesktop(&desktop);  // its instance's display defaults come from the same desktop
    again.ReadItem(once, 0, nullptr);
    io::CBlock twice(L"Design");
    again.WriteItem(twice, false, 0);
    // The first save is compared with the second and not with the source text, because reading
    // drops "CircuitNetlist" and the source therefore cannot come back unchanged.
    EXPECT_EQ(io::WriteBlockText(once), io::WriteBlockText(twice));
    EXPECT_NE(io::WriteBlockText(once).find("TarvicCircuit"), std::string::npos);
    EXPECT_EQ(io::WriteBlockText(once).find("CircuitNetlist"), std::string::npos);

    // A design that has the property keeps it on its instance.
    COrvelSimDesign keeps(nullptr, &project, L"", true);
    // Has to be added before the read, since it is while reading the instance that the property is
    // kept or dropped.
    keeps.GetDesignProps().AddText(L"CircuitNetlist", L"x");
    keeps.ReadItem(Parse(kDesignWithInstance), 0, nullptr);
    auto* kept = dynamic_cast<CCSCircuitItem*>(keeps.GetDesignInstances()[0].get());
    EXPECT_NE(kept->GetProps().Find(L"CircuitNetlist"), nullptr);
}

TEST_F(InstanceTest, InstanceReadsOnWithoutASolutionManager)
{
    design->SetSolutionManager(nullptr);
    // Records the assertion that the missing manager raises, so that the test can look for it
    // below.
    brv::ScopedAssertCapture asserts;
    io::CBlock block = Parse(kDesignWithInstance);
    // Only the instance's own block is given to the fixture's instance; the design around it is
    // not read.
    io::CBlockPtr own = block.FindBlock(L"TarvicCircuit");
    ASSERT_TRUE(own);
    // The missing manager raises an assertion but does not end the read: the properties and the
    // report further on in the block still arrive.
    EXPECT_EQ(instance->Read(*own), io::kReadOK);
    EXPECT_TRUE(asserts.Has("solMgr", "CSCircuitItem"));
    EXPECT_NE(instance->GetProps().Find(L"Gain"), nullptr);
    EXPECT_EQ(instance->GetReports().size(), 1u);
    // The report shows under "Results".
    EXPECT_EQ(Children(instance->GetResultsFolder()), (Names{L"S Parameter Plot 1"}));
}

TEST_F(InstanceTest, UnreadableSchematicIsKeptAsItStands)
{
    // The component asks for a definition called "nowhere", which cannot be found, so the
    // schematic cannot be built from this block.
    const std::string text = R"({ 'Design'
  name='Amp'
  { 'Circuit'
    Name='Amp'
    { 'Component'
      ID='Q1'
      Definition='nowhere'
    } 'Component'
  } 'Circuit'
} 'Design'
)";
    COrvelSimDesign read(nullptr, &project, L"", true);
    read.ReadItem(Parse(text), 0, nullptr);
    EXPECT_FALSE(read.GetSchematicError().IsEmpty());
    io::CBlock out(L"Design");
    read.WriteItem(out, false, 0);
    // The stored text is written back in place of the schematic that could not be built, so
    // opening and saving such a project does not lose it.
    EXPECT_NE(io::WriteBlockText(out).find("Definition='nowhere'"), std::string::npos);
}

}  // namespace
