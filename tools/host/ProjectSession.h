// A project opened by the stand-in host: the project object shown in the desktop's project
// tree, its designs and their reports read from the project file, each design shown through
// its top-level instances; saved back with the designs' solution files.
#pragma once

#include "platform/host/core/Block.h"
#include "platform/host/core/OutputFiles.h"
#include "platform/host/design/Project.h"
#include "tools/host/Project.h"
#include "tools/host/ProjectLock.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class CDesktop;
class CProjectTree;
class DesignBase;
class IDesignInstance;
class IFactory;

namespace host {

class ProjectSession {
public:
    ProjectSession(IFactory* factory, CDesktop& desktop, const std::string& path);
    // The designs go before the module's factory does.
    ~ProjectSession();
    ProjectSession(const ProjectSession&) = delete;
    ProjectSession& operator=(const ProjectSession&) = delete;

    // Reads the project file (a file that does not exist is a new project); false, with
    // `error` set, when it cannot be read.
    bool Open(std::string& error);
    // Before Open, for a command that only reads the project: takes the project's lock to
    // read, shared with other readers; false, with `error` set, while a process works on the
    // project. When no other process holds it, the designs clear what ended processes left
    // in their temp folders as Open reads them; otherwise they leave the folders as they are.
    // Once read, the lock is shared with the readers that come. The designs make no folder
    // (the results folder may be one this process cannot write).
    bool LockToRead(std::string& error);

    CProjectTree& Tree();
    CDesktop& Desktop() { return m_desktop; }
    IFactory* Factory() { return m_factory; }
    CProject& ProjectObject() { return *m_project; }

    // Inserts an instance into the tree under the project.
    void Show(IDesignInstance* instance);
    // A new design of the name with its instance shown; null when the factory makes none.
    DesignBase* Make(const AString& name, int flag);
    DesignBase* Find(const std::string& name);
    // Saves the project file and the designs' solution files as one (SaveProjectAsOne); never
    // where a file the command reads or a project keeps stands, other than a project file,
    // nor over a file one of its designs names (as no output of the session).
    bool Save(const std::string& path, std::string& error);
    // Notes in the innermost outputfiles::DesignFileNotes the files the designs name (N-port
    // data, tables, includes and libraries), as their netlists resolve them; what making the
    // netlists posts is not kept.
    void NoteDesignFiles();
    // The designs' reports of the project file; reports that cannot be placed are kept as
    // read and told as warnings (posted and printed).
    void ReadReports();

    // The project as its file would hold it (its designs, materials, variables and reports),
    // the one text two states of the project compare by.
    std::string StateText() const;
    // Puts the project back to a state StateText gave: the designs are read anew from it, as
    // from the project file (what only a session holds goes with them: undo history, results
    // of runs not saved yet). False, with `error` set, when it cannot be read back.
    bool RestoreState(const std::string& state, std::string& error);
    // The state the last step left (a step's state after is the next one's before, so that
    // the project is written once a step): null when none is kept or it may be stale (the
    // project was opened, saved or put back since).
    const std::string* KeptState() const { return m_keptState ? &*m_keptState : nullptr; }
    void KeepState(std::string state) { m_keptState = std::move(state); }
    void ForgetState() { m_keptState.reset(); }

    static LongFileName AbsoluteFileName(const std::string& path);

private:
    // A new empty project, shown in the tree and active.
    void Begin();
    // Every design's top-level instances in the tree.
    void ShowDesigns();

    IFactory* m_factory;
    CDesktop& m_desktop;
    std::string m_path;
    // Its file, lock and results folder: no output of the command names them.
    outputfiles::KeptProject m_kept;
    // Held until the project has gone (taken by LockToRead).
    ProjectLock m_lock;
    std::unique_ptr<CProject> m_project;
    Project m_file;
    std::vector<std::shared_ptr<io::CBlock_item>> m_other;
    std::optional<std::string> m_keptState;
    // While the session lives, no output goes over a file one of its designs names.
    outputfiles::DesignFileSource m_designFiles{[this] { NoteDesignFiles(); }};
};

}  // namespace host
