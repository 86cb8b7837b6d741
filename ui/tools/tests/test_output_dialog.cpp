// The output chooser the setup pages open: its caption and tree by output kind, the
// preselection handed back (less what the design no longer has), quantities named through
// the find field or ticked in the tree, single selection for device noise outputs, typed-in
// outputs, deleted entries, the filters, Cancel.
#include <gtest/gtest.h>

#include "output_tree_fixture.h"
#include "platform/mfc/ModuleState.h"
#include "platform/mfc/UiDriver.h"
#include "setups/tests/SetupsTestDesktop.h"
#include "ui/tools/OrvelNode.h"
#include "ui/tools/OrvelOutputDialog.h"

using namespace output_tree_testing;

namespace {

// The module's desktop keeps the dialog's settings.
class OutputDialogTest : public SetupsDesktopTest {
protected:
    OutputDialogTest() : setup(b.top), page(&setup, {1})
    {
        TreeBench::Place(*b.top, L"1", b.res, {L"a", L"out"});
        TreeBench::Place(*b.top, L"2", b.res, {L"out", L"0"});
        TreeBench::Place(*b.top, L"3", b.vdc, {L"a", L"0"});
        TreeBench::Place(*b.top, L"4", b.iac, {L"out", L"0"});
        COrvelSimDesign& amp = b.Sub(L"Amp", L"U1", {L"a", L"out"});
        TreeBench::Place(amp, L"7", b.res, {L"in", L"0"});
    }
    // Runs the chooser of the kind on the preselection with the script; answers the chosen
    // output names "name/type" in key order and the dialog's record.
    std::string Run(int kind, const wchar_t* script, UiDialogRecord* record = nullptr)
    {
        AFX_MAINTAIN_STATE2 state(AfxGetStaticModuleState());
        CScriptedUiDriver driver;
        EXPECT_TRUE(driver.AddScript(AString(script)));
        CScopedUiDriver scoped(&driver);
        COrvelOutputDialog dlg(b.topInstance, &page, true, true, true, kind != 0, kind != 0, kind);
        dlg.SetSelectedNodes(preselection);
        std::string out = dlg.DoModal() == IDOK ? "" : "cancel";
        std::vector<CNode*> chosen;
        dlg.GetSelectedNodes(chosen);
        for (CNode* node : chosen)
            out.append(out.empty() ? "" : " ").append(node->GetOutputName().UTF8()).append(1, '/').append(
                std::to_string(node->GetNodeType()));
        if (record && !driver.Records().empty()) *record = driver.Records()[0];
        return out;
    }

    TreeBench b;
    CLNASetup setup;
    FakeSetupPage page;
    // A net the design has and one it no longer has.
    COrvelNode net{nullptr, L"out", L"V"};
    COrvelNode gone{nullptr, L"deleted", L"V"};
    std::vector<CNode*> preselection{&net, &gone};
};

TEST_F(OutputDialogTest, ChoicesByKind)
{
    struct Case {
        int kind;
        const wchar_t* script;
        const char* chosen;
        const wchar_t* title;
        std::vector<AString> listed;  // the list when the dialog was handed over
    };
    const Case cases[] = {
        {0, L"click 1", "V(out)/3", L"Output", {L"V(out)"}},
        // The name in other letter case; then every current by the beginning of its name.
        {0, L"text 1580=v(A); click 1582; click 1", "V(a)/3 V(out)/3", L"Output", {L"V(out)"}},
        {0, L"text 1580=I(; click 1582; click 1", "I(IAC_4)/1 I(RES_1)/1 I(RES_2)/1 I(VDC_3)/1 V(out)/3", L"Output",
         {L"V(out)"}},
        {0, L"text 1580=i(*S_?); click 1582; click 1", "I(RES_1)/1 I(RES_2)/1 V(out)/3", L"Output", {L"V(out)"}},
        {0, L"select 1564=V(out); click 1570; click 1", "", L"Output", {L"V(out)"}},
        {0, L"select 1568=check:Harmonics|F1; select 1568=check:Nets|out|V; click 1", "F1/4", L"Output", {L"V(out)"}},
        // A name the design does not have adds nothing.
        {0, L"text 1580=V(x); click 1582; click 1", "V(out)/3", L"Output", {L"V(out)"}},
        {1, L"text 1580=vn; click 1585; click 1", "V(out)/3 vn/5", L"Noise Output", {L"V(out)"}},
        {2, L"text 1580=F1; click 1582; click 1", "F1/4 V(out)/3", L"Noise Custom Output", {L"V(out)"}},
        // One device at a time, the preselected net included.
        {3, L"select 1568=check:Devices|VDC_3; select 1568=check:Devices|IAC_4; click 1", "IAC_4/6",
         L"Noise Device Output", {L"V(out)"}},
        {3, L"text 1580=VDC_3; click 1582; text 1580=IAC; click 1582; click 1", "IAC_4/6", L"Noise Device Output",
         {L"V(out)"}},
        {0, L"text 1580=V(a); click 1582; click 2", "cancel", L"Output", {L"V(out)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(AString(c.script).UTF8());
        UiDialogRecord record;
        EXPECT_EQ(Run(c.kind, c.script, &record), c.chosen);
        EXPECT_EQ(record.title, c.title);
        EXPECT_TRUE(record.errors.empty());
        EXPECT_EQ(record.lists[COutputDialog::IDC_LIST], c.listed);
    }
    // The preselection stays as it was.
    EXPECT_FALSE(net.IsSelected());
    EXPECT_FALSE(gone.IsSelected());
}

TEST_F(OutputDialogTest, FindFieldFollowsTheTreeAndTheList)
{
    AFX_MAINTAIN_STATE2 state(AfxGetStaticModuleState());
    bool ran = false;
    COrvelOutputDialog dlg(b.topInstance, &page, true, true, true, true, true, 1);
    CFunctionUiDriver user([&](CDialog& d) {
        ran = true;
        COutputTreeCtrl* tree = dlg.GetTree();
        ASSERT_NE(tree, nullptr);
        auto enabled = [&](int id) { return d.GetDlgItem(id)->IsWindowEnabled(); };
        auto* list = dynamic_cast<CComboBox*>(d.GetDlgItem(COutputDialog::IDC_LIST));
        EXPECT_FALSE(enabled(COutputDialog::IDC_ADD));
        EXPECT_FALSE(d.GetDlgItem(COutputDialog::IDC_SUBCIRCUITS)->IsWindowVisible());
        // Typing selects the node of the name (ignoring case): no typed-in output of it.
        d.TypeText(COutputDialog::IDC_FIND, L"v(OUT)");
        EXPECT_EQ(tree->GetSelectedItem(), tree->FindItem(L"Nets|out|V"));
        EXPECT_EQ(d.GetDlgItemText(COutputDialog::IDC_FIND), L"v(OUT)");
        EXPECT_TRUE(enabled(COutputDialog::IDC_ADD));
        EXPECT_FALSE(enabled(COutputDialog::IDC_ADD_CUSTOM));
        // The beginning of a name selects the first such node and allows a typed-in output.
        d.TypeText(COutputDialog::IDC_FIND, L"I(v");
        EXPECT_EQ(tree->GetSelectedItem(), tree->FindItem(L"VDC_3|I"));
        EXPECT_TRUE(enabled(COutputDialog::IDC_ADD_CUSTOM));
        // Selecting in the tree names the node in the find field; a folder empties it.
        tree->ClickItem(tree->FindItem(L"IAC_4|I"), TVHT_ONITEMLABEL);
        EXPECT_EQ(d.GetDlgItemText(COutputDialog::IDC_FIND), L"I(IAC_4)");
        EXPECT_FALSE(enabled(COutputDialog::IDC_ADD_CUSTOM));
        tree->ClickItem(tree->FindItem(L"Nets"), TVHT_ONITEMLABEL);
        EXPECT_EQ(d.GetDlgItemText(COutputDialog::IDC_FIND), L"");
        EXPECT_FALSE(enabled(COutputDialog::IDC_ADD));
        // Typed-in outputs "vn2" and "vn": ticking "vn" off removes its own entry, ticking it
        // on again adds it once.
        for (const wchar_t* text : {L"vn2", L"vn"}) {
            d.TypeText(COutputDialog::IDC_FIND, text);
            EXPECT_TRUE(d.ClickButton(COutputDialog::IDC_ADD_CUSTOM));
        }
        EXPECT_EQ(list->Items(), (std::vector<AString>{L"vn", L"vn2"}));
        HTREEITEM vn = tree->FindItem(L"Others|vn");
        tree->ClickItem(vn, TVHT_ONITEMSTATEICON);
        EXPECT_EQ(list->Items(), (std::vector<AString>{L"vn2"}));
        tree->ClickItem(vn, TVHT_ONITEMSTATEICON);
        tree->ClickItem(vn, TVHT_ONITEMLABEL);
        EXPECT_EQ(list->Items(), (std::vector<AString>{L"vn", L"vn2"}));
        // The Delete key in the list takes the selected entry back.
        ASSERT_TRUE(d.SelectItem(COutputDialog::IDC_LIST, L"vn2"));
        ASSERT_TRUE(d.PressKey(0x2E));
        EXPECT_EQ(list->Items(), (std::vector<AString>{L"vn"}));
        EXPECT_FALSE(tree->FindNode(tree->FindItem(L"Others|vn2"))->IsSelected());
        d.EndDialog(IDCANCEL);
    });
    CScopedUiDriver scoped(&user);
    dlg.DoModal();
    EXPECT_TRUE(ran);
}

TEST_F(OutputDialogTest, FiltersRebuildTheTreeAndAreKept)
{
    // Sub-circuits shown: the sub-design's quantities can be named; the tick of the top
    // level's net survives the refill, and OK keeps the flag in the option store.
    EXPECT_EQ(Run(0, L"check 1569=1; text 1580=I(Top/U1; click 1582; click 1"), "I(Top/U1.RES_7)/1 V(out)/3");
    EXPECT_EQ(desktop.GetRegistryInt(0, L"Tarvic\\Output dialog setting", L"SubCircuits", -1), 1);
    EXPECT_EQ(Run(0, L"check 1569=0; text 1580=I(Top/U1; click 1582; click 2"), "cancel");
    EXPECT_EQ(desktop.GetRegistryInt(0, L"Tarvic\\Output dialog setting", L"SubCircuits", -1), 1);
    // A sub-circuit's output chosen before stays chosen, and listed, while the sub-circuits
    // are hidden.
    COrvelNode inner(nullptr, L"RES_7", L"7", L"I");
    inner.SetCircuitInstanceID(L"Top/U1");
    preselection.push_back(&inner);
    EXPECT_EQ(Run(0, L"check 1569=0; click 1"), "I(Top/U1.RES_7)/1 V(out)/3");
    EXPECT_EQ(desktop.GetRegistryInt(0, L"Tarvic\\Output dialog setting", L"SubCircuits", -1), 0);
    UiDialogRecord record;
    EXPECT_EQ(Run(0, L"click 1", &record), "I(Top/U1.RES_7)/1 V(out)/3");
    EXPECT_EQ(record.lists[COutputDialog::IDC_LIST], (std::vector<AString>{L"I(Top/U1.RES_7)", L"V(out)"}));
    EXPECT_EQ(COutputDialog::GetDeleteImage(false, false), 1);
    EXPECT_EQ(COutputDialog::GetDeleteImage(true, false), 5);
    EXPECT_EQ(COutputDialog::GetDeleteImage(false, true), 9);
}

}  // namespace
