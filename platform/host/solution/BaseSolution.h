// Stands for the host's solution base (BaseSolution): the solution's id among the design's
// solutions and the versions of it that hold results.
#pragma once

#include "platform/host/core/AString.h"
#include "platform/host/core/IDServer.h"
#include "platform/host/design/Solution.h"

#include <set>

class BaseSolution : public ISolution {
public:
    long GetID() const { return m_id; }
    void SetID(long id) { m_id = id; }
    const AString& GetName() const { return m_name; }
    void SetName(const AString& name) { m_name = name; }
    // A run left results under that version.
    void AddVersionWithData(long version) { m_versions.insert(version); }
    // The version with results closest to the current one: the latest with results;
    // id::invalidID when no version holds any.
    long GetClosestVersionWithData() const { return m_versions.empty() ? id::invalidID : *m_versions.rbegin(); }

private:
    long m_id = id::invalidID;
    AString m_name;
    std::set<long> m_versions;
};
