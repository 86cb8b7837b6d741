// Stands for the host's command that adds a report to a design instance's results folder:
// doing it hands the report to the reports of the instance's design, which keep it with the
// project; undoing it takes the report back, redoing it hands it over again.
#pragma once

#include <memory>
#include <vector>

#include "platform/host/core/Command.h"

class IDesignInstance;
class IItem;
class Report2D;

class AddReportCmd : public BrevixCommand {
public:
    // (the instance, the tree folder the report shows under, the report (taken), the host's flags)
    AddReportCmd(IDesignInstance* instance, IItem* folder, std::unique_ptr<Report2D> report, int flags);
    ~AddReportCmd() override;

    // The command of a script: recorded as this script command with these arguments, and the
    // report listed by its title among the instance's reports under the folder.
    void SetScriptCall(const AString& command, std::vector<ScriptArgInfo> arguments);

    // False (the report stays with the command, which deletes it) without a report, an
    // instance or its design.
    bool DoIt() override;
    bool UndoIt() override;
    bool RedoIt() override;
    AString GetUndoString() override { return AString(L"Add Report"); }
    AString GetScriptCommand() override { return m_scriptCommand; }
    void GetScriptArguments(std::vector<ScriptArgInfo>& arguments) override { arguments = m_arguments; }

    // The report the command holds (null while the design's reports hold it).
    Report2D* GetReport() const { return m_report.get(); }
    // The report, wherever it is.
    Report2D* GetAddedReport() const { return m_added; }
    IItem* GetFolder() const { return m_folder; }

private:
    bool HandOver();

    IDesignInstance* m_instance;
    IItem* m_folder;
    std::unique_ptr<Report2D> m_report;
    Report2D* m_added;
    AString m_scriptCommand;
    std::vector<ScriptArgInfo> m_arguments;
};
