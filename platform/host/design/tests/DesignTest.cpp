/*
 * Checks the host's design layer through its public calls, from stored options and registration
 * lists to product factories, simulation runs and reports. The run tests build the same chain by
 * hand: a factory, a desktop it is initialised with, a project, a design and an instance. They
 * then read the outcome back from the engine manager, the instance's records or the desktop's
 * message handler. The factory must be initialised first, since the designs reach the desktop
 * through it. Report categories, file types and the startup log are shared by the whole process,
 * so those tests use ids of their own or clear the log.
 */
#include "platform/host/design/DesignBase.h"
#include "platform/host/design/DesignInstance.h"
#include "platform/host/design/DesignMessageHandler.h"
#include "platform/host/design/Desktop.h"
#include "platform/host/design/Factory.h"
#include "platform/host/design/FileTypes.h"
#include "platform/host/design/HostLibraries.h"
#include "platform/host/design/Report.h"
#include "platform/mfc/Dialog.h"
#include "platform/mfc/ModuleState.h"
#include "platform/host/solution/BaseSolutionManager.h"
#include "platform/host/solution/SimulationSetup.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

std::filesystem::path TempDir(const char* name)
{
    // The process id keeps two test programs running at the same time out of each other's folder.
    // A second call with the same name in one process gives the same folder again, so each test
    // removes its folder at the end.
    auto dir = std::filesystem::temp_directory_path() / (std::string(name) + "_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    return dir;
}

TEST(OptionStore, KeptInAFileAndReadBack)
{
    auto dir = TempDir("design_options");
    std::string file = (dir / "options.txt").string();
    {
        // The inner scope destroys this desktop before the next one opens the file, so what the
        // second desktop reads can only have come from the file.
        CDesktop desktop;
        ASSERT_TRUE(desktop.GetOptionStore().Open(file));
        // Nothing has been stored yet, so the answer is the default passed in, 1.
        EXPECT_EQ(desktop.GetRegistryInt(0, L"Tarvic Circuit", L"IntegrationType", 1), 1);
        EXPECT_TRUE(desktop.SetRegistryInt(0, L"Tarvic Circuit", L"IntegrationType", 0));
        // Tab and newline divide the fields and rows of the file, and the backslash starts an
        // escape. All three appear here because the text comes back unchanged only if each is
        // escaped on writing and restored on reading.
        EXPECT_TRUE(desktop.SetRegistryString(0, L"Odd\tSection", L"key", L"multi\nline \\ text"));
    }
    CDesktop again;
    ASSERT_TRUE(again.GetOptionStore().Open(file));
    // The stored 0 differs from the default 1, so a lookup that missed the entry would return 1
    // and fail here.
    EXPECT_EQ(again.GetRegistryInt(0, L"tarvic circuit", L"integrationtype", 1), 0); // case ignored
    EXPECT_EQ(again.GetRegistryString(0, L"Odd\tSection", L"key", L""), L"multi\nline \\ text");
    // A value that is not a number reads as the default.
    again.SetRegistryString(0, L"S", L"n", L"12x");
    // The whole text has to be a number: leading digits are not enough, so the answer is 5 and not
    // 12.
    EXPECT_EQ(again.GetRegistryInt(0, L"S", L"n", 5), 5);
    // This is above 2147483647, the largest 32-bit int, so it must read as the default and not as
    // a wrapped or cut value.
    again.SetRegistryString(0, L"S", L"n", L"99999999999");
    EXPECT_EQ(again.GetRegistryInt(0, L"S", L"n", 5), 5);
    std::filesystem::remove_all(dir);
}

TEST(OptionStore, MalformedFileIsRefusedAndLeftAlone)
{
    auto dir = TempDir("design_options_bad");
    std::string file = (dir / "options.txt").string();
    // Each text breaks one rule of the format: a wrong first line, a row with two fields where
    // three are needed, an unknown escape (a backslash before "q"), and a row whose section name
    // is empty.
    for (const char* bad : {"not options\n", "tarvic-options 1\nonly\ttwo\n", "tarvic-options 1\na\tb\tc\\q\n",
                            "tarvic-options 1\n\tkey\tvalue\n"}) {
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before the store opens it.
        std::ofstream(file, std::ios::trunc) << bad;
        COptionStore store;
        // Stored before Open, so that the 3 read afterwards shows that a refused file leaves the
        // values already in memory as they were. A cleared store would give the default 0.
        store.SetInt(L"Keep", L"k", 3);
        AString error;
        EXPECT_FALSE(store.Open(file, &error)) << bad;
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(store.GetInt(L"Keep", L"k", 0), 3);
        // Reads the file back to show that the failed Open did not rewrite it.
        std::ifstream in(file);
        std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(content, bad);
    }
    std::filesystem::remove_all(dir);
}

TEST(Desktop, MessageBoxesAnswerFromTheQueueThenTheBatchDefault)
{
    CDesktop desktop;
    EXPECT_TRUE(desktop.IsNonInteractive());
    // One answer is queued, so the first box takes it and the second, with the same buttons,
    // already falls back to the batch default, Cancel.
    desktop.QueueMessageBoxAnswer(IDOK);
    EXPECT_EQ(desktop.MessageBox(L"q1", L"c", MB_OKCANCEL), IDOK);
    EXPECT_EQ(desktop.MessageBox(L"q2", L"c", MB_OKCANCEL), IDCANCEL);
    // The icon flag shares the style word with the button set and must not hide it: a Yes/No box
    // still answers No.
    EXPECT_EQ(desktop.MessageBox(L"q3", L"c", MB_YESNO | MB_ICONQUESTION), IDNO);
    EXPECT_EQ(desktop.MessageBox(L"q4", L"c", MB_OK), IDOK);
    // Replaces the default that depends on the buttons: the same Yes/No box that answered No above
    // now answers Yes.
    desktop.SetBatchAnswer(IDYES);
    EXPECT_EQ(desktop.MessageBox(L"q5", L"c", MB_YESNO), IDYES);
    ASSERT_EQ(desktop.GetAskedBoxes().size(), 5u);
    EXPECT_EQ(desktop.GetAskedBoxes()[2].text, L"q3");
    EXPECT_NE(desktop.GetMessageHandler(), nullptr);
}

TEST(Report, CategoriesAndDomainsKeepRegistrationOrder)
{
    host::ClearStartupLog();
    // The list belongs to the process and may already hold entries, so the test counts and indexes
    // from its size at the start.
    size_t before = rep::GetCustomCategories().size();
    EXPECT_TRUE(rep::AddCustomCategory(90001, L"First"));
    EXPECT_TRUE(rep::AddCustomCategory(90000, L"Second"));
    // An id that is already known gets the new name in its old place. Three calls succeed, yet the
    // list grows by two.
    EXPECT_TRUE(rep::AddCustomCategory(90001, L"First again"));
    EXPECT_FALSE(rep::AddCustomCategory(90002, L""));
    ASSERT_EQ(rep::GetCustomCategories().size(), before + 2);
    EXPECT_EQ(rep::GetCustomCategories()[before].second, L"First again");
    // 90000 stays behind 90001 although it is smaller: the order is that of first registration,
    // not of the ids.
    EXPECT_EQ(rep::GetCustomCategories()[before + 1].first, 90000);
    EXPECT_TRUE(rep::AddCustomDomain(90003, L"Dom"));
    EXPECT_EQ(rep::GetCustomDomainName(90003), L"Dom");
    // Domains and categories are looked up separately, so the id of a domain has no category name.
    EXPECT_EQ(rep::GetCustomCategoryName(90003), L"");
    EXPECT_EQ(host::GetStartupLog().front(), L"category 90001 First");
    EXPECT_EQ(host::GetStartupLog().back(), L"domain 90003 Dom");
}

TEST(FileTypes, AddedOnceById)
{
    CFileType t;
    t.id = 77;
    t.pattern = L".*";
    t.description = L"All " + GetProductEditionName() + L" Files";
    EXPECT_TRUE(AddCustomFileExtension(t));
    t.description = L"changed";
    // The same id again replaces the entry, which the loop below confirms by finding one entry for
    // 77 with the new description.
    EXPECT_TRUE(AddCustomFileExtension(t));
    // An empty pattern is refused even for a known id, and the entry stored before stays in the
    // list.
    t.pattern.clear();
    EXPECT_FALSE(AddCustomFileExtension(t));
    int found = 0;
    for (const auto& f : GetCustomFileTypes())
        if (f.id == 77) {
            ++found;
            EXPECT_EQ(f.description, L"changed");
        }
    EXPECT_EQ(found, 1);
}

TEST(ToolBars, TablesEndAtTheZeroRow)
{
    CToolBarService service;
    CToolBarsData data(&service, L"Prod", nullptr);
    // The all-zero row ends the table. The row with id 12 stands behind it to show that reading
    // stops there, which leaves two buttons.
    const ToolBarButton table[] = {{10, 1, 4}, {11, 2, 516}, {0, 0, 0}, {12, 3, 4}};
    EXPECT_TRUE(data.DoAddDefaultToolBar(L"Bar", table));
    // A category may have the same name as a toolbar. Both go into the one list as separate
    // entries, told apart by isCategory.
    EXPECT_TRUE(data.DoAddCategory(L"Bar", table));
    EXPECT_FALSE(data.DoAddCategory(L"", table));
    ASSERT_EQ(service.GetToolBars().size(), 2u);
    EXPECT_EQ(service.GetToolBars()[0].buttons.size(), 2u);
    EXPECT_EQ(service.GetToolBars()[0].buttons[1].flags, 516u);
    EXPECT_FALSE(service.GetToolBars()[0].isCategory);
    EXPECT_TRUE(service.GetToolBars()[1].isCategory);
}

// Number of CountingManager objects alive: the constructor adds one and the destructor takes one
// off, so a test can see whether the factory deleted its manager.
int g_managers = 0;
struct CountingManager : EngineManager {
    explicit CountingManager(FactoryBase* f) : EngineManager(f) { ++g_managers; }
    ~CountingManager() override { --g_managers; }
};

// What SampleFactory::CreateDesign makes. It carries just the name it was given, from which the
// test reads how inserted designs are numbered.
struct Design : IDesign {
    explicit Design(AString n) : name(std::move(n)) {}
    AString GetName() const override { return name; }
    AString name;
};

// A product on the host base, without COM plumbing.
class SampleFactory : public HierarchyFactoryBase, public ICircuitDesignFactory {
public:
    // The base takes ownership of the manager and deletes it, so it must come from new and must
    // not be deleted elsewhere.
    SampleFactory() { SetEngineManager(new CountingManager(this)); }
    HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    // The tests keep the factory on the stack, so reference counting is a fixed answer and Release
    // never deletes the object.
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    bool CollectMenus(int, std::vector<CMenu*>&, std::list<CCmdTarget*>&) override { return false; }
    bool GetMenuForKind(int, CMenu*&, std::list<CCmdTarget*>&) override { return false; }
    AString GetEnvironmentName() override { return L"Env"; }
    AString GetEnvironmentBlockName() override { return L"Env"; }
    AString GetProductDisplayName() override { return L"Sample"; }
    AString GetDesignKindName() override { return L"Sample"; }
    AString GetDesignKindTitle() override { return L"Sample"; }
    AString GetDesignCategoryName() override { return L"Circuit"; }
    AString GetProductName() override { return L"Sample"; }
    int GetProductVariantCode(int, int, int) override { return 0; }
    AString GetDesignTypeKey() override { return L"Sample"; }
    AString GetAlternateDesignTypeKey() override { return L""; }
    bool SupportsDesignKind(int) override { return true; }
    bool IsCompatibleWith(int) override { return true; }
    int GetFileTypeID() override { return 0; }
    bool HandlesReportUpdates() override { return false; }
    void BuildToolBars() override {}
    void ShowCircuitOptions() override {}
    // With makeDesigns off this returns null, which lets a test drive OnInsertDesign into its
    // failure path.
    IDesign* CreateDesign(IProject*, const AString& name, int) override { return makeDesigns ? new Design(name) : nullptr; }
    double GetFactoryVersion() override { return 1.0; }
    void* GetInterface(int kind) override { return HierarchyFactoryBase::GetInterface(kind); }
    bool GetNetlistKinds(std::vector<AString>&, bool) override { return true; }
    bool SupportsSubCircuits() override { return true; }
    bool SupportsNportComponents() override { return true; }
    bool SupportsVariables() override { return true; }
    bool SupportsSystemDesigns() override { return false; }
    bool SupportsPushExcitations() override { return true; }
    bool IsNportConfiguredForProduct(CNportDataObject*) override { return false; }
    void ConfigureNportForProduct(CNportDataObject*) override {}
    bool SupportsDynamicLinks() override { return true; }
    IProductNetlist* CreateProductNetlist(VariableServer*, BaseSimulationSetup*) override { return nullptr; }
    IDesign* CreateNewSODDesign(IProject*, const AString&) override { return nullptr; }
    bool makeDesigns = true;
};

TEST(FactoryBase, InitialisationInterfacesAndOwnership)
{
    {
        // Declared first in this scope, so the desktops and the project are destroyed before the
        // factory, and the factory is gone when the managers are counted after the scope.
        SampleFactory f;
        EXPECT_EQ(g_managers, 1);
        EXPECT_FALSE(f.InitializeFactory(nullptr));
        CDesktop refusing;
        // A desktop that refuses the product makes initialisation fail, but the factory can still
        // be initialised with another desktop afterwards.
        refusing.SetRefuseProducts(true);
        EXPECT_FALSE(f.InitializeFactory(&refusing));
        CDesktop desktop;
        EXPECT_TRUE(f.InitializeFactory(&desktop));
        EXPECT_EQ(desktop.GetProducts(), (std::vector<AString>{L"Sample"}));
        // Each id answers with the matching base part of the object. The casts are needed because
        // the parts of an object with several bases can lie at different addresses.
        EXPECT_EQ(f.GetInterface(1), static_cast<IFactory*>(&f));
        EXPECT_EQ(f.GetInterface(2), static_cast<ICircuitDesignFactory*>(&f));
        EXPECT_EQ(f.GetInterface(9), nullptr);
        EXPECT_EQ(f.GetProductBitmap(), nullptr); // no module resources

        EXPECT_FALSE(f.OnInsertDesign(nullptr)); // no project
        CProject project(L"P");
        // Designs are inserted into the desktop's active project, so the same call that failed
        // above succeeds from here on.
        desktop.SetActiveProject(&project);
        EXPECT_TRUE(f.OnInsertDesign(nullptr));
        EXPECT_TRUE(f.OnInsertDesign(nullptr));
        ASSERT_EQ(project.GetDesigns().size(), 2u);
        // The project numbers designs after the product's name, so the second insertion gives
        // "Sample2".
        EXPECT_EQ(project.GetDesigns()[1]->GetName(), L"Sample2");
        f.makeDesigns = false;
        EXPECT_FALSE(f.OnInsertDesign(nullptr));
    }
    EXPECT_EQ(g_managers, 0); // the base deleted the engine manager
}

TEST(HostLibraries, InitialisationsAreLogged)
{
    // Tests that ran earlier in this process may have written to the log, and the comparison below
    // is with its whole content.
    host::ClearStartupLog();
    InitBrevixUIResources(0);
    InitNportDataLibrary(0);
    InitCircuitResources(0);
    InitHierarchyProductLibrary();
    EXPECT_EQ(host::GetStartupLog(), (std::vector<AString>{L"InitBrevixUIResources(0)", L"InitNportDataLibrary(0)",
                                                           L"InitCircuitResources(0)", L"InitHierarchyProductLibrary in host"}));
}

TEST(RunFramework, RunsGoToTheEngineManagerAndAFailedStartIsReported)
{
    SampleFactory factory;
    CDesktop desktop;
    ASSERT_TRUE(factory.InitializeFactory(&desktop));
    CProject project(L"P");
    DesignBase design(&factory, &project, L"Amp");
    HierarchyDesignInstanceBase instance(&design);
    // The plain engine manager has no simulator. Each of the three calls is still recorded as a
    // request, returns false and leaves one error message, hence three of each below.
    EXPECT_FALSE(instance.SimulateAllSetups(nullptr));
    EXPECT_FALSE(instance.SimulateAllNominalSetups(nullptr));
    EXPECT_FALSE(instance.SimulateSingleNominalSetup(7, nullptr, nullptr));
    const std::vector<RunRequest>& runs = factory.GetEngineManager()->GetRunRequests();
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[0].kind, RunRequest::kAllSetups);
    EXPECT_EQ(runs[1].kind, RunRequest::kNominalSetups);
    EXPECT_EQ(runs[2].kind, RunRequest::kSingleSetup);
    EXPECT_EQ(runs[2].setupId, 7);
    EXPECT_EQ(runs[2].instance, static_cast<IDesignInstance*>(&instance));
    const auto& messages = desktop.GetMessageHandler()->GetMessages();
    ASSERT_EQ(messages.size(), 3u);
    EXPECT_EQ(messages[2].GetMessage().GetSeverity(), BrevixMessage::kError);
    EXPECT_EQ(messages[2].GetMessage().GetMessageText(),
              L"Analysis of setup 7 of 'Amp' did not run: no simulator engine is available to this build, so "
              L"nothing was simulated.");

    // Without a factory there is no engine manager to take the run.
    DesignBase orphan(nullptr, &project, L"Lone");
    // With no factory the design has no way to the desktop, so it is set directly. Otherwise the
    // message could not be read back from the desktop's handler.
    orphan.SetDesktop(&desktop);
    EXPECT_EQ(orphan.GetIEngineManager(), nullptr);
    HierarchyDesignInstanceBase lone(&orphan);
    EXPECT_FALSE(lone.SimulateAllSetups(nullptr));
    EXPECT_EQ(desktop.GetMessageHandler()->GetLastMessageText(),
              L"Analysis of all setups of 'Lone' did not run: the product has no engine manager.");
    // Called by hand while the desktop still exists: it is declared after the factory and so is
    // destroyed before it.
    factory.UninitializeFactory();
}

// A product whose runs are the host's own (no engine): the keys it was asked for are kept.
struct KeyRecordingManager : EngineManager {
    using EngineManager::EngineManager;
    // Keeps the key of each run asked for and then hands out a run. This is why the requests that
    // the plain manager refuses are accepted in the next test.
    EngineRun* CreateEngineRun(IDesignInstance*, const SolutionVariationKey& key) override
    {
        keys.push_back(key);
        return NewEngineRun();
    }
    EngineRun* NewEngineRun() override { return new EngineRun(this, SolutionVariationKey()); }
    std::vector<SolutionVariationKey> keys;
};

TEST(RunFramework, EntryPointsQueueARunPerSetupAtTheCurrentVariation)
{
    SampleFactory factory;
    // The factory takes over this manager in place of the one set in its constructor. The pointer
    // is kept just to look inside it and must not be deleted here.
    auto* engine = new KeyRecordingManager(&factory);
    factory.SetEngineManager(engine);
    CDesktop desktop;
    ASSERT_TRUE(factory.InitializeFactory(&desktop));
    CProject project(L"P");
    DesignBase design(&factory, &project, L"Amp");
    // The solution manager goes to the design and the setups to the solution manager, so the test
    // deletes none of them.
    auto* solutions = new BaseSolutionManager(&design);
    design.SetSolutionManager(solutions);
    solutions->AddSimulationSetup(3, L"A", new BaseSimulationSetup(solutions, L"A"));
    solutions->AddSimulationSetup(5, L"B", new BaseSimulationSetup(solutions, L"B"));
    HierarchyDesignInstanceBase instance(&design);
    // Set before the runs are requested, because the current variation becomes part of each run's
    // key.
    instance.SetCurrentVariationKey(L"w=2");

    EXPECT_EQ(design.GetIEngineManager(), static_cast<IEngineManager*>(engine));
    EXPECT_TRUE(instance.SimulateAllSetups(nullptr));
    // Setup 7 was never added, yet the request is queued: this call does not check the id. With
    // setups 3 and 5 from the call before, three runs are waiting.
    EXPECT_TRUE(instance.SimulateSingleNominalSetup(7, nullptr, nullptr));
    EXPECT_EQ(engine->GetQueuedRunCount(), 3u);
    EXPECT_TRUE(desktop.GetMessageHandler()->GetMessages().empty());  // nothing runs before the event loop
    // Does the event loop's work by hand and returns the number of runs it handled. The keys
    // follow the order of the requests: 3, 5, 7.
    EXPECT_EQ(engine->ProcessQueuedRuns(), 3);
    EXPECT_EQ(engine->keys, (std::vector<SolutionVariationKey>{SolutionVariationKey(3, L"w=2"),
                                                              SolutionVariationKey(5, L"w=2"),
                                                              SolutionVariationKey(7, L"w=2")}));
    // The host's runs have no netlist: each ends failed, and its end is shown.
    ASSERT_EQ(engine->GetFinishedRuns().size(), 3u);
    for (const auto& run : engine->GetFinishedRuns()) EXPECT_EQ(run.status, kRunStatusFailed);
    EXPECT_EQ(desktop.GetMessageHandler()->GetLastMessageText(),
              L"Run 3: simulation of setup 7 (w=2) of 'Amp' failed.");

    // A design without setups: the product makes runs, so the request is what is missing.
    DesignBase empty(&factory, &project, L"Empty");
    HierarchyDesignInstanceBase none(&empty);
    EXPECT_FALSE(none.SimulateAllSetups(nullptr));
    EXPECT_EQ(desktop.GetMessageHandler()->GetLastMessageText(),
              L"Analysis of all setups of 'Empty' did not run: the design has no analysis setup to run.");
    factory.UninitializeFactory();
}

TEST(RunFramework, WhatAFinishedRunCallsIsKept)
{
    SampleFactory factory;
    CDesktop desktop;
    ASSERT_TRUE(factory.InitializeFactory(&desktop));
    CProject project(L"P");
    DesignBase design(&factory, &project, L"Amp");
    HierarchyDesignInstanceBase instance(&design);

    DesignMessageHandler* handler = design.GetIMessageHandler();
    ASSERT_NE(handler, nullptr);
    // Asking again gives the same handler, so messages added through one call are found through
    // the next.
    EXPECT_EQ(design.GetIMessageHandler(), handler);
    EXPECT_EQ(handler->GetMessageCount(), 0u);
    BrevixMessage first(BrevixMessage::kWarning, 0, 0, 0, 0);
    first.SetMessageText(L"first");
    BrevixMessage second(BrevixMessage::kError, 0, 0, 0, 0);
    second.SetMessageText(L"second");
    handler->AddMessage(first);
    handler->AddMessage(second);
    EXPECT_EQ(handler->GetMessageCount(), 2u);
    const BrevixCommandContext context(&project, nullptr, &instance, AString());
    // Flushing passes the messages to the desktop in the order they were added, each with this
    // context, and empties the handler. The flush itself is recorded with its code, flag and
    // message count: 48, true and 2.
    EXPECT_EQ(handler->FlushMessages(48, true, context), 2u);
    EXPECT_EQ(handler->GetMessageCount(), 0u);
    const auto& shown = desktop.GetMessageHandler()->GetMessages();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].GetMessage().GetMessageText(), L"first");
    EXPECT_EQ(shown[1].GetContext(), context);
    ASSERT_EQ(handler->GetFlushes().size(), 1u);
    EXPECT_EQ(handler->GetFlushes()[0].code, 48);
    EXPECT_TRUE(handler->GetFlushes()[0].flag);
    EXPECT_EQ(handler->GetFlushes()[0].count, 2u);

    // The instance logs each action as a name with its arguments, so true appears as 1 and 0x7fff
    // as 32767. SynchronizeInstance is not in that log but has a counter of its own.
    instance.AccumulateAllReports(true, 0x7fff);
    instance.NotifyChildrenOfNewSolutionData(12);
    instance.AccumulateAllReports(true, -1);
    instance.SynchronizeInstance(nullptr);
    EXPECT_EQ(instance.GetHostActions(),
              (std::vector<AString>{L"AccumulateAllReports 1 32767", L"NotifyChildrenOfNewSolutionData 12",
                                    L"AccumulateAllReports 1 -1"}));
    EXPECT_EQ(instance.GetSynchronizationCount(), 1);
    factory.UninitializeFactory();
}

TEST(HostServices, ReportsTreeOwnersNotesAndTextFiles)
{
    CDesktop desktop;
    CProject project(L"P");
    DesignBase design(nullptr, &project, L"Amp");
    design.SetDesktop(&desktop);
    HierarchyDesignInstanceBase instance(&design);
    CProjectTree& tree = *desktop.GetProjectTree();
    ASSERT_TRUE(tree.InsertItem(&project, nullptr));
    ASSERT_TRUE(tree.InsertItem(&instance, &project));
    CReportItem results(L"Results");
    ASSERT_TRUE(tree.InsertItem(&results, &instance));

    CReportItem* first = instance.DoCreateNewReport(&results);
    instance.DoCreateNewReport(&results);
    // Frees the number 1 while Report2 remains, so the next report is Report1 again and not
    // Report3. Two tree items are left, which shows that the deleted one left the tree as well.
    instance.DeleteReport(first);
    EXPECT_EQ(instance.DoCreateNewReport(&results)->GetName(), L"Report1") << "the first free number";
    EXPECT_EQ(tree.GetChildCount(&results), 2u);
    // A report below the results item belongs to the instance above it. The project stands above
    // the instance and so has no owner.
    EXPECT_EQ(tree.GetOwnerInstance(tree.GetChildren(&results)[0]), static_cast<IDesignInstance*>(&instance));
    EXPECT_EQ(tree.GetOwnerInstance(&project), nullptr);
    instance.RemoveAllReports(&results);
    EXPECT_TRUE(instance.GetReports().empty());
    EXPECT_EQ(tree.GetChildCount(&results), 0u);

    instance.SetUserNotes(L"old");
    instance.EditUserNotes();  // the editor is cancelled
    EXPECT_EQ(instance.GetUserNotes(), L"old");
    // Queued text stands for what a user would type and confirm. With nothing queued, the edit
    // above counted as cancelled.
    desktop.QueueEditedText(L"new");
    instance.EditUserNotes();
    EXPECT_EQ(instance.GetUserNotes(), L"new");

    auto dir = TempDir("design_notepad");
    const std::string log = (dir / "run.log").string();
    EXPECT_FALSE(CallNotepadOnFile(&desktop, AString(log))) << "a missing file is not shown";
    std::ofstream(log) << "log\n";
    EXPECT_TRUE(CallNotepadOnFile(&desktop, AString(log)));
    EXPECT_FALSE(CallNotepadOnFile(nullptr, AString(log)));
    // Of the three calls, the one with an existing file and a desktop is the only one that leaves
    // an entry.
    EXPECT_EQ(desktop.GetShownFiles(), (std::vector<AString>{AString(log)}));
    std::filesystem::remove_all(dir);

    // Starts as false, so that the true below can only have been set by the call.
    bool failed = false;
    AString message;
    EXPECT_FALSE(project.InsertNewDesign(L"Planar EM", L"", L"", &instance, failed, message));
    EXPECT_TRUE(failed);
    EXPECT_EQ(message, L"No product of this environment makes designs of type \"Planar EM\".");
    // Takes the project out of the tree while the objects entered below it still exist. They are
    // destroyed before the desktop that holds the tree.
    tree.RemoveItem(&project);
}

} // namespace
