// Stands for the host's command that adds a report to a design instance's results folder:
// executing it hands the report to the reports of the instance's design, which keep it
// with the project.
#pragma once

#include <memory>

class IDesignInstance;
class IItem;
class Report2D;

class AddReportCmd {
public:
    // (the instance, the tree folder the report shows under, the report (taken), the host's flags)
    AddReportCmd(IDesignInstance* instance, IItem* folder, std::unique_ptr<Report2D> report, int flags);
    ~AddReportCmd();
    AddReportCmd(const AddReportCmd&) = delete;
    AddReportCmd& operator=(const AddReportCmd&) = delete;

    // Hands the report to the design's reports; false (the report stays with the command,
    // which deletes it) without a report, an instance or its design.
    bool Execute();
    // The report the command holds (null once it was handed over).
    Report2D* GetReport() const { return m_report.get(); }
    IItem* GetFolder() const { return m_folder; }

private:
    IDesignInstance* m_instance;
    IItem* m_folder;
    std::unique_ptr<Report2D> m_report;
};
