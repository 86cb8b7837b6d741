/*
 * Derives the results folder from the project file's path, and removes a design from its project
 * after closing all windows.
 */
#include "platform/host/design/Project.h"

LongFileName IProject::GetResultsFolder() const
{
    const LongFileName file = GetFileName();
    if (file.IsEmpty()) return LongFileName();
    const AString& path = file.FilePath();
    const size_t name = path.find_last_of(L"\\/");
    const size_t dot = path.find_last_of(L'.');
    // A dot counts only inside the file name and not as its first character: "/p.d/amp" gives
    // "/p.d/amp.results/", and "/p/.tvp" gives "/p/.tvp.results/".
    const bool hasExtension = dot != AString::npos && (name == AString::npos || dot > name + 1);
    const AString stem = hasExtension ? AString(path.substr(0, dot)) : path;
    return LongFileName(stem + L".results/");
}

bool CProject::RemoveDesign(IDesign* design)
{
    auto it = m_designs.begin();
    while (it != m_designs.end() && it->get() != design) ++it;
    if (!design || it == m_designs.end()) return false;
    for (const auto& each : m_designs) each->CloseAllWindows();
    // Holding the design here delays its destruction until it has left the list.
    std::unique_ptr<IDesign> removed = std::move(*it);
    m_designs.erase(it);
    return true;
}
