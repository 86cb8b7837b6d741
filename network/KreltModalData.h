// Field-solver modal data: besides S, Y, Z, port impedances and propagation constants, a
// point holds three characteristic-impedance vectors per mode (Zpi, Zpv, Zvi) and the two
// matrices (TerminalTMatrix, TerminalPMatrix) from which its terminal form is built. Its
// solution chooses the preferred impedance, tells modal from terminal data, keeps a local
// post-processing setup and snaps S at 0 Hz.
//
// An interpolating sweep carries its interpolation basis; the solution then answers for the
// basis' uniform output grid, and its points between the stored ones come from the basis.
//
// A point's terminal form is a field-solver terminal point held as its post-processed copy.
// A terminal setup's lookup gives that form with the setup's differential pairs and
// impedances; data stored in terminal form (ModalData false) is handed out, without a setup,
// as a terminal point carrying the stored matrices.
//
// A lookup between stored frequencies keeps the point it interpolated (callers may hold it):
// the interpolated points grow with the distinct frequencies looked up, which a report's
// sweeps repeat, and go with the solution, a Read, or a rebuild of the output grid.
#pragma once

#include <memory>
#include <vector>

#include "network/NetworkModalSolution.h"

class CKreltInterpolator;
class CKreltTerminalData;

class CKreltModalData : public CNetworkModalData {
public:
    enum ImpedanceKind : int { kZpi = 64, kZvi = 128, kZpv = 256 };

    CKreltModalData(CNetworkDataSolution* owner, double frequency);
    CKreltModalData();
    CKreltModalData(const CKreltModalData& other);
    ~CKreltModalData() override;

    io::ReadError Read(const io::CBlock& block) override;
    bool Write(io::CBlock& block) override;

    ComplexMatrix* GetSMatrix(bool derive) override;
    ComplexMatrix* GetYMatrix(bool derive) override;
    ComplexMatrix* GetZMatrix(bool derive) override;
    bool SetMatrixValue(int kind, const AComplex& value, int row, int col) override;
    AComplex GetQuantityValue(int kind, int row, int col) override;
    // S at the new references through Z; TerminalTMatrix rescaled by √(Znew/Zold). Entries
    // of Znew of modulus 1e-10 or less keep their reference. False (nothing changed)
    // without references, S, or a vector of n values.
    bool Renormalize(const ComplexVector& impedances) override;
    // The PortImpedance vector, else the owner's preferred characteristic impedance.
    ComplexVector* GetPortImpedance() override;
    // The held terminal copy; with create and none held, a field-solver terminal point at
    // 50 Ω built from this point replaces the post-processed copy.
    CNetworkTerminalData* GetTerminalData(bool create) override;
    // The held terminal copy; with create and none held, the terminal point with the given
    // reference impedances (n values) and differential pairs (not taken over) replaces the
    // post-processed copy (null without a TerminalTMatrix).
    CNetworkTerminalData* MakeKreltTerminalData(const std::vector<CKreltDifferentialPair*>& pairs,
                                                const ComplexVector& referenceImpedances, bool create);
    // The terminal point of data stored in terminal form (the solution's ModalData false):
    // copies of the held S, Y and Z and of the TerminalPMatrix as P (those of the solution's
    // size), owned by the solution and held as the post-processed copy. Every call builds it
    // afresh from this point; a held one of this kind is refreshed in place, so a point a
    // caller kept from an earlier call stays valid and the copies do not pile up.
    CKreltTerminalData* StoredTerminalData();
    const ComplexVector* GetCharImpedance(int kind) const override;

    void Assign(const CKreltModalData& other);
    void AssignPoint(const CNetworkModalData& other) override;
    void SetZpi(ComplexVector* v, bool copy);
    void SetZpv(ComplexVector* v, bool copy);
    void SetZvi(ComplexVector* v, bool copy);
    // Nothing when M is not n rows; a held matrix takes M's values.
    void SetTerminalTMatrix(ComplexMatrix* M, bool copy);
    void SetTerminalPMatrix(ComplexMatrix* M, bool copy);
    ComplexMatrix* GetTerminalTMatrix() { return m_TerminalTMatrix; }
    ComplexMatrix* GetTerminalPMatrix() { return m_TerminalPMatrix; }
    // Entry t of the reordered point is entry E[t] of this one: the n×n matrices S, T and P
    // become M(E[t], E[i]), the vectors Zpi, Zpv, Zvi and Gamma v(E[i]). E holds n indexes
    // below n (the caller checks); members of another size stay as they are.
    void ReorderEntries(const std::vector<int>& E);

protected:
    bool RenormalizeHeldS(const ComplexVector&) override { return false; }

private:
    // The post-processed copy handed to the owner to keep (a caller may hold it), else freed.
    void RetireCopy();
    CNetworkTerminalData* HoldTerminalCopy(CKreltTerminalData* terminal);
    ComplexVector*& VectorOf(int kind);
    void SetTerminalMatrix(ComplexMatrix*& held, ComplexMatrix* M, bool copy);

    ComplexVector* m_Zpi = nullptr;
    ComplexVector* m_Zpv = nullptr;
    ComplexVector* m_Zvi = nullptr;
    ComplexMatrix* m_TerminalTMatrix = nullptr;
    ComplexMatrix* m_TerminalPMatrix = nullptr;
};

// Small complex-matrix operations of the field-solver data: A − B and A + B element by
// element over A's shape (B must have it: else A's shape of zeros after a report), the
// vector M·v (M's row count; v must hold M's column count, else zeros after a report), and
// v scaled by c in place.
ComplexMatrix SubtractComplexMatrices(const ComplexMatrix& A, const ComplexMatrix& B);
ComplexMatrix AddComplexMatrices(const ComplexMatrix& A, const ComplexMatrix& B);
ComplexVector MultiplyComplexMatrixVector(const ComplexMatrix& M, const ComplexVector& v);
void ScaleComplexVector(ComplexVector& v, const AComplex& c);

class CKreltModalSolution : public CNetworkModalSolution {
public:
    // Most points of the basis' output grid (NumSamples) a solution takes from a block.
    static constexpr int kMaxBasisSamples = 1 << 20;

    CKreltModalSolution();
    ~CKreltModalSolution() override;

    io::ReadError Read(const io::CBlock& block) override;
    // Read, then (with a port order) the ports and entries reordered: port i becomes port
    // P[i], entry t entry E[t]. The orders must hold one index per port and per entry, each
    // in range (and within the port terminals when there are some): else the read is
    // refused before anything is reordered. With a basis, the stored points are added to it
    // as samples of the data kinds in partsMask (none for 0).
    virtual io::ReadError ReadReordered(const io::CBlock& block, int partsMask, const std::vector<int>* portOrder,
                                        const std::vector<int>* entryOrder);
    using CNetworkModalSolution::Write;
    bool Write(io::CBlock& block, bool withInterpolated) override;
    CNetworkDataSolution* Clone() const override;
    int GetNumPoints() const override;
    // With a basis and withInterpolated: the basis' output grid of NumSamples frequencies
    // (from 0 Hz with ExtrapToDC); else the stored frequencies.
    int GetFrequencies(std::vector<double>& out, bool withInterpolated) const override;
    int GetInterpolatedFrequencies(std::vector<double>& out) const override;
    bool GetInterpolationRange(double& low, double& high) const override;
    // With a basis only a basis visitor interpolates; without one, rational visitors on a
    // discrete sweep or on InterpolateNeville data. Null when the visitor fails.
    CNetworkData* InterpolateAt(double frequency, CInterpolateVisitor* visitor, bool extrapolate) override;
    bool AllowsDiscreteInterpolation() const override { return true; }
    // Discrete sweeps of terminal data (ModalData false, or a terminal first point) only.
    bool IsUniformSweepFromDC() override;
    bool IsDiscreteWithManyPoints() override;
    using CNetworkModalSolution::FindDataPoint;
    CNetworkData* FindDataPoint(double frequency, double tolerance, bool interpolate, bool unprocessed) override;
    CNetworkData* GetDataPoint(double frequency, double tolerance, bool interpolate) override;
    bool Accept(CNetworkSolutionVisitor* visitor, void* argument = nullptr) override;
    bool RenormalizeAll(const ComplexVector& impedances, bool withInterpolated) override;
    bool DeembedAllByDistance(const ComplexVector& distances, bool lossless, bool withInterpolated) override;
    CNetworkData* CreateDataPointCopy(const CNetworkData* point) override;
    CNetworkData* CreateDataPoint(double frequency) override;
    CNetworkData* CreateEmptyDataPoint() override;

    void Assign(const CKreltModalSolution& other);

    // The basis rebuilt from the stored points (its sequence first ordered from them when
    // empty); with finish, a sequence made here lets the basis complete its ranges.
    void RebuildInterpolationBasis(bool finish);
    // Fills the basis' output grid into the interpolated points (those there already stay)
    // through the basis visitor of the visitor factory. True when every grid point is there;
    // a point the visitor cannot fill is not kept. False without a basis or a visitor.
    bool FillInterpolatedPoints();
    CKreltInterpolator* GetInterpolationBasis() const { return m_Basis.get(); }
    // Keeps a replaced post-processed copy of one of its points until the solution goes.
    void RetireCopy(CNetworkData* copy) { Retire(copy); }
    // Takes ownership (null removes the basis).
    void SetInterpolationBasis(CKreltInterpolator* basis);

    int GetPreferredImpedance() const { return m_PreferredImpedance; }
    void SetPreferredImpedance(int kind) { m_PreferredImpedance = kind; }
    bool IsModalData() const { return m_ModalData; }
    void SetModalData(bool modal) { m_ModalData = modal; }
    double GetLastSolvedFreq() const { return m_LastSolvedFreq; }
    CNetworkPostprocSetup* GetLocalPostprocessing() const { return m_LocalSetup.get(); }

protected:
    CNetworkModalSolution* NewOfThisClass() const override { return new CKreltModalSolution(); }
    bool IsFieldSolverPoint(const CNetworkData* point) const override;
    // A field-solver point's terminal form with the setup's differential pairs, referred to
    // the setup's impedances (50 Ω for entries it gives none); null without a TerminalTMatrix.
    CNetworkData* MakeTerminalView(CNetworkModalData* d, CNetworkModalData* stored) override;

private:
    // A discrete sweep whose first stored point looks up as terminal data.
    bool IsDiscreteTerminalSweep();

    // The stored point at exactly f, else null after the report a missing sample makes.
    CNetworkData* StoredSample(double f) const;
    // The lower end of the interpolation range with a basis (0 Hz with ExtrapToDC).
    double BasisLowEnd() const;
    // Reorders ports and entries after a read; false (nothing changed) for orders out of range.
    bool Reorder(const std::vector<int>& P, const std::vector<int>& E);

    int m_PreferredImpedance = CKreltModalData::kZpi;
    double m_LastSolvedFreq = 0.0;
    bool m_ModalData = true;
    std::unique_ptr<CKreltInterpolator> m_Basis;
    std::unique_ptr<CNetworkPostprocSetup> m_LocalSetup;
};
