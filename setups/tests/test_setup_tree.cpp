// The rows of the setup manager's blocks in a design instance's "Analysis" folder: the
// folder follows add, remove, rename and edit commands with undo and redo; a setup row's
// rename refuses used and invalid names without a command; the rows' context menus; the
// noise-contributor viewers of the rows.
#include <gtest/gtest.h>

#include "engine/OrvelSimSolutionMgr.h"
#include "module/OrvelSimDesign.h"
#include "module/OrvelSimDesignInstance.h"
#include "platform/host/design/Project.h"
#include "platform/host/design/ProjectTree.h"
#include "platform/mfc/Menu.h"
#include "platform/mfc/ModuleState.h"
#include "platform/mfc/UiDriver.h"
#include "resources/FactoryResources.h"
#include "setups/AlterDataBlock.h"
#include "setups/HB1ToneSetup.h"
#include "setups/OrvelSetupUIItem.h"
#include "setups/OrvelSimAnalysisOptions.h"
#include "setups/OrvelSimSetupCmds.h"
#include "setups/OrvelSimSetupMgr.h"
#include "setups/tests/SetupsTestDesktop.h"
#include "ui/setup/OrvelSimSetupWizardDlg.h"

#include <memory>
#include <string>
#include <vector>

namespace {

class SetupTreeTest : public SetupsDesktopTest {
protected:
    void SetUp() override
    {
        SetupsDesktopTest::SetUp();
        tree().InsertItem(&project, nullptr);
        design = std::make_unique<COrvelSimDesign>(nullptr, &project, L"Amp", false);
        design->SetDesktop(&desktop);
        instance = dynamic_cast<COrvelSimDesignInstance*>(design->CreateDesignInstance(nullptr, nullptr, 0, 0));
        ASSERT_NE(instance, nullptr);
        ASSERT_TRUE(tree().InsertItem(instance, &project));
        instance->OnInsertItem();
        ASSERT_NE(instance->GetAnalysisFolder(), nullptr);
    }
    void TearDown() override
    {
        design.reset();
        SetupsDesktopTest::TearDown();
    }

    CProjectTree& tree() { return *desktop.GetProjectTree(); }
    COrvelSimSetupMgr& Setups() { return *design->GetSetupMgr(); }
    template <class T>
    T* Add(int type, const wchar_t* name)
    {
        CDataBlock* block = design->CreateDataBlock(type);
        block->SetName(name);
        block->SetOwnerDesign(design.get());
        EXPECT_TRUE(design->ExecCommand(new COrvelAddSimSetupCmd(instance, block, &Setups())));
        return dynamic_cast<T*>(block);
    }
    // The texts of the "Analysis" folder's rows, in tree order; every row is one the
    // instance made and owns.
    std::vector<AString> Folder()
    {
        std::vector<AString> texts;
        const std::vector<IItem*> rows = tree().GetChildren(instance->GetAnalysisFolder());
        EXPECT_EQ(rows.size(), instance->GetSetupTreeItems().size());
        for (IItem* row : rows) texts.push_back(row->GetItemText());
        return texts;
    }
    template <class Row = COrvelSetupUIItem>
    Row* RowOf(const CDataBlock* block)
    {
        for (const auto& item : instance->GetSetupTreeItems()) {
            auto* row = dynamic_cast<CDataBlockItem*>(item.get());
            if (row && row->GetBlock() == block) return dynamic_cast<Row*>(item.get());
        }
        return nullptr;
    }
    bool HostSetupExists(long id) { return design->GetSolutionMgr()->FindSimulationSetup(id) != nullptr; }

    CProject project{L"P"};
    std::unique_ptr<COrvelSimDesign> design;
    COrvelSimDesignInstance* instance = nullptr;
    AFX_MODULE_STATE state{L"Tarvic", nullptr, &tarvic_res::ModuleResourceTable(), nullptr, false};
    AFX_MAINTAIN_STATE2 current{&state};
};

using Texts = std::vector<AString>;

TEST_F(SetupTreeTest, FolderFollowsAddRemoveRenameAndEditThroughUndoAndRedo)
{
    auto* s1 = Add<CHB1ToneSetup>(CHB1ToneSetup::kType, L"S1");
    auto* opt = Add<COrvelSimAnalysisOptions>(kAnalysisOptionsType, L"Opt");
    auto* alter = Add<CAlterDataBlock>(kAlterBlockType, L"Alt");
    ASSERT_TRUE(s1 && opt && alter);
    EXPECT_EQ(Folder(), (Texts{L"S1", L"Opt", L"Alt"}));
    EXPECT_NE(RowOf<COrvelSimSetupItem>(s1), nullptr);
    EXPECT_NE(RowOf<COrvelSimAnalysisOptionsItem>(opt), nullptr);
    EXPECT_NE(dynamic_cast<CAlterDataBlockItem*>(instance->GetSetupTreeItems()[2].get()), nullptr);

    // Remove through the row: the row goes; undo brings the setup back with a new row and
    // its host-side setup under its id.
    const long id = s1->GetSimSetupID();
    RowOf(s1)->OnDeleteItem();
    EXPECT_EQ(Folder(), (Texts{L"Opt", L"Alt"}));
    EXPECT_FALSE(HostSetupExists(id));
    ASSERT_TRUE(design->Undo());
    EXPECT_EQ(Folder(), (Texts{L"Opt", L"Alt", L"S1"}));
    EXPECT_TRUE(HostSetupExists(id));
    ASSERT_TRUE(design->Redo());
    EXPECT_EQ(Folder(), (Texts{L"Opt", L"Alt"}));
    ASSERT_TRUE(design->Undo());

    // Rename through the row and edit through the manager: the rows show the new names.
    EXPECT_TRUE(RowOf(s1)->OnRenameItem(L"Main", true));
    EXPECT_EQ(Folder(), (Texts{L"Opt", L"Alt", L"Main"}));
    auto* copy = dynamic_cast<CDataBlock*>(opt->Clone());
    copy->SetName(L"Fast");
    EXPECT_TRUE(Setups().EditDataBlock(instance, opt, copy));
    EXPECT_EQ(Folder(), (Texts{L"Fast", L"Alt", L"Main"}));
    ASSERT_TRUE(design->Undo());
    ASSERT_TRUE(design->Undo());
    EXPECT_EQ(Folder(), (Texts{L"Opt", L"Alt", L"S1"}));
    EXPECT_GE(tree().GetUpdateCount(RowOf(s1)), 1) << "a kept row is asked to update";

    // Undoing the three adds empties the folder; redo fills it again.
    ASSERT_TRUE(design->Undo());
    ASSERT_TRUE(design->Undo());
    ASSERT_TRUE(design->Undo());
    EXPECT_TRUE(Folder().empty());
    ASSERT_TRUE(design->Redo());
    EXPECT_EQ(Folder(), (Texts{L"S1"}));
}

TEST_F(SetupTreeTest, RenameThroughTheRowRefusesWithoutACommand)
{
    auto* s1 = Add<CHB1ToneSetup>(CHB1ToneSetup::kType, L"S1");
    Add<COrvelSimAnalysisOptions>(kAnalysisOptionsType, L"Opt");
    COrvelSetupUIItem* row = RowOf(s1);
    ASSERT_NE(row, nullptr);

    struct Case {
        const wchar_t* name;
        const wchar_t* message;  // null: no message box
    };
    const Case refused[] = {
        {L"", nullptr},
        {L"opt", L"This setup name has already been used. Please try another one."},
        {L"a,b", nullptr},  // the setup-name rules' own text, checked below
    };
    for (const Case& c : refused) {
        const size_t boxes = desktop.GetAskedBoxes().size();
        EXPECT_FALSE(row->OnRenameItem(c.name, true)) << std::wstring(c.name);
        EXPECT_EQ(s1->GetName(), L"S1");
        if (c.message) {
            ASSERT_EQ(desktop.GetAskedBoxes().size(), boxes + 1);
            EXPECT_EQ(desktop.GetAskedBoxes().back().text, c.message);
            EXPECT_EQ(desktop.GetAskedBoxes().back().type & 0xF, static_cast<UINT>(MB_OK));
        }
    }
    EXPECT_TRUE(desktop.GetAskedBoxes().back().text.StartsWith(L"Invalid setup name. "));
    // No refusal left a command: the last undo record is the add of "Opt".
    ASSERT_TRUE(design->Undo());
    EXPECT_EQ(Setups().GetDataBlocks().size(), 1u);
    ASSERT_TRUE(design->Redo());

    // The unchanged name runs nothing; the own name in another case is a rename.
    EXPECT_TRUE(row->OnRenameItem(L"S1", true));
    EXPECT_TRUE(row->OnRenameItem(L"s1", true));
    EXPECT_EQ(s1->GetName(), L"s1");
    ASSERT_TRUE(design->Undo());
    EXPECT_EQ(s1->GetName(), L"S1");
    ASSERT_TRUE(design->Undo());
    EXPECT_EQ(Setups().GetDataBlocks().size(), 1u) << "the unchanged name left no record";
}

TEST_F(SetupTreeTest, DoubleClickEditsTheSetupInTheWizard)
{
    auto* s1 = Add<CHB1ToneSetup>(CHB1ToneSetup::kType, L"S1");
    {
        CFunctionUiDriver cancel([](CDialog& d) { d.ClickButton(IDCANCEL); });
        CScopedUiDriver scope(&cancel);
        RowOf(s1)->OnDoubleClickItem();
    }
    {
        CFunctionUiDriver finish([](CDialog& d) { d.ClickButton(COrvelSimSetupWizardDlg::ID_WIZFINISH); });
        CScopedUiDriver scope(&finish);
        RowOf(s1)->OnDoubleClickItem();
    }
    ASSERT_TRUE(design->Undo());  // the finished edit
    EXPECT_EQ(Folder(), (Texts{L"S1"}));
    ASSERT_TRUE(design->Undo());  // the add: the cancelled wizard left no record
    EXPECT_TRUE(Folder().empty());
    EXPECT_FALSE(design->Undo());
}

TEST_F(SetupTreeTest, ContextMenusAndManager)
{
    auto* s1 = Add<CHB1ToneSetup>(CHB1ToneSetup::kType, L"S1");
    auto* opt = Add<COrvelSimAnalysisOptions>(kAnalysisOptionsType, L"Opt");

    CMenu menu;
    menu.CreatePopupMenu();
    menu.AppendMenu(1, L"Host entry");
    std::vector<CCmdTarget*> targets;
    COrvelSetupUIItem* row = RowOf(s1);
    EXPECT_EQ(row->GetDataBlockMgr(), &Setups());
    EXPECT_EQ(row->GetSetup(), s1);
    row->InsertRightClickMenuItems(menu, targets);
    std::vector<UINT> ids;
    for (int i = 0; i < menu.GetMenuItemCount(); ++i) ids.push_back(menu.GetMenuItemID(i));
    EXPECT_EQ(ids, (std::vector<UINT>{1, 0, 55535, 34410, 0, 55540, 55553, 55554, 55570}));
    EXPECT_EQ(targets, (std::vector<CCmdTarget*>{instance->GetInstanceCmdTarget()}));

    CMenu none;
    none.CreatePopupMenu();
    targets.clear();
    RowOf(opt)->InsertRightClickMenuItems(none, targets);
    EXPECT_EQ(none.GetMenuItemCount(), 0);
    EXPECT_TRUE(targets.empty());
    EXPECT_TRUE(desktop.GetAskedBoxes().empty());
}

// A setup kind whose row opens a recording viewer, so that the viewers the folder's rows
// own can be watched.
struct ViewerLog {
    int refreshes = 0;
    int open = 0;
};

class RecordingViewer : public INoiseContributorViewer {
public:
    RecordingViewer(NoiseContributorDlgOwner* owner, ViewerLog* log) : m_owner(owner), m_log(log) { ++m_log->open; }
    ~RecordingViewer() override { --m_log->open; }
    void ShowOnTop() override {}
    void Retarget(OrvelSimulationSetup*) override {}
    void Refresh() override { ++m_log->refreshes; }
    void RequestClose() override
    {
        m_owner->OnViewerClosed(this);
        delete this;
    }

private:
    NoiseContributorDlgOwner* m_owner;
    ViewerLog* m_log;
};

class RecordingRow : public COrvelSimSetupItem {
public:
    RecordingRow(CCSCircuitItem* instance, COrvelSimSetup* setup, ViewerLog* log)
        : COrvelSimSetupItem(instance, setup), m_log(log)
    {
    }

protected:
    INoiseContributorViewer* CreateViewer(IDesignInstance*, OrvelSimulationSetup*, bool) override
    {
        return new RecordingViewer(this, m_log);
    }

private:
    ViewerLog* m_log;
};

class RecordingSetup : public CHB1ToneSetup {
public:
    RecordingSetup(COrvelSimDesign* design, ViewerLog* log) : CHB1ToneSetup(design), m_log(log) {}
    IItem* CreateTreeItem(CCSCircuitItem* instance) override { return new RecordingRow(instance, this, m_log); }

private:
    ViewerLog* m_log;
};

TEST_F(SetupTreeTest, RowsRefreshTheirViewersAndCloseThemWhenTheyGo)
{
    ViewerLog log;
    auto* setup = new RecordingSetup(design.get(), &log);
    setup->SetName(L"Noise");
    ASSERT_TRUE(design->ExecCommand(new COrvelAddSimSetupCmd(instance, setup, &Setups())));
    auto* row = RowOf<COrvelSimSetupItem>(setup);
    ASSERT_NE(row, nullptr);
    ASSERT_TRUE(row->ShowDlg(instance, setup->GetSimulationSetup(), true));
    EXPECT_EQ(log.open, 1);

    instance->RefreshNoiseContributorDlgs();
    EXPECT_EQ(log.refreshes, 1);
    instance->RebuildAnalysisFolder();
    EXPECT_EQ(log.refreshes, 2);

    // The setup leaves (by undo of its add): its row goes and closes the viewer.
    ASSERT_TRUE(design->Undo());
    EXPECT_TRUE(Folder().empty());
    EXPECT_EQ(log.open, 0);
    ASSERT_TRUE(design->Redo());
    EXPECT_EQ(Folder(), (Texts{L"Noise"}));
}

TEST_F(SetupTreeTest, InsertingTheInstanceAgainKeepsOneRowPerBlock)
{
    Add<CHB1ToneSetup>(CHB1ToneSetup::kType, L"S1");
    Add<CAlterDataBlock>(kAlterBlockType, L"Alt");
    // The host inserts the instance again: its folders are made anew and the rows return.
    instance->OnInsertItem();
    EXPECT_EQ(Folder(), (Texts{L"S1", L"Alt"}));
    EXPECT_EQ(instance->GetSetupTreeItems().size(), 2u);
}

TEST_F(SetupTreeTest, RebuildDropsRowsOfBlocksThatLeftWithoutACommand)
{
    auto* s1 = Add<CHB1ToneSetup>(CHB1ToneSetup::kType, L"S1");
    Add<CHB1ToneSetup>(CHB1ToneSetup::kType, L"S2");
    // A block taken out of the list directly (as a temporary setup is) and destroyed: the
    // next rebuild drops its row without reading the block.
    ASSERT_TRUE(Setups().DetachDataBlock(s1));
    delete s1;
    instance->RebuildAnalysisFolder();
    EXPECT_EQ(Folder(), (Texts{L"S2"}));

    // An instance not in the tree has no "Analysis" folder: nothing to rebuild.
    auto* loose = dynamic_cast<COrvelSimDesignInstance*>(design->CreateDesignInstance(nullptr, nullptr, 0, 0));
    ASSERT_NE(loose, nullptr);
    loose->RebuildAnalysisFolder();
    EXPECT_TRUE(loose->GetSetupTreeItems().empty());
}

TEST_F(SetupTreeTest, ReopenedSetupsGetTheirHostSetupsUnderTheStoredIds)
{
    auto* gone = Add<CHB1ToneSetup>(CHB1ToneSetup::kType, L"Gone");
    auto* s1 = Add<CHB1ToneSetup>(CHB1ToneSetup::kType, L"S1");
    auto* s2 = Add<CHB1ToneSetup>(CHB1ToneSetup::kType, L"S2");
    Add<COrvelSimAnalysisOptions>(kAnalysisOptionsType, L"Opt");
    ASSERT_TRUE(Setups().RemoveDataBlock(instance, gone));
    const long id1 = s1->GetSimSetupID();
    const long id2 = s2->GetSimSetupID();
    io::CBlock saved(L"Design");
    ASSERT_TRUE(design->WriteItem(saved, false, 0));

    COrvelSimDesign reopened(nullptr, &project, L"", true);
    ASSERT_EQ(reopened.ReadItem(saved, 0, nullptr), io::kReadOK);
    COrvelSimSetupMgr& setups = *reopened.GetSetupMgr();
    ASSERT_EQ(setups.GetDataBlocks().size(), 3u);
    OrvelSolutionMgr& solutions = *reopened.GetSolutionMgr();
    EXPECT_NE(solutions.FindSimulationSetup(id1), nullptr) << "reading gives the setups their host-side setups";
    setups.CreateMissingSimulationSetups();
    for (auto [name, id] : {std::pair{L"S1", id1}, std::pair{L"S2", id2}}) {
        auto* setup = dynamic_cast<COrvelSimSetup*>(setups.GetByName(name));
        ASSERT_NE(setup, nullptr);
        EXPECT_EQ(setup->GetSimSetupID(), id);
        ASSERT_NE(solutions.FindSimulationSetup(id), nullptr) << std::wstring(name);
        EXPECT_EQ(solutions.FindSimulationSetup(id)->GetName(), name);
    }
    // A second call finds nothing missing.
    setups.CreateMissingSimulationSetups();
    EXPECT_EQ(dynamic_cast<COrvelSimSetup*>(setups.GetByName(L"S1"))->GetSimSetupID(), id1);
}

}  // namespace
