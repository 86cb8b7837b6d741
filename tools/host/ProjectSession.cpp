#include "tools/host/ProjectSession.h"

#include "tools/host/Outcome.h"

#include "platform/host/core/MessageWindow.h"
#include "platform/host/core/TabFile.h"
#include "platform/host/design/DesignBase.h"
#include "platform/host/design/DesignInstance.h"
#include "platform/host/design/Desktop.h"
#include "platform/host/design/Factory.h"
#include "platform/host/design/ProjectDesigns.h"
#include "platform/host/design/ProjectTree.h"
#include "platform/host/report/DesignReports.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <sys/stat.h>

namespace host {

ProjectSession::ProjectSession(IFactory* factory, CDesktop& desktop, const std::string& path)
    : m_factory(factory), m_desktop(desktop), m_path(path), m_kept(path)
{
    Begin();
}

void ProjectSession::Begin()
{
    m_project = std::make_unique<CProject>(L"Project1");
    Tree().InsertItem(m_project.get(), nullptr);
    m_desktop.SetActiveProject(m_project.get());
    // What this host adds to a design's main menu.
    m_desktop.SetHostMenuItems(6, {{60001, L"Design &Variables..."}, {60002, L"&Validation Check"}});
    m_desktop.SetHostMenuItems(kHostTuningMenu, {{60003, L"&Tuning..."}});
    m_desktop.SetHostMenuItems(kHostOptiResultsMenu, {{60004, L"Optimization &Results..."}});
    // The project's folders: the one its file lies in, the library folders of the options.
    m_project->DesignMgr().SetDesktop(&m_desktop);
    std::error_code ec;
    const std::filesystem::path absolute = std::filesystem::absolute(m_path, ec);
    if (!ec) m_project->DesignMgr().SetProjectDir(AString::FromUTF8(absolute.parent_path().string()));
}

ProjectSession::~ProjectSession()
{
    m_desktop.SetActiveProject(nullptr);
    m_project.reset();
}

bool ProjectSession::Open(std::string& error)
{
    ForgetState();
    struct stat st;
    if (::stat(m_path.c_str(), &st) != 0) {
        if (errno == ENOENT) {
            // A new project: it is named by its file from the start, so that what its runs
            // write goes into its results folder, where its solutions read it.
            m_project->SetFileName(AbsoluteFileName(m_path));
            return true;
        }
        error = m_path + ": " + tabfile::SystemCause(errno);
        return false;
    }
    if (!m_file.Open(m_path)) {
        error = m_file.Error();
        return false;
    }
    m_project->SetFileName(AbsoluteFileName(m_path));
    if (!design_io::ReadProjectDesigns(*m_factory, *m_project, m_file.Root(), m_other, error)) return false;
    // The designs hold what they read and the other items are kept: the tree that was read
    // goes (a save writes a new one), and with it its memory unless a kept item holds it.
    m_file.Root() = io::CBlock(Project::kTopBlockName);
    OpenSolutionFiles(*m_project);
    // The designs are read (their temp folders cleared): other readers may come.
    m_lock.Share();
    ReadReports();
    ShowDesigns();
    return true;
}

void ProjectSession::ShowDesigns()
{
    // Every design shows in the tree through its top-level instances (one is made for a
    // design stored without any).
    for (const auto& design : m_project->GetDesigns()) {
        auto* base = dynamic_cast<DesignBase*>(design.get());
        if (!base) continue;
        if (base->GetDesignInstances().empty()) base->CreateDesignInstance(nullptr, nullptr, 0, 0);
        for (const auto& instance : base->GetDesignInstances())
            if (!AsHierarchyInstance(instance.get()) || !AsHierarchyInstance(instance.get())->GetParentDesignInstance())
                Show(instance.get());
    }
}

std::string ProjectSession::StateText() const
{
    // The tree is written and dropped at once, as a save writes it.
    const io::CWriteOnlyTreeScope writeOnly;
    io::CBlock root(Project::kTopBlockName);
    design_io::WriteProjectDesigns(*m_project, m_other, root);
    WriteProjectReports(*m_project, root);
    return io::WriteBlockText(root);
}

bool ProjectSession::RestoreState(const std::string& state, std::string& error)
{
    ForgetState();
    io::CBlock root;
    if (const io::CBlockReadResult r = io::ReadBlockText(state, root); !r.ok) {
        error = "the project as it was does not read back: " + r.message;
        return false;
    }
    // The project goes as it goes at the end of the session, out of the tree first; a new one
    // reads what the old one held, as it would from its file.
    const LongFileName file = m_project->GetFileName();
    const bool shared = m_project->AreResultsShared(), toRead = m_project->IsOpenedToRead();
    Tree().RemoveItem(m_project.get());
    m_desktop.SetActiveProject(nullptr);
    m_project.reset();
    m_other.clear();
    Begin();
    m_project->SetFileName(file);
    m_project->SetResultsShared(shared);
    m_project->SetOpenedToRead(toRead);
    if (!design_io::ReadProjectDesigns(*m_factory, *m_project, root, m_other, error)) return false;
    OpenSolutionFiles(*m_project);
    // What the reports could not place was told when the project was opened.
    std::vector<AString> problems;
    ReadProjectReports(*m_project, m_other, problems);
    ShowDesigns();
    return true;
}

bool ProjectSession::LockToRead(std::string& error)
{
    if (!m_lock.AcquireToRead(m_path, error)) return false;
    m_project->SetResultsShared(!m_lock.IsHeldAlone());
    m_project->SetOpenedToRead(true);
    return true;
}

CProjectTree& ProjectSession::Tree() { return *m_desktop.GetProjectTree(); }

void ProjectSession::Show(IDesignInstance* instance)
{
    auto* item = instance ? static_cast<IItem*>(instance->GetInterface(kIDesignInstanceItemId)) : nullptr;
    if (item && Tree().InsertItem(item, m_project.get())) item->OnInsertItem();
}

DesignBase* ProjectSession::Make(const AString& name, int flag)
{
    IDesign* design = m_factory->CreateDesign(m_project.get(), name, flag);
    auto* base = dynamic_cast<DesignBase*>(design);
    if (!base) {
        delete design;
        return nullptr;
    }
    m_project->AddDesign(base);
    Show(base->CreateDesignInstance(nullptr, nullptr, 0, 0));
    return base;
}

DesignBase* ProjectSession::Find(const std::string& name) { return design_io::FindDesign(*m_project, AString(name)); }

void ProjectSession::NoteDesignFiles()
{
    if (!m_project) return;
    // The netlists only name the files: what they tell is none of the command's (put back
    // as it was, the messages before count no error either).
    const UncountedErrors uncounted;
    MessageWindow* messages = m_desktop.GetMessageHandler();
    const std::vector<DesktopMessage> posted = messages->GetMessages();
    for (const std::unique_ptr<IDesign>& design : m_project->GetDesigns()) {
        auto* base = dynamic_cast<DesignBase*>(design.get());
        if (!base || base->GetDesignInstances().empty()) continue;
        if (IHierarchyDesignInstance* instance = AsHierarchyInstance(base->GetDesignInstances().front().get()))
            instance->GetInstanceNetlistText(0);
    }
    if (messages->GetCount() != posted.size()) {
        messages->Clear();
        for (const DesktopMessage& message : posted) messages->Post(message);
    }
}

bool ProjectSession::Save(const std::string& path, std::string& error)
{
    if (const std::string refusal = outputfiles::Refusal(path, outputfiles::OutputKind::kProject); !refusal.empty()) {
        error = "cannot save the project as " + path + ": " + refusal + "; nothing was saved";
        return false;
    }
    // A command that is to fail saves nothing: what was told since it began (on opening the
    // project, say) fails it at its end, and a save before would be taken for its success.
    if (!design_io::CheckDesignsReadWhole(*m_project, error)) return false;
    if (std::string why; CommandFailsSoFar(why)) {
        error = why + "; nothing was saved, the project file is as it was";
        return false;
    }
    // A save may bring what the project holds up to date (its setups' outputs).
    ForgetState();
    const LongFileName previous = m_project->GetFileName();
    m_project->SetFileName(AbsoluteFileName(path));
    if (SaveProjectAsOne(*m_project, m_file, m_other, path, error)) return true;
    m_project->SetFileName(previous);
    return false;
}

void ProjectSession::ReadReports()
{
    std::vector<AString> problems;
    ReadProjectReports(*m_project, m_other, problems);
    for (const AString& p : problems) {
        BrevixMessage m(BrevixMessage::kWarning, 0, 0, 0, 0);
        m.SetMessageText(p);
        m.AddArgument(p);
        m_desktop.GetMessageHandler()->Post(m);
        std::printf("warning: %s\n", p.UTF8().c_str());
    }
}

LongFileName ProjectSession::AbsoluteFileName(const std::string& path)
{
    std::error_code ec;
    const std::filesystem::path absolute = std::filesystem::absolute(path, ec);
    return LongFileName(AString::FromUTF8(ec ? path : absolute.string()));
}

}  // namespace host
