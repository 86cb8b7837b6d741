// The point-list dialogs: what they open with from the caller's list, what they leave in
// their result list from the grid or the file link, deleting a row, and the file selection
// with its location prefixes.
#include <gtest/gtest.h>

#include "module/OrvelSimDesign.h"
#include "netlist/CSSourceMgr.h"
#include "platform/host/core/Command.h"
#include "platform/host/design/Desktop.h"
#include "platform/host/design/Project.h"
#include "platform/host/ui/FileDialog.h"
#include "platform/mfc/ModuleState.h"
#include "resources/FactoryResources.h"
#include "ui/elements/SourcePointListDlgs.h"
#include "ui/elements/tests/DescDlgDriver.h"

#include <functional>
#include <memory>

namespace {

class PointListTest : public ::testing::Test {
protected:
    PointListTest() : project(L"P"), design(new COrvelSimDesign(nullptr, &project, L"D1", true))
    {
        project.AddDesign(design);
    }
    CCSSource* AddSource(const wchar_t* primitive)
    {
        CCSSource* added = nullptr;
        design->ExecCommand(new FnCommand(&project, [&](BrevixCommand* cmd) {
            added = design->GetSourceMgr()->AddPortSource(primitive, cmd, true);
            return added != nullptr;
        }));
        return added;
    }
    // Runs the dialog under the driver; the script plays it.
    INT_PTR Run(CDialog& dlg, const wchar_t* script, std::function<void(CDialog&)> check = nullptr)
    {
        driver.Add(dlg.GetTemplateId(), [=](CDialog& d) {
            if (check) check(d);
            DescDlgDriver::Play(d, script);
        });
        CScopedUiDriver scope(&driver);
        return dlg.DoModal();
    }
    static AString Text(const PropList& list, const AString& name)
    {
        const Property* p = list.Find(name);
        return p ? p->GetText() : AString(L"<absent>");
    }

    AFX_MODULE_STATE state{L"Tarvic", nullptr, &tarvic_res::ModuleResourceTable(), nullptr, false};
    AFX_MAINTAIN_STATE2 current{&state};
    CProject project;
    COrvelSimDesign* design;
    DescDlgDriver driver;
};

}  // namespace

TEST_F(PointListTest, PiecewisePointsAreNumberedOverTheCompleteRows)
{
    struct Case {
        const wchar_t* primitive;
        const wchar_t* letter;
    };
    for (const Case& c : {Case{L"vspwl", L"v"}, Case{L"ispwl", L"i"}, Case{L"pssin", L"v"}}) {
        CCSSource* source = AddSource(c.primitive);
        ASSERT_NE(source, nullptr);
        CCSSourcePieceDlg dlg(nullptr, source);
        ASSERT_EQ(Run(dlg, L"click 1333; text 1372=0,0=1; text 1372=0,1=2; text 1372=1,1=5; "
                           L"text 1372=2,0=3; text 1372=2,1=4; click 1"),
                  IDOK);
        const PropList& result = dlg.GetResultList();
        ASSERT_EQ(result.Size(), 4u) << AString(c.primitive).UTF8();
        EXPECT_EQ(Text(result, L"t1"), AString(L"1"));
        EXPECT_EQ(Text(result, AString(c.letter) + L"1"), AString(L"2"));
        EXPECT_EQ(Text(result, L"t2"), AString(L"3"));
        EXPECT_EQ(Text(result, AString(c.letter) + L"2"), AString(L"4"));
        EXPECT_TRUE(result.Find(L"t2")->TestPropFlag(2));
    }
}

TEST_F(PointListTest, OpensFromTheCallersList)
{
    CCSSource* source = AddSource(L"vspwl");
    PropList points;
    points.AddText(L"T3", L"3n");
    points.AddText(L"V3", L"7");
    points.AddText(L"tone", L"1");
    CCSSourcePieceDlg piece(&points, source);
    Run(piece, L"click 2", [](CDialog& d) {
        auto& dlg = static_cast<CSourcePointListDlg&>(d);
        EXPECT_EQ(dlg.GetMode(), CSourcePointListDlg::kEnterPoints);
        EXPECT_EQ(dlg.GetGrid().GetRowCount(), 4);  // three rows and a free one
        EXPECT_EQ(dlg.GetGrid().GetCellText(2, 0), AString(L"3n"));
        EXPECT_EQ(dlg.GetGrid().GetCellText(2, 1), AString(L"7"));
        EXPECT_EQ(dlg.GetGrid().GetCellText(0, 0), AString());
        EXPECT_TRUE(d.GetDlgItem(CCSSourcePieceDlg::IDC_ADD_ROW)->IsWindowEnabled());
        EXPECT_FALSE(d.GetDlgItem(CCSSourcePieceDlg::IDC_FILE)->IsWindowEnabled());
        EXPECT_FALSE(d.GetDlgItem(CCSSourcePieceDlg::IDC_DELETE_ROW)->IsWindowEnabled());
    });
    EXPECT_TRUE(piece.GetResultList().Empty());

    PropList iq;
    iq.AddText(L"times", L"0 1 2");
    iq.AddText(L"I_t", L"1 1");
    iq.AddText(L"Q_t", L"0 0 0");
    CSourceIQDataDlg unequal(&iq, design);
    Run(unequal, L"click 2", [](CDialog& d) {
        auto& dlg = static_cast<CSourcePointListDlg&>(d);
        EXPECT_EQ(dlg.GetMode(), CSourcePointListDlg::kEnterPoints);
        EXPECT_EQ(dlg.GetGrid().GetRowCount(), 1);
        EXPECT_EQ(dlg.GetGrid().GetColumnCount(), 3);
    });

    PropList noise;
    noise.AddText(L"noisedata", L"1e9,-170,2e9");
    CSourceNoiseDlg odd(&noise, design);
    Run(odd, L"click 2", [](CDialog& d) {
        auto& dlg = static_cast<CSourcePointListDlg&>(d);
        EXPECT_EQ(dlg.GetGrid().GetRowCount(), 2);
        EXPECT_EQ(dlg.GetGrid().GetCellText(0, 0), AString(L"1e9"));
        EXPECT_EQ(dlg.GetGrid().GetCellText(0, 1), AString(L"-170"));
    });

    PropList linked;
    linked.AddText(L"noisefile", L"\"n.txt\"");
    linked.AddText(L"noisedata", L"1,2");
    CSourceNoiseDlg file(&linked, design);
    Run(file, L"click 2", [](CDialog& d) {
        EXPECT_EQ(static_cast<CSourcePointListDlg&>(d).GetMode(), CSourcePointListDlg::kLinkToFile);
        EXPECT_EQ(d.GetDlgItemText(CSourceNoiseDlg::IDC_FILE), AString(L"\"n.txt\""));
        EXPECT_FALSE(d.GetDlgItem(CSourceNoiseDlg::IDC_GRID)->IsWindowEnabled());
    });
}

TEST_F(PointListTest, IQAndNoisePointsAreWrittenAsNormalisedTexts)
{
    CSourceIQDataDlg iq(nullptr, design);
    ASSERT_EQ(Run(iq, L"click 1300; text 1296=0,0=0; text 1296=0,1=1m; text 1296=0,2=0; text 1296=1,0=1n; "
                      L"text 1296=1,1=0.5; text 1296=1,2=0.25; text 1296=2,0=5; click 1"),
              IDOK);
    EXPECT_EQ(Text(iq.GetResultList(), L"times"), AString(L"0 1e-09"));
    EXPECT_EQ(Text(iq.GetResultList(), L"I_t"), AString(L"0.001 0.5"));
    EXPECT_EQ(Text(iq.GetResultList(), L"Q_t"), AString(L"0 0.25"));

    CSourceNoiseDlg noise(nullptr, design);
    ASSERT_EQ(Run(noise, L"click 1221; text 1222=0,0=1GHz; text 1222=0,1=-170; text 1222=1,0=2e9; text 1222=1,1=-160; click 1"),
              IDOK);
    EXPECT_EQ(Text(noise.GetResultList(), L"noisedata"), AString(L"1000000000,-170,2000000000,-160"));

    // Points mode without a complete row writes nothing.
    CSourceIQDataDlg none(nullptr, design);
    ASSERT_EQ(Run(none, L"click 1300; text 1296=0,0=1; click 1"), IDOK);
    EXPECT_TRUE(none.GetResultList().Empty());
}

// The noise table's cells are read as a port's noise table is read on every route: a cell
// of no value, or of another kind, is told naming it, and the dialog stays open.
TEST_F(PointListTest, NoiseCellsOfNoValueAreRefused)
{
    const struct {
        const wchar_t* frequency;
        const wchar_t* density;
        const wchar_t* told;  // null: taken
    } cases[] = {
        {L"1e9", L"1e-20", nullptr},
        {L"1e9", L"nan", L"the noisedata, entry 2: 'nan' is not a finite number."},
        {L"1e9", L"5ns", L"the noisedata, entry 2: '5ns'"},
        {L"5ns", L"1e-20", L"the noisedata, entry 1: '5ns' is not a frequency."},
        {L"inf", L"1e-20", L"the noisedata, entry 1: 'inf' is not a finite number."},
    };
    for (const auto& c : cases) {
        driver.boxes.clear();
        CSourceNoiseDlg noise(nullptr, design);
        const AString script = AString(L"click 1221; text 1222=0,0=") + c.frequency + L"; text 1222=0,1=" + c.density +
                               L"; click 1";
        ASSERT_EQ(Run(noise, script.c_str()), c.told ? IDCANCEL : IDOK) << script.UTF8();
        if (!c.told) continue;
        ASSERT_EQ(driver.boxes.size(), 1u) << script.UTF8();
        EXPECT_NE(driver.boxes[0].Find(c.told), -1) << driver.boxes[0].UTF8();
        EXPECT_TRUE(noise.GetResultList().Empty());
    }
}

TEST_F(PointListTest, FileLinksAreWrittenInQuotes)
{
    CCSSource* source = AddSource(L"vspwl");
    struct Case {
        const wchar_t* typed;
        const wchar_t* piece;  // what the piecewise dialog writes
        const wchar_t* noise;  // what the noise dialog writes; null: it refuses the name
    };
    const Case cases[] = {
        {L" data/w.pwl ", L"\"data/w.pwl\"", L"\"data/w.pwl\""},
        {L"\"c:/w.pwl\"", L"\"c:/w.pwl\"", L"\"c:/w.pwl\""},
        // A quote that ends nothing would end the name where the file is read: the noise
        // table's file field refuses it, as the noise-table step does.
        {L"\"open", L"\"open", nullptr},
        {L"", L"\"\"", L"<absent>"},
    };
    for (const Case& c : cases) {
        CCSSourcePieceDlg piece(nullptr, source);
        ASSERT_EQ(Run(piece, (AString(L"click 1332; text 1530=") + c.typed + L"; click 1").c_str()), IDOK);
        EXPECT_EQ(Text(piece.GetResultList(), L"file"), AString(c.piece)) << AString(c.typed).UTF8();
        CSourceNoiseDlg noise(nullptr, design);
        ASSERT_EQ(Run(noise, (AString(L"click 1220; text 1219=") + c.typed + L"; click 1").c_str()),
                  c.noise ? IDOK : IDCANCEL)
            << AString(c.typed).UTF8();
        EXPECT_EQ(Text(noise.GetResultList(), L"noisefile"), AString(c.noise ? c.noise : L"<absent>"))
            << AString(c.typed).UTF8();
    }
}

TEST_F(PointListTest, DeletingARowWithTextAsksFirst)
{
    PropList noise;
    noise.AddText(L"noisedata", L"1,2,3,4");
    CSourceNoiseDlg dlg(&noise, design);
    driver.answers = {IDNO, IDYES};
    ASSERT_EQ(Run(dlg, L"select 1222=0; click 1286; select 1222=0; click 1286; select 1222=1; click 1286; click 1",
                  [](CDialog& d) { EXPECT_FALSE(d.GetDlgItem(CSourceNoiseDlg::IDC_DELETE_ROW)->IsWindowEnabled()); }),
              IDOK);
    // No kept the first row; Yes removed it; the free row went without a question.
    EXPECT_EQ(driver.boxes, (std::vector<AString>{L"The selected row will be removed.\nDo you want to Continue?",
                                                  L"The selected row will be removed.\nDo you want to Continue?"}));
    EXPECT_EQ(Text(dlg.GetResultList(), L"noisedata"), AString(L"3,4"));
}

TEST_F(PointListTest, BrowseKeepsALocationPrefixOrAFullPath)
{
    // Without a design the noise dialog's Browse does nothing.
    CSourceNoiseDlg alone(nullptr, nullptr);
    ASSERT_EQ(Run(alone, L"click 1220; text 1219=a.txt; click 1218; click 1"), IDOK);
    EXPECT_EQ(Text(alone.GetResultList(), L"noisefile"), AString(L"\"a.txt\""));
    EXPECT_EQ(driver.opened, (std::vector<UINT>{CSourceNoiseDlg::IDD}));

    // A path chosen with a drive comes back whole, without a prefix.
    CSourceIQDataDlg iq(nullptr, design);
    driver.Add(CFileDialog::IDD, [](CDialog& d) { DescDlgDriver::Play(d, L"text 1152=C:/data/x.pwl; click 1"); });
    ASSERT_EQ(Run(iq, L"click 1299; text 1297=$userlib/data/src.pwl; click 1298; click 1"), IDOK);
    EXPECT_EQ(Text(iq.GetResultList(), L"file"), AString(L"\"C:\\data\\x.pwl\""));

    // Cancelled: the edit keeps its text.
    CSourceIQDataDlg kept(nullptr, design);
    ASSERT_EQ(Run(kept, L"click 1299; text 1297=$syslib/a.iq; click 1298; click 1"), IDOK);
    EXPECT_EQ(Text(kept.GetResultList(), L"file"), AString(L"\"$syslib/a.iq\""));
}

// The stored name resolves as the netlist resolves it: any letter case and either separator
// after the prefix; the file dialog opens in the folder the name lies in, and a file chosen
// in the prefix's folder comes back under the prefix.
TEST_F(PointListTest, BrowseResolvesPrefixesAsTheNetlistDoes)
{
    CDesktop desktop;
    desktop.SetRegistryString(0, CDesignMgr::kLibrarySection, CDesignMgr::kUserLibKey, L"C:\\user");
    project.DesignMgr().SetDesktop(&desktop);
    project.DesignMgr().SetProjectDir(L"C:\\proj");
    const struct {
        const wchar_t* typed;
        const wchar_t* picked;
        const wchar_t* folder;  // the file dialog's
        const wchar_t* file;    // what the link keeps
    } cases[] = {
        {L"$USERLIB\\data\\src.pwl", L"C:/user/data/y.pwl", L"C:\\user\\data", L"\"$userlib/data\\y.pwl\""},
        {L"$projectdir/data/src.pwl", L"C:/proj/data/z.pwl", L"C:\\proj\\data", L"\"C:\\proj\\data\\z.pwl\""},
        {L"rel/a.pwl", L"C:/proj/rel/b.pwl", L"C:\\proj\\rel", L"\"C:\\proj\\rel\\b.pwl\""},
    };
    for (const auto& c : cases) {
        AString opened;
        const AString picked(c.picked);
        driver.Add(CFileDialog::IDD, [&](CDialog& d) {
            opened = static_cast<CFileDialog&>(d).GetInitialDir();
            DescDlgDriver::Play(d, (AString(L"text 1152=") + picked + AString(L"; click 1")).c_str());
        });
        CSourceIQDataDlg iq(nullptr, design);
        const AString script = AString(L"click 1299; text 1297=") + c.typed + AString(L"; click 1298; click 1");
        ASSERT_EQ(Run(iq, script.c_str()), IDOK);
        EXPECT_EQ(opened, AString(c.folder)) << AString(c.typed).UTF8();
        EXPECT_EQ(Text(iq.GetResultList(), L"file"), AString(c.file)) << AString(c.typed).UTF8();
    }
    project.DesignMgr().SetDesktop(nullptr);
}
