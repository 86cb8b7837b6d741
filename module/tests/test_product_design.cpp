// The product design's services: ports and their reference impedances, setup ids, the
// port reference solutions of a solved variation, script objects of modules, the copy of
// a design instance, and the export of sweeps down a hierarchy.
#include <gtest/gtest.h>

#include "setups/tests/SetupsTestDesktop.h"

#include <memory>

#include "engine/OrvelBaseSolution.h"
#include "engine/OrvelSimSolutionMgr.h"
#include "engine/OrvelSimulationSetup.h"
#include "module/CSDataBlockMgr.h"
#include "module/OrvelSimDesign.h"
#include "module/OrvelSimDesignInstance.h"
#include "module/OrvelSimFactory.h"
#include "script/OrvelSimScriptClasses.h"
#include "module/tests/ProductDesignHelpers.h"
#include "engine/OrvelSolutionVariation.h"
#include "netlist/CSPortMgr.h"
#include "platform/host/core/Assert.h"
#include "platform/host/core/MessageWindow.h"
#include "platform/host/design/ModuleDispatch.h"
#include "platform/host/design/Project.h"
#include "platform/host/design/PropChangeCommand.h"
#include "platform/host/nport/NportComponentLibrary.h"
#include "platform/host/nport/NportDataObject.h"
#include "platform/host/schematic/Schematic.h"
#include "setups/DCSetup.h"
#include "setups/LNASetup.h"
#include "setups/OrvelSimSetupMgr.h"

namespace {

// A factory initialised with the test's desktop, so that designs can be copied and what
// the module posts reaches a message window the test reads.
class ProductDesignTest : public SetupsDesktopTest {
protected:
    // The base class comes first, since the design is made with the product factory and this has
    // to be ready by then.
    void SetUp() override
    {
        SetupsDesktopTest::SetUp();
        design = new COrvelSimDesign(GetProductFactory(), &project, L"Amp", false);
        project.AddDesign(design);
        instance = dynamic_cast<COrvelSimDesignInstance*>(design->CreateDesignInstance(nullptr, nullptr, 0, 0));
        ASSERT_NE(instance, nullptr);
    }
    void TearDown() override
    {
        SetupsDesktopTest::TearDown();
    }

    void PlacePort(const wchar_t* name, const wchar_t* number) { product_testing::PlacePort(design, name, number); }
    // The component must already be in the schematic, as the one found is used unchecked.
    PropList& Props(const wchar_t* component) { return design->GetSchematic().FindComponent(AString(component))->GetProps(); }
    // Takes design and instance as arguments so that a test can also add setups to a sub-design.
    template <class Setup>
    Setup* AddSetup(COrvelSimDesign* d, COrvelSimDesignInstance* i, const wchar_t* name)
    {
        return product_testing::AddSetup<Setup>(d, i, name);
    }
    // Copies of what the message window holds at this moment, in its order; call it again after a
    // step to see new messages.
    std::vector<BrevixMessage> Posted()
    {
        std::vector<BrevixMessage> list;
        for (const DesktopMessage& m : Messages().GetMessages()) list.push_back(m.GetMessage());
        return list;
    }

    CProject project{L"P"};
    COrvelSimDesign* design = nullptr;  // owned by the project
    COrvelSimDesignInstance* instance = nullptr;
};

// P1 has number 2 and P2 number 1, so sorting by name and sorting by port number give different
// lists: the numbers lead to P2, P1, P3.
TEST_F(ProductDesignTest, PortNamesAndImpedancesInPortNumberOrder)
{
    PlacePort(L"P1", L"2");
    PlacePort(L"P2", L"1");
    PlacePort(L"P3", L"3");
    // P1: given as admittance 0.02 S; P2: 0.01 + j0.01 S; P3: nothing given at all.
    for (const wchar_t* p : {L"P1", L"P2", L"P3"}) {
        // Zero impedance lets the admittance decide: 1 / 0.02 = 50 for P1 and 1 / (0.01 + j0.01) =
        // 50 - j50 for P2. P3, with neither, falls back to 50 ohm.
        Props(p).ChangeProp(AString(L"rz"), AString(L"0"));
        Props(p).ChangeProp(AString(L"iz"), AString(L"0"));
    }
    Props(L"P1").AddValue(AString(L"ry"), AString(L"0.02"));
    Props(L"P2").AddValue(AString(L"ry"), AString(L"0.01"));
    Props(L"P2").AddValue(AString(L"iy"), AString(L"0.01"));

    IOrvelDesign& product = *design;
    // The lists start with an entry of their own, because the call appends and must not clear what
    // it is given.
    std::vector<AString> names{L"kept"};
    std::vector<AComplex> impedances{AComplex(1, 1)};
    product.GetPortNamesAndImpedances(names, impedances);
    EXPECT_EQ(names, (std::vector<AString>{L"kept", L"P2", L"P1", L"P3"}));
    // One entry kept and three ports, so P2 is at index 1, P1 at 2 and P3 at 3.
    ASSERT_EQ(impedances.size(), 4u);
    EXPECT_NEAR(impedances[1].re, 50, 1e-9);
    EXPECT_NEAR(impedances[1].im, -50, 1e-9);
    EXPECT_NEAR(impedances[2].re, 50, 1e-9);
    EXPECT_NEAR(impedances[2].im, 0, 1e-9);
    EXPECT_NEAR(impedances[3].re, 50, 1e-9);
    EXPECT_NEAR(impedances[3].im, 0, 1e-9);

    // An own impedance wins over an admittance.
    Props(L"P1").ChangeProp(AString(L"rz"), AString(L"75"));
    // With the lists emptied the indexes move down by one, and index 1 is now P1.
    names.clear();
    impedances.clear();
    product.GetPortNamesAndImpedances(names, impedances);
    EXPECT_NEAR(impedances[1].re, 75, 1e-9);

    // The port is found without regard to case; an unknown one counts as having no sources.
    EXPECT_FALSE(product.PortHasSources(L"p1"));
    Props(L"P1").AddText(AString(L"source1"), AString(L"V1"));
    EXPECT_TRUE(product.PortHasSources(L"p1"));
    EXPECT_FALSE(product.PortHasSources(L"P9"));
    EXPECT_EQ(product.GetNetlistFileExtension(), AString(L"cir"));
    EXPECT_FALSE(product.IsSystemDesign());
}

// A setup exists in the design and, under the same id, as a host-side setup in the solution
// manager. The test checks that the ids collected through the interface agree with both.
TEST_F(ProductDesignTest, SetupIdsAndHostSideSetups)
{
    IOrvelDesign& product = *design;
    std::set<int> setups, solutions;
    product.CollectSimSetupIDs(setups);
    EXPECT_TRUE(setups.empty());
    CLNASetup* lna = AddSetup<CLNASetup>(design, instance, L"LNA1");
    CDCSetup* dc = AddSetup<CDCSetup>(design, instance, L"DC1");
    product.CollectSimSetupIDs(setups);
    product.CollectDefaultSolutionIDs(solutions);
    EXPECT_EQ(setups, (std::set<int>{static_cast<int>(lna->GetSimSetupID()), static_cast<int>(dc->GetSimSetupID())}));
    ASSERT_EQ(solutions.size(), 2u);
    // The default solution belongs to the host-side setup, so its id is looked up from there and
    // not from the LNA setup.
    const OrvelSimulationSetup* host = design->GetSolutionMgr()->FindSimulationSetup(lna->GetSimSetupID());
    ASSERT_NE(host, nullptr);
    EXPECT_TRUE(solutions.count(static_cast<int>(host->GetSolution()->GetID())));

    // The caller owns the setups made here, hence the unique pointers.
    std::unique_ptr<OrvelSimulationSetup> made(product.CreateSimulationSetupForManager(L"Extra"));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetName(), AString(L"Extra"));
    EXPECT_EQ(made->GetSolutionManager(), design->GetSolutionMgr());
    std::unique_ptr<OrvelSimulationSetup> recreated(product.CreateSimulationSetup(L"HB2", nullptr));
    ASSERT_NE(recreated, nullptr);
    // A setup made without a source to copy from must still come with a solution.
    EXPECT_NE(recreated->GetSolution(), nullptr);

    product.UpdateDisplayItemsUI();
    EXPECT_EQ(design->GetDisplayItemsMgr()->GetActions(), (std::vector<AString>{L"UpdateUI 1"}));
}

// The clear counter of the variation shows when its memory data was dropped. References are built
// after that drop, so an update never mixes old and new ones.
TEST_F(ProductDesignTest, PortImpedancesOfSolvedVariations)
{
    PlacePort(L"P1", L"1");
    CLNASetup* lna = AddSetup<CLNASetup>(design, instance, L"LNA1");
    // Three points, 1, 2 and 3 GHz. Without a frequency sweep there would be no references, as the
    // end of the test shows.
    lna->AddSweepDefinition(new SweepDefinition(L"F", L"LIN 1GHz 3GHz 1GHz"));
    CDCSetup* dc = AddSetup<CDCSetup>(design, instance, L"DC1");

    // A DC setup only drops the variation's memory data.
    OrvelSolutionVariation dcVariation(nullptr, L"", 1);
    // The flag is set by hand so that dropping the data can be seen.
    dcVariation.SetHasMemoryData(true);
    design->UpdatePortImpedances(&dcVariation, dc);
    EXPECT_FALSE(dcVariation.HasMemoryData());
    EXPECT_EQ(dcVariation.GetClearCount(), 1);
    EXPECT_TRUE(dcVariation.GetPortImpedances().empty());
    design->UpdatePortImpedances(nullptr, lna);  // nothing to do

    // A linear network setup with a frequency sweep: one reference solution for the key;
    // a second update drops the memory data (references and network solutions made with
    // them) and builds them again.
    OrvelSimulationSetup* host = design->GetSolutionMgr()->FindSimulationSetup(lna->GetSimSetupID());
    ASSERT_NE(host, nullptr);
    // Made with the solution of the host-side setup: UpdateVariationPortImpedances() is given the
    // variation alone and gets to the setup through that solution.
    OrvelSolutionVariation variation(host->GetSolution(), L"", 1);
    design->UpdateVariationPortImpedances(&variation);
    // The first update clears too, although the variation held nothing yet.
    EXPECT_EQ(variation.GetClearCount(), 1);
    ASSERT_EQ(variation.GetPortImpedances().size(), 1u);
    EXPECT_EQ(variation.GetPortImpedances().begin()->second->GetNumPorts(), 1);
    // Kept for the comparison of addresses alone; the second update drops the solution, so it must
    // not be used after that.
    const CNetworkModalSolution* first = variation.GetPortImpedances().begin()->second.get();
    // Stands for a network solution calculated with the old references, which has to go together
    // with them.
    variation.CacheNetworkSolution(L"k", std::make_unique<CNetworkModalSolution>());
    design->UpdateVariationPortImpedances(&variation);
    EXPECT_EQ(variation.GetClearCount(), 2);
    ASSERT_EQ(variation.GetPortImpedances().size(), 1u);
    EXPECT_NE(variation.GetPortImpedances().begin()->second.get(), first);
    EXPECT_TRUE(variation.GetNetworkCache().empty());
    // Dropping the memory data is not the same as invalidating the variation: its results stay
    // valid.
    EXPECT_EQ(variation.GetInvalidationCount(), 0);

    // A linear network setup without sweeps leaves the variation without references.
    lna->DeleteSweepDefinitions();
    // The old references are dropped even though no new ones can be built, which is why the
    // counter goes up once more.
    design->UpdateVariationPortImpedances(&variation);
    EXPECT_TRUE(variation.GetPortImpedances().empty());
    EXPECT_EQ(variation.GetClearCount(), 3);

    // A solution without a host-side setup is reported; no solution at all does nothing.
    OrvelBaseSolution orphan(nullptr, AString());
    OrvelSolutionVariation orphaned(&orphan, L"", 1);
    OrvelSolutionVariation empty(nullptr, L"", 1);
    brv::ScopedAssertCapture asserts;
    design->UpdateVariationPortImpedances(&orphaned);
    design->UpdateVariationPortImpedances(&empty);
    design->UpdateVariationPortImpedances(nullptr);
    // One report for three calls: it comes from the orphaned variation, while the empty and the
    // null one return without a word.
    EXPECT_EQ(asserts.Count("setup", "OrvelSimDesign"), 1u);
    EXPECT_EQ(orphaned.GetClearCount(), 0);
}

// Modules are found without regard to case. The two product modules have script objects of their
// own; a module of the host's design gets a general object that wraps it.
TEST_F(ProductDesignTest, ScriptModulesByName)
{
    IUnknown* blocks = design->GetScriptModuleDispatch(L"datablock", instance);
    ASSERT_NE(blocks, nullptr);
    auto* blockScript = dynamic_cast<COrvelSimDataBlockScript*>(blocks);
    ASSERT_NE(blockScript, nullptr);
    EXPECT_EQ(blockScript->GetDataBlockMgr(), design->GetDataBlockMgr());
    EXPECT_EQ(blockScript->GetDesignInstance(), instance);
    // The caller gets the one reference there is: releasing it leaves none, so the object is not
    // held anywhere else.
    EXPECT_EQ(blocks->Release(), 0u);

    IUnknown* setups = design->GetScriptModuleDispatch(L"SIMSETUP", instance);
    auto* setupScript = dynamic_cast<COrvelSimSetupScript*>(setups);
    ASSERT_NE(setupScript, nullptr);
    // The accessor has the same name as in the data block script but gives the setup manager here.
    EXPECT_EQ(setupScript->GetDataBlockMgr(), design->GetSetupMgr());
    EXPECT_EQ(setups->Release(), 0u);

    EXPECT_EQ(design->GetScriptModuleDispatch(L"NoSuchModule", instance), nullptr);

    // The instance: the design's own objects, else the host's object of a design module.
    IUnknown* own = instance->GetModuleDispatch(L"DataBlock");
    EXPECT_NE(dynamic_cast<COrvelSimDataBlockScript*>(own), nullptr);
    own->Release();
    IUnknown* hosted = instance->GetModuleDispatch(L"Port");
    auto* generic = dynamic_cast<CHostModuleDispatch*>(hosted);
    ASSERT_NE(generic, nullptr);
    // The general object has to wrap the module this design returns for the name, not another one
    // made for the occasion.
    EXPECT_EQ(generic->GetModule(), design->GetScriptModule(L"Port"));
    EXPECT_EQ(hosted->Release(), 0u);
    EXPECT_EQ(instance->GetModuleDispatch(L"NoSuchModule"), nullptr);
}

// A copy is a new design in the same project, filled with the schematic of the first.
TEST_F(ProductDesignTest, CopyInstanceMakesAFilledDesign)
{
    PlacePort(L"P1", L"1");
    design->GetSchematic().AddComponent(AString(L"R1"));
    // Counted before the copy, so that the checks do not depend on how many designs the fixture
    // adds.
    const size_t designs = project.GetDesigns().size();
    IDesignInstance* copied = instance->CreateCopyInstance();
    ASSERT_NE(copied, nullptr);
    ASSERT_EQ(project.GetDesigns().size(), designs + 1);
    // The new design is the last in the project.
    auto* copy = dynamic_cast<COrvelSimDesign*>(project.GetDesigns().back().get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetName(), AString(L"__COPIED__"));
    EXPECT_EQ(copied->GetIDesign(), copy);
    EXPECT_NE(copy->GetSchematic().FindComponent(AString(L"R1")), nullptr);
    EXPECT_NE(copy->GetSchematic().FindComponent(AString(L"P1")), nullptr);
    // R1 and P1: the original keeps its components, which are copied and not moved.
    EXPECT_EQ(design->GetSchematic().GetComponentCount(), 2u);
    // The ports come along with the schematic: a paste from the copy finds the port of each
    // port component it copies.
    ASSERT_NE(copy->GetPortMgr(), nullptr);
    ASSERT_EQ(copy->GetPortMgr()->GetPorts().size(), design->GetPortMgr()->GetPorts().size());
    for (const CCSPort* port : design->GetPortMgr()->GetPorts()) {
        const auto found = copy->GetPortMgr()->FindPortByName(port->GetName());
        ASSERT_NE(found, copy->GetPortMgr()->GetPorts().end()) << port->GetName().UTF8();
        EXPECT_EQ((*found)->GetPortNumber(), port->GetPortNumber());
        // The port must belong to the component in the copy. A port still tied to the original's
        // component would lead a paste back to the first design.
        EXPECT_EQ((*found)->GetComponent(), copy->GetSchematic().FindComponent(port->GetName()));
    }

    // Without a factory no copy can be made: reported, nothing added.
    COrvelSimDesign* bare = new COrvelSimDesign(nullptr, &project, L"Bare", false);
    // No factory is given to this design, and the copy needs one to make the new design.
    project.AddDesign(bare);
    auto* bareInstance = dynamic_cast<COrvelSimDesignInstance*>(bare->CreateDesignInstance(nullptr, nullptr, 0, 0));
    brv::ScopedAssertCapture asserts;
    EXPECT_EQ(bareInstance->CreateCopyInstance(), nullptr);
    EXPECT_EQ(asserts.Count("new_design", "OrvelSimDesign"), 1u);
    // The copy made above and "Bare" itself; the failed attempt leaves no design behind.
    EXPECT_EQ(project.GetDesigns().size(), designs + 2);
}

// Exporting from the top uses the sweeps of the top design's setups alone. A sub-design exports
// its own when it is the one asked.
TEST_F(ProductDesignTest, SubDesignsNeverExportTheirOwnSweeps)
{
    CLNASetup* lna = AddSetup<CLNASetup>(design, instance, L"LNA1");
    lna->AddSweepDefinition(new SweepDefinition(L"F", L"LIN 1GHz 2GHz 0.5GHz"));
    // Not a frequency sweep: it is left out of the export and named in a message.
    lna->AddSweepDefinition(new SweepDefinition(L"vdd", L"1 2"));

    auto* sub = new COrvelSimDesign(GetProductFactory(), &project, L"Sub", false);
    project.AddDesign(sub);
    auto* subInstance = dynamic_cast<COrvelSimDesignInstance*>(sub->CreateDesignInstance(nullptr, nullptr, 0, 0));
    CLNASetup* own = AddSetup<CLNASetup>(sub, subInstance, L"SubLNA");
    // A range clearly apart from the one above, so that a sweep exported from the wrong design
    // would show in the text.
    own->AddSweepDefinition(new SweepDefinition(L"F", L"5GHz 7GHz"));
    instance->InsertSubDesignInstance(subInstance);

    CSweepExporter exporter;
    design->ExportSweeps(&exporter, instance, true);
    // The number after "Setup" is the top of the sweep, 2 GHz here and 7 GHz for the sub-design
    // further down.
    EXPECT_EQ(exporter.Describe(), AString(L"Setup 2000000000 Sweep F LIN 1GHz 2GHz 0.5GHz\n"));
    ASSERT_EQ(Posted().size(), 1u);  // the "vdd" sweep is not over frequency
    EXPECT_EQ(Posted()[0].GetArguments(), (std::vector<AString>{L"vdd"}));

    // The host's export interface of the design: the same path; the sub-design exported
    // on its own exports its sweeps.
    auto* exporting = static_cast<IDesignExport*>(design->GetInterface(kIDesignExportId));
    ASSERT_NE(exporting, nullptr);
    CSweepExporter subOnly;
    static_cast<IDesignExport*>(sub->GetInterface(kIDesignExportId))->ExportSweeps(&subOnly, subInstance, true);
    EXPECT_EQ(subOnly.Describe(), AString(L"Setup 7000000000 Sweep F 5GHz 7GHz\n"));
    CSweepExporter none;
    // With the last argument false nothing is exported.
    exporting->ExportSweeps(&none, instance, false);
    EXPECT_TRUE(none.GetEntries().empty());
    // A null exporter has to be accepted; there is no result to check.
    exporting->ExportSweeps(nullptr, instance, true);
    instance->RemoveSubDesignInstance(subInstance);
}

TEST_F(ProductDesignTest, NportTemplateOfTheProductsDialect)
{
    // Through the design's table: held data of any kind gets the product's "S@ID" form (no
    // "Zo=50" for held data whose file carries its own reference impedances); links to
    // another design's solutions keep what they have and are answered; no data, nothing.
    enum What { kFile, kHeld, kDynamic, kFieldSolver, kBoard, kExtractor, kNone };
    struct Case {
        What what;
        const wchar_t* file;
        int ports;
        // True when the data is a link and the call gives the same object back in place of writing
        // a template.
        bool answered;
        const wchar_t* expected;  // the template afterwards ("<none>": not written)
    };
    const Case cases[] = {
        {kFile, L"amp.ts", 2, false, L"S@ID %0 %1 %2 FQMODEL=\"@Data\\\" Zo=50"},
        {kHeld, L"amp.sdf", 3, false, L"S@ID %0 %1 %2 %3 FQMODEL=\"@Data\\\" "},
        {kHeld, L"amp.ts", 1, false, L"S@ID %0 %1 FQMODEL=\"@Data\\\" Zo=50"},
        {kDynamic, L"", 2, true, L"<none>"},
        {kFieldSolver, L"", 2, true, L"<none>"},
        {kBoard, L"", 3, true, L"<none>"},
        {kExtractor, L"", 2, true, L"<none>"},
        {kNone, L"", 0, false, L"<none>"},
    };
    CComponentDef def(AString(L"NPort"), {AString(L"1"), AString(L"2"), AString(L"ref")});
    // The cases share one design, so the counter gives each component its own id; it is also what
    // a failing case prints.
    int n = 0;
    for (const Case& c : cases) {
        // Stays null for kNone, which is how the case without data is passed on.
        std::unique_ptr<CNportDataObject> object;
        if (c.what == kDynamic) object = std::make_unique<CDynamicNportDataObject>();
        if (c.what == kFieldSolver) object = std::make_unique<CKreltNportDataObject>();
        if (c.what == kBoard) object = std::make_unique<CPellowDynamicDataObject>();
        if (c.what == kExtractor) object = std::make_unique<CZarnDynamicDataObject>();
        if (c.what == kFile || c.what == kHeld) {
            object = std::make_unique<CNportDataObject>();
            object->SetFileName(AString(c.file));
            object->SetDataSourceKind(c.what == kHeld ? kNportSourceSolution : kNportSourceFile);
        }
        if (object) object->SetNumberOfPorts(c.ports);
        CComponent* component = design->GetSchematic().AddComponent(AString::Format(L"N%d", ++n), &def);
        // Called through the base class to show that the product's version is reached by the
        // virtual call.
        CCSCircuit& base = *design;
        // The object is not stored in the component: the template is made from the argument alone.
        CDynamicNportDataObject* answer = base.UpdateNportNetlistTemplate(component, object.get());
        EXPECT_EQ(answer, c.answered ? object.get() : nullptr) << n;
        const Property* written = component->GetProps().Find(AString(L"TarvicNetlist"));
        EXPECT_EQ(written ? written->GetText() : AString(L"<none>"), AString(c.expected)) << n;
    }

    // A component that held the circuit base's "nport" template gets the product's in place.
    CNportDataObject data;
    data.SetNumberOfPorts(1);
    CComponent* placed = design->GetSchematic().AddComponent(AString(L"M1"), &def);
    // The qualified name bypasses the virtual call and writes the circuit's own "nport" template,
    // the state the next call has to change.
    design->CCSCircuit::UpdateNportNetlistTemplate(placed, &data);
    // Taken after the first template was written, so an equal size afterwards means that the
    // property was reused.
    const size_t props = placed->GetProps().Size();
    design->UpdateNportNetlistTemplate(placed, &data);
    EXPECT_EQ(placed->GetProps().Size(), props);
    EXPECT_EQ(placed->GetProps().Find(AString(L"TarvicNetlist"))->GetText(),
              AString(L"S@ID %0 %1 FQMODEL=\"@Data\\\" Zo=50"));
}

// The two counters separate the effects of an edit: a port among the edited components invalidates
// the solutions, while other components alone do nothing here.
TEST_F(ProductDesignTest, PropertyEditsOfComponentsAreLeftToTheirNotifications)
{
    // Per edit: the invalidations of the solutions and whether the setups' output catalogues
    // were dropped (the best solved variations selected anew).
    PlacePort(L"P1", L"1");
    design->GetSchematic().AddComponent(AString(L"R1"));
    AddSetup<CLNASetup>(design, instance, L"LNA1");
    OrvelSimSolutionMgr* solutions = design->GetSolutionMgr();
    // The one host-side setup; each time the output catalogues are dropped its counter goes up by
    // one.
    const OrvelSimulationSetup* host = solutions->GetSimulationSetups().front();
    struct Case {
        const char* what;
        std::vector<const wchar_t*> servers;  // null: not a property-change command
        // One per command, not per component: the row with R1 and P1 still expects 1.
        int invalidations;
        int selections;
    };
    const Case cases[] = {
        {"a component only", {L"R1"}, 0, 0},
        {"a port", {L"P1"}, 1, 1},
        {"a port with a component", {L"R1", L"P1"}, 1, 1},
        {"no component (the design's own properties)", {}, 0, 1},
    };
    for (const Case& c : cases) {
        std::vector<PropChangeCommand::Server> servers;
        for (const wchar_t* id : c.servers) {
            // One entry per component with a single change, the deletion of "note". What counts is
            // which component is edited, not which property.
            servers.emplace_back();
            servers.back().component = design->GetSchematic().FindComponent(AString(id));
            servers.back().changes.emplace_back(AString(L"note"), nullptr, PropChange::kDeleted);
        }
        // The counters keep running over the cases and may have moved during the preparation, so
        // differences are compared.
        const int invalidated = solutions->GetInvalidationCount();
        const int selected = host->GetCatalogRemovalCount();
        EXPECT_TRUE(design->ExecCommand(new PropChangeCommand(&project, instance, instance, std::move(servers))));
        EXPECT_EQ(solutions->GetInvalidationCount() - invalidated, c.invalidations) << c.what;
        EXPECT_EQ(host->GetCatalogRemovalCount() - selected, c.selections) << c.what;
    }
    // Any other command (a change of project variables): the best variations only.
    const int selected = host->GetCatalogRemovalCount();
    // Without a command there is no component to look at, and this is treated like a change
    // outside the schematic.
    design->OnPropertyChange(nullptr, instance);
    EXPECT_EQ(host->GetCatalogRemovalCount(), selected + 1);
}

}  // namespace
