// The port dialog driven by a user: what it shows, the entries it writes to the port's edit
// copy as pending changes, and the entries it refuses.
#include <gtest/gtest.h>

#include "module/OrvelSimDesign.h"
#include "netlist/CSPortMgr.h"
#include "platform/host/core/Command.h"
#include "platform/host/design/Project.h"
#include "platform/mfc/ModuleState.h"
#include "platform/mfc/UiDriver.h"
#include "resources/FactoryResources.h"
#include "ui/elements/PortDlg.h"

#include <memory>

namespace {

class PortDlgTest : public ::testing::Test {
protected:
    PortDlgTest() : project(L"P"), design(new COrvelSimDesign(nullptr, &project, L"D1", true))
    {
        project.AddDesign(design);
        component = design->GetSchematic().AddComponent(L"In");
        component->AddPin(L"n1", L"in");
        InitialReadCommand read;
        port = design->GetPortMgr()->AddPort(component, &read, true);
    }
    // Runs the manager's editor on a new edit copy under a UI script.
    int Edit(const wchar_t* script, UiDialogRecord* record = nullptr)
    {
        copy.reset(port->Clone());
        CScriptedUiDriver driver;
        EXPECT_TRUE(driver.AddScript(script));
        CScopedUiDriver scope(&driver);
        const int result = design->GetPortMgr()->EditPort(copy.get());
        if (record && !driver.Records().empty()) *record = driver.Records().front();
        return result;
    }
    AString Text(const wchar_t* name) const
    {
        const Property* p = component->GetProps().Find(name);
        return p ? p->GetText() : AString(L"<absent>");
    }

    AFX_MODULE_STATE state{L"Tarvic", nullptr, &tarvic_res::ModuleResourceTable(), nullptr, false};
    AFX_MAINTAIN_STATE2 current{&state};
    CProject project;
    COrvelSimDesign* design;
    CComponent* component = nullptr;
    CCSPort* port = nullptr;
    std::unique_ptr<CCSPort> copy;
};

}  // namespace

TEST_F(PortDlgTest, ShowsThePortAndWritesItsEntriesAsPendingChanges)
{
    UiDialogRecord shown;
    ASSERT_EQ(Edit(L"click 2", &shown), IDCANCEL);
    EXPECT_EQ(shown.title, AString(L"Port Definition : In"));
    EXPECT_EQ(shown.texts[CIPortDlg::IDC_PORT_NUMBER], AString(L"1"));
    EXPECT_EQ(shown.texts[CIPortDlg::IDC_REF_NODE], AString());
    EXPECT_EQ(copy->GetPendingChanges().size(), 0u);

    ASSERT_EQ(Edit(L"text 1401=2; text 1402=ground; text 1403=25; text 1404=-3ohm; check 1405=1; "
                   L"text 1406=16.85cel; click 1"),
              IDOK);
    EXPECT_EQ(copy->GetPortNumber(), 2);
    EXPECT_EQ(copy->GetRefNodeDisplay(), AString(L"Ground"));
    double r = 0, x = 0;
    ASSERT_TRUE(copy->GetImpedance(r, x));
    EXPECT_EQ(r, 25.0);
    EXPECT_EQ(x, -3.0);
    EXPECT_TRUE(static_cast<COrvelSimPort*>(copy.get())->IsNoiseEnabled());
    EXPECT_TRUE(copy->GetPendingTemplateText().Contains(L"noise=@noise noisetemp=@noisetemp"));
    // Nothing reached the component yet; the commit applies it as one undoable command.
    EXPECT_EQ(Text(L"pnum"), AString(L"1"));
    EXPECT_EQ(Text(L"RefNode"), AString(L"<absent>"));
    class Commit : public BrevixCommand {
    public:
        Commit(IProject* p, CCSPort* c) : BrevixCommand(p), m_copy(c) {}
        bool DoIt() override { return m_copy->CommitEdit(this); }

    private:
        CCSPort* m_copy;
    };
    ASSERT_TRUE(design->ExecCommand(new Commit(&project, copy.get())));
    EXPECT_FALSE(copy->IsEditing());
    EXPECT_EQ(Text(L"pnum"), AString(L"2"));
    EXPECT_EQ(Text(L"RefNode"), AString(L"0"));
    EXPECT_EQ(Text(L"noisetemporig"), AString(L"16.85cel"));
    EXPECT_TRUE(Text(L"TarvicNetlist").Contains(L"noise=@noise"));
    ASSERT_TRUE(design->Undo());
    EXPECT_EQ(Text(L"pnum"), AString(L"1"));
    EXPECT_EQ(Text(L"noisetemporig"), AString(L"<absent>"));
    EXPECT_FALSE(Text(L"TarvicNetlist").Contains(L"noise=@noise"));
}

TEST_F(PortDlgTest, RefusesEntriesItCannotUse)
{
    struct Case {
        const wchar_t* script;
        int focus;
        const char* message;
    };
    const Case cases[] = {
        {L"text 1401=0; click 1", CIPortDlg::IDC_PORT_NUMBER, "port number"},
        {L"text 1401=two; click 1", CIPortDlg::IDC_PORT_NUMBER, "port number"},
        {L"text 1402=a b; click 1", CIPortDlg::IDC_REF_NODE, "reference node"},
        {L"text 1403=abc; click 1", CIPortDlg::IDC_REAL_Z, "real part"},
        {L"text 1404=; click 1", CIPortDlg::IDC_IMAG_Z, "imaginary part"},
        {L"check 1405=1; text 1406=hot; click 1", CIPortDlg::IDC_NOISE_TEMP, "noise temperature"},
    };
    for (const Case& c : cases) {
        UiDialogRecord record;
        EXPECT_EQ(Edit(c.script, &record), IDCANCEL);
        ASSERT_EQ(record.messageBoxes.size(), 1u);
        EXPECT_NE(record.messageBoxes[0].UTF8().find(c.message), std::string::npos) << record.messageBoxes[0].UTF8();
        EXPECT_EQ(record.focus, c.focus);
        EXPECT_TRUE(copy->GetPendingChanges().empty());
    }
    // A port of another class is not edited.
    CCSPort plain(component, design);
    EXPECT_EQ(design->GetPortMgr()->EditPort(&plain), 0);
}
