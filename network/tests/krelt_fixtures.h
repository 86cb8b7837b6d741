// Field-solver fixtures shared by the network tests: a modal solution of single-mode ports
// and points whose every data kind is a low-order rational function of frequency.
#pragma once

#include <algorithm>
#include <memory>
#include <string>

#include "network/KreltModalData.h"
#include "network/NetworkInterpolateVisitors.h"
#include "network_test_util.h"
#include "rational_fixtures.h"

namespace nettest {

inline std::unique_ptr<CKreltModalSolution> KreltSolution(int n)
{
    auto sol = std::make_unique<CKreltModalSolution>();
    sol->PortNames().clear();
    for (int i = 0; i < n; ++i)
        sol->PortNames().push_back(AString(L"P" + std::to_wstring(i + 1)));
    sol->PortModes().assign(static_cast<size_t>(n), 1);
    sol->BuildMatrixEntries();
    return sol;
}

// The data of a four-port at f (hertz), every kind rational in s = j·f/1 GHz with real
// coefficients (the characteristic impedances and Gamma in squared form):
// S the coupled resonators; T and P bilinear; Zpi, Zpv, Zvi linear; Gamma = j·β·f.
struct RationalKrelt {
    static AComplex S_(double f) { return AComplex(0.0, f / 1e9); }
    static ComplexMatrix T(double f, double shift)
    {
        const AComplex s = S_(f);
        ComplexMatrix m(4, 4);
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j)
                m(i, j) = AComplex(shift + (i == j ? 1.0 : 0.1 * (i - j)), 0.0) +
                          s * (0.2 + 0.05 * i) / (AComplex(1.0 + 0.3 * j, 0.0) + s);
        return m;
    }
    static ComplexVector Z(double f, double base)
    {
        ComplexVector v(4);
        for (int i = 0; i < 4; ++i)
            v[i] = AComplex(base + 2.0 * i, 0.0) + S_(f) * (1.5 + 0.5 * i);
        return v;
    }
    static ComplexVector Gamma(double f)
    {
        ComplexVector v(4);
        for (int i = 0; i < 4; ++i)
            v[i] = AComplex(0.0, 2.0958450219516816e-8 * f * (1.0 + 0.2 * i));
        return v;
    }
};

// Fills point with every kind of RationalKrelt at its frequency.
inline CKreltModalData* FillRational(CKreltModalData* p)
{
    const double f = p->GetFrequency();
    p->SetSMatrix(new ComplexMatrix(rational_fixtures::CoupledFourPort(f)), false);
    ComplexMatrix T = RationalKrelt::T(f, 0.0), P = RationalKrelt::T(f, 0.5);
    p->SetTerminalTMatrix(&T, true);
    p->SetTerminalPMatrix(&P, true);
    ComplexVector zpi = RationalKrelt::Z(f, 45.0), zpv = RationalKrelt::Z(f, 55.0), zvi = RationalKrelt::Z(f, 50.0);
    p->SetZpi(&zpi, true);
    p->SetZpv(&zpv, true);
    p->SetZvi(&zvi, true);
    ComplexVector gamma = RationalKrelt::Gamma(f);
    p->SetGamma(&gamma, true);
    return p;
}

inline CKreltModalData* RationalPoint(CKreltModalSolution& sol, double f)
{
    return FillRational(static_cast<CKreltModalData*>(sol.GetOrCreateDataPoint(f)));
}

// Largest element difference; a huge value for matrices of different shapes.
inline double MaxDiff(const ComplexMatrix& a, const ComplexMatrix& b)
{
    if (a.Rows() != b.Rows() || a.Cols() != b.Cols())
        return 1e300;
    double d = 0.0;
    for (int i = 0; i < a.Size(); ++i)
        d = std::max(d, ComplexAbs(a.Data()[i] - b.Data()[i]));
    return d;
}

inline ComplexMatrix Eye(int n)
{
    ComplexMatrix I;
    I.SetIdentity(n);
    return I;
}

// Installs the module's visitor factory for one test and puts the previous one back.
struct ModuleVisitors {
    CNetworkDataSolution::InterpolateVisitorFactory previous = CNetworkDataSolution::GetInterpolateVisitorFactory();
    ModuleVisitors() { CNetworkDataSolution::SetInterpolateVisitorFactory(MakeNetworkInterpolateVisitor); }
    ~ModuleVisitors() { CNetworkDataSolution::SetInterpolateVisitorFactory(previous); }
};

inline double RelDiff(const ComplexVector& a, const ComplexVector& b)
{
    if (a.Size() != b.Size())
        return 1e300;
    double worst = 0.0, scale = 0.0;
    for (int i = 0; i < a.Size(); ++i) {
        worst = std::max(worst, ComplexAbs(a[i] - b[i]));
        scale = std::max(scale, ComplexAbs(b[i]));
    }
    return worst / (scale > 0 ? scale : 1.0);
}

}  // namespace nettest
