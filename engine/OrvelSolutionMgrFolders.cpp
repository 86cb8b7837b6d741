// The solution manager's result folders: where a design's runs write (the temp folder) and
// where saved results stay (the results folder), and the ".sss" files kept in both.
#include "engine/OrvelSimSolutionMgr.h"

#include <filesystem>
#include <list>

#include "engine/OrvelBaseSolution.h"
#include "module/ModuleDesktop.h"
#include "platform/host/core/FileUtilities.h"
#include "platform/host/core/Message.h"
#include "platform/host/core/MessageWindow.h"
#include "platform/host/design/Project.h"

namespace {

const wchar_t* const kTempFolderName = L"temp/";
const wchar_t* const kSssExtension = L".sss";

// A file operation on the design's results that failed: the results it concerns are not
// where the user expects them, so the user is told.
void PostFileProblem(const AString& text)
{
    MessageWindow* window = GetDesktopMessageHandler();
    if (!window) return;
    BrevixMessage m(BrevixMessage::kError, 0, 0, 0, 0);
    m.SetMessageText(text);
    window->Post(m);
}

// Makes the folder when it is missing; false, with the user told why, when it cannot be made.
bool EnsureFolder(const LongFileName& folder)
{
    if (LFN_Exists(folder) || LFN_CreateDirectory(folder)) return true;
    // Asked once more, for the system's cause.
    std::string native = folder.NativePath();
    while (native.size() > 1 && native.back() == '/') native.pop_back();
    std::error_code error;
    std::filesystem::create_directories(native, error);
    const std::string cause = error ? error.message() : std::make_error_code(std::errc::not_a_directory).message();
    PostFileProblem(L"The results folder '" + folder.FilePath() + L"' could not be created: " +
                    AString::FromUTF8(cause) + L"; results are not saved.");
    return false;
}

// Whether the name is a folder itself, not a link to one.
bool IsPlainFolder(const LongFileName& folder)
{
    std::string native = folder.NativePath();
    while (native.size() > 1 && native.back() == '/') native.pop_back();
    std::error_code error;
    return std::filesystem::symlink_status(native, error).type() == std::filesystem::file_type::directory && !error;
}

// Removes a folder of the design's when it is empty and no link.
void RemoveEmptyFolder(const LongFileName& folder)
{
    if (folder.IsEmpty() || !IsPlainFolder(folder)) return;
    std::error_code error;
    if (std::filesystem::is_empty(folder.NativePath(), error) && !error)
        std::filesystem::remove(folder.NativePath(), error);
}

}  // namespace

void OrvelSolutionMgr::UpdateResultPaths()
{
    m_resultsFolder = BuildResultsFolder();
    const IDesign* design = GetIDesign();
    const IProject* project = design ? design->GetIProject() : nullptr;
    m_ownsTempFolder = !project || !project->AreResultsShared();
    // What an earlier process left in the temp folder (the netlist and result file of a run
    // killed before the save, a result file cut short) is no result of the design: its
    // results are the saved ones, found in the results folder once the temp folder is empty.
    // Only a process that holds the project alone clears it: another may be running there.
    if (m_ownsTempFolder && !m_resultsFolder.IsEmpty()) {
        m_tempFolder = LongFileName(m_resultsFolder.FilePath() + kTempFolderName);
        if (LFN_Exists(m_tempFolder)) RemoveTempFolder();
    }
    m_tempFolder = BuildTempFolder();
}

void OrvelSolutionMgr::InitializeFromDesign(bool flag)
{
    HierarchySolutionManager::InitializeFromDesign(flag);
    // A design read from a project file is made before its name is known: its folders are
    // computed again once it is, so that its variations find their files in its own results
    // folder.
    const LongFileName results = BuildResultsFolder();
    if (results == m_resultsFolder && (results.IsEmpty() || !m_tempFolder.IsEmpty())) return;
    const LongFileName oldResults = m_resultsFolder;
    const LongFileName oldTemp = m_tempFolder;
    UpdateResultPaths();
    // The folders made under the name the design had before, when nothing was put there.
    RemoveEmptyFolder(oldTemp);
    RemoveEmptyFolder(oldResults);
    for (OrvelSimulationSetup* setup : GetSimulationSetups())
        for (const auto& [id, solution] : setup->GetSolutions())
            if (auto* product = dynamic_cast<OrvelBaseSolution*>(solution)) RefreshFileNames(*product);
}

LongFileName OrvelSolutionMgr::BuildResultsFolder() const
{
    const IDesign* design = GetIDesign();
    const IProject* project = design ? design->GetIProject() : nullptr;
    const LongFileName results = project ? project->GetResultsFolder() : LongFileName();
    // A project never saved has no results folder: a folder named after the design alone
    // would land wherever the process happens to run.
    const AString name = BaseSolutionManager::DesignFileName(design ? design->GetName() : AString());
    if (results.IsEmpty() || name.IsEmpty()) return LongFileName();
    AString path = results.FilePath();
    if (path.back() != L'/' && path.back() != L'\\') path += L'/';
    const LongFileName folder(path + name + L"/");
    // A project opened only to read reads the results folder as it stands.
    if (!project->IsOpenedToRead()) EnsureFolder(folder);
    return folder;
}

LongFileName OrvelSolutionMgr::BuildTempFolder() const
{
    if (m_resultsFolder.IsEmpty()) return LongFileName();
    const LongFileName folder(m_resultsFolder.FilePath() + kTempFolderName);
    const IProject* project = GetIDesign() ? GetIDesign()->GetIProject() : nullptr;
    if (project && project->IsOpenedToRead()) return folder;  // no run writes there
    if (EnsureFolder(folder)) CopySssFiles(m_resultsFolder, folder);
    return folder;
}

bool OrvelSolutionMgr::CopySssFiles(const LongFileName& from, const LongFileName& to)
{
    if (from.IsEmpty() || to.IsEmpty()) return false;
    std::list<AString> files;
    if (!CFileUtilities::SimpleFind(files, from.DirPath(), AString(kSssExtension))) {
        // A results folder not made yet holds nothing to copy.
        if (!LFN_Exists(LongFileName(from.DirPath()))) return true;
        PostFileProblem(L"The folder '" + from.DirPath() + L"' could not be read: its sweep files were not copied.");
        return false;
    }
    bool copied = true;
    for (const AString& file : files) {
        const LongFileName source(file);
        const LongFileName target(AString::Format(L"%s%s", to.DirPath(), source.GetFileName()));
        if (!LFN_Copy(source, target, kLFNCopyReplace)) {
            PostFileProblem(L"The file '" + file + L"' could not be copied to '" + target.FilePath() + L"'.");
            copied = false;
        }
    }
    return copied;
}

bool OrvelSolutionMgr::RemoveTempFolder()
{
    if (m_tempFolder.IsEmpty() || m_resultsFolder.IsEmpty()) return false;
    // Only the design's own temp folder, and never through a link: a link would lead the
    // removal to whatever it points at.
    if (m_tempFolder.FilePath() != m_resultsFolder.FilePath() + kTempFolderName) return false;
    if (!IsPlainFolder(m_resultsFolder) || !IsPlainFolder(m_tempFolder)) return false;
    return LFN_Delete(m_tempFolder);
}
