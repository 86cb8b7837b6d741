#include <gtest/gtest.h>

#include <string>

#include "network/ComplexMatrix.h"
#include "network/NetworkData.h"
#include "network/NetworkTerminalSolution.h"
#include "platform/host/nport/NportDataObject.h"

namespace {

// A one-port solution of two points: S = 0.5 at the first frequency, 0.25 at the second.
io::CBlock TwoPoints(const std::string& first, const std::string& second)
{
    auto point = [](const std::string& f, const char* s) {
        return "  { 'DataPoint'\n Frequency=" + f + "\n   { 'SMatrix'\n m=1\n n=1\n { 'r0'\n c(" + s +
               ", 0)\n } 'r0'\n } 'SMatrix'\n  } 'DataPoint'\n";
    };
    const std::string text = "{ 'SolutionData'\n ObjectType='Terminal'\n"
                             " { 'Ports'\n Port(PortName='a', TerminalEntryName='a')\n } 'Ports'\n"
                             " { 'Frequencies'\n" +
                             point(first, "0.5") + point(second, "0.25") + " } 'Frequencies'\n} 'SolutionData'\n";
    io::CBlock block;
    const io::CBlockReadResult r = io::ReadBlockText(text, block);
    EXPECT_TRUE(r.ok) << r.message;
    return block;
}

double ValueAt(CNetworkDataSolution& solution, double f, double tolerance)
{
    CNetworkData* point = solution.FindDataPoint(f, tolerance, false);
    const ComplexMatrix* s = point ? point->GetSMatrix(false) : nullptr;
    return s ? (*s)(0, 0).re : -1.0;
}

}  // namespace

// Two stored points stay two: a lookup at a point's own frequency (with no tolerance of the
// caller's, as imported data is reported) finds that point; points so close that a lookup at
// one finds the other (within a 1e-9 part of the frequency) are refused where N-port data is
// imported, with both frequencies, as duplicates are.
TEST(FrequencyKeys, EachStoredPointIsFoundAtItsOwnFrequency)
{
    struct Case {
        const char* first;
        const char* second;
        double low, high;
        bool apart;  // the lookup tells the two apart
    };
    const Case cases[] = {
        {"1e9", "1.00000001e9", 1e9, 1.00000001e9, true},
        {"2e9", "2.000000001e9", 2e9, 2.000000001e9, false},
        {"1e9", "1.000000001e9", 1e9, 1.000000001e9, false},  // exactly the reach apart
        {"1e8", "100000001", 1e8, 100000001, true},
        {"1", "1.5", 1, 1.5, true},  // half a hertz is apart at low frequencies
        {"0", "1e-12", 0, 1e-12, true},
    };
    for (const Case& c : cases) {
        const io::CBlock block = TwoPoints(c.first, c.second);
        CNetworkTerminalSolution solution;
        ASSERT_EQ(solution.Read(block), io::kReadOK) << c.first;
        ASSERT_EQ(solution.GetNumFrequencies(), 2) << c.first;
        if (c.apart) {
            EXPECT_EQ(ValueAt(solution, c.low, 0.0), 0.5) << c.first;
            EXPECT_EQ(ValueAt(solution, c.high, 0.0), 0.25) << c.second;
        }
        double low = -1, high = -1;
        EXPECT_EQ(solution.FindIndistinctPoints(low, high), !c.apart) << c.first;
        AString error;
        const auto taken = GetNetworkSolutionLibrary()->ReadSolution(block, error);
        EXPECT_EQ(taken != nullptr, c.apart) << c.first << ": " << error.UTF8();
        if (!c.apart) {
            EXPECT_EQ(low, c.low);
            EXPECT_EQ(high, c.high);
            EXPECT_EQ(error, AString::Format(L"The network solution holds two points too close to tell apart (%.17g Hz "
                                             L"and %.17g Hz)",
                                             c.low, c.high));
        }
    }
}
