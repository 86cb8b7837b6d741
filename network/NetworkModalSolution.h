// Modal network solutions: every (port, mode) pair is one row and column of the matrices.
// A solution may carry a post-processing setup; points found through it are then handed
// out post-processed (renormalised, de-embedded, or as terminal data), the copies cached
// in the stored points. The circuit variant holds circuit-analysis data whose points
// convert with power waves on complex reference impedances.
//
// Lifetime of the points handed out: a post-processed point lives as long as the solution
// (or until its stored point is removed). A change of setup (SetPostprocessing,
// ExchangePostprocessing, SetRenormalizationAndDeembedding, RenormalizeAll,
// ClearPostprocessedData) starts a new setup generation without touching the points; the
// next lookup of a point refreshes its cached copy in place, so a point handed out earlier
// stays valid (and shows the new post-processing once looked up again). A copy whose kind
// changes (modal to terminal data) and the copies of points dropped by Read are kept aside
// until the solution goes. Memory stays bounded by one copy per stored point when setups
// of one kind are swapped per lookup, and such a swap costs nothing per point.
#pragma once

#include <memory>
#include <vector>

#include "network/NetworkDataSolution.h"
#include "network/NetworkPostprocSetup.h"

class CNetworkModalSolution : public CNetworkDataSolution {
public:
    CNetworkModalSolution();
    CNetworkModalSolution(const std::vector<AString>& portNames, const std::vector<int>& modes);
    ~CNetworkModalSolution() override;

    io::ReadError Read(const io::CBlock& block) override;
    using CNetworkDataSolution::Write;
    bool Write(io::CBlock& block, bool withInterpolated) override;

    CNetworkDataSolution* Clone() const override;
    int GetNumPorts() const override { return static_cast<int>(m_PortNames.size()); }
    int GetNumModes(int port) const override;
    AString GetMatrixEntryName(unsigned int i) const override;
    CNetworkData* FindDataPoint(double frequency, double tolerance, bool interpolate) override;
    // With unprocessed, the stored (or interpolated) point itself, else the post-processed one.
    virtual CNetworkData* FindDataPoint(double frequency, double tolerance, bool interpolate, bool unprocessed);
    CNetworkData* GetDataPoint(double frequency, double tolerance, bool interpolate) override;
    bool Accept(CNetworkSolutionVisitor* visitor, void* argument = nullptr) override;
    CNetworkData* InterpolateAt(double frequency, CInterpolateVisitor* visitor, bool extrapolate) override;
    bool RenormalizeAll(const ComplexVector& impedances, bool withInterpolated) override;
    CNetworkData* CreateDataPointCopy(const CNetworkData* point) override;
    CNetworkData* CreateDataPoint(double frequency) override;
    CNetworkData* CreateEmptyDataPoint() override;
    void OnPortsChanged() override;
    void BuildMatrixEntries() override;
    bool HasHigherOrderModes() const override { return m_MultiMode; }
    // Starts a new setup generation: every cached copy is refreshed at its next lookup.
    virtual void ClearPostprocessedData();
    // Installs setup (may be null) as it is, without a copy, and hands back the one held:
    // a caller swapping setups per lookup allocates nothing. Cached copies go stale.
    std::unique_ptr<CNetworkPostprocSetup> ExchangePostprocessing(std::unique_ptr<CNetworkPostprocSetup> setup);

    // The first entry the query (name, index) matches, or null.
    const NetworkMatrixEntry* FindMatrixEntry(const AString& name, unsigned int index) const;
    // Replaces the setup by a copy of setup (none for null); cached copies go stale.
    void SetPostprocessing(const CNetworkPostprocSetup* setup);
    CNetworkPostprocSetup* GetPostprocessing() const { return m_Setup.get(); }
    void SetRenormalizationAndDeembedding(const std::vector<std::pair<int, AComplex>>& impedances,
                                          const std::vector<std::pair<int, double>>& distances);
    void Assign(const CNetworkModalSolution& other);

    bool IsHigherOrderMode() const { return m_HigherOrderMode; }
    void SetHigherOrderMode(bool on) { m_HigherOrderMode = on; }
    std::vector<AString>& PortNames() { return m_PortNames; }
    const std::vector<AString>& PortNames() const { return m_PortNames; }
    std::vector<int>& PortModes() { return m_NumberOfModes; }
    const std::vector<int>& PortModes() const { return m_NumberOfModes; }
    std::vector<AString>& PortTerminals() { return m_PortTerminals; }
    const std::vector<AString>& PortTerminals() const { return m_PortTerminals; }

    // Most matrix entries BuildMatrixEntries makes; beyond it the mode counts are damaged.
    static constexpr int kMaxEntries = 1 << 16;

protected:
    // New empty solution of this class (Clone assigns it).
    virtual CNetworkModalSolution* NewOfThisClass() const { return new CNetworkModalSolution(); }
    // The working copy a lookup post-processes (field-solver solutions copy their own points).
    virtual CNetworkModalData* MakeWorkingCopy(CNetworkModalData* point);
    // Whether de-embedding of the point takes distances as they are (field-solver points).
    virtual bool IsFieldSolverPoint(const CNetworkData*) const { return false; }
    // The terminal data a terminal setup makes of the working copy d of stored (null when
    // there is none); the caller owns it. Field-solver solutions build their own kind.
    virtual CNetworkData* MakeTerminalView(CNetworkModalData* d, CNetworkModalData* stored);
    // Runs the setup's post-processing of stored into target (a held copy of the right
    // kind, refreshed in place) or into a new copy; returns the copy to cache.
    CNetworkData* PostProcess(CNetworkModalData* stored, CNetworkData* target);
    // De-embedding and (modal setups) renormalisation of the working copy d of stored.
    void ApplyModalSteps(CNetworkModalData* stored, CNetworkModalData* d);

    bool m_HigherOrderMode = false;
    bool m_MultiMode = false;
    std::unique_ptr<CNetworkPostprocSetup> m_Setup;
    std::vector<AString> m_PortNames;
    std::vector<int> m_NumberOfModes;
    std::vector<AString> m_PortTerminals;

    // Points and copies that may still be in a caller's hands but belong to no stored
    // point: kept until the solution goes.
    void Retire(CNetworkData* copy);
    void RetireAllCopies();

private:
    std::vector<std::unique_ptr<CNetworkData>> m_Retired;
    unsigned long m_SetupGeneration = 1;
    ComplexVector m_Distances;  // scratch of the de-embedding step
};

// Modal data of a circuit analysis: the points convert between S, Y and Z with power waves
// on complex reference impedances.
class CCircuitNetworkModalData : public CNetworkModalData {
public:
    CCircuitNetworkModalData(CNetworkDataSolution* owner, double frequency);
    CCircuitNetworkModalData();
    CCircuitNetworkModalData(const CCircuitNetworkModalData& other);

    ComplexMatrix* GetSMatrix(bool derive) override;
    ComplexMatrix* GetYMatrix(bool derive) override;
    ComplexMatrix* GetZMatrix(bool derive) override;

protected:
    bool RenormalizeHeldS(const ComplexVector& z) override;

private:
    // Reports a derivation while a terminal equivalent is cached (the answer stands).
    void CheckNoTerminal(int line) const;
};

class CCircuitNetworkModalSolution : public CNetworkModalSolution {
public:
    CCircuitNetworkModalSolution();
    CCircuitNetworkModalSolution(const std::vector<AString>& portNames, const std::vector<int>& modes);

    CNetworkData* CreateDataPointCopy(const CNetworkData* point) override;
    CNetworkData* CreateDataPoint(double frequency) override;
    CNetworkData* CreateEmptyDataPoint() override;

protected:
    CNetworkModalSolution* NewOfThisClass() const override { return new CCircuitNetworkModalSolution(); }
};

// Makes the factory answer ObjectType Modal (1) with a modal solution.
void RegisterModalSolutionClass();
