// The selection dialogs: the dielectric's source (a stackup layer or a project material)
// opened from a dielectric page, its owner-drawn stackup list, and the stackup-layer
// dialog of the metal page with its rows, kind filter and "Unselect".
#include "substrate/tests/substrate_dialog_bench.h"

#include "platform/host/core/Assert.h"
#include "substrate/DielecDlg.h"
#include "substrate/SubstrateLayerSelect.h"
#include "substrate/SubstrateSelect.h"

namespace {

// Linear search that answers the first record of a dialog template, or null when no such dialog
// was opened. Callers therefore assert on the pointer before they read through it, and they use it
// while the driver that holds the records is still alive.
const UiDialogRecord* FindRecord(const CScriptedUiDriver& driver, UINT id)
{
    for (const UiDialogRecord& r : driver.Records())
        if (r.templateId == id) return &r;
    return nullptr;
}

// Gives the tests direct access to the layout's layer table, so that they can change the stackup
// before a dialog reads it.
CLayoutLayers& Layers(Bench& b) { return *dynamic_cast<DesignInstanceBase*>(b.instance)->GetLayout().GetLayers(); }

}  // namespace

TEST(SubstrateSelect, ChoosingADielectricsSource)
{
    // A recorded message box is compared as one string: the icon flag in decimal, a colon, then
    // the text. The prefix built here is shared by the expected refusals.
    const std::string exclamation = std::to_string(MB_ICONEXCLAMATION) + ":";
    struct Case {
        const char* what;
        std::vector<std::string> scripts;  // the substrate dialog's, then the selection's ...
        const char* reference;             // in the block after OK
        std::vector<std::string> boxes;
        int selectResult;
    };
    // In the expected references kind 1 names a stackup layer, 2 a project material and 0 nothing.
    // A refused OK leaves the selection dialog open, so those scripts need a final "click 2" to
    // leave it and end with IDCANCEL. The copper case presses OK in the selection once and yet
    // expects two boxes: the material is refused by name, its name is emptied, and the empty name
    // is then reported as well.
    const Case cases[] = {
        {"the one dielectric layer, preselected", {"click 3055; click 1", "dialog 3040: click 1"},
         "DielectricRef(1, 'Core')", {}, IDOK},
        {"none and no material name", {"click 3055; click 1", "dialog 3040: select 3109=none; click 1; click 2"},
         "DielectricRef(0, '')", {exclamation + Message(38590)}, IDCANCEL},
        {"a project material with a permittivity",
         {"click 3055; click 1", "dialog 3040: click 3111; click 1", "dialog 30130: select 30131=FR4; click 1"},
         "DielectricRef(2, 'FR4')", {}, IDOK},
        {"a material without permittivity is refused and emptied",
         {"click 3055; click 1", "dialog 3040: click 3111; click 1; click 2",
          "dialog 30130: text 30131=copper; click 1"},
         "DielectricRef(0, '')", {exclamation + Message(38589, "copper"), exclamation + Message(38590)}, IDCANCEL},
        {"a typed name the project lacks", {"click 3055; click 1", "dialog 3040: select 3109=none; text 3110=Nope; click 1; click 2"},
         "DielectricRef(0, '')", {exclamation + Message(38589, "Nope")}, IDCANCEL},
        {"cancelled", {"click 3055; click 1", "dialog 3040: click 2"}, "DielectricRef(0, '')", {}, IDCANCEL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets its own bench, because OK in the substrate dialog writes the chosen
        // reference into the block and would otherwise leak into the next case.
        Bench b;
        // The material has a conductivity but no permittivity, which is what the refusal case
        // depends on. It also serves as the make-up of the layer added next.
        b.project.GetMaterialManager()->AddMaterial(AString(L"copper"), {{AString(L"conductivity"), 5.8e7}});
        AddStackupLayer(b, L"Top", 0, 0, 1, {{L"copper", L"35um"}});  // no dielectric: not offered
        CScriptedUiDriver driver;
        for (const std::string& s : c.scripts) ASSERT_TRUE(driver.AddScript(AString::FromUTF8(s)));
        {
            CScopedUiDriver scope(&driver);
            // Edit is expected to succeed even where the selection is cancelled, since the first
            // script still closes the outer dialog with OK.
            EXPECT_TRUE(b.sub->Edit(b.instance));
        }
        EXPECT_NE(b.Text().find(c.reference), std::string::npos) << b.Text();
        EXPECT_EQ(b.Boxes(), c.boxes);
        const UiDialogRecord* r = FindRecord(driver, CSubstrateSelect::IDD);
        // An assertion rather than an expectation, because the lines below read through the
        // pointer.
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->result, c.selectResult);
        EXPECT_EQ(r->title, L"Select Dielectric");
        EXPECT_EQ(r->lists.at(CSubstrateSelect::IDC_STACKUP), (std::vector<AString>{L"none", L"Core"}));
        // The texts and enabled states describe the dialog as it opened: "Core" is expected even
        // in the cases whose script then selects "none". The result checked above is the final
        // one.
        EXPECT_EQ(r->texts.at(CSubstrateSelect::IDC_STACKUP), L"Core");
        // While a layer is preselected the material name cannot be edited; the test without
        // dielectric layers checks the opposite state.
        EXPECT_FALSE(r->enabled.at(CSubstrateSelect::IDC_MATERIAL));
        EXPECT_TRUE(r->errors.empty());
    }

    // The page shows the layer reference and its values.
    Bench b;
    CScriptedUiDriver driver;
    // Here the script answers just the nested selection. The substrate dialog is driven by the
    // callback, so that its page can be inspected between the choice and the closing.
    ASSERT_TRUE(driver.AddScript(AString(L"dialog 3040: click 1")));
    ASSERT_FALSE(EditWith(b, [&](CSubstrateDefDlg& d) {
        CScopedUiDriver scope(&driver);
        CDielecBaseDlg& page = *d.GetCurrentDielectricPage();
        EXPECT_TRUE(page.ClickButton(3055));
        EXPECT_EQ(page.GetDlgItemText(3186), L"Layer reference: Core");
        EXPECT_EQ(page.GetDlgItemText(3047), L"4.4");
        EXPECT_TRUE(page.GetDlgItem(3056)->IsWindowEnabled());
        // Cancelling is what makes EditWith answer false, as the assertion around it demands.
        d.ClickButton(IDCANCEL);
    }));
}

TEST(SubstrateSelect, WithoutDielectricLayersOnlyNoneIsOffered)
{
    Bench b;
    // Removes the bench's one dielectric layer, so the list has nothing to offer but "none" and
    // the material field is usable from the start.
    Layers(b).Remove(AString(L"Core"));
    CScriptedUiDriver driver;
    ASSERT_TRUE(driver.AddScript(AString(L"click 3055; click 1")));
    // The name is typed in lower case on purpose. The reference expected below is 'Foam', so the
    // lookup ignores case and the project's own spelling is stored.
    ASSERT_TRUE(driver.AddScript(AString(L"dialog 3040: text 3110=foam; click 1")));
    CScopedUiDriver scope(&driver);
    EXPECT_TRUE(b.sub->Edit(b.instance));
    const UiDialogRecord* r = FindRecord(driver, CSubstrateSelect::IDD);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->lists.at(CSubstrateSelect::IDC_STACKUP), (std::vector<AString>{L"none"}));
    EXPECT_TRUE(r->enabled.at(CSubstrateSelect::IDC_MATERIAL));
    EXPECT_NE(b.Text().find("DielectricRef(2, 'Foam')"), std::string::npos) << b.Text();
}

TEST(SubstrateSelect, StackupItemsAreDrawnWithTheirFillPatterns)
{
    Bench b;
    Layers(b).Remove(AString(L"Core"));
    // One layer for each pattern code, named after it. With "Core" removed and "none" at index 0,
    // the layer of code n stands at list index n + 1, which gives the 10 entries asserted below.
    for (int code = 0; code <= 8; ++code)
        AddStackupLayer(b, AString::Format(L"L%d", code).c_str(), 1, 1, code, {{L"FR4", L"1mm"}});
    struct Swatch {
        CBrush::Style style;
        int hatch;
    };
    // Indexed by pattern code. Code 8 is expected to give the same hollow swatch as code 0.
    const Swatch swatches[] = {{CBrush::Hollow, 0},          {CBrush::Solid, 0},         {CBrush::Hatched, HS_BDIAGONAL},
                               {CBrush::Hatched, HS_CROSS},  {CBrush::Hatched, HS_DIAGCROSS},
                               {CBrush::Hatched, HS_FDIAGONAL}, {CBrush::Hatched, HS_HORIZONTAL},
                               {CBrush::Hatched, HS_VERTICAL}, {CBrush::Hollow, 0}};
    ASSERT_FALSE(EditWith(b, [&](CSubstrateDefDlg& d) {
        CFunctionUiDriver drawing([&](CDialog& dlg) {
            // The cast to a reference throws if some other dialog is opened, so the drawing checks
            // cannot run on the wrong one.
            auto& select = dynamic_cast<CSubstrateSelect&>(dlg);
            ASSERT_EQ(select.StackupCombo().GetCount(), 10);
            // Calls the owner-draw handler directly with a hand-made item and returns what it
            // drew. Each call has its own device context, so the records of one item do not mix
            // with those of another.
            auto draw = [&](int id, int item, bool selected) {
                CDC dc;
                DRAWITEMSTRUCT dis;
                dis.CtlType = ODT_COMBOBOX;
                dis.CtlID = static_cast<UINT>(id);
                dis.itemID = static_cast<UINT>(item);
                dis.itemState = selected ? ODS_SELECTED : 0;
                dis.hDC = &dc;
                // The item starts at y = 40 rather than 0, so drawing that ignored the top of the
                // item rectangle would show up in the coordinates below.
                dis.rcItem = CRect(0, 40, 200, 60);
                select.OnDrawItem(id, &dis);
                return dc.GetRecords();
            };
            for (int code = 0; code <= 8; ++code) {
                SCOPED_TRACE(code);
                const auto r = draw(CSubstrateSelect::IDC_STACKUP, code + 1, false);
                // The order matters as well as the count: background, swatch frame, swatch
                // filling, then text. The size is asserted first because the records are then
                // indexed.
                ASSERT_EQ(r.size(), 4u);
                EXPECT_EQ(r[0].kind, DrawRecord::FillSolid);
                EXPECT_EQ(r[0].rect, CRect(0, 40, 200, 60));
                EXPECT_EQ(r[0].color, GetSysColor(COLOR_WINDOW));
                EXPECT_EQ(r[1].kind, DrawRecord::Rectangle);
                EXPECT_EQ(r[1].rect, CRect(5, 42, 65, 58));
                EXPECT_EQ(r[1].penColor, GetSysColor(COLOR_WINDOWTEXT));
                EXPECT_EQ(r[1].penWidth, 1);
                EXPECT_EQ(r[1].brushStyle, CBrush::Hollow);
                EXPECT_EQ(r[2].kind, DrawRecord::FillBrush);
                // One pixel inside the frame on every side, from (5, 42, 65, 58) to (6, 43, 64,
                // 57), so the filling leaves the frame visible.
                EXPECT_EQ(r[2].rect, CRect(6, 43, 64, 57));
                EXPECT_EQ(r[2].brushStyle, swatches[code].style);
                EXPECT_EQ(r[2].hatch, swatches[code].hatch);
                // A hollow brush paints nothing, so its colour is left unchecked.
                if (swatches[code].style != CBrush::Hollow) {
                    EXPECT_EQ(r[2].brushColor, RGB(10, 20, 30));
                }
                EXPECT_EQ(r[3].kind, DrawRecord::Text);
                // The text begins 12 pixels right of the swatch: 65 + 12 = 77. For "none", which
                // has no swatch, the same gap counts from the item's left edge and gives 12.
                EXPECT_EQ(r[3].at, CPoint(77, 42));
                EXPECT_EQ(r[3].text, AString::Format(L"L%d", code));
                EXPECT_EQ(r[3].color, GetSysColor(COLOR_WINDOWTEXT));
            }
            // "none": no swatch; the selected colours; other controls and items past the
            // list draw nothing of their own.
            auto none = draw(CSubstrateSelect::IDC_STACKUP, 0, true);
            ASSERT_EQ(none.size(), 2u);
            EXPECT_EQ(none[0].color, GetSysColor(COLOR_HIGHLIGHT));
            EXPECT_EQ(none[1].text, L"none");
            EXPECT_EQ(none[1].at, CPoint(12, 42));
            EXPECT_EQ(none[1].color, GetSysColor(COLOR_HIGHLIGHTTEXT));
            // Index 2 is the layer of code 1. On a highlighted item the frame pen changes colour
            // too, not just the text.
            const auto selected = draw(CSubstrateSelect::IDC_STACKUP, 2, true);
            ASSERT_EQ(selected.size(), 4u);
            EXPECT_EQ(selected[1].penColor, GetSysColor(COLOR_MENU));
            // The list ends at index 9, so index 10 gets its background and nothing else.
            EXPECT_EQ(draw(CSubstrateSelect::IDC_STACKUP, 10, false).size(), 1u);
            EXPECT_TRUE(draw(CSubstrateSelect::IDC_MATERIAL, 1, false).empty());
            // Ends the modal loop, which lets DoModal below return IDCANCEL.
            dlg.EndDialog(IDCANCEL);
        });
        CScopedUiDriver scope(&drawing);
        CSubstrateSelect select(&d);
        EXPECT_EQ(select.DoModal(), IDCANCEL);
        d.ClickButton(IDCANCEL);
    }));
}

TEST(SubstrateLayerSelect, RowsKindsAndResult)
{
    Bench b;  // "Core": FR4 0.8mm, kind 1
    // Two sub-layers make two grid rows, of which just the first carries the layer's name.
    AddStackupLayer(b, L"Top", 0, 0, 1, {{L"copper", L"35um"}, {L"gold", L"0.5um"}});
    AddStackupLayer(b, L"Bare", 2, 0, 1, {});  // no make-up
    AddStackupLayer(b, L"Mask", 7, 1, 1, {{L"ink", L"10um"}});  // a layer type not listed
    struct Case {
        const char* what;
        int kind;
        const char* script;
        int result;
        const wchar_t* name;
        std::vector<std::vector<AString>> rows;
        size_t asserts;
    };
    const std::vector<std::vector<AString>> all = {
        {L"Core", L"FR4", L"0.8mm"}, {L"Top", L"copper", L"35um"}, {L"", L"gold", L"0.5um"}};
    // With filter 22 the layer "Bare" trips the pStackup assertion once and adds no row. With
    // filter 1 it is passed over before its make-up is looked at, hence no assertion. "Unselect"
    // answers IDOK with an empty name while "Cancel" answers IDCANCEL, so the result tells them
    // apart, not the name.
    const Case cases[] = {
        {"a layer's first row", 22, "select 1014=1; click 1", IDOK, L"Top", all, 1},
        {"a later sub-layer row names its layer", 22, "select 1014=2; click 1", IDOK, L"Top", all, 1},
        {"nothing selected", 22, "click 1", IDOK, L"", all, 1},
        {"Unselect", 22, "select 1014=0; click 3", IDOK, L"", all, 1},
        {"Cancel", 22, "select 1014=0; click 2", IDCANCEL, L"", all, 1},
        {"one kind only", 1, "select 1014=0; click 1", IDOK, L"Core", {{L"Core", L"FR4", L"0.8mm"}}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CScriptedUiDriver driver;
        ASSERT_TRUE(driver.AddScript(AString::FromUTF8(c.script)));
        CScopedUiDriver scope(&driver);
        // Made anew for each case, so the count below covers this dialog alone.
        brv::ScopedAssertCapture asserts;
        CSubstrateLayerSelect select(&Layers(b), c.kind);
        EXPECT_EQ(select.DoModal(), c.result);
        EXPECT_EQ(select.GetSelectedLayerName(), AString(c.name));
        EXPECT_EQ(asserts.Count("pStackup", "SubstrateLayerSelect"), c.asserts);
        CBrevixGrid& grid = select.Grid();
        // Asserted because the loops index the expected rows by the grid's row number.
        ASSERT_EQ(grid.GetRowCount(), static_cast<int>(c.rows.size()));
        for (int row = 0; row < grid.GetRowCount(); ++row)
            for (int column = 0; column < 3; ++column)
                EXPECT_EQ(grid.GetCellText(row, column), c.rows[row][column]) << row << "," << column;
        EXPECT_TRUE(grid.IsReadOnly());
        // The three columns share what is left after 6 + 8 = 14 pixels and the left margin, in
        // integer division; a remainder of one or two pixels stays unused.
        EXPECT_EQ(grid.GetColumnWidth(1), (grid.GetClientWidth() - 2 * 3 - 8 * 1 - grid.GetLeftMargin()) / 3);
    }
    // Without layers the grid stays empty and OK answers no layer.
    CBatchUiDriver ok(IDOK);
    CScopedUiDriver scope(&ok);
    // A null layer table is accepted input and behaves like an empty one.
    CSubstrateLayerSelect none(nullptr, 22);
    EXPECT_EQ(none.DoModal(), IDOK);
    EXPECT_EQ(none.Grid().GetRowCount(), 0);
    EXPECT_TRUE(none.GetSelectedLayerName().empty());
}
