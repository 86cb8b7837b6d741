// The stand-in host's project file.
#include "tools/host/Project.h"

#include "platform/host/core/TabFile.h"
#include "platform/host/design/DesignBase.h"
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
    // The text goes to the file in pieces as it is made: a large project's is never held whole.
    const auto produce = [this](const tabfile::PieceWriter& write, std::string&) { return io::WriteBlockText(m_root, write); };
    if (!tabfile::WriteAtomically(path, produce, &m_error)) return false;
    m_path = path;
    m_error.clear();
    return true;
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

bool SaveSolutionFiles(CProject& project, std::string& error)
{
    bool ok = true;
    for (const auto& design : project.GetDesigns()) {
        auto* base = dynamic_cast<DesignBase*>(design.get());
        BaseSolutionManager* solutions = base ? base->GetISolutionMgr() : nullptr;
        if (!solutions) continue;
        const bool written = solutions->SaveSolutionFile() == SolutionFileManager::kOK;
        // The temp folder that holds results not placed goes with this process.
        const AString unplaced = solutions->GetResultsNotPlaced();
        if (written && unplaced.IsEmpty()) continue;
        const std::string name = base->GetName().UTF8();
        std::string text;
        if (!unplaced.IsEmpty())
            text = "the new results of design '" + name + "' were not saved in its results folder: " + unplaced.UTF8() +
                   "; they are lost, the results folder keeps the earlier results";
        if (!written)
            text += (text.empty() ? "solutions of design '" + name + "' not saved: " : "; nor its solution file: ") +
                    solutions->GetSolutionFileManager().Error();
        if (ok) error = text;
        ok = false;
    }
    return ok;
}

}  // namespace host
