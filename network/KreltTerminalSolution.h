// The field-solver terminal solution: a terminal solution whose points are field-solver
// terminal points, with differential pairs naming the entries of their terminals, one
// reference impedance per entry, and, for an interpolating sweep, its basis. The port lists
// are per terminal: port name, terminal name and entry count of terminal i at position i.
#pragma once

#include <memory>
#include <vector>

#include "network/KreltTerminalData.h"
#include "network/NetworkTerminalSolution.h"

class CKreltDifferentialPair;
class CKreltInterpolator;

class CKreltTerminalSolution : public CNetworkTerminalSolution {
public:
    CKreltTerminalSolution();
    ~CKreltTerminalSolution() override;

    io::ReadError Read(const io::CBlock& block) override;
    using CNetworkTerminalSolution::Write;
    bool Write(io::CBlock& block, bool withInterpolated) override;
    CNetworkDataSolution* Clone() const override;
    bool Accept(CNetworkSolutionVisitor* visitor, void* argument = nullptr) override;
    // Null without a basis or for a visitor other than the basis visitor.
    CNetworkData* InterpolateAt(double frequency, CInterpolateVisitor* visitor, bool extrapolate) override;
    // Every point renormalised from ReferenceImpedance to the impedances (which
    // ReferenceImpedance does not take); with a basis, the basis rebuilt and the
    // interpolated points renormalised too.
    bool RenormalizeAll(const ComplexVector& impedances, bool withInterpolated) override;
    CNetworkData* CreateDataPointCopy(const CNetworkData* point) override;
    CNetworkData* CreateDataPoint(double frequency) override;
    CNetworkData* CreateEmptyDataPoint() override;

    void Assign(const CKreltTerminalSolution& other);
    void RebuildInterpolationBasis(bool finish);
    // The entries from the per-terminal port lists, named by the pairs of their terminals.
    void BuildTerminalEntries();

    const std::vector<CKreltDifferentialPair*>& GetDiffPairs() const { return m_DiffPairs; }
    // Takes ownership of the pair.
    void AddDiffPair(CKreltDifferentialPair* pair);
    const ComplexVector& GetReferenceImpedance() const { return m_ReferenceImpedance; }
    void SetReferenceImpedance(const ComplexVector& z) { m_ReferenceImpedance = z; }
    CKreltInterpolator* GetInterpolationBasis() const { return m_Basis.get(); }
    // Takes ownership (null removes the basis).
    void SetInterpolationBasis(CKreltInterpolator* basis);

private:
    void ClearPairs();

    std::vector<CKreltDifferentialPair*> m_DiffPairs;
    ComplexVector m_ReferenceImpedance;
    std::unique_ptr<CKreltInterpolator> m_Basis;
};
