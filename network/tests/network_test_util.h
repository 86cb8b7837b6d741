// Shared fixtures of the network tests: a small modal solution, random matrices, comparisons.
#pragma once

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "network/NetworkDataSolution.h"
#include "network/NetworkTerminalSolution.h"

namespace nettest {

// A minimal solution of modal points with n single-mode ports, as the modal solutions make.
class ModalTestSolution : public CNetworkDataSolution {
public:
    // The second parameter goes unchanged into m_SolutionType, so a test picks the interpolation
    // type here; Neville is the default.
    explicit ModalTestSolution(int n, int type = kInterpolateNeville) : CNetworkDataSolution(AString(L"modal"))
    {
        m_ObjectType = kObjectModal;
        m_SolutionType = type;
        std::vector<NetworkMatrixEntry*> entries;
        // Entries are named P1 to Pn. They are made with new and not deleted here;
        // SetMatrixEntries receives the pointers.
        for (int i = 0; i < n; ++i)
            entries.push_back(new NetworkMatrixEntry(AString(L"P" + std::to_wstring(i + 1)), 1, 0));
        SetMatrixEntries(entries, false);
    }
    // Returns null, so code under test that clones this solution has to cope with getting no copy.
    CNetworkDataSolution* Clone() const override { return nullptr; }
    CNetworkData* GetDataPoint(double f, double tol, bool interp) override { return FindDataPoint(f, tol, interp); }
    // A modal point is copied through its copy constructor. Any other point gives a new modal
    // point that keeps just the frequency, and null gives one at 0 Hz.
    CNetworkData* CreateDataPointCopy(const CNetworkData* p) override
    {
        const CNetworkModalData* m = dynamic_cast<const CNetworkModalData*>(p);
        return m ? new CNetworkModalData(*m) : new CNetworkModalData(this, p ? p->GetFrequency() : 0.0);
    }
    CNetworkData* CreateDataPoint(double f) override { return new CNetworkModalData(this, f); }
    CNetworkData* CreateEmptyDataPoint() override { return new CNetworkModalData(); }
    bool HasHigherOrderModes() const override { return multiMode; }
    int GetNumPorts() const override { return multiMode ? static_cast<int>(modes.size()) : GetMatrixSize(); }
    // In single-mode use the answer is 1 even for a port out of range. With multiMode set, a port
    // outside modes has 0 modes.
    int GetNumModes(int port) const override
    {
        return multiMode ? (port >= 0 && port < static_cast<int>(modes.size()) ? modes[port] : 0) : 1;
    }
    // Tests set multiMode and modes directly. Nothing ties the sum of modes to the matrix size, so
    // a test that sets them must keep the two consistent.
    bool multiMode = false;
    std::vector<int> modes;
};

// The generator is seeded afresh on each call, so the same n, seed and scale repeat the same
// matrix within one build. Both parts of an element lie between -scale and scale.
inline ComplexMatrix RandomMatrix(int n, unsigned seed, double scale = 1.0)
{
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    ComplexMatrix m(n, n);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            m[i][j] = AComplex(scale * u(gen), scale * u(gen));
    return m;
}

// A passive-looking S matrix (spectral norm well below 1): well conditioned for every conversion.
inline ComplexMatrix RandomS(int n, unsigned seed)
{
    // An element is at most 0.4·√2/n in magnitude, so the Frobenius norm is at most about 0.57 for
    // every n. I + S and I − S therefore stay invertible.
    return RandomMatrix(n, seed, 0.4 / n);
}

inline double MaxAbs(const ComplexMatrix& m)
{
    double worst = 0;
    for (int k = 0; k < m.Size(); ++k)
        worst = std::max(worst, ComplexAbs(m.Data()[k]));
    return worst;
}

// Largest element difference relative to the largest element of b.
inline double RelDiff(const ComplexMatrix& a, const ComplexMatrix& b)
{
    // Differing shapes give a value so large that any sensible upper bound in a test fails, and
    // the subtraction below is never tried.
    if (a.Rows() != b.Rows() || a.Cols() != b.Cols())
        return 1e300;
    ComplexMatrix d(a);
    d -= b;
    // When b is all zero the divisor becomes 1, so the result is then the absolute difference.
    const double scale = MaxAbs(b);
    return MaxAbs(d) / (scale > 0 ? scale : 1.0);
}

// Port names prefix1 .. prefixN.
inline std::vector<AString> Ports(int n, const wchar_t* prefix = L"P")
{
    std::vector<AString> names;
    for (int i = 0; i < n; ++i)
        names.push_back(AString(prefix + std::to_wstring(i + 1)));
    return names;
}

// Power waves, written out: S = R^-1/2·(Z − Zr*)·(Z + Zr)⁻¹·R^1/2.
inline ComplexMatrix PowerWaveS(const ComplexMatrix& Z, const ComplexVector& zr)
{
    const int n = Z.Rows();
    ComplexMatrix num(Z), den(Z);
    // The reference is diagonal, so just the diagonals of the two factors change. A one-port with
    // Z = zr* gets numerator 0 and thus S = 0.
    for (int i = 0; i < n; ++i) {
        num[i][i] -= ComplexConj(zr[i]);
        den[i][i] += zr[i];
    }
    ComplexMatrix S = MultiplyMatrices(num, Inverse(den));
    // The two diagonal root factors reduce to one scale per element. With 50 ohms at port i and
    // 200 at port j the factor is √(200/50) = 2; on the diagonal it is 1.
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            S[i][j] = S[i][j] * std::sqrt(zr[j].re / zr[i].re);
    return S;
}

// The tolerance is absolute and applies to each part separately. A tolerance of 0.0 demands equal
// values.
inline void ExpectC(const AComplex& a, const AComplex& b, double tol = 1e-12)
{
    EXPECT_NEAR(a.re, b.re, tol) << "(" << a.re << "," << a.im << ") vs (" << b.re << "," << b.im << ")";
    EXPECT_NEAR(a.im, b.im, tol) << "(" << a.re << "," << a.im << ") vs (" << b.re << "," << b.im << ")";
}

inline ComplexMatrix Identity(int n)
{
    ComplexMatrix m;
    m.SetIdentity(n);
    return m;
}

}  // namespace nettest
