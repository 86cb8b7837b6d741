// The output chooser the setup pages open: its caption by output kind, the preselection
// handed back, outputs named through the find field, single selection for device noise
// outputs, deleted entries, Cancel.
#include <gtest/gtest.h>

#include "module/OrvelSimDesign.h"
#include "module/OrvelSimDesignInstance.h"
#include "platform/host/design/Desktop.h"
#include "platform/mfc/ModuleState.h"
#include "platform/mfc/UiDriver.h"
#include "ui/tools/OrvelNode.h"
#include "ui/tools/OrvelOutputDialog.h"

namespace {

class OutputDialogTest : public ::testing::Test {
protected:
    OutputDialogTest() : project(L"P"), design(nullptr, &project, L"Amp", false)
    {
        design.SetDesktop(&desktop);
        instance = dynamic_cast<COrvelSimDesignInstance*>(design.CreateDesignInstance(nullptr, nullptr, 0, 0));
    }
    // Runs the chooser of the kind on the preselection with the script; answers the chosen
    // output names "name/type" and the dialog's record.
    std::string Run(int kind, const wchar_t* script, UiDialogRecord* record = nullptr)
    {
        AFX_MAINTAIN_STATE2 state(AfxGetStaticModuleState());
        CScriptedUiDriver driver;
        EXPECT_TRUE(driver.AddScript(AString(script)));
        CScopedUiDriver scoped(&driver);
        COrvelOutputDialog dlg(instance, nullptr, true, true, true, kind == 0, kind != 0, kind);
        dlg.SetSelectedNodes({&net, &device});
        std::string out = dlg.DoModal() == IDOK ? "" : "cancel";
        std::vector<CNode*> chosen;
        dlg.GetSelectedNodes(chosen);
        for (CNode* node : chosen)
            out.append(out.empty() ? "" : " ").append(node->GetOutputName().UTF8()).append(1, '/').append(
                std::to_string(node->GetNodeType()));
        if (record && !driver.Records().empty()) *record = driver.Records()[0];
        return out;
    }

    CDesktop desktop;
    CProject project;
    COrvelSimDesign design;
    COrvelSimDesignInstance* instance = nullptr;
    COrvelNode net{nullptr, L"out", L"V"};
    COrvelNode device{nullptr, L"Q1", kNodeOwner};
};

TEST_F(OutputDialogTest, ChoicesByKind)
{
    struct Case {
        int kind;
        const wchar_t* script;
        const char* chosen;
        const wchar_t* title;
    };
    const Case cases[] = {
        {0, L"click 1", "V(out)/3 Q1/6", L"Output"},
        {0, L"text 1580=v(OUT); click 1582; text 1580=V(a); click 1582; click 1", "V(out)/3 Q1/6 V(a)/3", L"Output"},
        {0, L"select 1564=V(out); click 1570; click 1", "Q1/6", L"Output"},
        {1, L"text 1580=R2; click 1582; text 1580=vn; click 1585; click 1", "V(out)/3 Q1/6 R2/6 vn/5", L"Noise Output"},
        {2, L"text 1580=F1; click 1582; click 1", "V(out)/3 Q1/6 F1/4", L"Noise Custom Output"},
        // One device at a time.
        {3, L"text 1580=R2; click 1582; text 1580=R3; click 1582; click 1", "R3/6", L"Noise Device Output"},
        {0, L"text 1580=V(b); click 1582; click 2", "cancel", L"Output"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(AString(c.script).UTF8());
        UiDialogRecord record;
        EXPECT_EQ(Run(c.kind, c.script, &record), c.chosen);
        EXPECT_EQ(record.title, c.title);
        EXPECT_TRUE(record.errors.empty());
    }
    // The preselection stays as it was; the filter flags were stored by OK.
    EXPECT_TRUE(net.IsSelected() == false && device.IsSelected() == false);
}

TEST_F(OutputDialogTest, FindFieldEnablesTheButtons)
{
    AFX_MAINTAIN_STATE2 state(AfxGetStaticModuleState());
    bool ran = false;
    CFunctionUiDriver user([&](CDialog& d) {
        ran = true;
        EXPECT_FALSE(d.GetDlgItem(COrvelOutputDialog::IDC_ADD)->IsWindowEnabled());
        EXPECT_FALSE(d.GetDlgItem(COrvelOutputDialog::IDC_SUBCIRCUITS)->IsWindowVisible());
        d.TypeText(COrvelOutputDialog::IDC_FIND, L"vn");
        EXPECT_TRUE(d.GetDlgItem(COrvelOutputDialog::IDC_ADD)->IsWindowEnabled());
        EXPECT_TRUE(d.GetDlgItem(COrvelOutputDialog::IDC_ADD_CUSTOM)->IsWindowEnabled());
        // A name a node has already (in other letter case) is no custom output.
        d.TypeText(COrvelOutputDialog::IDC_FIND, L"q1");
        EXPECT_FALSE(d.GetDlgItem(COrvelOutputDialog::IDC_ADD_CUSTOM)->IsWindowEnabled());
        d.EndDialog(IDCANCEL);
    });
    CScopedUiDriver scoped(&user);
    COrvelOutputDialog dlg(instance, nullptr, true, true, true, true, true, 1);
    dlg.SetSelectedNodes({&net, &device});
    dlg.DoModal();
    EXPECT_TRUE(ran);
}

}  // namespace
