// Support of the resonant-frequency search page's tests: UI scripts played on a dialog, a
// user who plays the wizard as the test says while the tone editor and the oscillation plot
// are recorded and closed, and a fixture that edits or creates setups through the wizard
// and reads the page, the manager's setups and the design's reports.
#pragma once

#include <gtest/gtest.h>

#include "platform/host/report/DesignReports.h"
#include "platform/mfc/UiDriver.h"
#include "setups/OscResonantFrequencySetup.h"
#include "ui/setup/EditToneMaxkDlg.h"
#include "ui/setup/OscResonantFrequencySetupDlg.h"
#include "ui/setup/tests/SetupPageTest.h"
#include "ui/tools/OscillationPlot.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace resonant_test {

inline bool Play(CDialog& dlg, const AString& text)
{
    UiScript script;
    if (!CScriptedUiDriver::ParseScript(text, script)) return false;
    bool all = true;
    for (const UiAction& action : script.actions) all = PerformUiAction(dlg, action) && all;
    return all;
}

// The wizard gets `wizard`; the tone editor and the oscillation plot are recorded and
// closed.
class Player : public IUiDriver {
public:
    explicit Player(std::function<void(CDialog&)> wizard) : m_wizard(std::move(wizard)) {}
    void RunDialog(CDialog& dlg) override
    {
        if (dlg.GetTemplateId() == COscillationPlot::IDD) {
            auto* plot = dynamic_cast<COscillationPlot*>(&dlg);
            plots.push_back(plot ? plot->GetReport() : nullptr);
            if (onPlot) onPlot(plots.back());
            EXPECT_TRUE(Play(dlg, L"click 8"));
        } else if (dlg.GetTemplateId() == CEditToneMaxkDlg::IDD) {
            captions.push_back(dlg.GetWindowText());
            Play(dlg, editor);
        } else {
            m_wizard(dlg);
        }
        if (!dlg.HasEnded()) dlg.OnCancel();
    }
    std::vector<Report2D*> plots;
    std::function<void(Report2D*)> onPlot;  // while the plot shows the report
    std::vector<AString> captions;
    AString editor = L"click 2";

private:
    std::function<void(CDialog&)> m_wizard;
};

class ResonantSearchTest : public SetupPageTest {
protected:
    // A setup of the design's manager, with its host setup as a setup of the design has.
    COscResonantFrequencySetup* AddSetup(const wchar_t* name)
    {
        auto* setup =
            dynamic_cast<COscResonantFrequencySetup*>(design->CreateDataBlock(COscResonantFrequencySetup::kType));
        Setups().AttachDataBlock(setup);
        setup->SetName(name);
        setup->GetSimulationSetup();
        return setup;
    }
    bool Edit(COrvelSimSetup* setup, std::function<void(CDialog&)> wizard)
    {
        player = std::make_unique<Player>(std::move(wizard));
        CScopedUiDriver scope(player.get());
        return Setups().EditSetupWithWizard(instance, setup);
    }
    bool RunNew(std::function<void(CDialog&)> wizard)
    {
        player = std::make_unique<Player>(std::move(wizard));
        CScopedUiDriver scope(player.get());
        return Setups().RunNewSetupWizard(instance);
    }
    static COscResonantFrequencySetupDlg* Page(CDialog& wizard)
    {
        return dynamic_cast<COscResonantFrequencySetupDlg*>(
            wizard.FindEmbeddedDialog(COscResonantFrequencySetupDlg::IDC_RUN));
    }
    static bool Enabled(CDialog& wizard, int id)
    {
        CDialog* page = wizard.FindEmbeddedDialog(id);
        return page && page->GetDlgItem(id) && page->GetDlgItem(id)->IsWindowEnabled();
    }
    std::string BlockNames() const
    {
        std::string out;
        for (CDataBlock* block : design->GetSetupMgr()->GetDataBlocks()) out += block->GetName().UTF8() + " ";
        return out;
    }
    std::vector<Report2D*> Reports() const
    {
        std::vector<Report2D*> out;
        if (DesignReports* reports = DesignReports::Of(design.get(), false))
            for (const auto& report : reports->GetAllReports()) out.push_back(report.get());
        return out;
    }
    size_t ReportCount() const { return Reports().size(); }

    std::unique_ptr<Player> player;
};

}  // namespace resonant_test
