// The host services that design-instance commands call: the run framework and its engine
// manager, reports and their accumulation, user notes, property dialogs, editors, the
// project tree's owner lookup, the text viewer and the insertion of a design of a type.
#include "platform/host/core/Message.h"
#include "platform/host/design/DesignBase.h"
#include "platform/host/design/DesignInstance.h"
#include "platform/host/design/Desktop.h"
#include "platform/host/design/Factory.h"
#include "platform/host/design/NetlistViewer.h"
#include "platform/host/design/ProjectTree.h"
#include "platform/host/solution/DesignDerivedDataManager.h"
#include "platform/host/values/VariableValues.h"

#include <filesystem>
#include <system_error>

// Run framework ------------------------------------------------------------------------------

bool DesignInstanceBase::SimulateAllSetups(SimulationJob*)
{
    // The setup id is -1 because this kind of run names no single setup.
    return SubmitRun(RunRequest::kAllSetups, -1);
}

bool DesignInstanceBase::SimulateAllNominalSetups(SimulationJob*)
{
    return SubmitRun(RunRequest::kNominalSetups, -1);
}

bool DesignInstanceBase::SimulateSingleNominalSetup(long setupId, SimulationJob*, SimulationJob*)
{
    return SubmitRun(RunRequest::kSingleSetup, setupId);
}

// Finds the engine manager through the instance's design and that design's factory, and hands it
// the request. Every failure ends in one false answer, with an error message posted when the
// instance has a desktop.
bool DesignInstanceBase::SubmitRun(int kind, long setupId)
{
    RunRequest request;
    request.instance = this;
    request.kind = kind;
    request.setupId = setupId;
    DesignBase* design = GetDesignBase();
    FactoryBase* factory = design ? design->GetFactory() : nullptr;
    EngineManager* engine = factory ? factory->GetEngineManager() : nullptr;
    // This text stands when the design, its factory or the engine manager is missing, since
    // StartRun is then not reached. Otherwise StartRun receives it by reference and can put its
    // own reason there.
    AString reason = L"the product has no engine manager";
    if (engine && engine->StartRun(request, reason)) return true;
    if (IDesktop* desktop = GetInstanceDesktop()) {
        BrevixMessage m(BrevixMessage::kError, 0, 0, 0, 0);
        const AString what = kind == RunRequest::kAllSetups       ? AString(L"all setups")
                             : kind == RunRequest::kNominalSetups ? AString(L"the nominal setups")
                                                                  : AString::Format(L"setup %ld", setupId);
        m.SetMessageText(AString::Format(L"Analysis of %s of '%s' did not run: %s.", what, GetInstanceName(), reason));
        desktop->GetMessageHandler()->Post(m);
    }
    return false;
}

// Reports, notes, dialogs and editors of an instance ----------------------------------------

CReportItem* DesignInstanceBase::DoCreateNewReport(IItem* resultsFolder, int displayType, const AString& baseName)
{
    AString name;
    // Tries numbers from 1 upwards and takes the first free one, ignoring case. With base name
    // "Plot" and reports "Plot1" and "PLOT3", the new report is "Plot2". Numbers freed by deleted
    // reports are therefore used again.
    for (int n = 1;; ++n) {
        name = baseName + AString::Format(L"%d", n);
        bool taken = false;
        for (const auto& report : m_reports) taken = taken || report->GetName().EqualsNoCase(name);
        if (!taken) break;
    }
    return ListReport(resultsFolder, name, displayType);
}

CReportItem* DesignInstanceBase::ListReport(IItem* resultsFolder, const AString& name, int displayType)
{
    // The report is added to the instance first and shown in the tree second. Without a desktop, a
    // tree or a results folder that is in the tree, it is still made and returned, just not shown.
    CReportItem* report = AddReport(name, displayType);
    if (CProjectTree* tree = GetInstanceDesktop() ? GetInstanceDesktop()->GetProjectTree() : nullptr)
        if (resultsFolder && tree->Contains(resultsFolder)) tree->InsertItem(report, resultsFolder);
    return report;
}

void DesignInstanceBase::EditUserNotes()
{
    IDesktop* desktop = GetInstanceDesktop();
    // The dialog works on a copy, so the notes change only when EditText answers true.
    AString text = m_userNotes;
    if (desktop && desktop->EditText(AString::Format(L"Notes of %s", m_name), text)) m_userNotes = text;
}

void DesignInstanceBase::ShowDefinitionPropertyDialog(int page, int item)
{
    // No dialog opens here: the call and its arguments are noted as one line of text. The other
    // dialog and editor calls below do the same.
    NoteHostAction(AString::Format(L"ShowDefinitionPropertyDialog %d %d", page, item));
}

void DesignInstanceBase::ShowPropDialog(int page, int item)
{
    NoteHostAction(AString::Format(L"ShowPropDialog %d %d", page, item));
}

void DesignInstanceBase::ShowDisplayItemsDlg(int itemIndex, const SolutionVariationKey& key)
{
    // The packed variation key follows the item index after one space, so the line tells which
    // variation was asked for.
    NoteHostAction(AString::Format(L"ShowDisplayItemsDlg %d ", itemIndex) + key.Pack());
}

void DesignInstanceBase::OpenEditor(const AString& editor)
{
    NoteHostAction(AString(L"OpenEditor ") + editor);
}

void DesignInstanceBase::CloseAdditionalViews()
{
    NoteHostAction(AString(L"CloseAdditionalViews"));
}

// Design operations --------------------------------------------------------------------------

void DesignBase::AccumulateAllReports(bool on)
{
    // The note is made even when the design has no derived data to accumulate.
    NoteHostAction(AString(on ? L"AccumulateAllReports 1" : L"AccumulateAllReports 0"));
    // The design's reports recompute their dirty traces.
    if (m_derivedData) m_derivedData->AccumulateAllReports(nullptr, on, -1);
}

void DesignBase::SetupVariableNameSpace(int a, int b, int c, bool flag)
{
    NoteHostAction(AString::Format(L"SetupVariableNameSpace %d %d %d %d", a, b, c, flag ? 1 : 0));
}

void DesignBase::DoCloseEditors(IDesignEditorInstance*)
{
    NoteHostAction(AString(L"DoCloseEditors"));
}

void DesignBase::CreateOutputVarsAndGetDlgInfo(int kind, BaseSolutionManager* solutions, IDesignEditorInstance*)
{
    // Only whether a solution manager was given is noted, as 1 or 0, not which one.
    NoteHostAction(AString::Format(L"CreateOutputVarsAndGetDlgInfo %d %d", kind, solutions ? 1 : 0));
}

void HierarchyDesignBase::OnInsertNetworkSolutionData()
{
    NoteHostAction(AString(L"OnInsertNetworkSolutionData"));
}

// Desktop, tree and project ------------------------------------------------------------------

bool CDesktop::EditText(const AString&, AString& text)
{
    // Answers come from a queue filled beforehand, one for each call, oldest first. An empty queue
    // acts like a cancelled dialog: the text is untouched and the answer is false, so
    // EditUserNotes keeps the old notes.
    if (m_editedTexts.empty()) return false;
    text = m_editedTexts.front();
    m_editedTexts.pop_front();
    return true;
}

bool CDesktop::ShowTextFile(const AString& path)
{
    m_shownFiles.push_back(path);
    return true;
}

bool CallNotepadOnFile(IDesktop* desktop, const AString& path)
{
    std::error_code ec;
    // The error-code form of is_regular_file answers false for a missing or unreadable file
    // instead of throwing. Directories are refused too, so the desktop is handed only paths of
    // existing regular files.
    if (!desktop || path.IsEmpty() || !std::filesystem::is_regular_file(path.UTF8(), ec)) return false;
    return desktop->ShowTextFile(path);
}

IDesignInstance* CProjectTree::GetOwnerInstance(const IItem* item) const
{
    // The walk starts at the item itself, so an instance is its own owner, and goes up until it
    // meets the nearest instance. Contains is asked before each cast, so an item outside the tree
    // ends the search with null without being looked into.
    for (IItem* at = const_cast<IItem*>(item); at && Contains(at); at = GetParent(at))
        if (auto* instance = dynamic_cast<IDesignInstance*>(at)) return instance;
    return nullptr;
}

bool IProject::InsertNewDesign(const AString& type, const AString&, const AString&, IDesignInstance*, bool& failed,
                               AString& message)
{
    // Every request ends here as a failure: the flag is set, the message quotes the type asked
    // for, and the remaining arguments are ignored.
    failed = true;
    message = AString::Format(L"No product of this environment makes designs of type \"%s\".", type);
    return false;
}

void CNetlistViewer::ShowForInstance(IDesignInstance* instance)
{
    m_instance = instance;
    ++m_shown;
    // The desktop gets the text as it stands now, so m_text has to be filled before this call. The
    // instance and the count are updated even without a desktop.
    if (m_desktop) m_desktop->OnNetlistShown(m_text);
}
