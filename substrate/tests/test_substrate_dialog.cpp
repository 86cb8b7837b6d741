// The substrate definition dialog and its dielectric pages, played through the UI
// drivers: what OK, Cancel and closing commit (the definition and the design's undo
// history), the name checks, the kind switch, the reference substrate, material and
// stackup-layer references on the pages, the multi-layer pages and the field ranges.
#include <gtest/gtest.h>

#include "module/CSDataBlockMgr.h"
#include "module/OrvelSimDesign.h"
#include "module/OrvelSimFactory.h"
#include "module/OrvelsimApp.h"
#include "platform/host/core/StringTable.h"
#include "platform/host/design/Desktop.h"
#include "platform/host/design/DesignInstance.h"
#include "platform/host/design/Layout.h"
#include "platform/host/design/Project.h"
#include "platform/host/materials/Material.h"
#include "platform/mfc/ModuleState.h"
#include "platform/mfc/SpinButton.h"
#include "platform/mfc/UiDriver.h"
#include "resources/FactoryResources.h"
#include "substrate/DielecDlg.h"
#include "substrate/SubsMetalBaseDlg.h"
#include "substrate/SubstrateDefDlg.h"
#include "substrate/tests/substrate_dialog_bench.h"
#include "substrate/tests/substrate_test_text.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>


// Each row opens the dialog on its own bench, plays a script and then checks the same things from
// several sides: the result of Edit, the driver's errors, the name, the command count, the block
// text and the message boxes. A refused edit must leave no trace in any of them but the boxes.
TEST(SubstrateDialog, ScriptedEditsCommitOnlyWhatOkAccepts)
{
    // When committed is false, expect is not looked at, because the block is then compared whole
    // with its text from before the dialog. A committed row needs a non-empty expect, since
    // searching for an empty string succeeds on any text.
    struct Case {
        const char* what;
        int kind;             // of "Sub1"
        const char* rough;    // the metal roughness it starts with
        const char* script;
        bool committed;
        const char* name;     // after the dialog
        const char* expect;   // in the block after the dialog ("" when unchanged)
        std::vector<std::string> boxes;
    };
    // The bench lists a message box as its flags, a colon and the text. The name checks use the
    // exclamation icon, while the range checks of the fields show a box with flags 0, hence the
    // "0:" in the rows below.
    const std::string exclamation = std::to_string(MB_ICONEXCLAMATION) + ":";
    const Case cases[] = {
        {"own name in other case", 0, "", "text 3023= SUB1 ; click 1", true, "SUB1", "Name='SUB1'", {}},
        {"another block's name", 0, "", "text 3023=other; click 1", false, "Sub1", "", {exclamation + Message(38592)}},
        {"empty name", 0, "", "text 3023=  ; click 1", false, "Sub1", "", {exclamation + Message(38594)}},
        {"kind switched and back keeps the entries", 0, "",
         "text 3052=2; select 3057=Stripline; text 3060=3; select 3057=Microstrip; click 1", true, "Sub1",
         "Dielectric('2mm', '2.2'", {}},
        {"the other page kept its entry", 0, "",
         "text 3052=2; select 3057=Stripline; text 3060=3; select 3057=Microstrip; select 3057=Stripline; click 1",
         true, "Sub1", "Type=1", {}},
        {"cancel after edits", 0, "", "text 3023=New; text 3052=5; select 3057=Slotline; click 2", false, "Sub1", "",
         {}},
        {"closed from the title bar", 0, "", "text 3052=5; close", false, "Sub1", "", {}},
        // The field checks itself when the focus leaves it: the click on OK does not happen.
        {"an invalid field keeps the dialog open", 0, "", "text 3047=0.5; click 1", false, "Sub1", "", {"0:" + Message(38582, "Er >= 1")}},
        {"an invalid field stops OK", 0, "", "text 3047=0.5; enter", false, "Sub1", "", {"0:" + Message(38582, "Er >= 1")}},
        {"reference kind checks no metal", 10, "-1um", "text 3023=Sub1; click 1", true, "Sub1", "Type=10", {}},
        {"other kinds check the metal", 0, "1um", "text 3059=-1; click 1", false, "Sub1", "",
         {"0:" + Message(38582, "Roughness >= 0")}},
        {"the roughness is the metal page's edit", 0, "1um", "text 3059=3; select 3126=um; click 1", true, "Sub1",
         "Roughness('3um')", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bench b(c.kind);
        // The roughness goes straight into the metal part, past the checks of the dialog, so a row
        // can start with a value its page would refuse, such as "-1um".
        b.sub->GetMetalPart()->Roughness().m_strValue = AString::FromUTF8(c.rough);
        // Taken after the roughness is set and before the dialog opens. Taken any earlier, it
        // would make an untouched definition look changed in the rows that commit nothing.
        const std::string before = b.Text();
        CScriptedUiDriver driver;
        ASSERT_TRUE(driver.AddScript(AString::FromUTF8(c.script)));
        bool committed = false;
        {
            CScopedUiDriver scope(&driver);
            committed = b.sub->Edit(b.instance);
        }
        EXPECT_EQ(committed, c.committed);
        ASSERT_EQ(driver.Records().size(), 1u);
        const std::vector<AString>& errors = driver.Records()[0].errors;
        // In these two rows the script presses OK with the mouse. The field refuses to lose the
        // focus, so the driver reports that control 1 was not pressed. The row that ends with
        // "enter" meets the same bad Er without moving the focus first, so it gives no driver
        // error. The rows are picked by their text, so a row renamed above must be renamed here
        // too.
        if (std::string(c.what) == "an invalid field keeps the dialog open" ||
            std::string(c.what) == "other kinds check the metal")
            EXPECT_EQ(errors, std::vector<AString>{L"control 1 did not take the action"});
        else
            EXPECT_TRUE(errors.empty()) << errors[0].UTF8();
        EXPECT_EQ(b.sub->GetName().UTF8(), c.name);
        // An accepted dialog adds exactly one command to the undo history, however many fields the
        // script changed. A refused, cancelled or closed one adds none.
        EXPECT_EQ(b.Commands(), c.committed ? 1u : 0u);
        if (c.committed)
            EXPECT_NE(b.Text().find(c.expect), std::string::npos) << b.Text();
        else
            EXPECT_EQ(b.Text(), before);
        EXPECT_EQ(b.Boxes(), c.boxes);
    }
}

// A stored entry the pages would refuse (a negative roughness, a cover height left empty)
// does not hold up OK on pages left as they opened: the definition stays as it is, and
// nothing is recorded.
TEST(SubstrateDialog, PagesLeftAsTheyOpenedAreNotCheckedAgain)
{
    // Both kinds get the negative roughness. Kind 5 adds a second obstacle, because its cover
    // height 3046 may not be empty, while kind 0 accepts an empty one, as FieldRangesOfThePages
    // shows.
    for (const int kind : {0, 5}) {
        SCOPED_TRACE(kind);
        Bench b(kind);
        b.sub->GetMetalPart()->Roughness().m_strValue = AString(L"-1um");
        const std::string before = b.Text();
        CScriptedUiDriver driver;
        ASSERT_TRUE(driver.AddScript(AString(L"click 1")));
        {
            CScopedUiDriver scope(&driver);
            b.sub->Edit(b.instance);
        }
        ASSERT_EQ(driver.Records().size(), 1u);
        // IDOK tells that the dialog really closed through OK. Without this check, an OK held up
        // by the stored roughness could pass for a definition that was rightly left unchanged.
        EXPECT_EQ(driver.Records()[0].result, IDOK);
        EXPECT_TRUE(driver.Records()[0].errors.empty());
        EXPECT_EQ(b.Text(), before);
        // OK alone records nothing here. Compare the row "reference kind checks no metal" above,
        // where typing the name "Sub1" over itself is enough for one command.
        EXPECT_EQ(b.Commands(), 0u);
        EXPECT_TRUE(b.Boxes().empty());
    }
}

TEST(SubstrateDialog, ReferenceKindHidesTheMetallizationAndPicture)
{
    Bench b(10);
    CScriptedUiDriver driver;
    ASSERT_TRUE(driver.AddScript(AString(L"click 2")));
    CScopedUiDriver scope(&driver);
    EXPECT_FALSE(b.sub->Edit(b.instance));
    const UiDialogRecord& r = driver.Records().at(0);
    EXPECT_EQ(r.templateId, 3026u);
    EXPECT_EQ(r.title, L"Substrate Definition");
    // The lookup by at() throws for an id the record does not hold, so a control missing from the
    // dialog fails the test instead of passing as hidden.
    for (int id : {1034, 1007, 3025, 3058}) EXPECT_FALSE(r.visible.at(id)) << id;
    EXPECT_TRUE(r.visible.at(3023));
    EXPECT_EQ(r.texts.at(3057), L"Substrate Reference Name");
    // Eleven entries fit kinds numbered from 0 to 10, with the reference kind as the last number.
    EXPECT_EQ(r.lists.at(3057).size(), 11u);
    EXPECT_EQ(r.texts.count(3059), 0u);  // no metal page is shown

    // Another kind shows them again, with its picture.
    EditWith(b, [](CSubstrateDefDlg& d) {
        EXPECT_EQ(d.GetFocusedControl(), d.GetDlgItem(3023));
        // The metal page is chosen even while the reference kind hides it. Switching to another
        // kind therefore only has to show the page that is already current.
        EXPECT_EQ(d.GetCurrentMetalPage(), d.GetMetalPage(0));
        EXPECT_FALSE(d.GetCurrentMetalPage()->IsWindowVisible());
        EXPECT_EQ(d.Picture().GetBitmapId(), 1715u);
        EXPECT_TRUE(d.SelectItem(3057, L"Offset Stripline"));
        EXPECT_TRUE(d.GetCurrentMetalPage()->IsWindowVisible());
        EXPECT_TRUE(d.GetDlgItem(1034)->IsWindowVisible());
        EXPECT_TRUE(d.Picture().IsWindowVisible());
        // Bitmap ids do not follow the kind by a fixed offset: kind 2 shows 1709, which is 1707
        // more, and kind 10 has 1715, which is 1705 more.
        EXPECT_EQ(d.Picture().GetBitmapId(), 1709u);
        EXPECT_EQ(d.GetCurrentDielectricPage()->GetKind(), 2);
        // Pages are controls of the dialog, placed in their groups after their boxes.
        EXPECT_EQ(d.GetChildTabAnchor(d.GetCurrentDielectricPage()), 3057);
        EXPECT_EQ(d.GetChildTabAnchor(d.GetCurrentMetalPage()), 1007);
        EXPECT_EQ(d.GetCurrentDielectricPage()->GetStyle() & (0x0400 | 0x10000), 0x0400u | 0x10000u);
        // WS_EX_CONTROLPARENT lets keyboard navigation go down into child windows. Without it on
        // the dialog, Tab would not step through the fields inside the pages.
        EXPECT_EQ(d.GetExStyle() & WS_EX_CONTROLPARENT, WS_EX_CONTROLPARENT);
        CRect page, group;
        d.GetCurrentDielectricPage()->GetWindowRect(&page);
        d.GetDlgItem(3058)->GetWindowRect(&group);
        // Both rectangles are in screen coordinates, so the differences do not depend on where the
        // dialog stands: the page starts 5 to the right of and 12 below the corner of its group.
        EXPECT_EQ(CPoint(page.left - group.left, page.top - group.top), CPoint(5, 12));
        d.ClickButton(IDCANCEL);
    });
}

TEST(SubstrateDialog, UndoAndRedoTheEdit)
{
    Bench b;
    const std::string before = b.Text();
    ASSERT_TRUE(EditWith(b, [](CSubstrateDefDlg& d) {
        d.TypeText(3023, L"Board");
        d.SelectItem(3057, L"Five-Layer");
        d.ClickButton(IDOK);
    }));
    const std::string after = b.Text();
    EXPECT_NE(after.find("Name='Board'\n\tType=8"), std::string::npos) << after;
    // One Undo has to take back the new name and the new kind together, since both came from one
    // OK. Comparing the whole block also proves that the dielectric values of the earlier kind
    // return, not just its number.
    ASSERT_TRUE(b.design->Undo());
    EXPECT_EQ(b.Text(), before);
    ASSERT_TRUE(b.design->Redo());
    EXPECT_EQ(b.Text(), after);
}

TEST(SubstrateDialog, CancelFocusSilencesTheChecks)
{
    Bench b;
    EditWith(b, [&](CSubstrateDefDlg& d) {
        SValueRange range;
        // The name and the limits given here make up the message expected below: "W" with the
        // lower limit 0 reads "W >= 0". The upper limit 1e30 is not mentioned, whereas the TAND
        // fields, limited to 0.1, show both ends.
        range.Init(AString(L"W"), 0, 1e30, true, false, false, Units::kAnyUnit);
        ASSERT_TRUE(d.FocusControl(IDCANCEL));
        // With the focus on Cancel the value is still refused, so a caller may not take the
        // missing message for acceptance. Only the box is held back.
        EXPECT_FALSE(d.CheckValue(AString(L"-1"), range, true));
        EXPECT_TRUE(b.Boxes().empty());
        ASSERT_TRUE(d.FocusControl(3023));
        EXPECT_FALSE(d.CheckValueWithUnit(AString(L"-1"), AString(L"mm"), range, true));
        EXPECT_FALSE(d.CheckValue(AString(L"-1"), range, false));
        // Two values were refused since the focus went back to the name, but only one box is
        // listed: the call with false as its last argument refuses silently.
        EXPECT_EQ(b.Boxes(), std::vector<std::string>{"0:" + Message(38582, "W >= 0")});
        EXPECT_TRUE(d.CheckValue(AString(L"2"), range, true));
        d.ClickButton(IDCANCEL);
    });
}

TEST(SubstrateDialog, MaterialAndStackupReferencesOnThePages)
{
    Bench b;
    auto fieldText = [](CDialog& page, int id) { return page.GetDlgItemText(id).UTF8(); };
    auto enabled = [](CDialog& page, int id) { return page.GetDlgItem(id)->IsWindowEnabled(); };
    auto visible = [](CDialog& page, int id) { return page.GetDlgItem(id)->IsWindowVisible(); };
    ASSERT_TRUE(EditWith(b, [&](CSubstrateDefDlg& d) {
        CDielecBaseDlg& ms = *d.GetCurrentDielectricPage();
        EXPECT_FALSE(visible(ms, 3186));
        EXPECT_FALSE(visible(ms, 3187));
        EXPECT_FALSE(enabled(ms, 3056));
        EXPECT_TRUE(enabled(ms, 3055));  // "Select ..." opens the selection dialog

        // A material: Er, TAND and TANM from its properties, a material reference.
        d.ApplyMaterialByName(AString(L"fr4"));
        EXPECT_EQ(fieldText(ms, 3047), "4.4");
        EXPECT_EQ(fieldText(ms, 3048), "0.02");
        EXPECT_EQ(fieldText(ms, 3049), "0.001");
        EXPECT_EQ(fieldText(ms, 3187), "Material reference: FR4");
        EXPECT_TRUE(visible(ms, 3187));
        EXPECT_FALSE(visible(ms, 3186));
        // Values that come from the material are locked so that they cannot drift away from the
        // reference shown. The height and its unit stay open, because a material gives no
        // thickness. A stackup layer does, and locks those two as well.
        for (int id : {3047, 3048, 3049, 3050, 3051}) EXPECT_FALSE(enabled(ms, id)) << id;
        EXPECT_TRUE(enabled(ms, 3052));
        EXPECT_TRUE(enabled(ms, 3024));
        EXPECT_TRUE(enabled(ms, 3056));
        d.ApplyMaterialByName(AString(L"missing"));  // changes nothing
        EXPECT_EQ(fieldText(ms, 3187), "Material reference: FR4");

        // A stackup layer: H from its first sub-layer as well, a layer reference.
        d.ApplyStackupLayer(d.FindStackupLayer(AString(L"core")));
        // After a stackup layer is applied, the test asks the page to refresh its labels and locks
        // before reading them. Applying a material by name above needed no such call.
        ms.ShowReference();
        // The thickness of the layer is split over two controls: the number 0.8 here and its unit,
        // mm, in 3024.
        EXPECT_EQ(fieldText(ms, 3052), "0.8");
        EXPECT_EQ(ms.GetDlgItemText(3024), L"mm");
        EXPECT_EQ(fieldText(ms, 3186), "Layer reference: Core");
        EXPECT_TRUE(visible(ms, 3186));
        EXPECT_FALSE(visible(ms, 3187));
        EXPECT_FALSE(enabled(ms, 3052));
        EXPECT_FALSE(enabled(ms, 3024));

        // "Edit": No keeps the reference, Yes drops it.
        b.desktop.QueueMessageBoxAnswer(IDNO);
        // The answer must be queued before the click, because the question is asked and answered
        // while the click is being handled.
        EXPECT_TRUE(d.ClickButton(3056));
        EXPECT_TRUE(visible(ms, 3186));
        b.desktop.QueueMessageBoxAnswer(IDYES);
        EXPECT_TRUE(d.ClickButton(3056));
        EXPECT_FALSE(visible(ms, 3186));
        for (int id : {3047, 3048, 3049, 3052, 3024}) EXPECT_TRUE(enabled(ms, id)) << id;
        EXPECT_FALSE(enabled(ms, 3056));
        const std::string question = std::to_string(MB_YESNO | MB_ICONQUESTION) + ":" + Message(38584, "Core");
        EXPECT_EQ(b.Boxes(), (std::vector<std::string>{question, question}));

        // The rectangular waveguide takes a stackup layer as its material.
        EXPECT_TRUE(d.SelectItem(3057, L"Rectangular Waveguide"));
        // The current page has to be fetched again after the kind changes. The reference ms still
        // means the microstrip page, which is no longer the current one.
        CDielecBaseDlg& rwg = *d.GetCurrentDielectricPage();
        d.ApplyStackupLayer(d.FindStackupLayer(AString(L"Core")));
        rwg.ShowReference();
        AString name;
        // The same layer gives another kind of reference here: microstrip kept the layer "Core",
        // while the waveguide keeps only its material FR4. The stored block shows this as a
        // leading 2, the number of a material reference.
        EXPECT_EQ(rwg.GetReference(name), kRefMaterial);
        EXPECT_EQ(name, L"FR4");
        EXPECT_EQ(fieldText(rwg, 3187), "Material reference: FR4");
        EXPECT_EQ(fieldText(rwg, 3047), "4.4");
        EXPECT_FALSE(enabled(rwg, 3071));
        d.ClickButton(IDOK);
    }));
    const std::string text = b.Text();
    EXPECT_NE(text.find("Dielectric('4.4', '0.02', '1.0')"), std::string::npos) << text;
    EXPECT_NE(text.find("DielectricRef(2, 'FR4')"), std::string::npos) << text;
}

TEST(SubstrateDialog, FiveLayerPageWalksItsLayers)
{
    Bench b(8);
    CDielecBase& part = *b.sub->GetDielectricPart();
    // The offsets count layers from zero, so + 2 is layer 3. Both 0.5 and 0.7 lie above the TAND
    // limit of 0.1 and are planted here, past the page's checks, for Validate to find later.
    part.Param(kParamTand + 2).m_strValue = AString(L"0.5");  // layer 3
    part.Param(kParamTand + 3).m_strValue = AString(L"0.7");  // layer 4
    part.Param(kParamEr + 1).m_strValue = AString(L"3.3");    // layer 2
    part.GetParams().refKinds[1] = kRefMaterial;
    part.GetParams().refNames[1] = AString(L"Foam");
    EditWith(b, [&](CSubstrateDefDlg& d) {
        auto& page = dynamic_cast<CDielecMultiLayerDlg&>(*d.GetCurrentDielectricPage());
        auto& spin = dynamic_cast<CSpinButtonCtrl&>(*page.GetDlgItem(3073));
        int low = 0, high = 0;
        spin.GetRange(low, high);
        EXPECT_EQ(high, 5);
        EXPECT_EQ(page.GetCurrentLayer(), 1);
        // An invalid TAND keeps the layer; the focused text is selected, quietly.
        ASSERT_TRUE(d.TypeText(3048, L"0.2"));
        // The click itself succeeds although the layer does not change: 0.2 is above 0.1, so the
        // page puts the layer number back to 1. A caller must read the current layer, not the
        // result of the click.
        EXPECT_TRUE(spin.ClickArrow(true));
        EXPECT_EQ(page.GetCurrentLayer(), 1);
        EXPECT_EQ(page.GetDlgItemText(3072), L"1");
        int from = -1, to = -1;
        static_cast<CEdit*>(page.GetDlgItem(3048))->GetSel(from, to);
        EXPECT_EQ(std::make_pair(from, to), std::make_pair(0, 3));
        EXPECT_TRUE(b.Boxes().empty());
        // A valid one moves on: labels, range names, the layer's values and reference.
        page.GetDlgItem(3048)->SetWindowText(L"0.01");
        EXPECT_TRUE(spin.ClickArrow(true));
        EXPECT_EQ(page.GetCurrentLayer(), 2);
        EXPECT_EQ(page.GetDlgItemText(3123), L"H2");
        EXPECT_EQ(page.GetDlgItemText(3124), L"Er2");
        EXPECT_EQ(page.GetDlgItemText(3125), L"TAND2");
        // The part was given Er 3.3 for this layer, but the layer refers to Foam, and the value of
        // the material wins over the stored number.
        EXPECT_EQ(page.GetDlgItemText(3047), L"1.05");  // the material's value
        EXPECT_EQ(page.GetDlgItemText(3187), L"Material reference: Foam");
        EXPECT_EQ(static_cast<CValueEdit*>(page.GetDlgItem(3048))->m_strName, L"TAND2");
        // A typed layer outside the range goes to the nearest layer.
        ASSERT_TRUE(d.TypeText(3072, L"9"));
        EXPECT_EQ(page.GetDlgItemText(3072), L"5");
        EXPECT_EQ(page.GetCurrentLayer(), 5);
        // Validate walks from the first layer and stops at the first invalid one.
        EXPECT_FALSE(page.Validate());
        // Layers 1 and 2 pass and layer 3 fails with 0.5, so the walk ends there and leaves that
        // layer on show for correction. The 0.7 of layer 4 is not reached, which is why there is a
        // single box.
        EXPECT_EQ(page.GetCurrentLayer(), 3);
        EXPECT_EQ(b.Boxes(), std::vector<std::string>{"0:" + Message(38582, "0 <= TAND3 <= 0.1")});
        page.GetDlgItem(3048)->SetWindowText(L"0.05");
        // Moving the spin button to layer 4 also stores the 0.05 just entered for layer 3. The
        // next text goes into the same control, now standing for layer 4.
        spin.SetPos(4);
        EXPECT_EQ(page.GetCurrentLayer(), 4);
        page.GetDlgItem(3048)->SetWindowText(L"0.06");
        EXPECT_TRUE(page.Validate());
        // A walk without errors ends on the last layer, so Validate may change the layer on show
        // even when it succeeds.
        EXPECT_EQ(page.GetCurrentLayer(), 5);
        d.ClickButton(IDOK);
    });
    const std::string text = b.Text();
    // Each layer stores three values in the order H, Er, TAND, which makes fifteen. The edits show
    // as 0.01 for layer 1, 1.05 from Foam for layer 2, 0.05 for layer 3 and 0.06 for layer 4.
    EXPECT_NE(text.find("Dielectric('1mm', '2.2', '0.01', '1mm', '1.05', '0.0', '1mm', '2.2', '0.05', '1mm', '2.2', "
                        "'0.06', '1mm', '2.2', '0.0')"),
              std::string::npos)
        << text;
    // The reference a layer showed reaches the part.
    EXPECT_NE(text.find("DielectricRef(0, '', 2, 'Foam', 0, '', 0, '', 0, '')"), std::string::npos) << text;
}

TEST(SubstrateDialog, FieldRangesOfThePages)
{
    struct Case {
        int kind;
        int control;
        const wchar_t* text;
        bool valid;
    };
    const Case cases[] = {
        {0, 3046, L"", true},      // microstrip HU may be empty
        {5, 3046, L"", false},     // suspended stripline HU may not
        {6, 3064, L"0", true},     // slotline HL accepts 0
        {5, 3064, L"0", false},    // suspended stripline HL does not
        {3, 3064, L"", true},      // coplanar HL may be empty
        {0, 3048, L"0.1", true},   // TAND up to 0.1 included
        {1, 3048, L"0.11", false},
        {2, 3062, L"", false},     // offset stripline BL required
        {9, 3071, L"0.9", false},  // Ur >= 1
        {0, 3052, L"0", false},    // H > 0
    };
    // The pages share control ids but not ranges: an empty 3046 passes on kind 0 and fails on kind
    // 5. A range therefore has to be looked up by page as well as by control.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind << " " << c.control);
        Bench b(c.kind);
        EditWith(b, [&](CSubstrateDefDlg& d) {
            CDielecBaseDlg& page = *d.GetCurrentDielectricPage();
            page.GetDlgItem(c.control)->SetWindowText(c.text);
            EXPECT_EQ(page.Validate(), c.valid);
            // Cancel must close the dialog even with the refused text still in its field,
            // otherwise the rows with an invalid value would never finish.
            d.ClickButton(IDCANCEL);
        });
    }
}

TEST(SubstrateDialog, LayerMetalsConvertToMaterialMetals)
{
    Bench b;
    auto* layer = static_cast<CSubsMetalInLayer*>(CreateMetalPart(kMetalByLayer, b.sub));
    layer->SetLayerName(AString(L"Top"));  // no such stackup layer: the metals stay as given
    SMetalEntry copper;
    copper.met.m_strValue = AString(L"1.72");
    copper.thickness.m_strValue = AString(L"35um");
    layer->SetMetals({copper});
    layer->Roughness().m_strValue = AString(L"2um");
    // The part must be in the definition before the dialog opens, because the kind of the stored
    // part decides which metal page the dialog starts with.
    b.sub->SetMetalPart(layer);
    ASSERT_TRUE(EditWith(b, [](CSubstrateDefDlg& d) {
        EXPECT_EQ(d.GetCurrentMetalPage(), d.GetMetalPage(kMetalByLayer));
        EXPECT_TRUE(d.GetCurrentMetalPage()->IsWindowVisible());
        // The conversion has to change three things together: the current page, which of the two
        // pages is visible, and the text of the box 1007. The checks below cover each of them.
        d.ConvertLayerMetalToMaterial();
        EXPECT_EQ(d.GetCurrentMetalPage(), d.GetMetalPage(kMetalByMaterial));
        EXPECT_TRUE(d.GetCurrentMetalPage()->IsWindowVisible());
        EXPECT_FALSE(d.GetMetalPage(kMetalByLayer)->IsWindowVisible());
        EXPECT_EQ(d.GetDlgItemText(1007), L"Specify by Material or Resistivity");
        d.ClickButton(IDOK);
    }));
    const std::string text = b.Text();
    EXPECT_NE(text.find("MetalSpecifyType=0"), std::string::npos) << text;
    // The material page stores its three rows, the thickness as number, blank and unit.
    EXPECT_NE(text.find("Metal('', '1.72', '35 um')"), std::string::npos) << text;
    // The roughness survives the conversion and keeps its text as given, "2um", while the
    // thickness "35um" is written again as "35 um".
    EXPECT_NE(text.find("Roughness('2um')"), std::string::npos) << text;
}
