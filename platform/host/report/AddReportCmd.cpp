/*
 * Moves one report between the command and the design's report collection, so that just one of
 * them owns it at a time. DoIt and RedoIt both go through HandOver, and UndoIt takes the report
 * back for the next redo. The raw pointer m_added still identifies the report while the collection
 * owns it.
 */
#include "platform/host/report/AddReportCmd.h"

#include "platform/host/design/DesignInstance.h"
#include "platform/host/report/DesignReports.h"
#include "platform/host/report/Report2D.h"

namespace {

DesignInstanceBase* BaseOf(IDesignInstance* instance) { return dynamic_cast<DesignInstanceBase*>(instance); }

}  // namespace

// A null instance, or one that is not a DesignInstanceBase, gives the base command null for both
// pointers. m_added can read m_report because m_report is declared first.
AddReportCmd::AddReportCmd(IDesignInstance* instance, IItem* folder, std::unique_ptr<Report2D> report, int /*flags*/)
    : BrevixCommand(BaseOf(instance) ? BaseOf(instance)->GetIProject() : nullptr,
                    BaseOf(instance) ? BaseOf(instance)->GetIDesignEditorInstance() : nullptr),
      m_instance(instance),
      m_folder(folder),
      m_report(std::move(report)),
      m_added(m_report.get())
{
}

AddReportCmd::~AddReportCmd() = default;

void AddReportCmd::SetScriptCall(const AString& command, std::vector<ScriptArgInfo> arguments)
{
    m_scriptCommand = command;
    m_arguments = std::move(arguments);
}

bool AddReportCmd::HandOver()
{
    DesignInstanceBase* instance = BaseOf(m_instance);
    DesignReports* reports = instance && m_report ? DesignReports::Of(instance->GetDesignBase()) : nullptr;
    if (!reports) return false;
    // Title and display type must be read before the move below empties m_report.
    if (!m_scriptCommand.IsEmpty()) instance->ListReport(m_folder, m_report->GetTitle(), m_report->GetDisplayType());
    reports->AddReport(std::move(m_report));
    return true;
}

bool AddReportCmd::DoIt() { return HandOver(); }

bool AddReportCmd::UndoIt()
{
    DesignInstanceBase* instance = BaseOf(m_instance);
    DesignReports* reports = instance ? DesignReports::Of(instance->GetDesignBase(), false) : nullptr;
    // A failure here leaves the instance's listing untouched.
    if (!reports || !(m_report = reports->TakeReport(m_added))) return false;
    if (!m_scriptCommand.IsEmpty())
        for (const auto& item : instance->GetReports())
            if (item->GetName() == m_report->GetTitle()) {
                // The first entry with the title goes, and the loop ends without stepping past it.
                instance->DeleteReport(item.get());
                break;
            }
    return BrevixCommand::UndoIt();
}

bool AddReportCmd::RedoIt() { return HandOver() && BrevixCommand::RedoIt(); }
