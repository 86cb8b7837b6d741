/*
 * Keeps at most one modeless viewer per owner and passes show, refresh and close requests to it.
 * m_viewer is a raw pointer: the viewer deletes itself and has the pointer cleared through
 * OnViewerClosed, handing back its format, which CreateViewer gives to the next viewer.
 */
#include "ui/tools/NoiseContributorDlgOwner.h"

#include "platform/host/core/Assert.h"
#include "ui/tools/NoiseContributorDlg.h"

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
    // RequestClose leads to OnViewerClosed before it returns, so m_viewer is normally null by the
    // check below.
    m_viewer->RequestClose();
    // The viewer must have reported back; one that did not is never asked again, so
    // that it cannot reach an owner that has gone.
    BRV_ASSERT_TEXT("NoiseContributorDlgOwner", m_viewer == nullptr, "mNoiseContributorDlg == 0");
    m_viewer = nullptr;
}

void NoiseContributorDlgOwner::OnViewerClosed(INoiseContributorViewer* viewer, const NoiseContributorFormat* format)
{
    // A report from a viewer that is not the current one changes nothing, not even the saved
    // format.
    if (viewer != m_viewer) return;
    if (format) {
        if (!m_savedFormat) m_savedFormat = std::make_unique<NoiseContributorFormat>();
        *m_savedFormat = *format;
    }
    m_viewer = nullptr;
}

INoiseContributorViewer* NoiseContributorDlgOwner::CreateViewer(IDesignInstance* instance, OrvelSimulationSetup* setup,
                                                                bool allowSchematicSelection)
{
    return NoiseContributorDlg::Open(this, instance, setup, allowSchematicSelection, m_savedFormat.get());
}
