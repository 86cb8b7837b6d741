// One frequency point of N-port network data: the S, Y and Z matrices over the matrix
// entries of its solution, their derivation from one another, network quantities for
// reports, and (modal points) port impedances, propagation constants, de-embedding,
// renormalisation and the terminal equivalent.
#pragma once

#include "network/AComplex.h"
#include "network/ComplexMatrix.h"
#include "network/ComplexVector.h"
#include "network/NetworkBlockIO.h"

class CInterpolateVisitor;
namespace network_convert {
class ConversionWorkspace;
}
class CNetworkDataSolution;
class CNetworkTerminalData;
struct NetworkMatrixEntry;

class CNetworkData : public io::CStreamio_block_object {
public:
    // DataType: how the point came to be. New points are None, interpolated ones Interpolated.
    enum DataType : int { kNone = 0, kInterpolated = 1, kExtrapolated = 2, kExactPoint = 3 };
    static const wchar_t* const kDataTypeWords[4];

    CNetworkData(CNetworkDataSolution* owner, double frequency);
    CNetworkData();
    CNetworkData(const CNetworkData& other);
    CNetworkData& operator=(const CNetworkData&) = delete;
    ~CNetworkData() override;

    // ---- block object ----
    AString GetItemName() const override;
    io::ReadError DoDataExchange(io::CBlock& block, bool read) override;
    io::ReadError Read(const io::CBlock& block) override;
    bool Write(io::CBlock& block) override;

    // ---- network data ----
    virtual const NetworkMatrixEntry* GetMatrixEntry(int i) const;
    virtual double GetFrequency() const { return m_Frequency; }
    virtual ComplexMatrix* GetSMatrix(bool derive);
    virtual ComplexMatrix* GetYMatrix(bool derive);
    virtual ComplexMatrix* GetZMatrix(bool derive);
    virtual bool SetMatrixValue(int kind, const AComplex& value, int row, int col);
    virtual AComplex GetQuantityValue(int kind, int row, int col);
    virtual bool DeembedByDistance(const ComplexVector& distances, bool lossless, bool relative);
    virtual bool DeembedByDelay(const ComplexVector& delays);
    virtual bool Renormalize(const ComplexVector& impedances);
    virtual bool Accept(CInterpolateVisitor* visitor, CNetworkDataSolution* solution);
    virtual double GetWeight() const { return m_Weight; }
    virtual void SetWeight(double weight) { m_Weight = weight; }
    virtual CNetworkData* GetEffectiveData() { return this; }

    // Copies frequency, derived flags, weight and deep copies of S, Y and Z (owner and
    // DataType stay).
    void Assign(const CNetworkData& other);

    // With copy, the matrix is copied; without, the point takes ownership. Null deletes.
    void SetSMatrix(ComplexMatrix* matrix, bool copy);
    void SetYMatrix(ComplexMatrix* matrix, bool copy);
    void SetZMatrix(ComplexMatrix* matrix, bool copy);

    // The owner's matrix size, 0 without an owner.
    int GetMatrixSize() const;

    CNetworkDataSolution* GetOwner() const { return m_Owner; }
    void SetOwner(CNetworkDataSolution* owner) { m_Owner = owner; }
    void SetFrequency(double frequency) { m_Frequency = frequency; }
    int GetDataType() const { return m_DataType; }
    void SetDataType(int type) { m_DataType = type; }
    bool IsSDerived() const { return m_SDerived; }
    bool IsYDerived() const { return m_YDerived; }
    bool IsZDerived() const { return m_ZDerived; }
    void SetSDerived(bool derived) { m_SDerived = derived; }
    void SetYDerived(bool derived) { m_YDerived = derived; }
    void SetZDerived(bool derived) { m_ZDerived = derived; }
    // Whether the last derivation of that matrix (1 S, 2 Y, 4 Z; 8 the port impedances of a
    // field-solver terminal point) met a singular system: the matrix then holds zeros, which
    // are no result. Such a derivation is also reported.
    bool IsDerivationSingular(int kind) const { return (m_SingularDerivations & kind) != 0; }

protected:
    // The held matrix when it is n×n, else null (a matrix of another shape is not used).
    static ComplexMatrix* IfSquare(ComplexMatrix* m, int n)
    {
        return (m != nullptr && m->Rows() == n && m->Cols() == n) ? m : nullptr;
    }
    static void SetMatrix(ComplexMatrix*& held, ComplexMatrix* matrix, bool copy);
    // Sets element (row, col) of held, or element index of the vector, made n×n (n) zeros
    // when absent; the indexes are checked.
    static void SetElement(ComplexMatrix*& held, int n, int row, int col, const AComplex& value);
    static void SetElement(ComplexVector*& held, int n, int index, const AComplex& value);
    // Notes the outcome of a derivation's solve (kind 1 S, 2 Y, 4 Z); reports a singular one.
    void NoteSolve(int kind, int code);
    // The held matrix and its derived flag for a kind (1 S, 2 Y, 4 Z).
    ComplexMatrix*& HeldMatrix(int kind);
    bool& DerivedFlag(int kind);
    // Solves M·X = I into `inverse` and notes the outcome as NoteSolve does.
    void NoteInverse(int kind, const ComplexMatrix& M, ComplexMatrix& inverse);
    // The conversion workspace of the owner (of this thread without one).
    network_convert::ConversionWorkspace& Workspace() const;
    // Multiplies S(j, k) by E_j·E_k in place; false without an n×n S.
    bool ScaleS(const ComplexVector& e);

    CNetworkDataSolution* m_Owner = nullptr;
    ComplexMatrix* m_SMatrix = nullptr;
    ComplexMatrix* m_YMatrix = nullptr;
    ComplexMatrix* m_ZMatrix = nullptr;
    bool m_SDerived = false;
    bool m_YDerived = false;
    bool m_ZDerived = false;
    double m_Frequency = 0.0;
    int m_DataType = kNone;
    double m_Weight = 0.0;
    int m_SingularDerivations = 0;
};

class CNetworkModalData : public CNetworkData {
public:
    CNetworkModalData(CNetworkDataSolution* owner, double frequency);
    CNetworkModalData();
    CNetworkModalData(const CNetworkModalData& other);
    ~CNetworkModalData() override;

    io::ReadError Read(const io::CBlock& block) override;
    bool Write(io::CBlock& block) override;

    ComplexMatrix* GetSMatrix(bool derive) override;
    ComplexMatrix* GetYMatrix(bool derive) override;
    ComplexMatrix* GetZMatrix(bool derive) override;
    bool SetMatrixValue(int kind, const AComplex& value, int row, int col) override;
    AComplex GetQuantityValue(int kind, int row, int col) override;
    bool DeembedByDistance(const ComplexVector& distances, bool lossless, bool relative) override;
    bool DeembedByDelay(const ComplexVector& delays) override;
    bool Renormalize(const ComplexVector& impedances) override;
    bool Accept(CInterpolateVisitor* visitor, CNetworkDataSolution* solution) override;
    CNetworkData* GetEffectiveData() override;

    virtual ComplexVector* GetPortImpedance() { return m_PortImpedance; }
    // The characteristic-impedance vector of a kind (64 Zpi, 128 Zvi, 256 Zpv); only
    // field-solver points have them.
    virtual const ComplexVector* GetCharImpedance(int) const { return nullptr; }
    // The cached terminal equivalent; with create, built once from the terminal transform.
    virtual CNetworkTerminalData* GetTerminalData(bool create);

    void Assign(const CNetworkModalData& other);
    // Assign through the class of this point: a point of a derived class also takes the
    // members its class adds when other is of that class.
    virtual void AssignPoint(const CNetworkModalData& other) { Assign(other); }

    void SetGamma(ComplexVector* vector, bool copy);
    void SetPortImpedance(ComplexVector* vector, bool copy);
    void SetGammaValue(int index, const AComplex& value);
    void SetPortImpedanceValue(int index, const AComplex& value);
    void SetTransformMatrix(const ComplexMatrix& matrix);
    // R := T·M·T⁻¹ when the point has a terminal transform T and R is not null.
    void TransformToTerminal(const ComplexMatrix& M, ComplexMatrix* R) const;

    ComplexVector* GetGamma() { return m_Gamma; }
    const ComplexVector* GetGamma() const { return m_Gamma; }
    ComplexMatrix* GetTransformMatrix() { return m_TerminalTransform; }
    const ComplexMatrix* GetTransformMatrix() const { return m_TerminalTransform; }

    // The post-processed copy (owned); set and cleared by the modal solution.
    CNetworkData* GetPostProcessedData() { return m_PostProcessed; }
    void SetPostProcessedData(CNetworkData* data);
    // Hands the post-processed copy to the caller; the point no longer holds it.
    CNetworkData* ReleasePostProcessedData();
    // The setup generation of the solution the copy was made for (a copy of another
    // generation is refreshed by the next lookup).
    unsigned long GetPostProcessedGeneration() const { return m_PostProcessedGeneration; }
    void SetPostProcessedGeneration(unsigned long generation) { m_PostProcessedGeneration = generation; }

protected:
    // Per-entry values from per-port values; false when the count fits neither rule.
    bool PerEntryValues(const ComplexVector& given, ComplexVector& perEntry, bool acceptEntryCount) const;
    // Refreshes the cached terminal equivalent's matrix of the given kind (1 S, 2 Y, 4 Z).
    void RefreshTerminal(int kind);
    // GetYMatrix and GetZMatrix: the held Y or Z (kind 2 or 4), derived when asked for.
    ComplexMatrix* GetYZMatrix(int kind, bool derive);
    // The port impedances (GetPortImpedance) when there are n of them, else null.
    const ComplexVector* PortImpedanceOfSize(int n) const
    {
        const ComplexVector* z = const_cast<CNetworkModalData*>(this)->GetPortImpedance();
        return (z != nullptr && z->Size() == n) ? z : nullptr;
    }
    // Drops Y and Z when held and derives them again from the (changed) S.
    void RederiveYZ();
    // Renormalisation of a held S to the per-entry impedances z without materialising Y;
    // false when the point does not fit that path (the general path then runs).
    virtual bool RenormalizeHeldS(const ComplexVector& z);

    CNetworkTerminalData* m_DerivedTerminalData = nullptr;
    CNetworkData* m_PostProcessed = nullptr;
    unsigned long m_PostProcessedGeneration = 0;
    ComplexVector* m_Gamma = nullptr;
    ComplexVector* m_PortImpedance = nullptr;
    ComplexMatrix* m_TerminalTransform = nullptr;
};

// Helpers shared by the conversions of the data point classes.
namespace network_convert {
// diag(v): the n×n matrix with v on its diagonal.
ComplexMatrix Diagonal(const ComplexVector& v);
// I + sign·M for a square M.
ComplexMatrix IdentityPlus(const ComplexMatrix& M, double sign);
// sign·I + M for a square M.
ComplexMatrix PlusIdentity(const ComplexMatrix& M, double sign);
// out(j, k) = M(j, k)·(s_j·s_k) for n×n M and out, n = s.Size(); out may be M.
void MultiplyByRoots(const ComplexMatrix& M, const ComplexVector& s, ComplexMatrix& out);
// out(j, k) = M(j, k) / (s_j·s_k) for n×n M and out, n = s.Size(); out may be M.
void DivideByRoots(const ComplexMatrix& M, const ComplexVector& s, ComplexMatrix& out);
// The same on plain row-major arrays (a zero divisor gives infinite elements).
void DivideSymmetric(const AComplex* M, int n, const AComplex* s, AComplex* out);
}  // namespace network_convert
