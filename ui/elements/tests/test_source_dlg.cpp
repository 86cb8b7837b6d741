// The source dialog driven by a user: what it shows, the name, kind and parameters it
// writes to the source's edit copy as pending changes, and the entries it refuses.
#include <gtest/gtest.h>

#include "module/CSDataBlockMgr.h"
#include "module/OrvelSimDesign.h"
#include "netlist/CSSourceMgr.h"
#include "netlist/OrvelSimSource.h"
#include "platform/host/core/Command.h"
#include "platform/host/design/Project.h"
#include "platform/mfc/ModuleState.h"
#include "platform/mfc/UiDriver.h"
#include "resources/FactoryResources.h"
#include "ui/elements/SourceDlg.h"

#include <functional>
#include <memory>

namespace {

class FnCommand : public BrevixCommand {
public:
    FnCommand(IProject* project, std::function<bool(BrevixCommand*)> fn) : BrevixCommand(project), m_fn(std::move(fn)) {}
    bool DoIt() override { return m_fn(this); }

private:
    std::function<bool(BrevixCommand*)> m_fn;
};

class SourceDlgTest : public ::testing::Test {
protected:
    SourceDlgTest() : project(L"P"), design(new COrvelSimDesign(nullptr, &project, L"D1", true))
    {
        project.AddDesign(design);
        Run([&](BrevixCommand* cmd) {
            source = design->GetSourceMgr()->AddPortSource(L"vssin", cmd, true);
            return source != nullptr;
        });
    }
    bool Run(std::function<bool(BrevixCommand*)> fn) { return design->ExecCommand(new FnCommand(&project, std::move(fn))); }
    // Runs the manager's editor on a new edit copy under a UI script; the parameters'
    // text (which holds the script's separator) is typed first when given.
    int Edit(const wchar_t* script, UiDialogRecord* record = nullptr, const wchar_t* params = nullptr)
    {
        copy.reset(source->Clone());
        UiScript steps;
        EXPECT_TRUE(CScriptedUiDriver::ParseScript(script, steps));
        if (params) steps.actions.insert(steps.actions.begin(), UiAction{UiAction::Text, CSourceDlg::IDC_SOURCE_PARAMS, params});
        CScriptedUiDriver driver;
        driver.AddScript(steps);
        CScopedUiDriver scope(&driver);
        const int result = design->GetSourceMgr()->EditSource(copy.get());
        if (record && !driver.Records().empty()) *record = driver.Records().front();
        return result;
    }
    AString Committed(const wchar_t* name) const
    {
        const Property* p = source->GetProperties()->Find(name);
        return p ? p->GetText() : AString(L"<absent>");
    }
    bool Commit() { return Run([&](BrevixCommand* cmd) { return copy->CommitEdit(cmd); }); }

    AFX_MODULE_STATE state{L"Tarvic", nullptr, &tarvic_res::ModuleResourceTable(), nullptr, false};
    AFX_MAINTAIN_STATE2 current{&state};
    CProject project;
    COrvelSimDesign* design;
    CCSSource* source = nullptr;
    std::unique_ptr<CCSSource> copy;
};

}  // namespace

TEST_F(SourceDlgTest, ShowsTheSourceAndWritesItsEntriesAsPendingChanges)
{
    ASSERT_NE(source, nullptr);
    ASSERT_EQ(source->GetName(), AString(L"Sinusoidal1"));
    UiDialogRecord shown;
    ASSERT_EQ(Edit(L"click 2", &shown), IDCANCEL);
    EXPECT_EQ(shown.title, AString(L"Source : Sinusoidal1"));
    EXPECT_EQ(shown.texts[CSourceDlg::IDC_SOURCE_NAME], AString(L"Sinusoidal1"));
    EXPECT_EQ(shown.texts[CSourceDlg::IDC_SOURCE_KIND], AString(L"Sinusoidal"));
    EXPECT_EQ(shown.lists[CSourceDlg::IDC_SOURCE_KIND].size(), 5u);
    const AString params = shown.texts[CSourceDlg::IDC_SOURCE_PARAMS];
    EXPECT_TRUE(params.StartsWith(L"vdc=0.; v=1.; f=1e9")) << params.UTF8();
    EXPECT_TRUE(copy->GetPendingChanges().empty());

    // A new value, a new parameter and a parameter left out; a name of the user's own.
    ASSERT_EQ(Edit(L"text 1411=Drive; click 1", nullptr, L"vdc=0.; v=2V; f=1e9; tone=1"), IDOK);
    EXPECT_EQ(copy->GetName(), AString(L"Drive"));
    EXPECT_EQ(Committed(L"Name"), AString(L"Sinusoidal1"));
    ASSERT_TRUE(Commit());
    EXPECT_EQ(Committed(L"Name"), AString(L"Drive"));
    EXPECT_EQ(Committed(L"v"), AString(L"2V"));
    EXPECT_EQ(Committed(L"tone"), AString(L"1"));
    EXPECT_EQ(Committed(L"phs"), AString(L"<absent>"));
    EXPECT_TRUE(Committed(L"TarvicNetlist").StartsWith(L"SIN("));
    ASSERT_TRUE(design->Undo());
    EXPECT_EQ(Committed(L"Name"), AString(L"Sinusoidal1"));
    EXPECT_EQ(Committed(L"tone"), AString(L"<absent>"));
}

TEST_F(SourceDlgTest, ANewKindBringsItsModelTemplateAndDefaultName)
{
    ASSERT_EQ(Edit(L"select 1412=Piecewise; text 1413=file=\"w.pwl\"; click 1"), IDOK);
    ASSERT_TRUE(Commit());
    EXPECT_EQ(source->GetName(), AString(L"Piecewise1"));
    EXPECT_EQ(Committed(L"primitive"), AString(L"vspwl"));
    EXPECT_EQ(Committed(L"file"), AString(L"\"w.pwl\""));
    EXPECT_TRUE(Committed(L"TarvicNetlist").StartsWith(L"PWL(0 0)")) << Committed(L"TarvicNetlist").UTF8();
    EXPECT_TRUE(COrvelSimSource::IsDefaultName(source->GetName(), Committed(L"primitive")));

    // A name the user typed stays with a new kind.
    ASSERT_EQ(Edit(L"text 1411=Mine; select 1412=DC; text 1413=; click 1"), IDOK);
    ASSERT_TRUE(Commit());
    EXPECT_EQ(source->GetName(), AString(L"Mine"));
    EXPECT_EQ(Committed(L"primitive"), AString(L"vsdc"));
    EXPECT_EQ(Committed(L"TarvicNetlist"), AString(L"DC=@V AC \\'@(ACMAG)\\*2\\' @ACPHASE"));
}

TEST_F(SourceDlgTest, RefusesEntriesItCannotUse)
{
    ASSERT_NE(design->GetDataBlockMgr()->CreateAndAttach(2, L"Room"), nullptr);
    struct Case {
        const wchar_t* script;
        const wchar_t* params;
        int focus;
        const char* message;
    };
    const Case cases[] = {
        {L"text 1411=; click 1", nullptr, CSourceDlg::IDC_SOURCE_NAME, "name must"},
        {L"text 1411=a b; click 1", nullptr, CSourceDlg::IDC_SOURCE_NAME, "name must"},
        {L"text 1411=room; click 1", nullptr, CSourceDlg::IDC_SOURCE_NAME, "is taken"},
        {L"click 1", L"v", CSourceDlg::IDC_SOURCE_PARAMS, "name=value"},
        {L"click 1", L"a b=1", CSourceDlg::IDC_SOURCE_PARAMS, "name=value"},
        {L"click 1", L"v=1; V=2", CSourceDlg::IDC_SOURCE_PARAMS, "twice"},
        {L"click 1", L"Name=x", CSourceDlg::IDC_SOURCE_PARAMS, "other entries"},
    };
    for (const Case& c : cases) {
        UiDialogRecord record;
        EXPECT_EQ(Edit(c.script, &record, c.params), IDCANCEL) << AString(c.script).UTF8();
        ASSERT_EQ(record.messageBoxes.size(), 1u);
        EXPECT_NE(record.messageBoxes[0].UTF8().find(c.message), std::string::npos) << record.messageBoxes[0].UTF8();
        EXPECT_EQ(record.focus, c.focus);
        EXPECT_TRUE(copy->GetPendingChanges().empty());
    }
    // A committed source is no edit copy: the dialog changes nothing.
    UiDialogRecord record;
    copy.reset();
    CScriptedUiDriver driver;
    driver.AddScript(AString(L"text 1411=X; click 1"));
    CScopedUiDriver scope(&driver);
    EXPECT_EQ(design->GetSourceMgr()->EditSource(source), IDCANCEL);
    EXPECT_EQ(source->GetName(), AString(L"Sinusoidal1"));
}
