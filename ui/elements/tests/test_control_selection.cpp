// The selection dialogs of the blocks component properties name, and the column names of a
// vendor component's model list.
#include <gtest/gtest.h>

#include "module/CSDataBlockMgr.h"
#include "module/OrvelSimDesign.h"
#include "module/OrvelSimDesignInstance.h"
#include "platform/host/design/Desktop.h"
#include "platform/host/design/ProjectTree.h"
#include "platform/mfc/ModuleState.h"
#include "platform/mfc/UiDriver.h"
#include "resources/FactoryResources.h"
#include "substrate/SubstrateDef.h"
#include "ui/elements/ControlSelectionDlg.h"
#include "ui/elements/VendorCompClient.h"

#include <functional>
#include <memory>

namespace {

// Plays the user: `act` works the dialog, which then ends with OK unless it has ended.
struct Driver : IUiDriver {
    // The default does nothing, so a test that needs no more than OK can leave it alone; an empty
    // function would throw when called.
    std::function<void(CDialog&)> act = [](CDialog&) {};
    std::vector<AString> listed;
    void RunDialog(CDialog& dlg) override
    {
        act(dlg);
        // The list is read after `act` and before OK, so `listed` shows what a click on Remove or
        // Clone did to it, not what the dialog opened with.
        if (auto* list = dynamic_cast<CComboBox*>(dlg.GetDlgItem(1006))) listed = list->Items();
        if (!dlg.HasEnded()) dlg.ClickButton(IDOK);
    }
};

class SelectionTest : public ::testing::Test {
protected:
    SelectionTest() : project(L"P")
    {
        desktop.GetProjectTree()->InsertItem(&project, nullptr);
        parent = Make(L"Top");
        child = Make(L"Sub");
        // This link is what lets a dialog opened on the child list the parent's blocks too.
        child->SetParentDesign(parent);
        previous = AfxSetUiDriver(&driver);
    }
    ~SelectionTest() override
    {
        // The host holds a pointer to the `driver` member, so the former driver goes back before
        // the members are destroyed.
        AfxSetUiDriver(previous);
        designs.clear();
    }
    COrvelSimDesign* Make(const wchar_t* name)
    {
        designs.push_back(std::make_unique<COrvelSimDesign>(nullptr, &project, name, false));
        designs.back()->SetDesktop(&desktop);
        // Add hands the first instance of the design to the block manager, so each design needs
        // one before a block is added.
        designs.back()->CreateDesignInstance(nullptr, nullptr, 0, 0);
        return designs.back().get();
    }
    void Add(COrvelSimDesign* d, const wchar_t* name)
    {
        // Nothing in the test deletes the block; it is handed to the design's manager. Add returns
        // void because ASSERT_TRUE can leave just a void function.
        auto* s = new CSubstrateDef(d);
        s->SetName(name);
        ASSERT_TRUE(d->GetDataBlockMgr()->AddDataBlock(d->GetDesignInstances().front().get(), s));
    }

    // The dialogs' templates are the module's.
    AFX_MODULE_STATE state{L"Tarvic", nullptr, &tarvic_res::ModuleResourceTable(), nullptr, false};
    // Declared ahead of the desktop, project and designs, so the module state is current before
    // they are built and, members being destroyed in reverse order, until they are gone.
    AFX_MAINTAIN_STATE2 current{&state};
    CDesktop desktop;
    CProject project;
    // The vector owns the designs through pointers, so `parent` and `child` stay valid when it
    // grows.
    std::vector<std::unique_ptr<COrvelSimDesign>> designs;
    COrvelSimDesign* parent;
    COrvelSimDesign* child;
    Driver driver;
    IUiDriver* previous;
};

TEST_F(SelectionTest, ListsOwnBlocksFirstAndHidesTheParentsOfTheSameName)
{
    Add(parent, L"Alumina");
    Add(parent, L"FR4");
    Add(child, L"fr4");
    CSubCTEx empty(child, AString(), nullptr);
    ASSERT_EQ(empty.DoModal(), IDOK);
    // The child's fr4 comes first. Of the parent's two blocks FR4 equals it but for case and is
    // left out, which leaves Alumina as the last entry.
    EXPECT_EQ(driver.listed, (std::vector<AString>{L"fr4", L"Alumina"}));
    EXPECT_EQ(empty.GetSelectedName(), AString(L"Alumina"));  // an empty name selects the last

    CSubCTEx named(child, AString(L"FR4"), nullptr);
    ASSERT_EQ(named.DoModal(), IDOK);
    EXPECT_EQ(named.GetSelectedName(), AString(L"fr4"));  // matched without case

    // Remove takes the selected block out (undoably) and selects the last one left; clone
    // keeps the cloned name selected and lists the copy.
    driver.act = [](CDialog& d) { d.ClickButton(CSubCTEx::IDC_REMOVE); };
    CSubCTEx remove(child, AString(L"fr4"), nullptr);
    ASSERT_EQ(remove.DoModal(), IDOK);
    // With the child's fr4 gone nothing hides the parent's FR4 any more, so it appears after
    // Alumina. The removal outlasts the dialog: the clone step below starts from this list.
    EXPECT_EQ(driver.listed, (std::vector<AString>{L"Alumina", L"FR4"}));
    EXPECT_EQ(remove.GetSelectedName(), AString(L"FR4"));
    // The parent's FR4 does not answer this lookup on the child.
    EXPECT_EQ(child->FindSubstrateDef(L"fr4"), nullptr);
    driver.act = [](CDialog& d) { d.ClickButton(CSubCTEx::IDC_CLONE); };
    // Alumina is the parent's block although the dialog is opened on the child, so the copy, named
    // with a 1 added, must turn up in the parent.
    CSubCTEx clone(child, AString(L"Alumina"), nullptr);
    ASSERT_EQ(clone.DoModal(), IDOK);
    EXPECT_EQ(clone.GetSelectedName(), AString(L"Alumina"));
    EXPECT_EQ(driver.listed, (std::vector<AString>{L"Alumina", L"FR4", L"Alumina1"}));
    EXPECT_NE(parent->FindSubstrateDef(L"Alumina1"), nullptr);  // in the design that holds it

    // Close keeps the name the dialog opened with.
    driver.act = [](CDialog& d) { d.ClickButton(IDCANCEL); };
    CSubCTEx closed(child, AString(L"Alumina"), nullptr);
    EXPECT_EQ(closed.DoModal(), IDCANCEL);
    EXPECT_EQ(closed.GetSelectedName(), AString(L"Alumina"));
}

TEST_F(SelectionTest, NoiseDevicesListNothingAndAddLeavesItSo)
{
    // A substrate in the parent must not show up in the list of noise devices.
    Add(parent, L"FR4");
    driver.act = [](CDialog& d) { d.ClickButton(CNoiseCTEx::IDC_ADD); };
    CNoiseCTEx noise(child, AString(), nullptr);
    ASSERT_EQ(noise.DoModal(), IDOK);
    EXPECT_TRUE(driver.listed.empty());
    EXPECT_EQ(noise.GetSelectedName(), AString());
}

TEST(VendorComponent, ModelColumnsAreTheHeaderFields)
{
    // The text up to the first semicolon is the header. Its first field becomes "Model" whatever
    // it says, and the others lose the blanks around them: " C " gives "C".
    EXPECT_EQ(CVendorCompClient::GetModelColumns(L"\"model name\", C ,Tolerance;GRM1,10pF,5%;GRM2,22pF,5%"),
              (std::vector<AString>{L"Model", L"C", L"Tolerance"}));
    // Without a semicolon there is no header to split off, so even a lone "Model" gives no
    // columns.
    EXPECT_EQ(CVendorCompClient::GetModelColumns(L"Model"), std::vector<AString>{});
    CVendorCompClient client(nullptr, nullptr);
    EXPECT_EQ(client.OnClickButton(nullptr), nullptr);
    ButtonProp button(L"VComp", nullptr);
    // The text is filled first so that the check below proves it was cleared and not just empty
    // from the start.
    button.SetExtraText(L"old");
    client.PrepareToWriteButtonProp(&button);
    EXPECT_EQ(button.GetExtraText(), AString());
}

}  // namespace
