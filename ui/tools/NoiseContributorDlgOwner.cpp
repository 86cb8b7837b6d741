#include "ui/tools/NoiseContributorDlgOwner.h"

#include "platform/host/core/Assert.h"

NoiseContributorDlgOwner::~NoiseContributorDlgOwner()
{
    CloseDlg();
}

bool NoiseContributorDlgOwner::ShowDlg(IDesignInstance* instance, OrvelSimulationSetup* setup,
                                       bool allowSchematicSelection)
{
    if (m_viewer) {
        m_viewer->ShowOnTop();
        m_viewer->Retarget(setup);
        return true;
    }
    m_viewer = CreateViewer(instance, setup, allowSchematicSelection);
    if (!m_viewer) return false;
    m_viewer->ShowOnTop();
    return true;
}

void NoiseContributorDlgOwner::RefreshDlg()
{
    if (m_viewer) m_viewer->Refresh();
}

void NoiseContributorDlgOwner::CloseDlg()
{
    if (!m_viewer) return;
    m_viewer->RequestClose();
    // The viewer must have reported back; one that did not is never asked again, so
    // that it cannot reach an owner that has gone.
    BRV_ASSERT_TEXT("NoiseContributorDlgOwner", m_viewer == nullptr, "mNoiseContributorDlg == 0");
    m_viewer = nullptr;
}

void NoiseContributorDlgOwner::OnViewerClosed(INoiseContributorViewer* viewer)
{
    if (viewer == m_viewer) m_viewer = nullptr;
}

INoiseContributorViewer* NoiseContributorDlgOwner::CreateViewer(IDesignInstance*, OrvelSimulationSetup*, bool)
{
    return nullptr;
}
