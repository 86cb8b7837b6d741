#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "network/KreltInterpolator.h"
#include "krelt_fixtures.h"
#include "platform/host/core/Assert.h"

using namespace nettest;

namespace {

constexpr double kLow = 1e9;
constexpr double kHigh = 3e9;

std::unique_ptr<CKreltInterpolator> Basis(double low = kLow, double high = kHigh)
{
    auto basis = std::make_unique<CKreltInterpolator>(4);
    basis->SetSampleBand(low, high);
    return basis;
}

// The sample frequencies of range i's fit, ascending.
std::vector<double> SamplesOf(const CKreltInterpolator& basis, int i)
{
    std::vector<double> f;
    const AdaptiveInterp* fit = basis.GetRangeFit(i);
    for (int k = 0; fit != nullptr && k < fit->NumSampleFrequencies(); ++k)
        f.push_back(fit->GetSampleFrequency(k));
    std::sort(f.begin(), f.end());
    return f;
}

bool Holds(const std::vector<double>& f, double x)
{
    for (double v : f)
        if (std::fabs(v - x) <= 1e-9 * x)
            return true;
    return false;
}

io::CBlock ParseBlock(const std::string& items)
{
    io::CBlock b;
    EXPECT_TRUE(io::ReadBlockText("{ 'InterpolationBasis'\n" + items + "} 'InterpolationBasis'\n", b).ok);
    const bool wrapped = b.Size() == 1 && b.ItemAt(0)->ItemKind() == io::CBlock_item::kBlock;
    return wrapped ? static_cast<const io::CBlock&>(*b.ItemAt(0)) : b;
}

TEST(KreltInterpolator, RangesSplitAtTheMiddle)
{
    auto sol = KreltSolution(4);
    struct Case {
        const char* what;
        bool earlierAtMiddle;  // one of the first 20 samples lies at 2 GHz
        double last;           // the 21st sample
        bool lastInLow, lastInHigh;
    } cases[] = {
        {"a sample at the middle is copied into both ranges", true, 2.57e9, false, true},
        {"a new sample at the middle goes to the lower range", false, 2e9, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto basis = Basis();
        for (int k = 0; k < 20; ++k) {
            // 20 samples away from the middle, or with one at it.
            const double f = (c.earlierAtMiddle && k == 10) ? 2e9 : kLow + 0.1e9 * k + (k >= 10 ? 0.05e9 : 0.0);
            ASSERT_TRUE(basis->AddSamplePoint(RationalPoint(*sol, f), CKreltInterpolator::kSampleAll, true));
        }
        ASSERT_EQ(basis->GetNumRanges(), 1);
        ASSERT_TRUE(basis->AddSamplePoint(RationalPoint(*sol, c.last), CKreltInterpolator::kSampleAll, true));
        ASSERT_EQ(basis->GetNumRanges(), 2);
        EXPECT_EQ(basis->GetRangeHigh(0), 2e9);
        EXPECT_EQ(basis->GetRangeLow(1), 2e9);
        EXPECT_EQ(basis->GetRangeHigh(1), kHigh);
        const std::vector<double> low = SamplesOf(*basis, 0), high = SamplesOf(*basis, 1);
        EXPECT_EQ(Holds(low, 2e9), c.earlierAtMiddle || c.lastInLow);
        EXPECT_EQ(Holds(high, 2e9), c.earlierAtMiddle || c.lastInHigh);
        EXPECT_EQ(low.size() + high.size(), 21u + (c.earlierAtMiddle ? 1u : 0u));
        // The last sample of each range is remembered; the basis evaluates across the split.
        EXPECT_EQ(basis->GetRangeLast(c.lastInLow ? 0 : 1), c.last);
        EXPECT_EQ(basis->GetBasisSize(), 21);
        CKreltModalData probe(sol.get(), 2.3e9);
        ASSERT_TRUE(basis->Evaluate(&probe));
        EXPECT_LT(RelDiff(*probe.GetSMatrix(false), rational_fixtures::CoupledFourPort(2.3e9)), 1e-6);
    }
}

TEST(KreltInterpolator, SamplesAtRangeEndsAndTheBasisLimit)
{
    auto sol = KreltSolution(4);
    auto basis = Basis();
    // 21 samples split the band; a sample at the split (2 GHz) added afterwards, without a
    // split of its own, goes into both ranges.
    for (int k = 0; k < 21; ++k)
        ASSERT_TRUE(basis->AddSamplePoint(RationalPoint(*sol, kLow + 0.0975e9 * k), CKreltInterpolator::kSampleAll, true));
    ASSERT_EQ(basis->GetNumRanges(), 2);
    ASSERT_FALSE(Holds(SamplesOf(*basis, 1), 2e9));
    ASSERT_TRUE(basis->AddSamplePoint(RationalPoint(*sol, 2e9), CKreltInterpolator::kSampleAll, true));
    EXPECT_TRUE(Holds(SamplesOf(*basis, 0), 2e9));
    EXPECT_TRUE(Holds(SamplesOf(*basis, 1), 2e9));
    // Range lookup: an upper end (within 1e-6) belongs to its range; above the band, the last.
    EXPECT_EQ(basis->FindRange(2e9 * (1 + 5e-7)), 0);
    EXPECT_EQ(basis->FindRange(2.1e9), 1);
    EXPECT_EQ(basis->FindRange(9e9), 1);
    // With MaxBasisSize 50 the 51st counted sample is refused; uncounted ones are not.
    for (int k = 0; basis->GetBasisSize() < 50; ++k)
        ASSERT_TRUE(basis->AddSamplePoint(RationalPoint(*sol, 1.01e9 + 0.0391e9 * k), CKreltInterpolator::kSampleAll,
                                          true));
    EXPECT_FALSE(basis->AddSamplePoint(RationalPoint(*sol, 2.987e9), CKreltInterpolator::kSampleAll, true));
    EXPECT_EQ(basis->GetBasisSize(), 50);
    EXPECT_EQ(basis->GetFreqSequence().size(), 50u);
    EXPECT_TRUE(basis->AddSamplePoint(RationalPoint(*sol, 2.987e9), CKreltInterpolator::kSampleAll, false));
    // Members of another size than the basis' are no samples: the other kinds still are.
    CKreltModalData* ragged = RationalPoint(*sol, 2.9e9);
    ragged->SetSMatrix(new ComplexMatrix(3, 3), false);
    ComplexVector two(2, AComplex(50));
    ragged->SetZpi(&two, true);
    EXPECT_TRUE(basis->AddSamplePoint(ragged, CKreltInterpolator::kSampleAll, false));
    CKreltModalData probe(sol.get(), 2.9e9);
    ASSERT_TRUE(basis->Evaluate(&probe));
    EXPECT_EQ(probe.GetSMatrix(false)->Rows(), 4);
    EXPECT_EQ(probe.GetCharImpedance(CKreltModalData::kZpi)->Size(), 4);
    // A point that is no field-solver point is no sample.
    CNetworkModalData plain(sol.get(), 1.5e9);
    EXPECT_FALSE(basis->AddSamplePoint(&plain, CKreltInterpolator::kSampleAll, false));
    EXPECT_FALSE(basis->Evaluate(&plain));
}

// Every kind of low-order rational data comes back between the samples to near machine
// precision, and P is never evaluated below the band.
TEST(KreltInterpolator, ReproducesRationalData)
{
    auto sol = KreltSolution(4);
    auto basis = Basis();
    const int n = 31;
    for (int k : rational_fixtures::CoarseToFine(n))
        ASSERT_TRUE(basis->AddSamplePoint(RationalPoint(*sol, kLow + (kHigh - kLow) * k / (n - 1)),
                                          CKreltInterpolator::kSampleAll, true));
    EXPECT_GT(basis->GetNumRanges(), 1);
    double worst = 0.0;
    for (double f = 1.013e9; f < kHigh; f += 0.0377e9) {
        CKreltModalData probe(sol.get(), f);
        ASSERT_TRUE(basis->Evaluate(&probe));
        CKreltModalData exact(sol.get(), f);
        FillRational(&exact);
        worst = std::max({worst, RelDiff(*probe.GetSMatrix(false), *exact.GetSMatrix(false)),
                          RelDiff(*probe.GetTerminalTMatrix(), *exact.GetTerminalTMatrix()),
                          RelDiff(*probe.GetTerminalPMatrix(), *exact.GetTerminalPMatrix()),
                          RelDiff(*probe.GetCharImpedance(CKreltModalData::kZpi), *exact.GetCharImpedance(CKreltModalData::kZpi)),
                          RelDiff(*probe.GetCharImpedance(CKreltModalData::kZvi), *exact.GetCharImpedance(CKreltModalData::kZvi)),
                          RelDiff(*probe.GetGamma(), *exact.GetGamma())});
    }
    EXPECT_LT(worst, 1e-11);

    CKreltModalData below(sol.get(), 0.5e9), atLow(sol.get(), kLow);
    ASSERT_TRUE(basis->Evaluate(&below));
    ASSERT_TRUE(basis->Evaluate(&atLow));
    EXPECT_EQ(RelDiff(*below.GetTerminalPMatrix(), *atLow.GetTerminalPMatrix()), 0.0);
    EXPECT_GT(RelDiff(*below.GetTerminalTMatrix(), *atLow.GetTerminalTMatrix()), 1e-3);
}

TEST(KreltInterpolator, BlockRoundTripAndCopies)
{
    auto sol = KreltSolution(4);
    auto basis = Basis();
    basis->SetErrorTolerance(0.002);
    basis->SetNumSamples(201);
    for (int k = 0; k < 25; ++k)
        ASSERT_TRUE(basis->AddSamplePoint(RationalPoint(*sol, kLow + 0.08e9 * k), CKreltInterpolator::kSampleAll, true));
    io::CBlock block(AString(L"InterpolationBasis"));
    ASSERT_TRUE(basis->Write(block));
    double last = 0.0;
    ASSERT_TRUE(netio::ReadValue(block, L"LastBasisFreq", last));
    EXPECT_EQ(last, kLow + 0.08e9 * 24);

    CKreltInterpolator read(4);
    ASSERT_EQ(read.Read(block), io::kReadOK);
    EXPECT_EQ(read.GetErrorTolerance(), 0.002);
    EXPECT_EQ(read.GetNumSamples(), 201);
    EXPECT_EQ(read.GetBasisSize(), 25);
    EXPECT_EQ(read.GetLowSampleFreq(), kLow);
    EXPECT_EQ(read.GetFreqSequence(), basis->GetFreqSequence());
    ASSERT_EQ(read.GetNumRanges(), basis->GetNumRanges());
    for (int i = 0; i < read.GetNumRanges(); ++i) {
        EXPECT_EQ(read.GetRangeLow(i), basis->GetRangeLow(i));
        EXPECT_EQ(read.GetRangeHigh(i), basis->GetRangeHigh(i));
        EXPECT_EQ(read.GetRangeLast(i), basis->GetRangeLast(i));
        EXPECT_EQ(read.GetRangeFit(i), nullptr);  // rebuilt from the samples added next
    }
    io::CBlock again(AString(L"InterpolationBasis"));
    ASSERT_TRUE(read.Write(again));
    EXPECT_EQ(io::WriteBlockText(again), io::WriteBlockText(block));

    // A copy: the settings, ranges and sequence; no fits until samples come.
    CKreltInterpolator copy(*basis);
    EXPECT_EQ(copy.GetNumRanges(), basis->GetNumRanges());
    EXPECT_EQ(copy.GetFreqSequence(), basis->GetFreqSequence());
    CKreltModalData probe(sol.get(), 1.5e9);
    EXPECT_FALSE(copy.Evaluate(&probe));
    for (double f : copy.GetFreqSequence())
        ASSERT_TRUE(copy.AddSamplePoint(sol->FindDataPoint(f, 0, false), CKreltInterpolator::kSampleAll, false));
    EXPECT_EQ(copy.GetNumRanges(), basis->GetNumRanges());
    ASSERT_TRUE(copy.Evaluate(&probe));
    CKreltModalData direct(sol.get(), 1.5e9);
    ASSERT_TRUE(basis->Evaluate(&direct));
    EXPECT_LT(RelDiff(*probe.GetSMatrix(false), *direct.GetSMatrix(false)), 1e-12);
}

TEST(KreltInterpolator, ReadAnswers)
{
    struct Case {
        const char* items;
        io::ReadError result;
        int ranges;        // NumRanges after the read
        int rangeEntries;  // entries of the range lists (-1: not checked)
    } cases[] = {
        // Without "Ranges": one range over the band, NumRanges as it was.
        {" LowSampleFreq=1e9\n HighSampleFreq=2e9\n", io::kReadOK, 0, 1},
        {" NumRanges=2\n Ranges(1e9, 1.5e9, 1.2e9, 1.5e9, 2e9, 0)\n FreqSequence(1e9, 2e9)\n", io::kReadOK, 2, 2},
        // "NumRanges" absent counts as 1.
        {" Ranges(1e9, 2e9, 1.5e9)\n", io::kReadOK, 1, 1},
        // "LastBasisFreq" is written but not read: no sequence comes of it.
        {" NumRanges=1\n Ranges(1e9, 2e9, 1.5e9)\n LastBasisFreq=1.5e9\n", io::kReadOK, 1, 1},
        // Outside input that cannot be taken as it stands: refused.
        {" NumRanges=3\n Ranges(1e9, 1.5e9, 1.2e9, 1.5e9, 2e9, 0)\n", io::kReadBadData, 0, -1},
        {" Ranges(1e9, 1.5e9, 1.2e9, 1.5e9, 2e9, 0)\n", io::kReadBadData, 0, -1},
        {" NumRanges=1\n Ranges(1e9, 1.5e9)\n", io::kReadBadData, 0, -1},
        {" NumRanges=1\n Ranges(1e9, 'x', 1.5e9)\n", io::kReadBadData, 0, -1},
        {" NumRanges=-1\n Ranges()\n", io::kReadBadData, 0, -1},
    };
    auto sol = KreltSolution(4);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.items);
        CKreltInterpolator basis(4);
        const io::CBlock block = ParseBlock(c.items);
        ASSERT_EQ(basis.Read(block), c.result);
        if (c.result != io::kReadOK)
            continue;
        EXPECT_EQ(basis.GetNumRanges(), c.ranges);
        EXPECT_EQ(basis.GetFreqSequence().size(), std::string(c.items).find("FreqSequence") != std::string::npos ? 2u : 0u);
        if (c.ranges == 0) {
            // The first sample makes the single range usable.
            EXPECT_EQ(basis.FindRange(1.5e9), -1);
            ASSERT_TRUE(basis.AddSamplePoint(RationalPoint(*sol, 1.5e9), CKreltInterpolator::kSampleAll, true));
            EXPECT_EQ(basis.GetNumRanges(), 1);
            EXPECT_EQ(basis.GetRangeLow(0), 1e9);
            EXPECT_EQ(basis.GetRangeHigh(0), 2e9);
            continue;
        }
        for (int i = 0; i < c.rangeEntries; ++i)
            EXPECT_EQ(basis.FindRange(basis.GetRangeHigh(i)), i);
    }
    // A basis without ranges refuses to evaluate and to update, with a report.
    brv::ScopedAssertCapture capture;
    CKreltInterpolator empty(4);
    CKreltModalData probe(sol.get(), 1.5e9);
    EXPECT_FALSE(empty.Evaluate(&probe));
    int status = -1;
    empty.UpdateRanges(status, true);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(capture.Has("m_NumRanges > 0"));
    CKreltInterpolator bad(0);
    EXPECT_TRUE(capture.Has("matSize > 0"));
}

TEST(KreltInterpolator, OrdersSampleFrequenciesCoarseToFine)
{
    struct Case {
        const char* what;
        std::vector<double> stored;  // ascending
        std::vector<double> order;
    } cases[] = {
        {"every 125th step of a 1000-step grid",
         {1e9, 1.25e9, 1.5e9, 1.75e9, 2e9, 2.25e9, 2.5e9, 2.75e9, 3e9},
         {1e9, 3e9, 2e9, 1.5e9, 2.5e9, 1.25e9, 1.75e9, 2.25e9, 2.75e9}},
        {"off the grid: found ones first, the rest ascending",
         {1e9, 1.3e9, 2e9, 2.71e9, 3e9},
         {1e9, 3e9, 2e9, 1.3e9, 2.71e9}},
        {"two frequencies", {1e9, 3e9}, {1e9, 3e9}},
        {"outside the band", {0.5e9, 1e9, 3e9, 4e9}, {1e9, 3e9, 0.5e9, 4e9}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CKreltInterpolator basis(2);
        basis.SetSampleBand(kLow, kHigh);
        basis.OrderSampleFrequencies(c.stored);
        EXPECT_EQ(basis.GetFreqSequence(), c.order);
        // A sequence already held stays.
        basis.OrderSampleFrequencies({5e9});
        EXPECT_EQ(basis.GetFreqSequence().size(), c.order.size());
    }
    // A band of no width, or none at all, only appends.
    CKreltInterpolator flat(2);
    flat.SetSampleBand(1e9, 1e9);
    flat.OrderSampleFrequencies({1e9, 2e9, 3e9});
    EXPECT_EQ(flat.GetFreqSequence(), (std::vector<double>{1e9, 2e9, 3e9}));
}

}  // namespace
