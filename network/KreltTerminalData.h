// Field-solver terminal data: a terminal point that also holds the solver's two terminal
// transformation matrices T and P, and that is built from a field-solver modal point: with
// R = (T^H)^-1·P^H the terminal S, Y and Z follow from the modal S, and the port impedance
// matrix is T·R^-1.
#pragma once

#include <vector>

#include "network/NetworkTerminalData.h"

class CKreltDifferentialPair;
class CKreltModalData;

class CKreltTerminalData : public CNetworkTerminalData {
public:

    CKreltTerminalData(CNetworkDataSolution* owner, double frequency);
    CKreltTerminalData();
    CKreltTerminalData(const CKreltTerminalData& other);
    // The terminal form of a modal point at 50 Ω on every terminal.
    explicit CKreltTerminalData(CKreltModalData* modal);
    // The terminal form at the given reference impedances (n values), the rows of the pairs'
    // terminals first turned into differential and common-mode rows. Pairs stay the caller's.
    CKreltTerminalData(CKreltModalData* modal, const ComplexVector& referenceImpedances,
                       const std::vector<CKreltDifferentialPair*>& pairs);
    ~CKreltTerminalData() override;

    io::ReadError Read(const io::CBlock& block) override;
    bool Write(io::CBlock& block) override;
    ComplexMatrix* GetSMatrix(bool derive) override;
    ComplexMatrix* GetYMatrix(bool derive) override;
    ComplexMatrix* GetZMatrix(bool derive) override;
    bool SetMatrixValue(int kind, const AComplex& value, int row, int col) override;
    AComplex GetQuantityValue(int kind, int row, int col) override;
    bool Accept(CInterpolateVisitor* visitor, CNetworkDataSolution* solution) override;
    bool DeembedTerminalsByDistance(const ComplexVector&, bool) override { return false; }
    // S renormalised from the references z0 to z1 through Y; false (S unchanged) without S or
    // when z1 (or z0) does not hold one value per row of S. Y and Z are not touched.
    virtual bool RenormalizeReference(const ComplexVector& z0, const ComplexVector& z1);

    void Assign(const CKreltTerminalData& other);
    void AssignPoint(const CNetworkTerminalData& other) override;
    // Nothing unless M has n rows; a held matrix takes M's values, else a copy (copy) or M.
    void SetTMatrix(ComplexMatrix* M, bool copy);
    void SetPMatrix(ComplexMatrix* M, bool copy);
    ComplexMatrix* GetTMatrix() { return m_T; }
    ComplexMatrix* GetPMatrix() { return m_P; }

    // The matrix steps of the conversion, each writing into this point.
    // R := (T^H)^-1·P^H.
    void ComputeTerminalR(ComplexMatrix& R) const;
    void ComputeTerminalS(const ComplexMatrix& R, const ComplexMatrix& Sm, const ComplexMatrix& T,
                          const ComplexVector& z, ComplexMatrix& work);
    void ComputeTerminalY(const ComplexMatrix& R, const ComplexMatrix& Sm, const ComplexMatrix& T, ComplexMatrix& work);
    void ComputeTerminalZ(const ComplexMatrix& R, const ComplexMatrix& Sm, const ComplexMatrix& T, ComplexMatrix& work);
    // PortImpedance := T·R^-1 (R computed when null).
    void ComputePortImpedanceMatrix(const ComplexMatrix& T, const ComplexMatrix& P, const ComplexMatrix* R,
                                    ComplexMatrix& work);
    // Y and Z from the held S at the references z; false without an n×n S or n values of z.
    bool ComputeYFromS(const ComplexVector& z);
    bool ComputeZFromS(const ComplexVector& z);
    // Rows p and q of T (a pair's terminals) become T_p − T_q and (T_p + T_q)/2; pairs with
    // terminals outside [0, n) are skipped.
    void ApplyDifferentialPairs(int n, const std::vector<CKreltDifferentialPair*>& pairs);

private:
    void Convert(CKreltModalData* modal, const ComplexVector& z, const std::vector<CKreltDifferentialPair*>* pairs);
    static void SetHeld(ComplexMatrix*& held, ComplexMatrix* M, bool copy, int n);
    ComplexMatrix& Held(ComplexMatrix*& held, int n);

    ComplexMatrix* m_T = nullptr;
    ComplexMatrix* m_P = nullptr;
    int m_Size = 0;  // the matrix size when there is no owner (a converted point)
};
