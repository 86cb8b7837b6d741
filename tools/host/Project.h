// A project of the stand-in host, kept in a project file: one top block
// "TarvicProject" in the block text format, holding the designs' blocks.
#pragma once

#include "platform/host/core/Block.h"
#include "platform/host/core/TabFile.h"

#include <memory>
#include <vector>

#include <string>

class CProject;

namespace host {

class Project {
public:
    static const wchar_t* const kTopBlockName;  // "TarvicProject"

    Project();

    // Reads a project file. On failure answers false, leaves the project as it was
    // and sets Error() to "<path>: line <n>: <what>" (or "<path>: <what>").
    bool Open(const std::string& path);
    // Writes the project file: to a temporary file beside it, then renamed over it, so
    // a failed write never leaves a half-written project. False with Error() set.
    bool Save(const std::string& path);
    // The same in two steps: the file is written aside into `replacement` (false with
    // Error() set, nothing replaced); putting it in place is the caller's, then Saved.
    bool SaveAside(const std::string& path, tabfile::Replacement& replacement);
    void Saved(const std::string& path);

    const io::CBlock& Root() const { return m_root; }
    io::CBlock& Root() { return m_root; }
    const std::string& Path() const { return m_path; }
    const std::string& Error() const { return m_error; }

    // A short outline: the top block's items and, for each nested block, its name
    // and item count.
    std::string Summary() const;

private:
    io::CBlock m_root;
    std::string m_path;
    std::string m_error;
};

// The solution files of a project's designs. The project's file name (set by the caller)
// places them in its results folder. Opening makes every design's solution manager read the
// solution file of its name.
void OpenSolutionFiles(CProject& project);

// Saves a project as one: the project file (its designs, the kept items `others` and the
// reports) and every design's solution file, with the current result files placed in the
// designs' results folders. Every file is written aside first and put in place only when
// all are written, the solution files first, so that a save that fails or is stopped at
// any moment leaves a project that opens as before it or as after it (a solution file a
// setup rename has already replaced is matched to the setups by their ids). False with
// `error` set, and nothing put in place, when a file cannot be written or a design's new
// result files cannot be placed (`error` then names each file with the system's cause; the
// run's temp folder that holds them goes with the process).
bool SaveProjectAsOne(CProject& project, Project& file, const std::vector<std::shared_ptr<io::CBlock_item>>& others,
                      const std::string& path, std::string& error);

}  // namespace host
