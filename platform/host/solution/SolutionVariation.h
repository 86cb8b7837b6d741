// Stands for the host's solved variation of a solution (SolutionVariation): the solution it
// belongs to, its design-variation key text and version, and its data loaded in memory.
#pragma once

#include "platform/host/core/AString.h"

class BaseSolution;

class SolutionVariation {
public:
    SolutionVariation(BaseSolution* solution, const AString& key, long version)
        : m_solution(solution), m_key(key), m_version(version) {}
    virtual ~SolutionVariation() = default;
    SolutionVariation(const SolutionVariation&) = delete;
    SolutionVariation& operator=(const SolutionVariation&) = delete;

    BaseSolution* GetSolution() const { return m_solution; }
    const AString& GetDesignVariationKey() const { return m_key; }
    long GetVersion() const { return m_version; }

    // Drops the data loaded for the variation's instances; false when the variation is
    // locked (a report reads it).
    virtual bool ClearInstanceMemoryData()
    {
        if (m_locked) return false;
        m_hasMemoryData = false;
        ++m_clears;
        return true;
    }
    // Marks the variation's results out of date.
    virtual void Invalidate() { ++m_invalidations; }

    void SetLocked(bool locked) { m_locked = locked; }
    void SetHasMemoryData(bool on) { m_hasMemoryData = on; }
    bool HasMemoryData() const { return m_hasMemoryData; }
    int GetClearCount() const { return m_clears; }
    int GetInvalidationCount() const { return m_invalidations; }

private:
    BaseSolution* m_solution;
    AString m_key;
    long m_version;
    bool m_locked = false;
    bool m_hasMemoryData = false;
    int m_clears = 0;
    int m_invalidations = 0;
};
