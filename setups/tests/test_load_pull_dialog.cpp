// The load-pull settings dialog driven by a user: its start, its grid buttons and the
// checks of OK with the messages and focus they give.
#include <gtest/gtest.h>

#include "module/OrvelSimDesign.h"
#include "setups/OrvelSimSetupMgr.h"
#include "netlist/CSPortMgr.h"
#include "platform/host/design/Project.h"
#include "platform/mfc/ModuleState.h"
#include "platform/mfc/UiDriver.h"
#include "resources/FactoryResources.h"
#include "setups/OrvelSimLoadPullSettingsDlg.h"
#include "setups/OrvelSimSetup.h"
#include "setups/tests/SetupsTestDesktop.h"

namespace {

using Dlg = OrvelSimLoadPullSettingsDlg;

class PlainSetup : public COrvelSimSetup {
public:
    using COrvelSimSetup::COrvelSimSetup;
    MUndoableObject* Clone() override { return nullptr; }
    void Assign(MUndoableObject*) override {}
    void GetNetlistText(AString&) override {}
    AString GetNetlistKeyword() override { return AString(L".DC"); }
};

class LoadPullDialogTest : public SetupsDesktopTest {
protected:
    void SetUp() override
    {
        SetupsDesktopTest::SetUp();
        SetPorts({L"Port10", L"Port1", L"Port2"});
        settings.SetEnabled(true);
        settings.SetPortName(L"port1");
        settings.SetTunerFrequencies({1e9, 2e9});
        settings.SetFrequencyImpedanceMap({{3e9, {10, -2}}});
    }
    void SetPorts(const std::vector<const wchar_t*>& names)
    {
        // The ports are the schematic's components that "portmgr" names.
        io::CBlock block(L"Design");
        io::CBlock_func list(L"portmgr");
        for (const wchar_t* name : names) {
            design.GetSchematic().PlaceComponent(name, nullptr, nullptr);
            list << io::CBlock_value(AString(name));
        }
        block << list;
        design.GetPortMgr()->ReadFromBlock(block);
    }
    // Runs the dialog with `user` playing the user; answers how it ended.
    int Run(const std::function<void(Dlg&)>& user)
    {
        dialog = std::make_unique<Dlg>(&setup, settings);
        CFunctionUiDriver driver([&](CDialog& d) { user(static_cast<Dlg&>(d)); });
        CScopedUiDriver scope(&driver);
        return static_cast<int>(dialog->DoModal());
    }

    AFX_MODULE_STATE state{L"Tarvic", nullptr, &tarvic_res::ModuleResourceTable(), nullptr, false};
    AFX_MAINTAIN_STATE2 current{&state};
    CProject project{L"P"};
    COrvelSimDesign design{nullptr, &project, L"D", true};
    PlainSetup setup{&design, design.GetSetupMgr()};
    OrvelSimLoadPullSettings settings;
    std::unique_ptr<Dlg> dialog;
};

TEST_F(LoadPullDialogTest, StartShowsTheSettings)
{
    std::map<int, AString> texts;
    AString port;
    int rows = 0, removeEnabled = -1;
    std::vector<int> widths;
    EXPECT_EQ(Run([&](Dlg& d) {
                  for (int id : {1378, 1305, 1306, 1307, 1308, 1309})
                      texts[id] = d.GetDlgItemText(id);
                  port = d.GetDlgItemText(Dlg::IDC_PORT);
                  rows = d.GetGrid().GetRowCount();
                  for (int c = 0; c < 3; ++c)
                      widths.push_back(d.GetGrid().GetColumnWidth(c));
                  removeEnabled = d.GetDlgItem(Dlg::IDC_REMOVE_ROW)->IsWindowEnabled();
                  EXPECT_EQ(d.GetGrid().GetCellText(0, 0), L"3GHz");
                  EXPECT_EQ(d.GetGrid().GetCellText(0, 2), L"-2");
                  EXPECT_EQ(d.IsDlgButtonChecked(Dlg::IDC_GAMMA_MAG_ANG), BST_CHECKED);
                  d.ClickButton(IDCANCEL);
              }),
              IDCANCEL);
    EXPECT_EQ(port, L"Port1");  // the port of that name, not the first that starts with it
    EXPECT_EQ(texts[1378], L"1GHz,2GHz");
    EXPECT_EQ(texts[1307], L"50");
    EXPECT_EQ(texts[1305], L"50");
    EXPECT_EQ(texts[1306], L"0");
    EXPECT_EQ(rows, 1);
    EXPECT_EQ(removeEnabled, 0);
    const int available = 400 - 2 * 3 - 6 * 1 - 20;
    EXPECT_EQ(widths, (std::vector<int>{available / 3, available / 3, available - 2 * (available / 3)}));

    // Without ports the combo is empty and disabled; an empty map shows one empty row.
    SetPorts({});
    settings.SetFrequencyImpedanceMap({});
    Run([&](Dlg& d) {
        auto* combo = static_cast<CComboBox*>(d.GetDlgItem(Dlg::IDC_PORT));
        EXPECT_EQ(combo->GetCount(), 0);
        EXPECT_FALSE(combo->IsWindowEnabled());
        EXPECT_EQ(d.GetGrid().GetRowCount(), 1);
        EXPECT_EQ(d.GetGrid().GetCellText(0, 0), L"");
        d.ClickButton(IDCANCEL);
    });
}

TEST_F(LoadPullDialogTest, GridRowsAreAddedAndRemoved)
{
    Run([&](Dlg& d) {
        CBrevixGrid& grid = d.GetGrid();
        CWnd* remove = d.GetDlgItem(Dlg::IDC_REMOVE_ROW);
        EXPECT_TRUE(d.ClickButton(Dlg::IDC_ADD_ROW));
        EXPECT_EQ(grid.GetRowCount(), 2);
        EXPECT_EQ(grid.GetEditRow(), 1);
        EXPECT_EQ(grid.GetEditColumn(), 0);
        EXPECT_TRUE(remove->IsWindowEnabled());
        EXPECT_TRUE(grid.ClickCell(1, 2));  // the selection event
        EXPECT_TRUE(d.ClickButton(Dlg::IDC_REMOVE_ROW));
        EXPECT_EQ(grid.GetRowCount(), 1);
        EXPECT_EQ(grid.GetSelectedRow(), 0);  // the last row when the deleted one was last
        EXPECT_TRUE(d.ClickButton(Dlg::IDC_REMOVE_ROW));
        EXPECT_EQ(grid.GetRowCount(), 0);
        EXPECT_FALSE(remove->IsWindowEnabled());
        d.ClickButton(IDCANCEL);
    });
}

TEST_F(LoadPullDialogTest, OkChecksInOrderWithMessageAndFocus)
{
    using User = std::function<void(Dlg&)>;
    auto type = [](int id, const wchar_t* text) { return [=](Dlg& d) { EXPECT_TRUE(d.TypeText(id, text)); }; };
    auto cells = [](const wchar_t* f, const wchar_t* re, const wchar_t* im) {
        return [=](Dlg& d) {
            d.GetGrid().TypeIntoCell(0, 0, f);
            d.GetGrid().TypeIntoCell(0, 1, re);
            d.GetGrid().TypeIntoCell(0, 2, im);
        };
    };
    const struct {
        const char* what;
        User user;
        int index;  // the message posted; 0: the dialog closes with OK
        int focus;
    } cases[] = {
        {"no tuner frequency", type(1378, L" "), 9, 1378},
        {"a frequency that does not parse", type(1378, L"1GHz,abc"), 26, 1378},
        {"dc resistance", type(1307, L"fifty"), 24, 1307},
        {"reference real part", type(1305, L"x"), 24, 1305},
        {"reference imaginary part", type(1306, L"1j"), 25, 1306},
        {"default real part", type(1308, L""), 24, 1308},
        {"default imaginary part", type(1309, L"-"), 25, 1309},
        {"a grid row with real part abc", cells(L"2GHz", L"abc", L"0"), 27, 1310},
        {"a grid row whose frequency does not parse", cells(L"2 apples", L"1", L"0"), 27, 1310},
        {"a port the design does not have", type(Dlg::IDC_PORT, L"Port9"), 24, 1378},
        {"a row without frequency is ignored", cells(L" ", L"abc", L"x"), 0, 0},
        {"everything right", cells(L"2e9", L" 5 ", L"-1"), 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Messages().Clear();
        const int updates = desktop.GetUserInterfaceUpdates();
        int focus = -1;
        const int result = Run([&](Dlg& d) {
            c.user(d);
            d.ClickButton(IDOK);
            if (!d.HasEnded()) {
                CWnd* focused = d.GetFocusedControl();
                focus = focused ? focused->GetDlgCtrlID() : 0;
                d.ClickButton(IDCANCEL);
            }
        });
        if (c.index == 0) {
            EXPECT_EQ(result, IDOK);
            EXPECT_EQ(Messages().GetCount(), 0u);
            EXPECT_EQ(desktop.GetUserInterfaceUpdates(), updates);
            continue;
        }
        EXPECT_EQ(result, IDCANCEL);
        ASSERT_EQ(Messages().GetCount(), 1u);
        EXPECT_EQ(desktop.GetUserInterfaceUpdates(), updates + 1); // the refusal is shown at once
        const BrevixMessage& m = Messages().GetMessages()[0].GetMessage();
        EXPECT_EQ(m.GetSeverity(), BrevixMessage::kError);
        EXPECT_EQ(m.GetLibrary(), 24000);
        EXPECT_EQ(m.GetIndex(), c.index);
        EXPECT_EQ(m.GetId(), 24000 + c.index - 1);
        EXPECT_EQ(focus, c.focus);
    }
}

TEST_F(LoadPullDialogTest, OkHandsBackTheEditedCopy)
{
    EXPECT_EQ(Run([&](Dlg& d) {
                  d.SelectItem(Dlg::IDC_PORT, L"Port2");
                  d.TypeText(1378, L"2GHz, 900MHz,2e9");
                  d.ClickButton(Dlg::IDC_GAMMA_REAL_IMAG);
                  d.TypeText(1307, L"1e6");
                  d.TypeText(1308, L"25");
                  d.TypeText(1309, L"-3.5");
                  d.ClickButton(Dlg::IDC_ADD_ROW);
                  d.GetGrid().TypeIntoCell(1, 0, L"1GHz");
                  d.GetGrid().TypeIntoCell(1, 1, L"7");
                  d.GetGrid().TypeIntoCell(1, 2, L"0");
                  d.ClickButton(IDOK);
              }),
              IDOK);
    const OrvelSimLoadPullSettings& out = dialog->GetSettings();
    EXPECT_EQ(out.GetPortName(), L"Port2");
    EXPECT_EQ(out.GetTunerFrequencies(), (std::set<double>{900e6, 2e9}));
    EXPECT_TRUE(out.IsGammaRealImag());
    EXPECT_EQ(out.GetDCResistance(), 1e6);
    EXPECT_EQ(out.GetDefaultTunerImpedance(), std::complex<double>(25, -3.5));
    const OrvelSimLoadPullSettings::FrequencyImpedanceMap expected{{1e9, {7, 0}}, {3e9, {10, -2}}};
    EXPECT_EQ(out.GetFrequencyImpedanceMap(), expected);
    EXPECT_TRUE(out.IsEnabled());
    EXPECT_EQ(settings.GetPortName(), L"port1");  // the caller's settings are untouched
}

}  // namespace
