// Stands for the host's progress monitors (IProgressMonitor, CQuotaProgressMonitor) and the
// desktop's progress display they report to: a caption, a fraction and a text per update.
#pragma once

#include "platform/host/core/AString.h"

#include <vector>

class IDesktop;

// Follows a long operation; a monitor may ask it to stop.
class IProgressMonitor {
public:
    virtual ~IProgressMonitor() = default;
    // Whether the user asked to stop the operation.
    virtual bool IsCancelled() const { return false; }
    // How far the operation is (0 to 1).
    virtual void SetProgress(double /*fraction*/) {}
    // What the operation is doing now.
    virtual void SetMessage(const AString& /*text*/) {}
    // Both at once.
    virtual void SetProgressAndMessage(double fraction, const AString& text)
    {
        SetProgress(fraction);
        SetMessage(text);
    }
};

// Where the desktop shows progress: one line per open monitor, updated in place.
class IProgressDisplay {
public:
    virtual ~IProgressDisplay() = default;
    virtual void Open(const AString& caption) = 0;
    // The fraction is clamped to 0..1 by the monitor.
    virtual void Update(const AString& caption, double fraction, const AString& text) = 0;
    virtual void Close(const AString& caption) = 0;
    // Whether the user pressed the display's stop button.
    virtual bool IsCancelRequested() const { return false; }
};

// A display that keeps every call as one line of text ("open C", "update C 0.250 T",
// "close C"); tests read it back and may press its stop button.
class CRecordingProgressDisplay : public IProgressDisplay {
public:
    void Open(const AString& caption) override;
    void Update(const AString& caption, double fraction, const AString& text) override;
    void Close(const AString& caption) override;
    bool IsCancelRequested() const override { return m_cancel; }
    // Presses the stop button now, or at the update with that number (1 the first).
    void RequestCancel() { m_cancel = true; }
    void RequestCancelAtUpdate(int update) { m_cancelAt = update; }
    const std::vector<AString>& GetLines() const { return m_lines; }
    int GetUpdateCount() const { return m_updates; }

private:
    std::vector<AString> m_lines;
    int m_updates = 0;
    int m_cancelAt = 0;
    bool m_cancel = false;
};

// The monitor of one operation, shown under a caption on the desktop's progress display
// (none when the desktop has no display) from construction to destruction.
class CQuotaProgressMonitor : public IProgressMonitor {
public:
    CQuotaProgressMonitor(IDesktop* desktop, const AString& caption);
    ~CQuotaProgressMonitor() override;
    CQuotaProgressMonitor(const CQuotaProgressMonitor&) = delete;
    CQuotaProgressMonitor& operator=(const CQuotaProgressMonitor&) = delete;

    bool IsCancelled() const override;
    void SetProgress(double fraction) override;
    void SetMessage(const AString& text) override;
    // One update of the display.
    void SetProgressAndMessage(double fraction, const AString& text) override;

    const AString& GetCaption() const { return m_caption; }
    double GetFraction() const { return m_fraction; }
    const AString& GetText() const { return m_text; }

private:
    void Show();

    IProgressDisplay* m_display = nullptr;
    AString m_caption;
    double m_fraction = 0;
    AString m_text;
};
