// The product factory: initialisation, menus, command target, toolbars, N-port
// configuration, and the circuit options command with a scripted user.
#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

#include "engine/OrvelEngineMgr.h"
#include "engine/UpdateDynLinkOutputVarCmd.h"
#include "module/CircuitOptionsTarget.h"
#include "module/IOrvelDesign.h"
#include "module/OrvelSimDesign.h"
#include "module/OrvelSimFactory.h"
#include "module/OrvelsimApp.h"
#include "netlist/OrvelSimIPNetlist.h"
#include "platform/host/core/Assert.h"
#include "platform/host/core/CommandProcessor.h"
#include "platform/mfc/UiDriver.h"

namespace {

// One product factory for a test, released at its end.
class FactoryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Initialisation belongs to the process and outlives a factory, so the traces of an
        // earlier test are cleared before a new factory is made.
        orvel_testing::ResetFactoryModuleState();
        // unknown holds the one reference of the fixture. factory is the same object seen as its
        // class, borrowed and not released.
        unknown = static_cast<IOrvelSimFactory*>(DllGetFactoryInterface(IidOf<IOrvelSimFactory>()));
        ASSERT_NE(unknown, nullptr);
        factory = GetProductFactory();
        ASSERT_NE(factory, nullptr);
    }
    // The release must return 0, so a test that keeps a reference too many fails here and does not
    // disturb the next one. The check for null covers a SetUp that stopped early.
    void TearDown() override
    {
        if (unknown) {
            EXPECT_EQ(unknown->Release(), 0u);
        }
        EXPECT_EQ(GetProductFactory(), nullptr);
        orvel_testing::ResetFactoryModuleState();
    }
    IOrvelSimFactory* unknown = nullptr;
    COrvelSimFactory* factory = nullptr;
    // Being a member, the desktop is destroyed after TearDown has run. The module keeps a pointer
    // to it once initialised, and the reset in TearDown comes while it still exists.
    CDesktop desktop;
};

// Pins the answers the factory gives before any initialisation. The host relies on several of them
// as keys, so a changed string or number here is a change of behaviour and not of wording.
TEST_F(FactoryTest, FixedAnswers)
{
    EXPECT_EQ(factory->GetEnvironmentName(), L"TarvicEnvironment");
    EXPECT_EQ(factory->GetEnvironmentBlockName(), L"TarvicEnvironment");
    EXPECT_EQ(factory->GetProductDisplayName(), L"Tarvic Circuit");
    EXPECT_EQ(factory->GetDesignKindName(), L"Tarvic Circuit");
    EXPECT_EQ(factory->GetDesignKindTitle(), L"Tarvic Circuit");
    EXPECT_EQ(factory->GetDesignCategoryName(), L"Circuit");
    EXPECT_EQ(factory->GetProductResourceID(), 1100u);
    EXPECT_EQ(factory->GetInsertCommandID(), 55537u);
    EXPECT_EQ(factory->GetProductName(), L"Tarvic");
    EXPECT_EQ(factory->GetProductVariantCode(1, 2, 3), -2);
    EXPECT_EQ(factory->GetDesignTypeKey(), L"TarvicCircuit");
    EXPECT_EQ(factory->GetAlternateDesignTypeKey(), L"RFICCircuit");
    // Of the kinds 0 to 5, just 2 and 3 are accepted; the loop checks the refusals as well.
    for (int kind = 0; kind < 6; ++kind) EXPECT_EQ(factory->SupportsDesignKind(kind), kind == 2 || kind == 3);
    EXPECT_TRUE(factory->IsCompatibleWith(0));
    EXPECT_EQ(factory->GetFileTypeID(), 139);
    EXPECT_TRUE(factory->HandlesReportUpdates());
    EXPECT_EQ(factory->GetFactoryVersion(), 1.0);
    EXPECT_EQ(factory->GetModuleState(), AfxGetStaticModuleState());
    EXPECT_TRUE(factory->GetHostFlag(0) && factory->GetHostFlag(1) && factory->GetHostFlag(2));
    EXPECT_NE(dynamic_cast<COrvelEngineMgr*>(factory->GetEngineManager()), nullptr);
    EXPECT_EQ(factory->GetCommandTarget()->m_pFactory, factory);
    // Defaults before initialisation.
    EXPECT_FALSE(factory->GetCircuitSparamDef());
    // 1 is the method the options dialog shows as FFT, and 0 is the one it shows as Fourier
    // Integration.
    EXPECT_EQ(factory->GetIntegrationType(), 1);
    EXPECT_FALSE(factory->GetRunERCBeforeSimulation());
    EXPECT_FALSE(factory->GetUseDynLinkOutputVars());

    // The list starts with an entry so that the check below shows the factory adding its kind at
    // the end and not replacing what is there.
    std::vector<AString> kinds{L"Other"};
    EXPECT_TRUE(factory->GetNetlistKinds(kinds, false));
    EXPECT_EQ(kinds, (std::vector<AString>{L"Other", L"TarvicNetlist"}));
    // Compared as the base class pointer, which need not have the same address as the factory
    // itself.
    EXPECT_EQ(factory->GetInterface(2), static_cast<ICircuitDesignFactory*>(factory));
    IProductNetlist* netlist = factory->CreateProductNetlist(nullptr, nullptr);
    ASSERT_NE(dynamic_cast<OrvelSimIPNetlist*>(netlist), nullptr);
    EXPECT_EQ(netlist->GetTemplatePropertyName(L"Tarvic"), L"TarvicNetlist");
    // CreateProductNetlist hands the object over to the caller, who has to delete it.
    delete netlist;
}

// Initialisation has two parts with different lives: the desktop and the product entry are set up
// once for the process, while each factory reads the stored defaults for itself.
TEST_F(FactoryTest, InitialisesOnceAndReadsTheDefaults)
{
    // 5 is stored on purpose: it must read as true, so a value other than 0 and 1 still counts as
    // on. RunERCBeforeSimulation is left unset here and must come out as false.
    desktop.SetRegistryInt(0, L"Tarvic Circuit", L"CircuitSparamDef", 5);
    desktop.SetRegistryInt(0, L"Tarvic Circuit", L"IntegrationType", 0);
    desktop.SetRegistryInt(0, L"Tarvic Circuit", L"UseDynLinkOutputVars", 1);
    EXPECT_EQ(GetDesktop(), nullptr);
    EXPECT_EQ(GetDesktopMessageHandler(), nullptr);
    ASSERT_TRUE(factory->InitializeFactory(&desktop));
    EXPECT_EQ(GetDesktop(), &desktop);
    EXPECT_EQ(GetDesktopMessageHandler(), desktop.GetMessageHandler());
    EXPECT_TRUE(factory->GetCircuitSparamDef());
    EXPECT_EQ(factory->GetIntegrationType(), 0);
    EXPECT_FALSE(factory->GetRunERCBeforeSimulation());
    EXPECT_TRUE(factory->GetUseDynLinkOutputVars());
    EXPECT_EQ(desktop.GetProducts().size(), 1u);

    bool found = false;
    // The list belongs to the process and may hold other types, so the entry is searched for by
    // the number that GetFileTypeID returns.
    for (const CFileType& t : GetCustomFileTypes())
        if (t.id == 139) {
            found = true;
            EXPECT_EQ(t.pattern, L".*");
            EXPECT_EQ(t.description, L"All " + GetProductEditionName() + L" Files");
            // With two flags set in all, the next check for 0 and 3 proves that no other one is
            // on.
            EXPECT_EQ(t.flags.count(), 2u);
            EXPECT_TRUE(t.flags.test(0) && t.flags.test(3));
            EXPECT_EQ(t.flags.size(), 200u);
        }
    EXPECT_TRUE(found);

    // A second call does nothing and answers true.
    CDesktop other;
    EXPECT_TRUE(factory->InitializeFactory(&other));
    EXPECT_EQ(GetDesktop(), &desktop);
    // The second desktop received no product, so the call returned true without touching it.
    EXPECT_TRUE(other.GetProducts().empty());

    // A factory made after this one ended keeps the process's initialisation and reads the
    // stored defaults itself.
    desktop.SetRegistryInt(0, L"Tarvic Circuit", L"RunERCBeforeSimulation", 1);
    // This ends the factory that SetUp made. The next lines fetch a new one into the same members,
    // so that TearDown again has one reference to release.
    ASSERT_EQ(unknown->Release(), 0u);
    unknown = static_cast<IOrvelSimFactory*>(DllGetFactoryInterface(IidOf<IOrvelSimFactory>()));
    factory = GetProductFactory();
    ASSERT_NE(factory, nullptr);
    // The stored 1 is not seen yet: a new factory holds the built-in defaults until
    // InitializeFactory is called on it.
    EXPECT_FALSE(factory->GetRunERCBeforeSimulation());
    EXPECT_TRUE(factory->InitializeFactory(&other));
    EXPECT_EQ(GetDesktop(), &desktop);
    // The value comes from the first desktop's store. other was passed in but has no such entry,
    // so reading from it would have given false.
    EXPECT_TRUE(factory->GetRunERCBeforeSimulation());
    EXPECT_EQ(factory->GetIntegrationType(), 0);
    // Still one: the later factory did not register the product a second time.
    EXPECT_EQ(desktop.GetProducts().size(), 1u);
}

// The outcome of the first attempt is remembered. By the second call the desktop accepts products
// again, so a retry would have succeeded; the answer false shows that there was none.
TEST_F(FactoryTest, FailedFirstInitialisationStaysAFailure)
{
    desktop.SetRefuseProducts(true);
    EXPECT_FALSE(factory->InitializeFactory(&desktop));
    desktop.SetRefuseProducts(false);
    // Not repeated, and not reported as success with no desktop behind it.
    EXPECT_FALSE(factory->InitializeFactory(&desktop));
    EXPECT_EQ(GetDesktop(), nullptr);
    EXPECT_TRUE(desktop.GetProducts().empty());
    // With no desktop recorded there is no tool bar service to build on, so the call must leave
    // the data null.
    factory->BuildToolBars();
    EXPECT_EQ(factory->GetToolBarsData(), nullptr);
}

// The menu is loaded once and kept, but each successful call adds the command target to the list
// again. A refused kind leaves the menu, the menu list and the targets as they were.
TEST_F(FactoryTest, MenusLoadOnceFromTheModuleResources)
{
    std::list<CCmdTarget*> targets;
    CMenu* menu = nullptr;
    EXPECT_FALSE(factory->GetMenuForKind(5, menu, targets));
    EXPECT_EQ(menu, nullptr);
    EXPECT_TRUE(targets.empty());

    ASSERT_TRUE(factory->GetMenuForKind(3, menu, targets)); // loaded with the module's state, from the host's
    ASSERT_EQ(menu, &factory->GetInsertMenu());
    ASSERT_EQ(menu->GetMenuItemCount(), 1);
    EXPECT_EQ(menu->GetMenuString(0), L"General");
    const CMenu::Item* item = menu->FindItem(55537);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->text, L"Insert &Tarvic Circuit Design");
    ASSERT_NE(item->checked, nullptr);
    // The same bitmap serves for both states, so the item shows its picture whether it is checked
    // or not.
    EXPECT_EQ(item->checked, item->unchecked);
    EXPECT_EQ(item->checked, factory->GetProductBitmap());
    CMenu* again = nullptr;
    ASSERT_TRUE(factory->GetMenuForKind(3, again, targets));
    EXPECT_EQ(again, menu);
    // Two successful calls give two entries, although both found the same menu and the same
    // target. The caller's list is added to, not cleared.
    EXPECT_EQ(targets, (std::list<CCmdTarget*>{factory->GetCommandTarget(), factory->GetCommandTarget()}));

    std::vector<CMenu*> menus;
    ASSERT_TRUE(factory->CollectMenus(8, menus, targets));
    ASSERT_EQ(menus.size(), 1u);
    EXPECT_EQ(menus[0]->GetMenuString(0), L"&Options");
    EXPECT_EQ(menus[0]->GetSubMenu(0)->GetMenuString(0), L"&Tarvic Circuit Options...");
    EXPECT_EQ(menus[0]->GetSubMenu(0)->GetMenuItemID(0), 55501u);
    // The refused kind adds nothing: there is still one menu, and the targets stay at three, two
    // from GetMenuForKind and one from CollectMenus with kind 8.
    EXPECT_FALSE(factory->CollectMenus(4, menus, targets));
    EXPECT_EQ(menus.size(), 1u);
    EXPECT_EQ(targets.size(), 3u);
}

// Building without a desktop does nothing and does not count as built, so the call after
// initialisation still works. A third call must neither replace the data nor add bars.
TEST_F(FactoryTest, ToolBarsOnlyWithADesktopAndOnce)
{
    factory->BuildToolBars();
    EXPECT_EQ(factory->GetToolBarsData(), nullptr);
    ASSERT_TRUE(factory->InitializeFactory(&desktop));
    factory->BuildToolBars();
    CToolBarsData* data = factory->GetToolBarsData();
    ASSERT_NE(data, nullptr);
    factory->BuildToolBars();
    EXPECT_EQ(factory->GetToolBarsData(), data);
    const auto& bars = desktop.GetToolBarService()->GetToolBars();
    // Two bars and two categories, in this order. Had the repeated call added them again, there
    // would be eight.
    ASSERT_EQ(bars.size(), 4u);
    EXPECT_EQ(bars[0].name, L"Tarvic Circuit Options");
    EXPECT_EQ(bars[1].name, L"Tarvic Circuit Solutions");
    EXPECT_FALSE(bars[1].isCategory);
    EXPECT_TRUE(bars[2].isCategory && bars[3].isCategory);
    EXPECT_EQ(bars[0].product, L"Tarvic Circuit");
    ASSERT_EQ(bars[0].buttons.size(), 1u);
    EXPECT_EQ(bars[0].buttons[0].command, 55501u);
    EXPECT_EQ(bars[0].buttons[0].image, 328u);
    ASSERT_EQ(bars[1].buttons.size(), 13u);
    EXPECT_EQ(bars[1].buttons[0].command, 55507u);
    EXPECT_EQ(bars[1].buttons[10].command, 55513u);
    EXPECT_EQ(bars[1].buttons[10].flags, 516u);
    EXPECT_EQ(bars[1].buttons[12].image, 1717u);
    EXPECT_EQ(data->GetModuleState(), AfxGetStaticModuleState());
}

// QueryCommandState has two results: the return value says that the target knows the command, and
// m_bEnabled says whether it can be used now. That is why the return value is true even in the
// cases where the command is disabled.
TEST_F(FactoryTest, CommandTargetEnablesInsertWithAProject)
{
    COrvelSimCmdTarget* target = factory->GetCommandTarget();
    // The same object goes through all the queries, so the handler has to write the state each
    // time. After the real project has enabled it, the bare one must switch it off again.
    CCmdUI insert(55537);
    EXPECT_TRUE(target->QueryCommandState(55537, insert));
    EXPECT_FALSE(insert.m_bEnabled); // no desktop
    ASSERT_TRUE(factory->InitializeFactory(&desktop));
    EXPECT_TRUE(target->QueryCommandState(55537, insert));
    EXPECT_FALSE(insert.m_bEnabled); // no project
    CProject project(L"Project1");
    desktop.SetActiveProject(&project);
    EXPECT_TRUE(target->QueryCommandState(55537, insert));
    EXPECT_TRUE(insert.m_bEnabled);
    // A project that is not a project-tree item does not count.
    struct BareProject : IProject {
        AString GetProjectName() const override { return L"bare"; }
        IDesignEditorInstance* GetActiveDesignInstance() const override { return nullptr; }
        // The caller hands the design over, so a project that does not keep it has to delete it.
        void AddDesign(IDesign* d) override { delete d; }
    } bare;
    desktop.SetActiveProject(&bare);
    EXPECT_TRUE(target->QueryCommandState(55537, insert));
    EXPECT_FALSE(insert.m_bEnabled);
    // The options command has no update handler: enabled.
    CCmdUI options(55501);
    EXPECT_TRUE(target->QueryCommandState(55501, options));
    EXPECT_TRUE(options.m_bEnabled);
    // The bare project is still active and the command is disabled, yet the target handles it. The
    // return value tells whether there is a handler, which 55502 does not have.
    EXPECT_TRUE(target->DoCommand(55537));
    EXPECT_FALSE(target->DoCommand(55502));

    // An object made through its runtime class has not been given a factory, so the query has to
    // cope with a null m_pFactory. The check below accepts either answer, not handled or handled
    // but disabled.
    COrvelSimCmdTarget* made = static_cast<COrvelSimCmdTarget*>(RUNTIME_CLASS(COrvelSimCmdTarget)->CreateObject());
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->m_pFactory, nullptr);
    // The order of the two operands matters: insert is read after the query has had its chance to
    // change it.
    EXPECT_FALSE(made->QueryCommandState(55537, insert) && insert.m_bEnabled);
    delete made;
}

// An N-port counts as configured when flags 1, 2 and 4 are on, flag 3 is off and the configuration
// type is the expected one. After the first pass, each condition is broken by itself and put back
// before the next, so each refusal has a single cause.
TEST_F(FactoryTest, NportConfiguration)
{
    CNportDataObject nport;
    EXPECT_FALSE(factory->IsNportConfiguredForProduct(&nport));
    // Flag 3 is switched on first so that the configuration has to clear it, not merely leave it
    // alone.
    nport.SetConfigurationFlag(3, true);
    factory->ConfigureNportForProduct(&nport);
    EXPECT_TRUE(factory->IsNportConfiguredForProduct(&nport));
    EXPECT_TRUE(nport.GetConfigurationFlag(1) && nport.GetConfigurationFlag(2) && nport.GetConfigurationFlag(4));
    EXPECT_FALSE(nport.GetConfigurationFlag(3));
    // All the settings together count as one update.
    EXPECT_EQ(nport.GetProductCustomization().GetUpdateCount(), 1);
    nport.SetConfigurationFlag(3, true);
    EXPECT_FALSE(factory->IsNportConfiguredForProduct(&nport));
    nport.SetConfigurationFlag(3, false);
    nport.SetConfigurationFlag(4, false);
    EXPECT_FALSE(factory->IsNportConfiguredForProduct(&nport));
    nport.SetConfigurationFlag(4, true);
    nport.GetProductCustomization().SetConfigurationType(1, false);
    EXPECT_FALSE(factory->IsNportConfiguredForProduct(&nport));

    // The capture records failed assertions so that the test can count them. Each of the two calls
    // with null reports one and then returns.
    brv::ScopedAssertCapture capture;
    EXPECT_FALSE(factory->IsNportConfiguredForProduct(nullptr));
    factory->ConfigureNportForProduct(nullptr);
    EXPECT_EQ(capture.Count("nport != 0", "OrvelSimFactory"), 2u);
}

// A product design instance as the options command sees it, recording the commands it runs.
struct FakeDesign : IDesign, IOrvelDesign {
    AString GetName() const override { return L"Amp1"; }
    int GetIntegrationMethod() const override { return integration; }
    void SetIntegrationMethod(int method) override { integration = method; }
    bool GetDynLinkOutputVars() const override { return dynLink; }
    // Unlike the integration setter, this one writes to the log, because the dynamic-link command
    // under test is the real one and its effect on the design is what shows that it ran.
    void SetDynLinkOutputVars(bool on) override
    {
        dynLink = on;
        log->push_back(on ? "dynlink=1" : "dynlink=0");
    }
    void UpdateSimulationSetups() override { log->push_back("update setups"); }
    void EnsureSimulationSetups() override {}
    void UpdateDisplayItemsUI() override {}
    void CollectDefaultSolutionIDs(std::set<int>&) override {}
    void CollectSimSetupIDs(std::set<int>&) override {}
    OrvelSimulationSetup* CreateSimulationSetup(const AString&, const CHBLNAFreqSolutionDefinition*) override
    {
        return nullptr;
    }
    OrvelSimulationSetup* CreateSimulationSetupForManager(const AString&) override { return nullptr; }
    void CollectShortedNets(const ICircuit*, ShortedNetMap&) override {}
    IPellarin* GetIPellarin() override { return nullptr; }
    void GetPortNamesAndImpedances(std::vector<AString>&, std::vector<AComplex>&) override {}
    bool IsSystemDesign() const override { return false; }
    void ValidateSparamDisplayItem() override {}
    void UpdateSparamDisplayData(OrvelBaseSolution*, const AString&) override {}
    bool GetUseCircuitSparamDefinition() const override { return false; }
    void UpdateVariationPortImpedances(BaseSolutionVariation*) override {}
    bool PortHasSources(const AString&) const override { return false; }
    // The same starting values as the factory's defaults, so a difference seen in a test comes
    // from the dialog.
    int integration = 1;
    bool dynLink = false;
    // Not owned. FakeInstance points it at its own log, and the methods that write to it need that
    // to have happened.
    std::vector<std::string>* log = nullptr;
};

// Writes its text when it is run, not when it is made, so the log shows which commands were really
// executed and in what order. It does not change the instance's values. It holds a reference to
// the log, which therefore has to outlive the command.
struct RecordingCmd : BrevixCommand {
    RecordingCmd(std::vector<std::string>& l, std::string t) : BrevixCommand(nullptr), log(l), text(std::move(t)) {}
    bool DoIt() override
    {
        log.push_back(text);
        return true;
    }
    std::vector<std::string>& log;
    std::string text;
};

// Stands for the active design on both sides: the host sees an editor instance, the options
// command sees a target with values and command makers. There is no maker for the dynamic-link
// option; that command arrives ready made through ExecCommand.
struct FakeInstance : IDesignEditorInstance, ICircuitOptionsTarget {
    FakeInstance() { design.log = &log; }
    // The method is const but the interface asks for a design that can be changed, hence the cast.
    // The instance keeps ownership.
    IDesign* GetIDesign() const override { return const_cast<FakeDesign*>(&design); }
    AString GetDesignName() const override { return design.GetName(); }
    bool GetSparamDefinition() const override { return sparam; }
    int GetIntegrationMethod() const override { return design.integration; }
    bool GetRunERC() const override { return runERC; }
    bool GetDynLinkOutputVars() const override { return design.dynLink; }
    BrevixCommand* MakeChangeSparamDefinitionCmd(bool v) override
    {
        return new RecordingCmd(log, std::string("sparam=") + (v ? "1" : "0"));
    }
    // Both values go into the text, so a test can see that the old method was passed along as well
    // as the new one.
    BrevixCommand* MakeChangeIntegrationTypeCmd(int v, int old) override
    {
        return new RecordingCmd(log, "integration=" + std::to_string(v) + " from " + std::to_string(old));
    }
    BrevixCommand* MakeChangeRunERCCmd(bool v) override
    {
        return new RecordingCmd(log, std::string("erc=") + (v ? "1" : "0"));
    }
    bool ExecCommand(BrevixCommand* cmd) override { return processor.ExecCommand(cmd); }

    FakeDesign design;
    bool sparam = false;
    // Differs from the factory's default of false, so the dialog's check box shows whether the
    // design or the defaults were read.
    bool runERC = true;
    std::vector<std::string> log;
    // Declared after the log, so it is destroyed first, together with the commands it keeps for
    // undo, which refer to the log.
    CommandProcessor processor;
};

// Adds to the factory fixture an option store in a real file, an active project and a driver that
// plays the user. With no design instance set, the dialog edits the global defaults.
class CircuitOptions : public FactoryTest {
protected:
    void SetUp() override
    {
        FactoryTest::SetUp();
        dir = std::filesystem::temp_directory_path() / ("module_options_" + std::to_string(getpid()));
        std::filesystem::create_directories(dir);
        // The store is opened before the factory is initialised, because initialisation reads the
        // defaults from it.
        ASSERT_TRUE(desktop.GetOptionStore().Open((dir / "options.txt").string()));
        ASSERT_TRUE(factory->InitializeFactory(&desktop));
        desktop.SetActiveProject(&project);
    }
    void TearDown() override
    {
        // The base class lets go of the factory first, while the store's folder still exists.
        FactoryTest::TearDown();
        std::filesystem::remove_all(dir);
    }
    // The fallback of -1 is not a value these options are stored with, so a missing entry cannot
    // be mistaken for a stored 0.
    int Stored(const wchar_t* key) { return desktop.GetRegistryInt(0, L"Tarvic Circuit", key, -1); }

    std::filesystem::path dir;
    CProject project{L"Project1"};
    CScriptedUiDriver driver;
    // Declared after the driver it points to, so it is destroyed before it.
    CScopedUiDriver scope{&driver};
};

TEST_F(CircuitOptions, WithoutADesignOkSetsTheGlobalDefaults)
{
    // The method is typed in lower case on purpose: it must still match the list entry Fourier
    // Integration.
    ASSERT_TRUE(driver.AddScript(L"dialog 516: check 1176=1; text 1179=fourier integration; check 1313=1; click 1"));
    // Through the menu command, from the host's own resource state.
    ASSERT_TRUE(factory->GetCommandTarget()->DoCommand(55501));
    ASSERT_EQ(driver.Records().size(), 1u);
    const UiDialogRecord& r = driver.Records()[0];
    EXPECT_EQ(r.title, L"Tarvic Options : Global Defaults");
    // The record holds what the dialog showed when it opened, before the script acted. So it says
    // FFT and an unchecked 1176, although the script changes both.
    EXPECT_EQ(r.texts.at(1179), L"FFT");
    EXPECT_EQ(r.lists.at(1179), (std::vector<AString>{L"Fourier Integration", L"FFT"}));
    EXPECT_EQ(r.checks.at(1176), 0);
    EXPECT_EQ(r.result, IDOK);
    EXPECT_TRUE(r.errors.empty());

    EXPECT_TRUE(factory->GetCircuitSparamDef());
    // The number is the position in the list recorded above: Fourier Integration is 0 and FFT is
    // 1.
    EXPECT_EQ(factory->GetIntegrationType(), 0);
    EXPECT_FALSE(factory->GetRunERCBeforeSimulation());
    EXPECT_TRUE(factory->GetUseDynLinkOutputVars());
    EXPECT_EQ(Stored(L"CircuitSparamDef"), 1);
    EXPECT_EQ(Stored(L"IntegrationType"), 0);
    // The script did not touch this option, but its 0 is stored too: without an entry Stored would
    // give -1.
    EXPECT_EQ(Stored(L"RunERCBeforeSimulation"), 0);
    EXPECT_EQ(Stored(L"UseDynLinkOutputVars"), 1);

    // The store is a file: a fresh desktop reads the same values.
    CDesktop fresh;
    // The first desktop still has the file open, so the values must have been written by OK itself
    // and not be waiting for the store to close.
    ASSERT_TRUE(fresh.GetOptionStore().Open((dir / "options.txt").string()));
    EXPECT_EQ(fresh.GetRegistryInt(0, L"Tarvic Circuit", L"CircuitSparamDef", 0), 1);
}

TEST_F(CircuitOptions, CancelChangesNothing)
{
    // The write count shows more than the values do: storing the old values again would leave them
    // equal but raise the count.
    int writes = desktop.GetOptionStore().GetWriteCount();
    ASSERT_TRUE(driver.AddScript(L"check 1176=1; check 1180=1; click 2"));
    factory->ShowCircuitOptions();
    factory->ShowCircuitOptions(); // no script: the batch answer, Cancel
    EXPECT_EQ(driver.Records().size(), 2u);
    EXPECT_FALSE(factory->GetCircuitSparamDef());
    EXPECT_FALSE(factory->GetRunERCBeforeSimulation());
    EXPECT_EQ(desktop.GetOptionStore().GetWriteCount(), writes);
}

TEST_F(CircuitOptions, UnchangedDesignValuesRunNoCommandAndWriteTheDefaultsBack)
{
    FakeInstance instance;
    project.SetActiveDesignInstance(&instance);
    // Even with nothing changed, OK writes all four defaults, which is why the count rises by
    // exactly 4 below.
    int writes = desktop.GetOptionStore().GetWriteCount();
    ASSERT_TRUE(driver.AddScript(L"click 1"));
    factory->ShowCircuitOptions();
    const UiDialogRecord& r = driver.Records().at(0);
    EXPECT_EQ(r.title, L"Tarvic Options : Amp1");
    EXPECT_EQ(r.checks.at(1180), 1); // the design's values, not the defaults
    EXPECT_EQ(r.result, IDOK);
    EXPECT_TRUE(instance.log.empty());
    EXPECT_EQ(instance.processor.GetUndoCount(), 0u);
    EXPECT_EQ(desktop.GetOptionStore().GetWriteCount(), writes + 4);
    // The design has this option on, but the stored default stays 0: the design's values must not
    // leak into the defaults.
    EXPECT_EQ(Stored(L"RunERCBeforeSimulation"), 0);
    EXPECT_EQ(Stored(L"IntegrationType"), 1);
}

TEST_F(CircuitOptions, ChangedDesignValuesRunOneCommandEachInOrder)
{
    FakeInstance instance;
    project.SetActiveDesignInstance(&instance);
    // The script touches the dynamic-link box first and the S-parameter box last. The log below
    // has them the other way round, so the order comes from the options command and not from the
    // user. The click turns the box on, because the design starts with it off.
    ASSERT_TRUE(driver.AddScript(L"click 1313; text 1179=Fourier Integration; check 1180=0; check 1176=1; click 1"));
    factory->ShowCircuitOptions();
    EXPECT_EQ(instance.log, (std::vector<std::string>{"sparam=1", "integration=0 from 1", "erc=0", "dynlink=1",
                                                      "update setups"}));
    // Five log entries but four undo steps: updating the setups is a call on the design and not a
    // command of its own.
    EXPECT_EQ(instance.processor.GetUndoCount(), 4u);
    // The defaults stay; they are written back as they were.
    EXPECT_FALSE(factory->GetCircuitSparamDef());
    EXPECT_EQ(factory->GetIntegrationType(), 1);
    EXPECT_FALSE(factory->GetUseDynLinkOutputVars());
    EXPECT_EQ(Stored(L"CircuitSparamDef"), 0);
    EXPECT_EQ(Stored(L"UseDynLinkOutputVars"), 0);

    // The dynamic-link command is undoable.
    EXPECT_EQ(instance.processor.GetUndoText(), L"UpdateDynLinkOutputVar");
    // The dynamic-link command ran last, so a single undo reaches it.
    ASSERT_TRUE(instance.processor.Undo());
    EXPECT_FALSE(instance.design.dynLink);
    ASSERT_TRUE(instance.processor.Redo());
    EXPECT_TRUE(instance.design.dynLink);
    ASSERT_FALSE(instance.processor.GetScriptRecord().empty());
    EXPECT_EQ(instance.processor.GetScriptRecord().back().command, L"UpdateDynLinkOutputVar");
}

// The command needs a design that is also an IOrvelDesign. It is run once with a design that is
// not, and once with no instance at all; both runs must fail with an assertion instead of
// following a bad pointer.
TEST(UpdateDynLinkOutputVarCmd, NeedsAProductDesign)
{
    struct PlainDesign : IDesign {
        AString GetName() const override { return L"x"; }
    } plain;
    struct PlainInstance : IDesignEditorInstance {
        IDesign* design = nullptr;
        IDesign* GetIDesign() const override { return design; }
    } instance;
    instance.design = &plain;
    brv::ScopedAssertCapture capture;
    CommandProcessor processor;
    EXPECT_FALSE(processor.ExecCommand(new UpdateDynLinkOutputVarCmd(&instance, true)));
    EXPECT_FALSE(processor.ExecCommand(new UpdateDynLinkOutputVarCmd(nullptr, true)));
    EXPECT_EQ(capture.Count("design"), 2u);
    // A command that failed must not be offered for undo.
    EXPECT_EQ(processor.GetUndoCount(), 0u);
}

} // namespace

TEST_F(FactoryTest, StoredDefaultsAreCheckedAsTheDialogChecksThem)
{
    // A method the dialog does not offer falls back to the default, so that a new
    // design still saves its integration method.
    for (int stored : {-1, 2, 7}) {
        // Initialisation reads the stored values once, so each pass clears that state. Without
        // this, the second and third stored values would not be read at all.
        orvel_testing::ResetFactoryModuleState();
        desktop.SetRegistryInt(0, L"Tarvic Circuit", L"IntegrationType", stored);
        ASSERT_TRUE(factory->InitializeFactory(&desktop));
        // For example, a stored 2 is one past the dialog's last entry, and -1 is one before its
        // first; both become 1, the built-in default.
        EXPECT_EQ(factory->GetIntegrationType(), 1) << stored;
        CProject project(L"P");
        // The caller owns the new design. It is declared after the project, so it is deleted
        // before the project goes.
        std::unique_ptr<IDesign> design(factory->CreateDesign(&project, L"D", 0));
        auto* circuit = dynamic_cast<COrvelSimDesign*>(design.get());
        ASSERT_NE(circuit, nullptr);
        io::CBlock block(L"Design");
        circuit->WriteItem(block, false, 0);
        // The check is for the entry's presence and not its value, since the fault guarded against
        // is a saved design with no method in it.
        EXPECT_NE(block.FindValue(L"IntegrationMethod"), nullptr) << stored;
    }
}

TEST_F(CircuitOptions, AStoreThatCannotBeWrittenIsReported)
{
    // The option file's folder goes away: OK cannot store the defaults, and says so.
    std::filesystem::remove_all(dir);
    ASSERT_TRUE(driver.AddScript(L"check 1176=1; click 1"));
    factory->ShowCircuitOptions();
    // One message for the whole OK, although four defaults are written.
    ASSERT_EQ(desktop.GetAskedBoxes().size(), 1u);
    EXPECT_NE(desktop.GetAskedBoxes()[0].text.find(L"could not be stored"), AString::npos);
    // The store keeps the system's own text for the failure, which names the missing folder as the
    // cause and not, for instance, a lack of rights.
    EXPECT_NE(desktop.GetOptionStore().SaveError().find("No such file or directory"), std::string::npos);
}
