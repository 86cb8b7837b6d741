// Stands for the host's view documents (IViewDoc): the windows the desktop shows for a
// design instance, among them reports (IReport) with the display type of their chart.
#pragma once

class IViewDoc {
public:
    virtual ~IViewDoc() = default;
    // The view's interface of a host interface id (4: a report), or null.
    virtual void* GetViewInterface(int /*id*/) { return nullptr; }
};

class IReport : public virtual IViewDoc {
public:
    // 2 a rectangular plot, 5 a Smith chart, others the host's.
    virtual int GetDisplayType() const = 0;
};

// A report window of the stand-in host.
class CReportView : public IReport {
public:
    enum : int { kReportInterfaceId = 4 };
    explicit CReportView(int displayType, int extraInterface = 0)
        : m_displayType(displayType), m_extraInterface(extraInterface)
    {
    }
    int GetDisplayType() const override { return m_displayType; }
    // Answers the report interface, and the one extra interface id it was given.
    void* GetViewInterface(int id) override
    {
        if (id == kReportInterfaceId || (id != 0 && id == m_extraInterface)) return static_cast<IReport*>(this);
        return nullptr;
    }

private:
    int m_displayType;
    int m_extraInterface;
};
