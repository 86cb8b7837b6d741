/*
 * Carries out, undoes and redoes changes to a design's imported data. Adding and removing move one
 * and the same setup object between the solution manager and the command, so the raw item pointer
 * a command keeps still names the item after undo and redo. Editing exchanges the held data with
 * the command's copy, which makes undo and redo the same step. Undo calls the base command before
 * it touches the data, redo calls it afterwards and returns its answer, and both end by telling
 * the design.
 */
#include "platform/host/solution/ImportDataCommands.h"

#include <utility>

#include "platform/host/core/ControlCharacter.h"
#include "platform/host/design/DesignBase.h"
#include "platform/host/solution/BaseSolutionManager.h"

namespace {

IProject* ProjectOf(DesignBase* design) { return design ? design->GetIProject() : nullptr; }

ScriptArgInfo TextArgument(const AString& text) { return ScriptArgInfo(AString(), text); }

// The item's setup of a solution of the framework, or null.
ImportDataSetup* ItemOf(ImportDataSolution* solution)
{
    // Gives null for no solution and for one whose setup is not an imported item; the commands
    // then refuse in DoIt.
    return solution ? dynamic_cast<ImportDataSetup*>(solution->GetISimulationSetup()) : nullptr;
}

}  // namespace

// ---- ImportDataCommand ----

ImportDataCommand::ImportDataCommand(DesignBase* design) : BrevixCommand(ProjectOf(design)), m_design(design) {}

// Passes the result through so that a command can end with it in one statement. Refusals return
// without coming here, so the design is not told of a change that did not happen.
bool ImportDataCommand::Changed(bool result)
{
    if (m_design) m_design->OnImportedDataChanged();
    return result;
}

BaseSolutionManager* ImportDataCommand::Manager() const { return m_design ? m_design->GetISolutionMgr() : nullptr; }

bool ImportDataCommand::CheckName(const AString& name, const ISimulationSetup* except)
{
    if (name.Trimmed().IsEmpty()) {
        SetError(kCmdArgumentsRejected, AString(L"Name cannot be empty."));
        return false;
    }
    if (!CheckNameCharacters(name)) return false;
    // `except` lets a renamed item keep its own name, for instance to change only its case.
    // Without a manager this test is skipped, so callers make sure of the manager first.
    if (Manager() && Manager()->IsSetupNameTaken(name, except)) {
        SetError(kCmdAlreadyExists, AString(L"The name '") + name + AString(L"' is taken"));
        return false;
    }
    return true;
}

bool ImportDataCommand::CheckNameCharacters(const AString& name)
{
    // The name is shown in the project tree, written into reports' and scripts' texts and
    // stored in the project: a control character (a line break, a tab) would split or hide
    // it. Other characters, commas among them, are taken as setup names take them.
    for (const wchar_t c : std::wstring(name))
        if (IsControlCharacter(c)) {
            // The first offending character ends the check and is named by its code: a tab gives
            // 0x09.
            SetError(kCmdValueOutOfRange,
                     AString::Format(L"The name of imported data cannot hold a control character (0x%02X)",
                                     static_cast<unsigned>(c)));
            return false;
        }
    return true;
}

// ---- AddImportDataCmd ----

AddImportDataCmd::AddImportDataCmd(const AString& name, bool linked, const DataTableFormat& format, DesignBase* design)
    : ImportDataCommand(design), m_name(name), m_linked(linked), m_format(format)
{
}

AddImportDataCmd::AddImportDataCmd(const CNportDataObject& object, DesignBase* design)
    : ImportDataCommand(design), m_name(object.GetName()), m_object(std::make_unique<CNportDataObject>(object))
{
}

bool AddImportDataCmd::DoIt()
{
    BaseSolutionManager* manager = Manager();
    if (!manager) {
        SetError(kCmdNotFound, AString(L"The design keeps no solutions"));
        return false;
    }
    if (m_object) {
        // Tested before an item is made, since N-port data without a network solution would have
        // nothing to hand out.
        if (!m_object->GetSolution(false)) {
            SetError(kCmdArgumentsRejected, AString(L"The N-port data holds no network solution"));
            return false;
        }
        // CheckName is not used for N-port data because an empty or taken name is replaced below,
        // not refused; only control characters are turned down.
        if (!CheckNameCharacters(m_name)) return false;
        // An automatic name moves on to a free one.
        const AString base = m_name.Trimmed().IsEmpty() ? m_object->GetNameBase() : m_name;
        // The number goes on the fixed base, so suffixes do not pile up: with "Amp" and "Amp_1"
        // taken the result is "Amp_2", not "Amp_1_2". A blank name enters the loop even when no
        // setup has it.
        for (int n = 1; manager->IsSetupNameTaken(m_name) || m_name.Trimmed().IsEmpty(); ++n)
            m_name = base + AString::Format(L"_%d", n);
        // Keeps the object's own name equal to the item's before the solution copies the object.
        m_object->SetName(m_name);
    } else if (!CheckName(m_name, nullptr)) {
        return false;
    }
    auto item = std::make_unique<ImportDataSetup>(manager, manager->NewUniqueID(), m_name);
    if (m_object)
        item->SetImportDataSolution(new NportImportDataSolution(item.get(), m_name, *m_object));
    else
        item->SetImportDataSolution(new DataTableSolution(item.get(), m_name, m_format, m_linked));
    // The raw pointer has to be taken before the move gives the item away. It is cleared on a
    // refusal, so that UndoIt finds nothing to take out.
    m_item = item.get();
    if (!manager->AddImportedData(std::move(item))) {
        m_item = nullptr;
        SetError(kCmdNotFound, AString(L"The imported data could not be added"));
        return false;
    }
    return Changed(true);
}

bool AddImportDataCmd::UndoIt()
{
    BrevixCommand::UndoIt();
    // The command owns the item from here until redo. m_item stays set, as it names the same
    // object.
    if (m_item && Manager()) m_made = Manager()->TakeImportedData(m_item->GetID());
    return Changed(true);
}

bool AddImportDataCmd::RedoIt()
{
    // Puts back the object that undo took out, with its ID and data, instead of making a new one;
    // pointers to it therefore hold across undo and redo.
    if (m_made && Manager()) Manager()->AddImportedData(std::move(m_made));
    return Changed(BrevixCommand::RedoIt());
}

void AddImportDataCmd::GetScriptArguments(std::vector<ScriptArgInfo>& arguments)
{
    // After DoIt this is the name really given, including a number added to make it free.
    arguments.push_back(TextArgument(m_name));
    arguments.emplace_back(AString(), m_object ? AString(L"NPortData") : AString(L"DataTable"));
    // The link flag is recorded only for tables, so the N-port form has two arguments and the
    // table form three.
    if (!m_object) arguments.emplace_back(AString(), m_linked);
}

// ---- RenameImportDataCmd ----

RenameImportDataCmd::RenameImportDataCmd(ImportDataSolution* solution, DesignBase* design, const AString& newName)
    : ImportDataCommand(design), m_item(ItemOf(solution)), m_new(newName)
{
}

bool RenameImportDataCmd::DoIt()
{
    if (!m_item || !Manager()) {
        SetError(kCmdNotFound, AString(L"No such imported data"));
        return false;
    }
    if (!CheckName(m_new, m_item)) return false;
    // The old name has to be read before the rename; afterwards the item would give the new one
    // and undo would have nothing to go back to.
    m_old = m_item->GetName();
    Manager()->RenameImportedData(m_item, m_new);
    return Changed(true);
}

bool RenameImportDataCmd::UndoIt()
{
    BrevixCommand::UndoIt();
    if (m_item && Manager()) Manager()->RenameImportedData(m_item, m_old);
    return Changed(true);
}

bool RenameImportDataCmd::RedoIt()
{
    // The name is not checked again here: redo relies on the check made in DoIt.
    if (m_item && Manager()) Manager()->RenameImportedData(m_item, m_new);
    return Changed(BrevixCommand::RedoIt());
}

void RenameImportDataCmd::GetScriptArguments(std::vector<ScriptArgInfo>& arguments)
{
    arguments.push_back(TextArgument(m_old));
    arguments.push_back(TextArgument(m_new));
}

// ---- RemoveImportDataCmd ----

RemoveImportDataCmd::RemoveImportDataCmd(ImportDataSolution* solution, DesignBase* design)
    : ImportDataCommand(design), m_item(ItemOf(solution))
{
}

bool RemoveImportDataCmd::DoIt()
{
    if (m_item && Manager()) {
        // Kept for the script arguments, which then need no look at the item.
        m_name = m_item->GetName();
        m_removed = Manager()->TakeImportedData(m_item->GetID());
    }
    // One test covers all the ways to fail: no item, no manager, or a manager that hands nothing
    // back.
    if (!m_removed) {
        SetError(kCmdNotFound, AString(L"No such imported data"));
        return false;
    }
    return Changed(true);
}

bool RemoveImportDataCmd::UndoIt()
{
    BrevixCommand::UndoIt();
    // The move empties m_removed, so ownership is with the manager again and a second call would
    // do nothing.
    if (m_removed && Manager()) Manager()->AddImportedData(std::move(m_removed));
    return Changed(true);
}

bool RemoveImportDataCmd::RedoIt()
{
    if (m_item && Manager()) m_removed = Manager()->TakeImportedData(m_item->GetID());
    return Changed(BrevixCommand::RedoIt());
}

void RemoveImportDataCmd::GetScriptArguments(std::vector<ScriptArgInfo>& arguments)
{
    arguments.push_back(TextArgument(m_name));
}

// ---- EditDataTableCmd ----

EditDataTableCmd::EditDataTableCmd(DataTableSolution* solution, DesignBase* design, const DataTableFormat& format,
                                   const AString& fileName)
    : ImportDataCommand(design), m_solution(solution), m_other(format)
{
    // The file name goes into the command's copy of the table, replacing the one in `format`, so
    // the swap exchanges data and file name together.
    m_other.SetFileName(fileName);
}

void EditDataTableCmd::Swap()
{
    // This has to be a copy, since GetFormat returns a reference to the very member that SetFormat
    // overwrites. Swapping twice restores the first state. The link flag is no part of the format
    // and stays as it is.
    DataTableFormat held = m_solution->GetFormat();
    m_solution->SetFormat(m_other);
    m_other = std::move(held);
}

bool EditDataTableCmd::DoIt()
{
    if (!m_solution) {
        SetError(kCmdNotFound, AString(L"No such imported data"));
        return false;
    }
    m_name = m_solution->GetName();
    Swap();
    return Changed(true);
}

bool EditDataTableCmd::UndoIt()
{
    BrevixCommand::UndoIt();
    if (m_solution) Swap();
    return Changed(true);
}

bool EditDataTableCmd::RedoIt()
{
    if (m_solution) Swap();
    return Changed(BrevixCommand::RedoIt());
}

void EditDataTableCmd::GetScriptArguments(std::vector<ScriptArgInfo>& arguments)
{
    arguments.push_back(TextArgument(m_name));
    // Gives the file of the data held at the moment: the new one after DoIt, the former one after
    // UndoIt.
    if (m_solution) arguments.push_back(TextArgument(m_solution->GetFormat().GetFileName()));
}

// ---- EditImportDataCmd ----

EditImportDataCmd::EditImportDataCmd(ImportDataSolution* solution, DesignBase* design, const CNportDataObject& object)
    : ImportDataCommand(design), m_solution(dynamic_cast<NportImportDataSolution*>(solution)), m_other(object)
{
}

void EditImportDataCmd::Swap()
{
    CNportDataObject held = m_solution->GetDataObject();
    // SetDataObject counts up on each swap, so do, undo and redo take the data version from 0 to
    // 3. It does not go back on undo, which is how a reader notices that the data changed again.
    m_solution->SetDataObject(m_other);
    m_other = std::move(held);
}

bool EditImportDataCmd::DoIt()
{
    // Also reached when the solution given was a data table, as the constructor's cast then left
    // null.
    if (!m_solution) {
        SetError(kCmdNotFound, AString(L"No such imported N-port data"));
        return false;
    }
    // Has to be tested before the swap, because afterwards m_other holds the former object and not
    // the new one.
    if (!m_other.GetSolution(false)) {
        SetError(kCmdArgumentsRejected, AString(L"The N-port data holds no network solution"));
        return false;
    }
    m_name = m_solution->GetName();
    Swap();
    return Changed(true);
}

bool EditImportDataCmd::UndoIt()
{
    BrevixCommand::UndoIt();
    if (m_solution) Swap();
    return Changed(true);
}

bool EditImportDataCmd::RedoIt()
{
    if (m_solution) Swap();
    return Changed(BrevixCommand::RedoIt());
}

void EditImportDataCmd::GetScriptArguments(std::vector<ScriptArgInfo>& arguments)
{
    arguments.push_back(TextArgument(m_name));
    // This is the data object's own name, which can differ from the item's: the swap brings in the
    // new object but does not rename the item.
    if (m_solution) arguments.push_back(TextArgument(m_solution->GetDataObject().GetName()));
}
