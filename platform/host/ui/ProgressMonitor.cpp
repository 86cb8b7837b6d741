/*
 * Passes an operation's progress from a monitor to the desktop's display and can record it as
 * lines of text. The monitor's setters all end in SetProgressAndMessage, which stores the state
 * and shows it once.
 */
#include "platform/host/ui/ProgressMonitor.h"

#include "platform/host/design/Desktop.h"

#include <cmath>

void CRecordingProgressDisplay::Open(const AString& caption) { m_lines.push_back(AString(L"open ") + caption); }

void CRecordingProgressDisplay::Update(const AString& caption, double fraction, const AString& text)
{
    ++m_updates;
    m_lines.push_back(AString::Format(L"update %s %.3f %s", caption, fraction, text));
    // With 3 set, the third update is recorded and then raises the flag, which stays up. A number
    // already passed takes effect at the next update; 0 turns this off.
    if (m_cancelAt > 0 && m_updates >= m_cancelAt) m_cancel = true;
}

void CRecordingProgressDisplay::Close(const AString& caption) { m_lines.push_back(AString(L"close ") + caption); }

CQuotaProgressMonitor::CQuotaProgressMonitor(IDesktop* desktop, const AString& caption)
    : m_display(desktop ? desktop->GetProgressDisplay() : nullptr), m_caption(caption)
{
    if (m_display) m_display->Open(m_caption);
}

CQuotaProgressMonitor::~CQuotaProgressMonitor()
{
    if (m_display) m_display->Close(m_caption);
}

bool CQuotaProgressMonitor::IsCancelled() const { return m_display && m_display->IsCancelRequested(); }

void CQuotaProgressMonitor::SetProgress(double fraction) { SetProgressAndMessage(fraction, m_text); }

void CQuotaProgressMonitor::SetMessage(const AString& text) { SetProgressAndMessage(m_fraction, text); }

// A fraction of 1.7 is stored as 1 and -0.2 as 0; NaN and either infinity become 0.
void CQuotaProgressMonitor::SetProgressAndMessage(double fraction, const AString& text)
{
    // An engine may report anything: the bar stays between empty and full.
    m_fraction = std::isfinite(fraction) ? std::fmin(1.0, std::fmax(0.0, fraction)) : 0.0;
    m_text = text;
    Show();
}

void CQuotaProgressMonitor::Show()
{
    if (m_display) m_display->Update(m_caption, m_fraction, m_text);
}
