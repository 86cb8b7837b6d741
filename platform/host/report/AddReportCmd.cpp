#include "platform/host/report/AddReportCmd.h"

#include "platform/host/design/DesignInstance.h"
#include "platform/host/report/DesignReports.h"
#include "platform/host/report/Report2D.h"

AddReportCmd::AddReportCmd(IDesignInstance* instance, IItem* folder, std::unique_ptr<Report2D> report, int /*flags*/)
    : m_instance(instance), m_folder(folder), m_report(std::move(report))
{
}

AddReportCmd::~AddReportCmd() = default;

bool AddReportCmd::Execute()
{
    auto* instance = dynamic_cast<DesignInstanceBase*>(m_instance);
    DesignReports* reports = instance && m_report ? DesignReports::Of(instance->GetDesignBase()) : nullptr;
    if (!reports) return false;
    reports->AddReport(std::move(m_report));
    return true;
}
