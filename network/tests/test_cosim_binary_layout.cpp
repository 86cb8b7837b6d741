// The binary packed form as the engine reads it, token by token in the host's binary token
// encoding: one outer block "SolutionData" with the header item, one "P" item per port in
// block "Ps" and one "F" record per stored frequency in block "Fs".
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "network/CoSimulationExportVisitor.h"
#include "network/NetworkModalSolution.h"
#include "platform/host/core/Token.h"

namespace {

TEST(CoSimulationBinaryLayout, OneBlockOfEntriesAndRecords)
{
    CNetworkModalSolution s(std::vector<AString>{AString(L"P1"), AString(L"P2"), AString(L"P3")},
                            std::vector<int>{1, 1, 1});
    s.SetName(AString(L"three"));
    for (int f = 1; f <= 4; ++f) {
        ComplexMatrix S(3, 3);
        S(0, 1) = AComplex(0.1 * f, -0.2);
        s.GetOrCreateDataPoint(1e9 * f)->SetSMatrix(&S, true);
    }
    CCoSimulationExportVisitor v(true, false);
    ASSERT_TRUE(s.Accept(&v));

    io::CToken_istring in(v.m_PackedText, true);
    io::CToken t;
    std::vector<AString> open;
    std::vector<AString> outer;
    std::map<std::wstring, int> words;  // "<block>/<word>" -> count
    size_t doubles = 0;
    while (in.NextToken(t)) {
        if (t.Is(io::CToken::kBeginBlock)) {
            if (open.empty()) outer.push_back(t.Text());
            open.push_back(t.Text());
        } else if (t.Is(io::CToken::kEndBlock)) {
            ASSERT_FALSE(open.empty());
            open.pop_back();
        } else {
            ASSERT_FALSE(open.empty()) << "a token outside the block";
            if (t.Is(io::CToken::kWord)) ++words[open.back() + L"/" + t.Text()];
            if (t.Is(io::CToken::kDouble) && open.back() == AString(L"Fs")) ++doubles;
            // No separators between the items of a binary record.
            if (open.back() == AString(L"Fs")) {
                EXPECT_FALSE(t.IsSymbol(L','));
            }
        }
    }
    EXPECT_EQ(outer, std::vector<AString>{AString(L"SolutionData")});
    EXPECT_TRUE(open.empty());
    EXPECT_EQ(words[L"SolutionData/A"], 1);
    EXPECT_EQ(words[L"Ps/P"], 3);
    EXPECT_EQ(words[L"Fs/F"], 4);
    // Per record: the frequency and nine complex S values.
    EXPECT_EQ(doubles, 4u * (1 + 18));
}

}  // namespace
