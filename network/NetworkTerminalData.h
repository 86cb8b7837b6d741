// Terminal network data: one frequency point whose rows and columns are terminals, with a
// full complex reference-impedance matrix Zr coupling them. S, Y and Z convert through
// Zr^1/2 and Zr^-1/2; the point can be de-embedded and renormalised.
#pragma once

#include "network/NetworkData.h"

class CNetworkTerminalData : public CNetworkData {
public:
    CNetworkTerminalData(CNetworkDataSolution* owner, double frequency);
    CNetworkTerminalData();
    CNetworkTerminalData(const CNetworkTerminalData& other);
    // A copy that derives from the given modal point (the copy of a modal point's terminal equivalent).
    CNetworkTerminalData(const CNetworkTerminalData& other, CNetworkModalData* source);
    ~CNetworkTerminalData() override;

    io::ReadError Read(const io::CBlock& block) override;
    bool Write(io::CBlock& block) override;

    ComplexMatrix* GetSMatrix(bool derive) override;
    ComplexMatrix* GetYMatrix(bool derive) override;
    ComplexMatrix* GetZMatrix(bool derive) override;
    bool SetMatrixValue(int kind, const AComplex& value, int row, int col) override;
    AComplex GetQuantityValue(int kind, int row, int col) override;
    bool DeembedByDelay(const ComplexVector& delays) override;
    bool Renormalize(const ComplexVector& impedances) override;
    bool Accept(CInterpolateVisitor* visitor, CNetworkDataSolution* solution) override;

    // De-embeds by distances through the Gamma matrix; false without Gamma, S or a fitting vector.
    virtual bool DeembedTerminalsByDistance(const ComplexVector& distances, bool lossless);
    // Takes M as the new reference-impedance matrix and derives S again from Y.
    virtual bool RenormalizeToMatrix(const ComplexMatrix& M);
    // The modal point this point was derived from, else the owned modal copy (may be null).
    virtual CNetworkModalData* GetModalSource(bool unused = false);

    // Copies the point. A modal source is not shared with the copy: the copy owns a copy of
    // that modal point, so it never refers to a point that may be deleted before it.
    void Assign(const CNetworkTerminalData& other);
    // Assign with the members of the point's own class (a refreshed copy of its class).
    virtual void AssignPoint(const CNetworkTerminalData& other) { Assign(other); }

    // A null matrix deletes the held one; copy copies the values, else ownership is taken.
    void SetGamma(ComplexMatrix* matrix, bool copy);
    void SetPortImpedance(ComplexMatrix* matrix, bool copy);
    void SetTransform(ComplexMatrix* matrix, bool copy);

    ComplexMatrix* GetGammaMatrix() { return m_Gamma; }
    const ComplexMatrix* GetGammaMatrix() const { return m_Gamma; }
    ComplexMatrix* GetPortImpedanceMatrix() { return m_PortImpedance; }
    const ComplexMatrix* GetPortImpedanceMatrix() const { return m_PortImpedance; }
    ComplexMatrix* GetTransform() { return m_Transform; }

    void SetModalSource(CNetworkModalData* source) { m_ModalSource = source; }
    // The owned modal copy; the point takes ownership.
    void SetModalCopy(CNetworkModalData* copy);

private:
    void AssignData(const CNetworkTerminalData& other);
    // Derivation of one matrix (1 S, 2 Y, 4 Z) through the modal source.
    ComplexMatrix* DeriveThroughModal(int kind);
    ComplexMatrix* DeriveS();
    // Derivation of Y or Z (kind 2 or 4) from S, else as the inverse of the other.
    ComplexMatrix* DeriveYZ(int kind);
    // The held matrix of the kind (1 S, 2 Y, 4 Z); with derive, derived when not held.
    ComplexMatrix* GetMatrix(int kind, bool derive);
    // Drops Y and Z when held and derives them again from the changed S (derived flags kept).
    void RederiveYZ();
    // Renormalisation of a held S to a diagonal reference without materialising Y; false
    // when the point does not fit that path (the general path then runs).
    bool RenormalizeHeldS(const ComplexVector& impedances);
    // Replaces S by one derived again from Y; a stored S stays a stored one.
    bool RederiveS(bool hadStoredS);

    CNetworkModalData* m_ModalCopy = nullptr;
    CNetworkModalData* m_ModalSource = nullptr;
    ComplexMatrix* m_Gamma = nullptr;
    ComplexMatrix* m_PortImpedance = nullptr;
    ComplexMatrix* m_Transform = nullptr;
};
