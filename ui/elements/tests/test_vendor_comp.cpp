// A vendor component's model choice: the model list dialog and the "Choose Model" button
// that writes the chosen model into the component's properties as one undoable change.
#include <gtest/gtest.h>

#include "module/OrvelSimDesign.h"
#include "platform/host/design/DesignInstance.h"
#include "platform/host/design/Project.h"
#include "platform/host/schematic/Schematic.h"
#include "platform/mfc/ModuleState.h"
#include "resources/FactoryResources.h"
#include "ui/elements/VendorCompClient.h"
#include "ui/elements/VendorCompDlg.h"

#include <functional>
#include <memory>

namespace {

// Plays the user's part while a dialog runs: act works on the open dialog, then the button whose
// id is in result is pressed. A dialog of another type fails the assertion, which returns from
// RunDialog before act is called.
struct Driver : IUiDriver {
    std::function<void(CVendorCompDlg&)> act;
    int result = IDOK;
    void RunDialog(CDialog& dlg) override
    {
        auto* list = dynamic_cast<CVendorCompDlg*>(&dlg);
        ASSERT_NE(list, nullptr);
        if (act) act(*list);
        dlg.ClickButton(result);
        // If the button press did not close the dialog, it is ended here so that DoModal can
        // return to the test.
        if (!dlg.HasEnded()) dlg.EndDialog(IDCANCEL);
    }
};

// Members are built in declaration order, whatever the initializer list says: the module state is
// current before the project and design exist, and the design is built after the project it points
// to.
class VendorTest : public ::testing::Test {
protected:
    VendorTest() : project(L"P"), design(nullptr, &project, L"D1", false), def(L"GRM_cap", {L"1", L"2"})
    {
        instance = new DesignInstanceBase(&design);
        design.AddDesignInstance(instance);
        // The title is quoted and the rows end in a mix of line breaks, so the parser meets both
        // forms. Counted from 0, GRM2 is row 1; GRM3 stops before its tolerance.
        def.GetDefaultProps().AddText(L"ModelList",
                                      L"\"Model Name\",C,Tolerance;\r\nGRM1,1pF,5%;\r\nGRM2,10pF,10%;\nGRM3,22pF;");
        cap = design.GetSchematic().AddComponent(L"C1", &def);
        // These two values match the GRM2 row, but no tolerance is set, which is the state that
        // undo has to bring back.
        cap->GetProps().AddText(L"Model", L"GRM2");
        cap->GetProps().AddValue(L"C", L"10pF");
        previous = AfxSetUiDriver(&driver);
    }
    // Runs before the members are destroyed, so the dialog code never keeps a pointer to a driver
    // that is gone.
    ~VendorTest() override { AfxSetUiDriver(previous); }

    AFX_MODULE_STATE state{L"Tarvic", nullptr, &tarvic_res::ModuleResourceTable(), nullptr, false};
    AFX_MAINTAIN_STATE2 current{&state};
    CProject project;
    COrvelSimDesign design;
    DesignInstanceBase* instance;
    CComponentDef def;
    CComponent* cap;
    Driver driver;
    IUiDriver* previous;
};

// Gives an empty string for a missing property, for one without a variable and for one without the
// attribute, so an empty result in a test covers all three.
AString Tolerance(const Property* p)
{
    const OptiVariable* v = p ? p->GetOptiVariable() : nullptr;
    const VariableAttributes* a = v ? v->GetAttributes(4) : nullptr;
    return a ? a->GetAttributeValue(1) : AString();
}

TEST_F(VendorTest, ListShowsTheModelsAndSelectsTheCurrentOne)
{
    struct Case {
        const wchar_t* current;
        int selected;
    };
    // An empty current model selects the first row, while an unknown one selects none. The match
    // respects case, so "grm3" does not find GRM3.
    const Case cases[] = {{L"GRM3", 2}, {L"", 0}, {L"grm3", -1}, {L"none", -1}};
    // The rows are uneven on purpose of the checks below: GRM1 has a fourth field with no column,
    // GRM2 has just its name, and GRM3 has no closing ";".
    const AString list = L"Model,C,Tolerance;\r\nGRM1,1pF,5%,extra;\nGRM2;\nGRM3,22pF,1%";
    for (const Case& c : cases) {
        CVendorCompDlg dlg(nullptr, list, {L"Model", L"C", L"Tolerance"}, c.current);
        driver.act = [&c](CVendorCompDlg& d) {
            CBrevixGrid& g = d.GetGrid();
            ASSERT_EQ(g.GetColumnCount(), 3);
            EXPECT_EQ(g.GetColumnTitle(1), AString(L"C"));
            ASSERT_EQ(g.GetRowCount(), 3);
            EXPECT_EQ(g.GetCellText(0, 0), AString(L"GRM1"));  // no line break before it
            EXPECT_EQ(g.GetCellText(1, 1), AString());          // missing fields stay empty
            EXPECT_EQ(g.GetCellText(2, 2), AString(L"1%"));
            EXPECT_TRUE(g.IsReadOnly());
            EXPECT_EQ(g.GetColumnWidth(0), 5 * 7 + 10);  // "Model"
            EXPECT_EQ(g.GetSelectedRow(), c.selected) << c.current;
        };
        ASSERT_EQ(dlg.DoModal(), IDOK);
        // Row 2 gives "GRM3". With no selected row, OK still closes the dialog but the chosen
        // value is empty.
        const AString first = c.selected < 0 ? AString() : AString::Format(L"GRM%d", c.selected + 1);
        EXPECT_EQ(dlg.GetChosenValue(0), first);
    }
    // Resized, the grid fills the dialog and OK stays centred at the bottom.
    {
        CVendorCompDlg dlg(nullptr, list, {L"Model"}, L"");
        driver.act = [](CVendorCompDlg& d) {
            ASSERT_TRUE(d.ResizeTo(500, 400));
            CRect ok, grid;
            d.GetDlgItem(IDOK)->GetWindowRect(&ok);
            // Both rectangles arrive in screen coordinates and must be made relative to the dialog
            // before they are compared with its size.
            d.ScreenToClient(&ok);
            d.GetGrid().GetWindowRect(&grid);
            d.ScreenToClient(&grid);
            const CSize size = d.GetSize();
            // Equal margins mean left = cx - right, so the two edges add up to the width.
            EXPECT_EQ(ok.left + ok.right, size.cx);
            EXPECT_EQ(ok.bottom, size.cy - 7);
            EXPECT_EQ(grid.right, size.cx - 7);
            EXPECT_EQ(grid.bottom, ok.top - 7);
        };
        dlg.DoModal();
    }
    // Without ";" there are no columns and nothing is chosen.
    CVendorCompDlg none(nullptr, L"Model", {}, L"");
    // Without this the resize steps of the block above would run on this dialog too.
    driver.act = nullptr;
    EXPECT_EQ(none.DoModal(), IDOK);
    EXPECT_TRUE(none.GetChosenValues().empty());
}

TEST_F(VendorTest, ChoosingAModelChangesThePropertiesAsOneUndoableStep)
{
    CVendorCompClient client(&design, cap);
    // Opens on the component's current model; the user picks the first one.
    driver.act = [](CVendorCompDlg& d) {
        EXPECT_EQ(d.GetGrid().GetSelectedRow(), 1);
        // Row 0, column 1: a click in any column but the first must also select the row.
        d.GetGrid().ClickCell(0, 1);
    };
    const size_t undo = design.GetCommandProcessor().GetUndoCount();
    EXPECT_EQ(client.OnClickButton(nullptr), nullptr);
    EXPECT_EQ(cap->GetProps().Find(L"Model")->GetText(), AString(L"GRM1"));
    EXPECT_EQ(cap->GetProps().Find(L"C")->GetText(), AString(L"1pF"));
    EXPECT_EQ(Tolerance(cap->GetProps().Find(L"C")), AString(L"5%"));
    // The tolerance column ends up as an attribute of C and must not create a property of its own.
    EXPECT_EQ(cap->GetProps().Find(L"Tolerance"), nullptr);
    EXPECT_EQ(design.GetCommandProcessor().GetUndoCount(), undo + 1);
    ASSERT_TRUE(design.Undo());
    EXPECT_EQ(cap->GetProps().Find(L"Model")->GetText(), AString(L"GRM2"));
    EXPECT_EQ(cap->GetProps().Find(L"C")->GetText(), AString(L"10pF"));
    EXPECT_EQ(Tolerance(cap->GetProps().Find(L"C")), AString());

    // Cancel changes nothing; a client without a design shows nothing.
    driver.result = IDCANCEL;
    // The earlier act still runs, so GRM1 is picked again and then cancelled. Its check for row 1
    // also shows that undo restored GRM2.
    EXPECT_EQ(client.OnClickButton(nullptr), nullptr);
    EXPECT_EQ(cap->GetProps().Find(L"C")->GetText(), AString(L"10pF"));
    CVendorCompClient bare(nullptr, cap);
    driver.act = [](CVendorCompDlg&) { ADD_FAILURE() << "no dialog without a design"; };
    bare.OnClickButton(nullptr);
    // Undo took back the one step, so the count equals the starting value, and neither the
    // cancelled nor the design-less click added to it.
    EXPECT_EQ(design.GetCommandProcessor().GetUndoCount(), undo);
}

TEST(VendorModel, ToleranceFollowsOnlyCLOrRValuesOfVariableProperties)
{
    PropList props;
    props.AddValue(L"L", L"1nH");
    props.AddText(L"R", L"50");
    props.AddText(L"Tolerance", L"old");
    props.AddValue(L"W", L"1mm");
    struct Case {
        std::vector<AString> columns;
        std::vector<AString> chosen;
        const wchar_t* prop;
        const wchar_t* text;
        const wchar_t* tolerance;
        size_t changes;
    };
    // The cases share props and run in order: the last one expects the 3% that the first one
    // stored on L. Column "l" finds property L, so names match without regard to case.
    const Case cases[] = {
        {{L"l", L"Tolerance"}, {L"2nH", L"3%"}, L"L", L"2nH", L"3%", 1},
        {{L"R", L"Tolerance"}, {L"75", L"1%"}, L"R", L"75", L"", 1},  // a text property: no tolerance
        {{L"W", L"Tolerance"}, {L"2mm", L"new"}, L"Tolerance", L"new", L"", 2},  // an ordinary column
        {{L"L", L"Tolerance"}, {}, L"L", L"", L"3%", 1},                  // no row chosen: emptied
    };
    for (const Case& c : cases) {
        const std::vector<PropChange> changes = CVendorCompClient::ApplyModel(props, c.columns, c.chosen);
        EXPECT_EQ(changes.size(), c.changes) << c.prop;
        EXPECT_EQ(props.Find(c.prop)->GetText(), AString(c.text)) << c.prop;
        EXPECT_EQ(Tolerance(props.Find(c.prop)), AString(c.tolerance)) << c.prop;
    }
}

}  // namespace
