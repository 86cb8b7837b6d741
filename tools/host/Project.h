// A project of the stand-in host, kept in a project file: one top block
// "TarvicProject" in the block text format, holding the designs' blocks.
#pragma once

#include "platform/host/core/Block.h"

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
// solution file of its name; saving writes each from its working copy, and is false with
// `error` naming the design and the cause when one cannot be written (the others are written),
// or when a design's new result files could not be put in its results folder (`error` names
// each file with the system's cause: the temp folder that holds them goes with the process).
void OpenSolutionFiles(CProject& project);
bool SaveSolutionFiles(CProject& project, std::string& error);

}  // namespace host
