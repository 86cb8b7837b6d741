// Stands for the host's imported-data commands: AddImportDataCmd (a data table, or N-port
// data), RenameImportDataCmd, RemoveImportDataCmd, EditDataTableCmd and EditImportDataCmd.
// Each is an undoable command of the design, recorded as a script command; a refusal sets
// the command's error code and text. The design hears of every change (done, undone, redone).
#pragma once

#include <memory>

#include "platform/host/core/Command.h"
#include "platform/host/nport/NportDataObject.h"
#include "platform/host/solution/ImportData.h"

class BaseSolutionManager;
class DesignBase;

// What the imported-data commands share: the design and its solution manager.
class ImportDataCommand : public BrevixCommand {
public:
    explicit ImportDataCommand(DesignBase* design);

protected:
    BaseSolutionManager* Manager() const;
    // Refuses an empty name (9) or one a setup other than `except` has (531); true when
    // the name can be used.
    bool CheckName(const AString& name, const ISimulationSetup* except);
    // Refuses a name holding a control character (514); true when there is none.
    bool CheckNameCharacters(const AString& name);
    // Tells the design that its imported data changed; answers `result`.
    bool Changed(bool result);

    DesignBase* m_design;
};

// Imports data as a new item: a data table under a name (`linked` keeps it tied to its
// file), or N-port data under the object's name (made unique with a number when a setup
// has it). A table's name must be free.
class AddImportDataCmd : public ImportDataCommand {
public:
    AddImportDataCmd(const AString& name, bool linked, const DataTableFormat& format, DesignBase* design);
    AddImportDataCmd(const CNportDataObject& object, DesignBase* design);

    bool DoIt() override;
    bool UndoIt() override;
    bool RedoIt() override;
    AString GetUndoString() override { return AString(L"Import Data"); }
    AString GetScriptCommand() override { return AString(L"ImportData"); }
    void GetScriptArguments(std::vector<ScriptArgInfo>& arguments) override;
    // The item made (null before DoIt).
    ImportDataSetup* GetItem() const { return m_item; }

private:
    std::unique_ptr<ImportDataSetup> m_made;  // while the item is out of the manager
    ImportDataSetup* m_item = nullptr;
    AString m_name;
    bool m_linked = false;
    DataTableFormat m_format;
    std::unique_ptr<CNportDataObject> m_object;  // the N-port form
};

// Renames an item; a new name that is empty or that a setup has is refused.
class RenameImportDataCmd : public ImportDataCommand {
public:
    RenameImportDataCmd(ImportDataSolution* solution, DesignBase* design, const AString& newName);
    bool DoIt() override;
    bool UndoIt() override;
    bool RedoIt() override;
    AString GetUndoString() override { return AString(L"Rename Imported Data"); }
    AString GetScriptCommand() override { return AString(L"RenameImportData"); }
    void GetScriptArguments(std::vector<ScriptArgInfo>& arguments) override;

private:
    ImportDataSetup* m_item;
    AString m_old, m_new;
};

// Removes an item; undo puts the same item back.
class RemoveImportDataCmd : public ImportDataCommand {
public:
    RemoveImportDataCmd(ImportDataSolution* solution, DesignBase* design);
    bool DoIt() override;
    bool UndoIt() override;
    bool RedoIt() override;
    AString GetUndoString() override { return AString(L"Remove Imported Data"); }
    AString GetScriptCommand() override { return AString(L"RemoveImportData"); }
    void GetScriptArguments(std::vector<ScriptArgInfo>& arguments) override;

private:
    ImportDataSetup* m_item;
    AString m_name;
    std::unique_ptr<ImportDataSetup> m_removed;  // while the item is out of the manager
};

// Gives an imported table new data and the file it was read from.
class EditDataTableCmd : public ImportDataCommand {
public:
    EditDataTableCmd(DataTableSolution* solution, DesignBase* design, const DataTableFormat& format,
                     const AString& fileName);
    bool DoIt() override;
    bool UndoIt() override;
    bool RedoIt() override;
    AString GetUndoString() override { return AString(L"Edit Imported Data"); }
    AString GetScriptCommand() override { return AString(L"EditImportData"); }
    void GetScriptArguments(std::vector<ScriptArgInfo>& arguments) override;

private:
    void Swap();
    DataTableSolution* m_solution;
    AString m_name;
    DataTableFormat m_other;  // the data the table does not hold now
};

// Gives imported N-port data a new N-port data object (a copy of `object`) with its
// network solution; refused (9) when the object holds no network solution.
class EditImportDataCmd : public ImportDataCommand {
public:
    EditImportDataCmd(ImportDataSolution* solution, DesignBase* design, const CNportDataObject& object);
    bool DoIt() override;
    bool UndoIt() override;
    bool RedoIt() override;
    AString GetUndoString() override { return AString(L"Edit Imported Data"); }
    AString GetScriptCommand() override { return AString(L"EditImportData"); }
    void GetScriptArguments(std::vector<ScriptArgInfo>& arguments) override;

private:
    void Swap();
    NportImportDataSolution* m_solution;
    AString m_name;
    CNportDataObject m_other;  // the object the item does not hold now
};
