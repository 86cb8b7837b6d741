// The circuit design base's last duties: its answers on definitions and setup capabilities,
// the design's results folder when it goes, and its windows when a design is removed from
// its project or the project closes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <unistd.h>

#include "module/CSCircuitItem.h"
#include "module/OrvelSimDesign.h"
#include "module/OrvelSimDesignInstance.h"
#include "platform/host/design/Desktop.h"
#include "platform/host/design/NetlistViewer.h"
#include "platform/host/design/ProjectTree.h"

namespace fs = std::filesystem;

namespace {

// The circuit base with nothing of the product's.
class PlainCircuit : public CCSCircuit {
public:
    PlainCircuit(IProject* project) : CCSCircuit(nullptr, project, L"Plain") {}
    void LoadDesignBitmaps() override {}
    CSubstrateDef* NewSubstrateDefinition(IDesignInstance*, const AString&) override { return nullptr; }
};

// A project in a fresh folder, holding its designs as the host does.
class DesignDutiesTest : public ::testing::Test {
protected:
    DesignDutiesTest()
    {
        folder = fs::temp_directory_path() / fs::path("tarvic-duties-" + std::to_string(::getpid()) + "-" +
                                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder);
        fs::create_directories(folder / "p.results");
        project = std::make_unique<CProject>(L"P");
        project->SetFileName(LongFileName(AString::FromUTF8((folder / "p.tvproj").string())));
        desktop.GetProjectTree()->InsertItem(project.get(), nullptr);
    }
    ~DesignDutiesTest() override
    {
        project.reset();
        fs::remove_all(folder);
    }
    COrvelSimDesign* Add(const wchar_t* name)
    {
        auto* d = new COrvelSimDesign(nullptr, project.get(), name, false);
        d->SetDesktop(&desktop);
        project->AddDesign(d);
        auto* i = d->CreateDesignInstance(nullptr, nullptr, 0, 0);
        auto* item = static_cast<IItem*>(i->GetInterface(kIDesignInstanceItemId));
        if (desktop.GetProjectTree()->InsertItem(item, project.get())) item->OnInsertItem();
        return d;
    }
    CNetlistViewer* OpenViewer(COrvelSimDesign* d)
    {
        auto* item = dynamic_cast<CCSCircuitItem*>(d->GetDesignInstances().front().get());
        CNetlistViewer* viewer = item ? item->GetNetlistViewer(-1) : nullptr;
        if (viewer) viewer->ShowForInstance(item);
        return viewer;
    }

    fs::path folder;
    CDesktop desktop;
    std::unique_ptr<CProject> project;
};

}  // namespace

// The capability masks by setup kind and the definition kinds whose change clears the undo
// history; the product design keeps its own capability answer.
TEST_F(DesignDutiesTest, CapabilitiesAndUndoClearingFollowTheirTables)
{
    PlainCircuit base(project.get());
    COrvelSimDesign* product = Add(L"Amp");
    const struct {
        int kind;
        int base;
        int product;
    } capabilities[] = {{1, 0x218, 0x218}, {5, 0x218, 0x218}, {2, 0x21F, 0x21D},
                        {0, 0x21D, 0x21D}, {3, 0x21D, 0x21D}, {7, 0x21D, 0x21D}};
    for (const auto& c : capabilities) {
        SCOPED_TRACE(c.kind);
        EXPECT_EQ(static_cast<DesignBase&>(base).GetSetupCapabilities(c.kind), c.base);
        EXPECT_EQ(static_cast<DesignBase*>(product)->GetSetupCapabilities(c.kind), c.product);
    }
    for (int kind : {0, 1, 2, 8}) {
        SCOPED_TRACE(kind);
        for (bool flag : {false, true}) {
            EXPECT_EQ(static_cast<DesignBase&>(base).WillDefChangeClearUndo(kind, AString(L"copper"), flag), kind == 1);
            EXPECT_EQ(product->WillDefChangeClearUndo(kind, AString(L"copper"), flag), kind == 1);
        }
    }
}

// A design's empty folder in the results folder goes with the design; one with files stays, as
// does a folder of the same name elsewhere; the working directory is never changed.
TEST_F(DesignDutiesTest, AnEmptyResultsFolderGoesWithItsDesignOneWithFilesStays)
{
    const fs::path results = folder / "p.results";
    Add(L"Empty");
    Add(L"Kept");
    Add(L"Slash/Name");
    fs::create_directories(results / "Empty");
    fs::create_directories(results / "Kept");
    std::ofstream(results / "Kept" / "DV1.sdf") << "data";
    fs::create_directories(results / "Slash_Name" / "inner");
    fs::create_directories(folder / "Empty");
    const fs::path before = fs::current_path();

    project.reset();
    EXPECT_EQ(fs::current_path(), before);
    EXPECT_FALSE(fs::exists(results / "Empty"));
    EXPECT_TRUE(fs::exists(results / "Kept" / "DV1.sdf"));
    EXPECT_TRUE(fs::exists(results / "Slash_Name" / "inner")) << "a folder holding a folder is not empty";
    EXPECT_TRUE(fs::exists(results));
    EXPECT_TRUE(fs::exists(folder / "Empty"));
}

// Removing a design closes the windows of every design of the project first; closing the
// project closes an open netlist viewer.
TEST_F(DesignDutiesTest, RemovingADesignAndClosingTheProjectCloseTheWindows)
{
    COrvelSimDesign* amp = Add(L"Amp");
    COrvelSimDesign* filter = Add(L"Filter");
    CNetlistViewer* viewer = OpenViewer(amp);
    ASSERT_NE(viewer, nullptr);
    ASSERT_TRUE(viewer->IsOpen());
    IDesign* const removed = filter;  // taken while the design is there: it goes with the removal
    EXPECT_TRUE(project->RemoveDesign(removed));
    EXPECT_FALSE(viewer->IsOpen());
    EXPECT_EQ(project->GetDesigns().size(), 1u);
    EXPECT_FALSE(project->RemoveDesign(removed));

    viewer->ShowForInstance(amp->GetDesignInstances().front().get());
    const size_t closed = desktop.GetClosedWindows().size();
    project.reset();
    ASSERT_EQ(desktop.GetClosedWindows().size(), closed + 1);
    EXPECT_EQ(desktop.GetClosedWindows().back(), AString(L"netlist of Amp"));
}
