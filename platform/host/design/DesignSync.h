// Stands for the host's side of keeping a design in step with what was done to it: the
// rename of a design (its command and the rename information it carries), the analysis
// commands, the paste of schematic components from one design into another (or into the
// same one) and the project-tree query that decides which instances refresh their folders.
#pragma once

#include <vector>

#include "platform/host/core/AString.h"
#include "platform/host/core/Command.h"

class DesignBase;
class HierarchyDesignBase;
class IDesignInstance;

// Stands for the host's rename information (command information kind 21): the design's
// name before and after the rename.
class RenameDesignCmdInfo : public BrevixCommandInfo {
public:
    static constexpr int kInfoKey = 21;
    RenameDesignCmdInfo(const AString& oldName, const AString& newName)
        : BrevixCommandInfo(kInfoKey), m_oldName(oldName), m_newName(newName)
    {
    }
    const AString& GetOldName() const { return m_oldName; }
    const AString& GetNewName() const { return m_newName; }

private:
    AString m_oldName;
    AString m_newName;
};

// Stands for the host's rename of a design: an undoable command that gives the design its
// new name and carries the rename information.
class RenameDesignCommand : public BrevixCommand {
public:
    RenameDesignCommand(DesignBase* design, const AString& newName);
    bool DoIt() override;
    bool UndoIt() override;
    bool RedoIt() override;
    AString GetUndoString() override { return AString(L"Rename Design"); }

private:
    DesignBase* m_design;
    AString m_oldName;
    AString m_newName;
};

// Stand for the host's analysis commands (all setups of a design, or chosen setups): what a
// design reacts to after them is told by their type; they change no data of the design.
class AnalyzeAllDesignCmd : public BrevixCommand {
public:
    explicit AnalyzeAllDesignCmd(IProject* project) : BrevixCommand(project) { Initialize(false, false); }
    bool DoIt() override { return true; }
};
class AnalyzeSingleSetupsCmd : public BrevixCommand {
public:
    explicit AnalyzeSingleSetupsCmd(IProject* project) : BrevixCommand(project) { Initialize(false, false); }
    bool DoIt() override { return true; }
};

// The host's rename of a design: the command runs, then the design is called back; a design
// that refuses the outcome gets the rename taken back. True when the design accepted it.
bool RenameDesign(DesignBase& design, const AString& newName);

// The host's paste of the named components of one design's schematic into another's (or
// the same) as one undoable command of the receiving design. With `keepNames` the copies
// keep the names of their originals and the originating design is told
// (CloneElementsToDesign); otherwise each copy gets the first free name of the original's
// base name counted up from its number and the receiving design is told
// (CloneElementsFromDesign). The receiving design is then called back. False with `error`
// set when a component is missing, a kept name is taken or the command fails.
bool PasteComponents(HierarchyDesignBase& from, HierarchyDesignBase& to, const std::vector<AString>& names,
                     bool keepNames, AString& error);

// The host's project-tree query of an instance: true when the desktop's project tree holds
// the instance's item, or when the host shows no tree.
bool IsInstanceShownInTree(const DesignBase& design, IDesignInstance* instance);
