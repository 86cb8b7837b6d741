/*
 * Checks how a name such as S(2,1) turns into a number: the current variable values pick a
 * solution, the current frequency picks a data point, and the entry is read or derived. Frequency
 * is passed through the intrinsic variable F, outside the post processor, so an evaluation depends
 * on the last SetFrequency call. Expected values come from the stored matrices, or from the same
 * operations done by hand on a copy. Where no solution, point or quantity is found, the result is
 * NaN.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "network/NetworkDataPostProcessor.h"
#include "network/NetworkModalSolution.h"
#include "network_test_util.h"
#include "platform/host/core/Assert.h"
#include "platform/host/design/SimValue.h"
#include "platform/host/values/Variable.h"
#include "platform/host/values/VariableValues.h"

using namespace nettest;

namespace {

// Points lie at 1, 2 and 3 GHz, and seed + k gives each its own matrix: seeds 10 and 20 use 11 to
// 13 and 21 to 23, so reading the wrong frequency or variation shows up.
template <class Solution = CNetworkModalSolution>
std::unique_ptr<Solution> Sweep(int n, unsigned seed, const ComplexVector& zr)
{
    auto sol = std::make_unique<Solution>(Ports(n), std::vector<int>(static_cast<size_t>(n), 1));
    for (int k = 1; k <= 3; ++k) {
        auto* p = static_cast<CNetworkModalData*>(sol->GetOrCreateDataPoint(1e9 * k));
        p->SetSMatrix(new ComplexMatrix(RandomS(n, seed + k)), false);
        p->SetPortImpedance(new ComplexVector(zr), false);
        p->SetGamma(new ComplexVector(n, AComplex(0.2, 25)), false);
    }
    return sol;
}

void SetFrequency(double f)
{
    Value::GetIntrinsicVariable(AString(L"F"))->SetValue(f);
}

AComplex Complex(CNetworkDataPostProcessor& pp, const wchar_t* name)
{
    return pp.GetComplexValue(SimValue(AString(name), true));
}

bool IsNaN(const AComplex& v)
{
    return std::isnan(v.re) && std::isnan(v.im);
}

TEST(PostProcessor, WithoutSolutions)
{
    CNetworkDataPostProcessor pp({{AString(L"a='1'"), nullptr}}, false);
    EXPECT_EQ(pp.GetParser(), nullptr);
    SetFrequency(1e9);
    EXPECT_TRUE(IsNaN(Complex(pp, L"S(1,1)")));
    EXPECT_TRUE(std::isnan(pp.GetRealValue(SimValue(AString(L"VSWR(1)"), false))));
    int kind = 0, row = 0, col = 0;
    std::vector<ComplexValue> z, d;
    EXPECT_FALSE(pp.ParseQuantity(AString(L"S(1,1)"), kind, row, col, z, d));
    // Marker values: without a parser the failed lookup must leave both outputs as they were.
    AString category(L"kept");
    int number = 7;
    EXPECT_FALSE(pp.GetQuantityCategory(AString(L"S(1,1)"), category, number));
    EXPECT_EQ(category, AString(L"kept"));
    EXPECT_EQ(number, 7);
    std::vector<AString> out;
    pp.ListQuantityNames(AString(L"S Parameter"), AString(), out, false);
    pp.BuildCategoryList(nullptr);
    EXPECT_TRUE(out.empty());
    EXPECT_FALSE(CNetworkDataPostProcessor::IsComplexQuantity(AString(L"VSWR(1)")));
    brv::ScopedAssertCapture capture;
    pp.GetCategories(nullptr, 0, out, nullptr);
    EXPECT_TRUE(capture.Has("m_QuantityParser"));
}

TEST(PostProcessor, VariationsFrequenciesAndValues)
{
    Variable a(AString(L"a"), 1.0);
    // The key is taken from the value a holds at this moment, so a has to change between the two
    // calls: key1 stands for a = 1, key2 for a = 2.
    const AString key1 = VariableValues::BuildVariationKey({&a});
    a.SetValue(2.0);
    const AString key2 = VariableValues::BuildVariationKey({&a});
    const ComplexVector zr(2, AComplex(50));
    auto s1 = Sweep(2, 10, zr);
    auto s2 = Sweep(2, 20, zr);
    CNetworkDataPostProcessor pp({{key1, s1.get()}, {key2, s2.get()}}, false);
    // The post processor is given the address of a, so each later SetValue switches the variation
    // without another call on it.
    pp.Variables().push_back(&a);
    SetFrequency(2e9);
    const ComplexMatrix& S2 = *s2->FindDataPoint(2e9, 0, false)->GetSMatrix(false);
    ExpectC(Complex(pp, L"S(2,1)"), S2[1][0], 0);
    a.SetValue(1.0);
    const ComplexMatrix& S1 = *s1->FindDataPoint(2e9, 0, false)->GetSMatrix(false);
    ExpectC(Complex(pp, L"S21"), S1[1][0], 0);
    a.SetValue(3.0);  // no such variation
    EXPECT_TRUE(IsNaN(Complex(pp, L"S21")));
    a.SetValue(1.0);
    // Tolerance max(1e-9·f, 1): half a hertz off still finds the point; 5 Hz does not and
    // this solution does not interpolate.
    SetFrequency(2e9 + 0.5);
    ExpectC(Complex(pp, L"S21"), S1[1][0], 0);
    SetFrequency(2e9 + 5);
    EXPECT_TRUE(IsNaN(Complex(pp, L"S21")));
    SetFrequency(2e9);
    // VSWR as (vswr, 0).
    const double m = ComplexAbs(S1[0][0]);
    const AComplex vswr = Complex(pp, L"VSWR(1)");
    EXPECT_NEAR(vswr.re, (1 + m) / (1 - m), 1e-12);
    EXPECT_EQ(vswr.im, 0.0);
    EXPECT_NEAR(pp.GetRealValue(SimValue(AString(L"VSWR1"), false)), (1 + m) / (1 - m), 1e-12);
    // A name that does not parse.
    EXPECT_TRUE(IsNaN(Complex(pp, L"S(9,9)")));
}

TEST(PostProcessor, OptionsActForOneEvaluation)
{
    ComplexVector zr(2, AComplex(50));
    zr[1] = AComplex(40, -5);
    auto sol = Sweep(2, 30, zr);
    CNetworkPostprocSetup own(std::vector<int>{1, 1});
    ComplexVector z60(2, AComplex(60));
    own.SetDefaults(true, &z60, nullptr);
    sol->SetPostprocessing(&own);
    CNetworkDataPostProcessor pp({{AString(), sol.get()}}, false);
    SetFrequency(1e9);
    // A point handed out before stays valid after evaluations with options.
    CNetworkData* handed = sol->FindDataPoint(1e9, 0, false);
    // Copied by value, so the check after the loop compares with numbers taken before any option
    // was used.
    const ComplexMatrix ownS = *handed->GetSMatrix(false);
    auto* stored = static_cast<CNetworkModalData*>(sol->FindDataPoint(1e9, 0, false, true));
    CNetworkModalData expected(*stored);
    ASSERT_TRUE(expected.Renormalize(ComplexVector(2, AComplex(75))));
    for (int round = 0; round < 3; ++round) {
        ExpectC(Complex(pp, L"S(1,2,Zo=75)"), (*expected.GetSMatrix(false))[0][1], 1e-13);
        EXPECT_TRUE(sol->GetPostprocessing()->IsEqual(own));  // its own setup again
        ExpectC(Complex(pp, L"S(1,2)"), ownS[0][1], 1e-13);   // Zo=75 does not stick
    }
    ExpectC((*handed->GetSMatrix(false))[0][1], ownS[0][1], 1e-13);
    // Per-entry impedances and distances.
    CNetworkModalData both(*stored);
    // Zo2 replaces the second impedance alone. The first stays at the 50 ohm of the data, not the
    // 60 of the solution's own setup: options act on the stored point, not on top of that setup.
    ComplexVector z2(zr);
    z2[1] = AComplex(75);
    // Deembedding comes before renormalization, because a plain shift by gamma times distance
    // holds for waves referred to the line's own impedance. Here that product is (0.2 + 25j) *
    // 0.002 = 0.0004 + 0.05j.
    ASSERT_TRUE(both.DeembedByDistance(ComplexVector(2, AComplex(0.002)), true, true));
    ASSERT_TRUE(both.Renormalize(z2));
    ExpectC(Complex(pp, L"S(2,2,Zo2=75,D1=0.002,D2=0.002)"), (*both.GetSMatrix(false))[1][1], 1e-13);
}

TEST(PostProcessor, CircuitOptionsUsePowerWaves)
{
    // A complex impedance is needed here: for real ones, power waves and ordinary waves give the
    // same S matrix, and the test could not tell them apart.
    ComplexVector zr(2, AComplex(30, 12));
    auto sol = Sweep<CCircuitNetworkModalSolution>(2, 40, zr);
    CNetworkDataPostProcessor pp({{AString(), sol.get()}}, false);
    SetFrequency(3e9);
    auto* stored = static_cast<CCircuitNetworkModalData*>(sol->FindDataPoint(3e9, 0, false, true));
    CCircuitNetworkModalData expected(*stored);
    expected.SetOwner(sol.get());
    ASSERT_TRUE(expected.Renormalize(ComplexVector(2, AComplex(75, -20))));
    ExpectC(Complex(pp, L"S(2,1,Zo=75-20j)"), (*expected.GetSMatrix(false))[1][0], 1e-13);
}

}  // namespace
