// The metal pages of the substrate dialog played by scripted users: the material grid (its
// rows, units, materials, the cell checks and what OK stores), the stackup-layer page (the
// layer dialog, "Edit" to material, what it stores), the resistivity page, and the pages'
// common parts.
#include "substrate/tests/substrate_dialog_bench.h"

#include "platform/host/core/Assert.h"
#include "platform/mfc/Gdi.h"
#include "substrate/SubsMetalPages.h"

namespace {

// Metal layers of the stackup beside "Core": "Top" (copper 35um and gold 0.5um), "Thick"
// (four copper sub-layers), "Film" (a thickness given as an expression); the materials
// copper and gold (with conductivities), Paper (none) and Exotic (a conductivity so high
// that its resistivity is tiny).
struct MetalBench : Bench {
    // With the default of -1 the metal part of "Sub1" is left as the bench made it. Kinds from 0
    // up replace it with an empty part of that kind.
    explicit MetalBench(int metalKind = -1)
    {
        CMaterialDefMgr& m = *project.GetMaterialManager();
        m.AddMaterial(AString(L"copper"), {{AString(L"conductivity"), 5.8e7}});
        m.AddMaterial(AString(L"gold"), {{AString(L"conductivity"), 4.1e7}});
        m.AddMaterial(AString(L"Paper"), {{AString(L"permittivity"), 2.0}});
        // Its resistivity is 1e8 / 1e15 = 1e-07, small enough to vanish if it were written with a
        // fixed number of decimals.
        m.AddMaterial(AString(L"Exotic"), {{AString(L"conductivity"), 1e15}});
        // The layer dialog lists one row per sub-layer, and the scripts choose by row number: Top
        // has rows 1 and 2, Thick has 3 to 6 and Film has 7. Adding, removing or reordering
        // sub-layers here shifts the numbers used in the scripts.
        AddStackupLayer(*this, L"Top", 0, 0, 1, {{L"copper", L"35um"}, {L"gold", L"0.5um"}});
        AddStackupLayer(*this, L"Thick", 0, 0, 1,
                        {{L"copper", L"1um"}, {L"copper", L"2um"}, {L"copper", L"3um"}, {L"gold", L"4um"}});
        AddStackupLayer(*this, L"Film", 0, 0, 1, {{L"copper", L"(0.01+0.025)mm"}});
        if (metalKind >= 0) sub->SetMetalPart(CreateMetalPart(metalKind, sub));
    }
    // Gives "Sub1" a metal list of that kind.
    void SetMetals(int kind, const std::vector<std::pair<const wchar_t*, const wchar_t*>>& metals,
                   const wchar_t* layer = L"")
    {
        auto* part = static_cast<CSubsMetalList*>(CreateMetalPart(kind, sub));
        std::vector<SMetalEntry> list;
        for (const auto& [met, t] : metals) {
            SMetalEntry e;
            e.met.m_strValue = AString(met);
            e.thickness.m_strValue = AString(t);
            list.push_back(e);
        }
        part->SetMetals(list);
        if (auto* byLayer = dynamic_cast<CSubsMetalInLayer*>(part)) byLayer->SetLayerName(AString(layer));
        // The definition is given the new part, and the bench does not delete it.
        sub->SetMetalPart(part);
    }
    // The metal lines of "Sub1"'s block.
    std::string Metalization()
    {
        const std::string text = Text();
        const size_t begin = text.find("{ 'Metalization'");
        const size_t end = text.find("} 'Metalization'");
        if (begin == std::string::npos || end == std::string::npos) return text;
        std::string lines;
        // Starts after the line break of the opening line, so the block's own header is not among
        // the lines.
        for (size_t at = text.find('\n', begin) + 1; at < end;) {
            size_t eol = text.find('\n', at);
            std::string line = text.substr(at, eol - at);
            // A line of nothing but tabs has no other character to find, so the erase empties it
            // and it is skipped below.
            line.erase(0, line.find_first_not_of('\t'));
            // The end position is that of the bracket itself. An indented closing line begins
            // before it and would otherwise be taken as an item.
            if (line.starts_with("}")) break;
            if (!line.empty()) lines += line + "\n";
            at = eol + 1;
        }
        return lines;
    }
};

// Runs "Sub1"'s dialog with the scripts (the first for the substrate dialog, the others
// for the dialogs it opens); answers whether the edit was committed.
bool RunScripts(Bench& b, const std::vector<std::string>& scripts, CScriptedUiDriver& driver)
{
    for (const std::string& s : scripts) {
        AString error;
        EXPECT_TRUE(driver.AddScript(AString::FromUTF8(s), &error)) << s << ": " << error.UTF8();
    }
    // The driver is in charge while Edit runs and is released on return, so a later dialog in the
    // same test needs its own scope.
    CScopedUiDriver scope(&driver);
    return b.sub->Edit(b.instance);
}

// Flattens the action errors of the recorded dialogs to "template id: message", in the order of
// the records. An empty list means that the scripted actions were taken.
std::vector<std::string> Errors(const CScriptedUiDriver& driver)
{
    std::vector<std::string> out;
    for (const UiDialogRecord& r : driver.Records())
        for (const AString& e : r.errors) out.push_back(std::to_string(r.templateId) + ": " + e.UTF8());
    return out;
}

// Script openings that switch the substrate dialog to another metal page. They end in a separator
// so that further actions can be appended directly.
const std::string kByLayer = "select 1007=Specify by Stackup Layer; ";
const std::string kByResistivity = "select 1007=Specify by Surface Resistivity; ";

}  // namespace

TEST(MetalPages, MaterialPageStoresItsRows)
{
    // One run of the dialog: the metals it starts with, the scripts, and what must be stored,
    // shown in message boxes and refused by controls.
    struct Case {
        const char* what;
        std::vector<std::pair<const wchar_t*, const wchar_t*>> metals;  // "Sub1"'s metals before
        std::vector<std::string> scripts;
        bool committed;
        const char* metalization;  // "" when not committed
        std::vector<std::string> boxes;
        std::vector<std::string> errors;
    };
    // Boxes are recorded as the type flags, a colon and the text. The 0 is a plain box with an OK
    // button.
    const std::string range = "0:" + Message(38582, "Resistivity >= 0");
    // The number 2 is kept and only the unit GHz is replaced. This string must outlive the table,
    // which holds a pointer to its characters.
    const std::string defaultUnit = "Metal('', '1.7', '2 " +
                                    Units::GetUnitString(Units::GetDefaultUnits(Units::kLength)).UTF8() +
                                    "')\nMetal('', '', '')\nMetal('', '', '')\nRoughness('')\n";
    // Grid cells are addressed as row,column: 0 is the material button, 1 the resistivity, 2 the
    // thickness and 3 the unit. Button 1 is OK and 2 is Cancel. Cases whose OK is refused end with
    // "click 2", because the dialog stays open. The blank in "35 um" shows that the grid wrote the
    // row: in the last case row 0 is edited and becomes "1 um", while the untouched "2um" keeps
    // its form.
    const Case cases[] = {
        {"one row filled: three entries, the thickness as number, blank and unit",
         {},
         {"text 3036=0,1=1.7; text 3036=0,2=35; text 3036=0,3=um; click 1"},
         true,
         "Metal('', '1.7', '35 um')\nMetal('', '', '')\nMetal('', '', '')\nRoughness('')\n",
         {},
         {}},
        {"an expression keeps its unit where it evaluates",
         {},
         {"text 3036=0,1=2; text 3036=0,2=2*0.5; text 3036=0,3=um; click 1"},
         true,
         "Metal('', '2', '(2*0.5)um')\nMetal('', '', '')\nMetal('', '', '')\nRoughness('')\n",
         {},
         {}},
        {"the unit cell offers length units only",
         {},
         {"text 3036=0,1=2; text 3036=0,2=3; text 3036=0,3=GHz; text 3036=0,3=mil; click 1"},
         true,
         "Metal('', '2', '3 mil')\nMetal('', '', '')\nMetal('', '', '')\nRoughness('')\n",
         {},
         {"3026: control 3036 did not take the action"}},
        {"a unit of another type becomes the default length unit",
         {{L"1.7", L"2GHz"}},
         {"text 3036=0,1=1.7; click 1"},
         true,
         defaultUnit.c_str(),
         {},
         {}},
        {"a material from the selection: its resistivity, the cell read-only",
         {},
         {"select 3036=button 1,0; text 3036=1,1=5; text 3036=1,2=17; select 3036=1,3=um; click 1",
          "dialog 30130: select 30131=copper; click 1"},
         true,
         "Metal('', '', '')\nMetal('copper', '1.72414', '17')\nMetal('', '', '')\nRoughness('')\n",
         {},
         {"3026: control 3036 did not take the action", "3026: control 3036 did not take the action"}},
        {"Clear Material empties the row and frees the cell",
         {},
         {"select 3036=button 0,0; select 3036=0; click 1048; text 3036=0,1=3; text 3036=0,2=1; click 1",
          "dialog 30130: select 30131=gold; click 1"},
         true,
         "Metal('', '3', '1')\nMetal('', '', '')\nMetal('', '', '')\nRoughness('')\n",
         {},
         {}},
        {"a material without conductivity leaves the row",
         {{L"1.5", L"1um"}},
         {"select 3036=button 0,0; click 1", "dialog 30130: select 30131=Paper; click 1"},
         true,
         "Metal('', '1.5', '1 um')\nMetal('', '', '')\nMetal('', '', '')\nRoughness('')\n",
         {std::to_string(MB_ICONEXCLAMATION) + ":" + Message(38588, "Paper")},
         {}},
        {"a cell refuses a value out of range",
         {},
         {"text 3036=0,1=-1; click 2"},
         false,
         "",
         {range},
         {"3026: control 3036 did not take the action"}},
        {"OK ends the open edit, which may refuse",
         {},
         {"text 3036=typing 0,1=-2; click 1; click 2"},
         false,
         "",
         {range},
         {}},
        {"a thickness without resistivity is refused on OK",
         {},
         {"text 3036=0,2=35; click 1; click 2"},
         false,
         "",
         {"0:" + Message(38581, "Resistivity")},
         {}},
        {"metals past the third are kept, and rows not edited as they were",
         {{L"1", L"1um"}, {L"2", L"2um"}, {L"3", L"3um"}, {L"4", L"4um"}},
         {"text 3036=0,1=1; click 1"},
         true,
         "Metal('', '1', '1 um')\nMetal('', '2', '2um')\nMetal('', '3', '3um')\nMetal('', '4', '4um')\n"
         "Roughness('')\n",
         {},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MetalBench b;
        // Set even when the list is empty, so that the dialog opens on the material page.
        b.SetMetals(kMetalByMaterial, c.metals);
        // Taken after the metals are set, since this is the state that a refused or cancelled edit
        // must leave behind.
        const std::string before = b.Text();
        CScriptedUiDriver driver;
        EXPECT_EQ(RunScripts(b, c.scripts, driver), c.committed);
        if (c.committed)
            EXPECT_EQ(b.Metalization(), c.metalization);
        else
            EXPECT_EQ(b.Text(), before);
        EXPECT_EQ(b.Boxes(), c.boxes);
        // The refused actions are compared exactly, so a control that unexpectedly accepts or
        // rejects an action fails the case even if the stored text is right.
        EXPECT_EQ(Errors(driver), c.errors);
    }
}

TEST(MetalPages, MaterialGridCellsFollowTheRows)
{
    MetalBench b;
    b.SetMetals(kMetalByMaterial, {{L"1.7", L"35um"}});
    // Prepared here but put in charge only just before the cell button is pressed. It answers the
    // material dialog which that button opens.
    CScriptedUiDriver select;
    ASSERT_TRUE(select.AddScript(AString(L"select 30131=copper; click 1")));
    ASSERT_TRUE(EditWith(b, [&](CSubstrateDefDlg& d) {
        auto& page = dynamic_cast<CSubsMetalInMaterialDlg&>(*d.GetMetalPage(kMetalByMaterial));
        CBrevixGrid& grid = page.Grid();
        // Look: border, widths from the client width, the thickness right-justified.
        const int c = (grid.GetClientWidth() - 2 * 3 - 10 * 1 - grid.GetLeftMargin()) / 10;
        EXPECT_EQ(grid.GetBorderStyle(), 1);
        EXPECT_EQ(grid.GetColumnWidth(0), 4 * c);
        EXPECT_EQ(grid.GetColumnWidth(3), 2 * c);
        EXPECT_EQ(grid.GetColumnJustification(2), 1);
        // The grid has three rows even though the part holds one metal.
        ASSERT_EQ(grid.GetRowCount(), 3);
        // A row with a thickness has a unit drop-down; an empty one a disabled unit.
        EXPECT_EQ(grid.GetCellType(0, 0), CBrevixGrid::kButtonCell);
        EXPECT_EQ(grid.GetCellType(0, 3), CBrevixGrid::kDropDownCell);
        EXPECT_EQ(grid.GetCellText(0, 3), L"um");
        EXPECT_EQ(grid.GetCellChoices(0, 3).front(), L"");
        EXPECT_TRUE(grid.IsCellEnabled(2, 3));  // loading resets every row's unit cell
        // The first row has no material yet, so there is nothing to clear.
        EXPECT_FALSE(page.GetDlgItem(CSubsMetalInMaterialDlg::IDC_CLEAR_MATERIAL)->IsWindowEnabled());

        CScopedUiDriver scope(&select);
        ASSERT_TRUE(grid.PressCellButton(0, 0));
        EXPECT_EQ(grid.GetCellText(0, 0), L"copper");
        // The cell shows six significant digits, and the cell is locked because the value now
        // comes from the material.
        EXPECT_EQ(grid.GetCellText(0, 1), L"1.72414");
        EXPECT_FALSE(grid.IsCellEnabled(0, 1));
        EXPECT_EQ(grid.GetCellText(0, 2), L"35");  // the thickness stays with the material
        EXPECT_TRUE(page.GetDlgItem(CSubsMetalInMaterialDlg::IDC_CLEAR_MATERIAL)->IsWindowEnabled());
        // Selecting a row without material disables "Clear Material", one with enables it.
        grid.ClickCell(1, 1);
        EXPECT_FALSE(page.GetDlgItem(CSubsMetalInMaterialDlg::IDC_CLEAR_MATERIAL)->IsWindowEnabled());
        grid.ClickCell(0, 1);
        EXPECT_TRUE(page.GetDlgItem(CSubsMetalInMaterialDlg::IDC_CLEAR_MATERIAL)->IsWindowEnabled());
        // A name the project lacks empties the row's material, resistivity and thickness.
        EXPECT_TRUE(page.SetRowMaterial(0, AString(L"unobtainium")));
        EXPECT_EQ(grid.GetCellText(0, 0), L"");
        EXPECT_EQ(grid.GetCellText(0, 2), L"");
        EXPECT_TRUE(grid.IsCellEnabled(0, 1));
        // An expression of a conductivity gives the resistivity as an expression.
        b.project.GetMaterialManager()->FindMaterial(AString(L"gold"))->SetProperty(
            CMatProperty::Simple(CMatProperty::kBulkConductivity, AString(L"4e7*2")));
        EXPECT_TRUE(page.SetRowMaterial(1, AString(L"gold")));
        // The brackets keep the conductivity together as the divisor: 1e8 / (4e7*2) is 1.25, while
        // without them the expression would give 5.
        EXPECT_EQ(grid.GetCellText(1, 1), L"1.0e8/(4e7*2)");
        // Cancel ends the dialog, which is why the surrounding call must answer false.
        d.ClickButton(IDCANCEL);
    }) == false);
}

TEST(MetalPages, LayerPageTakesTheStackupLayersMetals)
{
    // One run of the dialog that starts on the resistivity or layer page choice made by its first
    // script. The later scripts answer the layer dialogs in the order in which they open.
    struct Case {
        const char* what;
        std::vector<std::string> scripts;
        bool committed;
        const char* metalization;
        std::vector<std::string> boxes;
    };
    // The layer page stores resistivities with 16 significant digits, unlike the six shown when a
    // material is picked in the grid.
    const std::string copper = AString::Format(L"%.16g", 1e8 / 5.8e7).UTF8();
    const std::string gold = AString::Format(L"%.16g", 1e8 / 4.1e7).UTF8();
    // Two metals are filled up to three entries with an empty one. The thickness keeps the
    // stackup's own text, so there is no blank before the unit.
    const std::string topMetals = "Layer('Top')\nMetal('copper', '" + copper + "', '35um')\nMetal('gold', '" + gold +
                                  "', '0.5um')\nMetal('', '', '')\nRoughness('')\n";
    const std::string copperRows = "Metal('copper', '" + copper + "', ";
    // Four sub-layers need no filling up, and the fourth is stored although the grid has no row
    // for it.
    const std::string thick = "Layer('Thick')\n" + copperRows + "'1um')\n" + copperRows + "'2um')\n" + copperRows +
                              "'3um')\nMetal('gold', '" + gold + "', '4um')\nRoughness('')\n";
    const std::string film = "Layer('Film')\n" + copperRows + "'(0.01+0.025)mm')\nMetal('', '', '')\n" +
                             "Metal('', '', '')\nRoughness('')\n";
    // After the change to the material page there is no Layer item, and the thicknesses have the
    // blank which that page puts before the unit. The resistivities keep their full digits.
    const std::string converted = copperRows + "'35 um')\nMetal('gold', '" + gold + "', '0.5 um')\nMetal('', '', '')\n" +
                                  "Roughness('')\n";
    // Rows 1 and 2 of the layer dialog both belong to Top, so they must give the same text. In the
    // cases without a layer, OK is refused with a message and the dialog is then cancelled. The
    // case that unselects opens the layer dialog twice and uses its button 3 the second time.
    const Case cases[] = {
        {"a layer chosen in the layer dialog", {(kByLayer + "click 1012; click 1"), "dialog 3139: select 1014=1; click 1"},
         true, topMetals.c_str(), {}},
        {"a later sub-layer row names its layer too",
         {(kByLayer + "click 1012; click 1"), "dialog 3139: select 1014=2; click 1"}, true, topMetals.c_str(), {}},
        {"metals past the grid's three rows are kept",
         {(kByLayer + "click 1012; click 1"), "dialog 3139: select 1014=3; click 1"}, true, thick.c_str(), {}},
        {"an expression keeps its unit",
         {(kByLayer + "click 1012; click 1"), "dialog 3139: select 1014=7; click 1"}, true, film.c_str(), {}},
        {"no layer: no metal data",
         {(kByLayer + "click 1; click 2")}, false, "", {"0:" + Message(38587)}},
        {"unselected again: no metal data",
         {(kByLayer + "click 1012; click 1012; click 1; click 2"), "dialog 3139: select 1014=1; click 1",
          "dialog 3139: click 3"},
         false, "", {"0:" + Message(38587)}},
        {"the layer dialog cancelled", {(kByLayer + "click 1012; click 1; click 2"), "dialog 3139: select 1014=2; click 2"},
         false, "", {"0:" + Message(38587)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MetalBench b;
        const std::string before = b.Text();
        CScriptedUiDriver driver;
        EXPECT_EQ(RunScripts(b, c.scripts, driver), c.committed);
        if (c.committed) {
            EXPECT_EQ(b.Metalization(), c.metalization);
            // The block items alone do not tell the kind, so the key is checked as well.
            EXPECT_NE(b.Text().find("MetalSpecifyType=1"), std::string::npos);
        } else {
            EXPECT_EQ(b.Text(), before);
        }
        EXPECT_EQ(b.Boxes(), c.boxes);
        // Holds for the refused cases too: there the refusal must come from OK and its message,
        // not from an action that a control rejected.
        EXPECT_TRUE(Errors(driver).empty()) << ::testing::PrintToString(Errors(driver));
    }

    // "Edit" asks; Yes makes the layer's metals the material page's.
    MetalBench b;
    // Answers are used in the order they are queued. The No leaves the layer page as it is, so the
    // second click on "Edit" can ask again and get the Yes.
    b.desktop.QueueMessageBoxAnswer(IDNO);
    b.desktop.QueueMessageBoxAnswer(IDYES);
    CScriptedUiDriver driver;
    EXPECT_TRUE(RunScripts(b, {(kByLayer + "click 1012; click 3037; click 3037; click 1"),
                               "dialog 3139: select 1014=1; click 1"},
                           driver));
    EXPECT_EQ(b.Metalization(), converted);
    // 36 is MB_YESNO (4) plus MB_ICONQUESTION (32). Two boxes show that the first answer really
    // kept the page.
    EXPECT_EQ(b.Boxes(), (std::vector<std::string>{"36:" + Message(38586), "36:" + Message(38586)}));
}

TEST(MetalPages, LayerPageNamesAndRows)
{
    MetalBench b;
    // The caption of the unset button is stored as if it were a layer name, together with a metal
    // of its own.
    b.SetMetals(kMetalByLayer, {{L"1.72", L"35um"}}, L"(select)");
    ASSERT_FALSE(EditWith(b, [&](CSubstrateDefDlg& d) {
        auto& page = dynamic_cast<CSubsMetalInLayerDlg&>(*d.GetMetalPage(kMetalByLayer));
        // A part from an older file naming "(select)": no layer chosen, "Edit" disabled.
        EXPECT_EQ(page.GetDlgItemText(CSubsMetalInLayerDlg::IDC_SELECT), L"(select)");
        EXPECT_FALSE(page.GetDlgItem(CSubsMetalInLayerDlg::IDC_EDIT)->IsWindowEnabled());
        EXPECT_TRUE(page.Grid().IsReadOnly());
        // The stored metal is still shown without a valid layer, with "35um" split into the number
        // and its unit.
        EXPECT_EQ(page.Grid().GetCellText(0, 2), L"35");
        EXPECT_EQ(page.Grid().GetCellText(0, 3), L"um");
        // The caption is no layer name: nothing is stored for it.
        CSubsMetalInLayer stored(&d);
        page.StoreToMetal(&stored);
        EXPECT_EQ(stored.GetLayerName(), L"");
        ASSERT_EQ(stored.GetList().size(), 3u);
        EXPECT_EQ(stored.GetList()[0].thickness.m_strValue, L"35um");  // number directly followed by unit
        // A layer the stackup lacks: the message, an empty grid.
        EXPECT_FALSE(page.LoadLayer(AString(L"Gone")));
        EXPECT_EQ(page.Grid().GetCellText(0, 1), L"");
        // The pages take only parts of their own kind.
        CSubsMetalInMaterial other(&d);
        // Neither a part of another kind nor null may change the page or fail.
        page.LoadFromMetal(&other);
        page.LoadFromMetal(nullptr);
        EXPECT_EQ(page.GetDlgItemText(CSubsMetalInLayerDlg::IDC_SELECT), L"(select)");
        d.ClickButton(IDCANCEL);
    }));
    // There is one message, from the load of the layer "Gone". The two ignored loads before the
    // dialog closes show none.
    EXPECT_EQ(b.Boxes(), (std::vector<std::string>{"0:" + Message(38576, "Gone")}));
}

// Scripts fill the value fields and their unit boxes directly. 3129 is the resistance, 3130 the
// thickness, 3133 the frequency and 3059 the roughness.
TEST(MetalPages, ResistivityPageEditsItsThreeValues)
{
    struct Case {
        const char* what;
        std::string script;
        bool committed;
        const char* resistivity;
        std::vector<std::string> boxes;
    };
    // The first case enters roughness as well and shows that values and units are joined without a
    // blank. The stored order is resistance, thickness, frequency. The other cases end with Cancel
    // because OK was refused.
    const Case cases[] = {
        {"all three with their units",
         kByResistivity + "text 3129=0.02; select 3134=Ohm; text 3130=2; select 3135=um; text 3133=10; select 3136=GHz; text 3059=1; select 3126=mm; "
                          "click 1",
         true, "Resistivity('0.02Ohm', '2um', '10GHz')", {}},
        {"a value is required", kByResistivity + "text 3129=1; text 3130=2; click 1; click 2", false, "",
         {"0:" + Message(38581, "Frequency")}},
        {"no negative thickness", kByResistivity + "text 3129=1; text 3130=-2; text 3133=1; click 1; click 2", false, "",
         // Once as the field is left, once on OK.
         {"0:" + Message(38582, "Thickness >= 0"), "0:" + Message(38582, "Thickness >= 0")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MetalBench b;
        CScriptedUiDriver driver;
        EXPECT_EQ(RunScripts(b, {c.script}, driver), c.committed);
        if (c.committed) {
            EXPECT_NE(b.Text().find(c.resistivity), std::string::npos) << b.Text();
            EXPECT_NE(b.Text().find("MetalSpecifyType=2"), std::string::npos);
            // The roughness is stored as an item of its own, joined from the value 1 and the unit
            // mm in the script.
            EXPECT_NE(b.Text().find("Roughness('1mm')"), std::string::npos);
        }
        EXPECT_EQ(b.Boxes(), c.boxes);
    }
}

TEST(MetalPages, PagesShareTheirBaseAndSmallResistivitiesStay)
{
    MetalBench b;
    // Only kinds 0-2 have a page.
    {
        // The capture is confined to this block, so an assert raised later by the dialog is not
        // swallowed by it.
        brv::ScopedAssertCapture asserts;
        EXPECT_EQ(CreateMetalPage(3, nullptr), nullptr);
        EXPECT_EQ(asserts.Count(), 1u);
        EXPECT_TRUE(asserts.Has("0", "SubsMetalBaseDlg"));
    }
    ASSERT_FALSE(EditWith(b, [&](CSubstrateDefDlg& d) {
        for (int kind = 0; kind < 3; ++kind) {
            CSubsMetalBaseDlg* page = d.GetMetalPage(kind);
            ASSERT_NE(page, nullptr);
            EXPECT_EQ(page->GetKind(), kind);
            // The template ids skip one number: kind 0 uses 3144, kind 1 uses 3146 and kind 2 uses
            // 3147.
            EXPECT_EQ(page->GetTemplateId(), 3144 + (kind == 0 ? 0 : kind + 1));
            // No background of its own.
            CDC dc;
            // A hollow brush paints nothing, so what lies behind the page shows through. For edit
            // fields the page answers null and supplies no brush.
            HBRUSH brush = page->CtlColor(&dc, CTLCOLOR_DLG);
            ASSERT_NE(brush, nullptr);
            EXPECT_EQ(brush->GetBrushStyle(), CBrush::Hollow);
            EXPECT_EQ(page->CtlColor(&dc, CTLCOLOR_EDIT), nullptr);
        }
        d.ClickButton(IDCANCEL);
    }));
    // A material's resistivity keeps its digits, however small.
    AString text;
    // 1e8 / 1e15 = 1e-07 must come through as text. Rounded to 0 it would turn a real metal into
    // one without resistance.
    ASSERT_TRUE(b.sub->GetMaterialResistivityText(AString(L"Exotic"), text));
    EXPECT_EQ(text, L"1e-07");
    // Paper has no conductivity to convert, and the call reports this instead of giving a number.
    EXPECT_FALSE(b.sub->GetMaterialResistivityText(AString(L"Paper"), text));
}
