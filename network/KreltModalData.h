// Field-solver modal data: besides S, Y, Z, port impedances and propagation constants, a
// point holds three characteristic-impedance vectors per mode (Zpi, Zpv, Zvi) and the two
// matrices (TerminalTMatrix, TerminalPMatrix) from which its terminal form is built. Its
// solution chooses the preferred impedance, tells modal from terminal data, keeps a local
// post-processing setup and snaps S at 0 Hz.
//
// Still to come with the field-solver terminal data and the interpolating-sweep basis:
// the terminal forms (GetTerminalData and the terminal lookups answer null) and the basis
// (an "InterpolationBasis" block is not read: the solution is left without one).
#pragma once

#include <memory>

#include "network/NetworkModalSolution.h"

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
    // Not built yet for field-solver points: the held terminal copy only, else null.
    CNetworkTerminalData* GetTerminalData(bool create) override;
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

protected:
    bool RenormalizeHeldS(const ComplexVector&) override { return false; }

private:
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
    CKreltModalSolution();
    ~CKreltModalSolution() override;

    io::ReadError Read(const io::CBlock& block) override;
    using CNetworkModalSolution::Write;
    bool Write(io::CBlock& block, bool withInterpolated) override;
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

    int GetPreferredImpedance() const { return m_PreferredImpedance; }
    void SetPreferredImpedance(int kind) { m_PreferredImpedance = kind; }
    bool IsModalData() const { return m_ModalData; }
    void SetModalData(bool modal) { m_ModalData = modal; }
    double GetLastSolvedFreq() const { return m_LastSolvedFreq; }
    CNetworkPostprocSetup* GetLocalPostprocessing() const { return m_LocalSetup.get(); }

protected:
    CNetworkModalSolution* NewOfThisClass() const override { return new CKreltModalSolution(); }
    bool IsFieldSolverPoint(const CNetworkData* point) const override;
    // Not built yet for field-solver points: no terminal view.
    CNetworkData* MakeTerminalView(CNetworkModalData*, CNetworkModalData*) override { return nullptr; }

private:
    // A discrete sweep whose first stored point looks up as terminal data.
    bool IsDiscreteTerminalSweep();

    int m_PreferredImpedance = CKreltModalData::kZpi;
    double m_LastSolvedFreq = 0.0;
    bool m_ModalData = true;
    std::unique_ptr<CNetworkPostprocSetup> m_LocalSetup;
};
