// The stand-in host's project file.
#include "tools/host/Project.h"

#include "tools/host/Outcome.h"

#include "platform/host/core/TabFile.h"
#include "platform/host/design/DesignBase.h"
#include "platform/host/design/ProjectDesigns.h"
#include "platform/host/report/DesignReports.h"
#include "platform/host/solution/BaseSolutionManager.h"

#include <cerrno>

namespace host {

const wchar_t* const Project::kTopBlockName = L"TarvicProject";

namespace {

// Project files larger than this are refused rather than read into memory. A read block
// tree keeps up to about 40 bytes per byte of its text (dense short items; plain numeric
// data takes far less), so a project never needs more than about 2.5 GiB.
constexpr std::uintmax_t kMaxProjectBytes = std::uintmax_t(64) << 20;

}  // namespace

Project::Project() : m_root(kTopBlockName) {}

bool Project::Open(const std::string& path)
{
    std::string text, cause;
    switch (tabfile::ReadWhole(path, kMaxProjectBytes, text, &cause)) {
    case tabfile::ReadStatus::kRead: break;
    case tabfile::ReadStatus::kMissing: m_error = path + ": " + tabfile::SystemCause(ENOENT); return false;
    case tabfile::ReadStatus::kTooLarge:
        m_error = path + ": file too large for a project (more than " + std::to_string(kMaxProjectBytes >> 20) + " MiB)";
        return false;
    case tabfile::ReadStatus::kUnreadable: m_error = path + ": " + cause; return false;
    }
    // A UTF-8 byte-order mark is allowed.
    std::string_view body(text);
    if (body.substr(0, 3) == "\xEF\xBB\xBF") body.remove_prefix(3);

    io::CBlock root;
    const io::CBlockReadResult r = io::ReadBlockText(body, root);
    if (!r.ok) {
        m_error = path + ": " + r.message;
        return false;
    }
    if (root.Name() != AString(kTopBlockName)) {
        const AString name = root.Name().size() > 60 ? root.Name().Left(60) + L"..." : root.Name();
        m_error = path + ": line 1: not a project file (top block '" + name.UTF8() + "', expected '" +
                  AString(kTopBlockName).UTF8() + "')";
        return false;
    }
    m_root = std::move(root);
    m_path = path;
    m_error.clear();
    return true;
}

bool Project::Save(const std::string& path)
{
    tabfile::Replacement replacement;
    if (!SaveAside(path, replacement)) return false;
    if (!replacement.PutInPlace(&m_error)) return false;
    Saved(path);
    return true;
}

bool Project::SaveAside(const std::string& path, tabfile::Replacement& replacement)
{
    // The text goes to the file in pieces as it is made: a large project's is never held whole.
    const auto produce = [this](const tabfile::PieceWriter& write, std::string&) { return io::WriteBlockText(m_root, write); };
    return replacement.Write(path, produce, &m_error);
}

void Project::Saved(const std::string& path)
{
    m_path = path;
    m_error.clear();
}

std::string Project::Summary() const
{
    size_t values = 0, funcs = 0, blocks = 0;
    std::string nested;
    for (const auto& item : m_root) {
        switch (item->ItemKind()) {
        case io::CBlock_item::kNamedValue: ++values; break;
        case io::CBlock_item::kFunc: ++funcs; break;
        case io::CBlock_item::kBlock:
            ++blocks;
            nested += "  block '" + item->Name().UTF8() + "' (" +
                      std::to_string(static_cast<const io::CBlock&>(*item).Size()) + " items)\n";
            break;
        }
    }
    return "project '" + m_root.Name().UTF8() + "': " + std::to_string(m_root.Size()) + " items (" +
           std::to_string(values) + " values, " + std::to_string(funcs) + " function items, " +
           std::to_string(blocks) + " blocks)\n" + nested;
}

void OpenSolutionFiles(CProject& project)
{
    for (const auto& design : project.GetDesigns())
        if (auto* base = dynamic_cast<DesignBase*>(design.get()); base && base->GetISolutionMgr())
            base->GetISolutionMgr()->ReSyncSolutionFileName(false);
}

namespace {

// Drops what was written aside when the save does not go through.
struct AsideSolutionFiles {
    std::vector<BaseSolutionManager*> managers;
    ~AsideSolutionFiles()
    {
        for (BaseSolutionManager* solutions : managers)
            if (solutions) solutions->DiscardSolutionFile();
    }
};

}  // namespace

bool SaveProjectAsOne(CProject& project, Project& file, const std::vector<std::shared_ptr<io::CBlock_item>>& others,
                      const std::string& path, std::string& error)
{
    // What did not read would be lost, or written as if it had: the files stay as they are.
    if (!design_io::CheckDesignsReadWhole(project, error)) return false;
    // An error the save itself posts (a design's outputs brought up to date, a solution file
    // prepared) fails it before anything is put in place.
    const ErrorMark mark;
    const std::string unsaved = "; nothing of the project was saved, its files are as they were";
    tabfile::Replacement projectFile;
    {
        // The tree is written and dropped at once: large parts of it are made as they are written.
        const io::CWriteOnlyTreeScope writeOnly;
        io::CBlock root(Project::kTopBlockName);
        design_io::WriteProjectDesigns(project, others, root);
        WriteProjectReports(project, root);
        file.Root() = std::move(root);
        const bool aside = file.SaveAside(path, projectFile);
        file.Root() = io::CBlock(Project::kTopBlockName);  // written: the next save writes a new tree
        if (!aside) {
            error = "cannot save project " + file.Error() + unsaved;
            return false;
        }
    }
    AsideSolutionFiles aside;
    for (const auto& design : project.GetDesigns()) {
        auto* base = dynamic_cast<DesignBase*>(design.get());
        BaseSolutionManager* solutions = base ? base->GetISolutionMgr() : nullptr;
        if (!solutions) continue;
        const bool prepared = solutions->PrepareSolutionFile() == SolutionFileManager::kOK;
        if (prepared) aside.managers.push_back(solutions);
        const AString unplaced = solutions->GetResultsNotPlaced();
        if (prepared && unplaced.IsEmpty()) continue;
        const std::string name = base->GetName().UTF8();
        if (!prepared)
            error = "solutions of design '" + name + "' not saved: " + solutions->GetSolutionFileManager().Error();
        else
            error = "the result files of design '" + name + "' could not be put in its results folder: " +
                    unplaced.UTF8();
        error += unsaved;
        // A run's results are only in the temp folder, which goes with this process.
        if (!unplaced.IsEmpty()) error += "; the results of runs not saved yet are lost when this command ends";
        return false;
    }
    if (std::string posted; mark.Posted(posted)) {
        error = "the save posted an error: " + posted + unsaved;
        return false;
    }
    // Everything is written: the solution files go in place first, so that a stop before the
    // project file follows leaves the project as it was with solutions it can read.
    for (BaseSolutionManager*& waiting : aside.managers) {
        BaseSolutionManager* solutions = waiting;
        waiting = nullptr;  // in place, or dropped by the failed attempt
        if (solutions->CommitSolutionFile() == SolutionFileManager::kOK) continue;
        error = "solutions not saved: " + solutions->GetSolutionFileManager().Error() + "; the project file is as it was";
        return false;
    }
    std::string cause;
    if (!projectFile.PutInPlace(&cause)) {
        error = "cannot save project " + cause +
                "; the project file is as it was, without the changes since it was last saved; its designs' "
                "solution files are saved and keep the results it names: the project opens as it was last saved";
        return false;
    }
    for (const auto& design : project.GetDesigns())
        if (auto* base = dynamic_cast<DesignBase*>(design.get()); base && base->GetISolutionMgr())
            base->GetISolutionMgr()->ProjectFilePlaced();
    file.Saved(path);
    return true;
}

}  // namespace host
