#include "platform/host/design/Desktop.h"
#include "platform/host/design/Factory.h"
#include "platform/host/design/FileTypes.h"
#include "platform/host/design/HostLibraries.h"
#include "platform/host/design/Report.h"
#include "platform/mfc/Dialog.h"
#include "platform/mfc/ModuleState.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

std::filesystem::path TempDir(const char* name)
{
    auto dir = std::filesystem::temp_directory_path() / (std::string(name) + "_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    return dir;
}

TEST(OptionStore, KeptInAFileAndReadBack)
{
    auto dir = TempDir("design_options");
    std::string file = (dir / "options.txt").string();
    {
        CDesktop desktop;
        ASSERT_TRUE(desktop.GetOptionStore().Open(file));
        EXPECT_EQ(desktop.GetRegistryInt(0, L"Tarvic Circuit", L"IntegrationType", 1), 1);
        EXPECT_TRUE(desktop.SetRegistryInt(0, L"Tarvic Circuit", L"IntegrationType", 0));
        EXPECT_TRUE(desktop.SetRegistryString(0, L"Odd\tSection", L"key", L"multi\nline \\ text"));
    }
    CDesktop again;
    ASSERT_TRUE(again.GetOptionStore().Open(file));
    EXPECT_EQ(again.GetRegistryInt(0, L"tarvic circuit", L"integrationtype", 1), 0); // case ignored
    EXPECT_EQ(again.GetRegistryString(0, L"Odd\tSection", L"key", L""), L"multi\nline \\ text");
    // A value that is not a number reads as the default.
    again.SetRegistryString(0, L"S", L"n", L"12x");
    EXPECT_EQ(again.GetRegistryInt(0, L"S", L"n", 5), 5);
    again.SetRegistryString(0, L"S", L"n", L"99999999999");
    EXPECT_EQ(again.GetRegistryInt(0, L"S", L"n", 5), 5);
    std::filesystem::remove_all(dir);
}

TEST(OptionStore, MalformedFileIsRefusedAndLeftAlone)
{
    auto dir = TempDir("design_options_bad");
    std::string file = (dir / "options.txt").string();
    for (const char* bad : {"not options\n", "tarvic-options 1\nonly\ttwo\n", "tarvic-options 1\na\tb\tc\\q\n",
                            "tarvic-options 1\n\tkey\tvalue\n"}) {
        std::ofstream(file, std::ios::trunc) << bad;
        COptionStore store;
        store.SetInt(L"Keep", L"k", 3);
        AString error;
        EXPECT_FALSE(store.Open(file, &error)) << bad;
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(store.GetInt(L"Keep", L"k", 0), 3);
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
    desktop.QueueMessageBoxAnswer(IDOK);
    EXPECT_EQ(desktop.MessageBox(L"q1", L"c", MB_OKCANCEL), IDOK);
    EXPECT_EQ(desktop.MessageBox(L"q2", L"c", MB_OKCANCEL), IDCANCEL);
    EXPECT_EQ(desktop.MessageBox(L"q3", L"c", MB_YESNO | MB_ICONQUESTION), IDNO);
    EXPECT_EQ(desktop.MessageBox(L"q4", L"c", MB_OK), IDOK);
    desktop.SetBatchAnswer(IDYES);
    EXPECT_EQ(desktop.MessageBox(L"q5", L"c", MB_YESNO), IDYES);
    ASSERT_EQ(desktop.GetAskedBoxes().size(), 5u);
    EXPECT_EQ(desktop.GetAskedBoxes()[2].text, L"q3");
    EXPECT_NE(desktop.GetMessageHandler(), nullptr);
}

TEST(Report, CategoriesAndDomainsKeepRegistrationOrder)
{
    host::ClearStartupLog();
    size_t before = rep::GetCustomCategories().size();
    EXPECT_TRUE(rep::AddCustomCategory(90001, L"First"));
    EXPECT_TRUE(rep::AddCustomCategory(90000, L"Second"));
    EXPECT_TRUE(rep::AddCustomCategory(90001, L"First again"));
    EXPECT_FALSE(rep::AddCustomCategory(90002, L""));
    ASSERT_EQ(rep::GetCustomCategories().size(), before + 2);
    EXPECT_EQ(rep::GetCustomCategories()[before].second, L"First again");
    EXPECT_EQ(rep::GetCustomCategories()[before + 1].first, 90000);
    EXPECT_TRUE(rep::AddCustomDomain(90003, L"Dom"));
    EXPECT_EQ(rep::GetCustomDomainName(90003), L"Dom");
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
    EXPECT_TRUE(AddCustomFileExtension(t));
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
    const ToolBarButton table[] = {{10, 1, 4}, {11, 2, 516}, {0, 0, 0}, {12, 3, 4}};
    EXPECT_TRUE(data.DoAddDefaultToolBar(L"Bar", table));
    EXPECT_TRUE(data.DoAddCategory(L"Bar", table));
    EXPECT_FALSE(data.DoAddCategory(L"", table));
    ASSERT_EQ(service.GetToolBars().size(), 2u);
    EXPECT_EQ(service.GetToolBars()[0].buttons.size(), 2u);
    EXPECT_EQ(service.GetToolBars()[0].buttons[1].flags, 516u);
    EXPECT_FALSE(service.GetToolBars()[0].isCategory);
    EXPECT_TRUE(service.GetToolBars()[1].isCategory);
}

int g_managers = 0;
struct CountingManager : EngineManager {
    explicit CountingManager(FactoryBase* f) : EngineManager(f) { ++g_managers; }
    ~CountingManager() override { --g_managers; }
};

struct Design : IDesign {
    explicit Design(AString n) : name(std::move(n)) {}
    AString GetName() const override { return name; }
    AString name;
};

// A product on the host base, without COM plumbing.
class SampleFactory : public HierarchyFactoryBase, public ICircuitDesignFactory {
public:
    SampleFactory() { SetEngineManager(new CountingManager(this)); }
    HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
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
        SampleFactory f;
        EXPECT_EQ(g_managers, 1);
        EXPECT_FALSE(f.InitializeFactory(nullptr));
        CDesktop refusing;
        refusing.SetRefuseProducts(true);
        EXPECT_FALSE(f.InitializeFactory(&refusing));
        CDesktop desktop;
        EXPECT_TRUE(f.InitializeFactory(&desktop));
        EXPECT_EQ(desktop.GetProducts(), (std::vector<AString>{L"Sample"}));
        EXPECT_EQ(f.GetInterface(1), static_cast<IFactory*>(&f));
        EXPECT_EQ(f.GetInterface(2), static_cast<ICircuitDesignFactory*>(&f));
        EXPECT_EQ(f.GetInterface(9), nullptr);
        EXPECT_EQ(f.GetProductBitmap(), nullptr); // no module resources

        EXPECT_FALSE(f.OnInsertDesign(nullptr)); // no project
        CProject project(L"P");
        desktop.SetActiveProject(&project);
        EXPECT_TRUE(f.OnInsertDesign(nullptr));
        EXPECT_TRUE(f.OnInsertDesign(nullptr));
        ASSERT_EQ(project.GetDesigns().size(), 2u);
        EXPECT_EQ(project.GetDesigns()[1]->GetName(), L"Sample2");
        f.makeDesigns = false;
        EXPECT_FALSE(f.OnInsertDesign(nullptr));
    }
    EXPECT_EQ(g_managers, 0); // the base deleted the engine manager
}

TEST(HostLibraries, InitialisationsAreLogged)
{
    host::ClearStartupLog();
    InitBrevixUIResources(0);
    InitNportDataLibrary(0);
    InitCircuitResources(0);
    InitHierarchyProductLibrary();
    EXPECT_EQ(host::GetStartupLog(), (std::vector<AString>{L"InitBrevixUIResources(0)", L"InitNportDataLibrary(0)",
                                                           L"InitCircuitResources(0)", L"InitHierarchyProductLibrary in host"}));
}

} // namespace
