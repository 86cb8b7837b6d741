#include "ui/tools/NoiseContributorDlg.h"

#include "engine/OrvelSimulationSetup.h"

#include <memory>
#include <vector>

namespace {

// Viewers closed by the user, kept until no click of theirs can still be running.
std::vector<std::unique_ptr<CNoiseContributorDlg>>& ClosedViewers()
{
    static std::vector<std::unique_ptr<CNoiseContributorDlg>> closed;
    return closed;
}

}  // namespace

CNoiseContributorDlg::CNoiseContributorDlg(NoiseContributorDlgOwner* owner, IDesignInstance* instance,
                                           OrvelSimulationSetup* setup, bool allowSchematicSelection)
    : CDialog(IDD, nullptr),
      m_owner(owner),
      m_instance(instance),
      m_setup(setup),
      m_allowSchematicSelection(allowSchematicSelection)
{
}

CNoiseContributorDlg* CNoiseContributorDlg::Open(NoiseContributorDlgOwner* owner, IDesignInstance* instance,
                                                 OrvelSimulationSetup* setup, bool allowSchematicSelection)
{
    ClosedViewers().clear();
    auto* viewer = new CNoiseContributorDlg(owner, instance, setup, allowSchematicSelection);
    if (!viewer->Create(IDD, nullptr)) {
        delete viewer;
        return nullptr;
    }
    return viewer;
}

BOOL CNoiseContributorDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    Refresh();
    return TRUE;
}

void CNoiseContributorDlg::ShowOnTop()
{
    ShowWindow(SW_SHOW);
}

void CNoiseContributorDlg::Retarget(OrvelSimulationSetup* setup)
{
    m_setup = setup;
    Refresh();
}

void CNoiseContributorDlg::Refresh()
{
    SetDlgItemText(IDC_SETUP, m_setup ? m_setup->GetName() : AString());
    // The contributions come from the setup's solution; host-side setups keep none yet.
    if (auto* list = dynamic_cast<CComboBox*>(GetDlgItem(IDC_CONTRIBUTORS))) list->ResetContent();
}

void CNoiseContributorDlg::EndViewer()
{
    DestroyWindow();
    NoiseContributorDlgOwner* owner = m_owner;
    m_owner = nullptr;
    if (owner) owner->OnViewerClosed(this);
}

void CNoiseContributorDlg::OnCancel()
{
    EndViewer();
    ClosedViewers().emplace_back(this);
}

void CNoiseContributorDlg::RequestClose()
{
    ClosedViewers().clear();
    EndViewer();
    delete this;
}
