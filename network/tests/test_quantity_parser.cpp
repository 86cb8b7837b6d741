/*
 * Checks the parser that turns report names into a quantity kind, a zero-based matrix row and
 * column, and optional impedances and distances. The parser takes its limits from the solution it
 * is given: port names, mode counts and the data present decide which categories and names it
 * offers and which indexes it accepts. Listing and parsing share one naming scheme, so a listed
 * name is also fed back through ParseQuantity.
 */
#include <gtest/gtest.h>

#include "network/NetworkDataQuantityParser.h"
#include "network/NetworkModalSolution.h"
#include "network/NetworkQuantityKind.h"
#include "network_test_util.h"
#include "platform/host/core/Assert.h"
#include "platform/host/design/ReportCategories.h"

using namespace nettest;

namespace {

std::vector<AString> Names(std::initializer_list<const wchar_t*> names)
{
    std::vector<AString> out;
    for (const wchar_t* n : names)
        out.emplace_back(n);
    return out;
}

// A modal solution of the given ports and modes with one point holding S and port impedances.
std::unique_ptr<CNetworkModalSolution> Solution(std::vector<AString> ports, std::vector<int> modes, bool withPoint = true)
{
    auto sol = std::make_unique<CNetworkModalSolution>(ports, modes);
    if (withPoint) {
        auto* p = static_cast<CNetworkModalData*>(sol->GetOrCreateDataPoint(1e9));
        p->SetSMatrix(new ComplexMatrix(RandomS(sol->GetMatrixSize(), 3)), false);
        p->SetPortImpedance(new ComplexVector(sol->GetMatrixSize(), AComplex(50)), false);
    }
    return sol;
}

TEST(QuantityParser, CategoriesOfTheData)
{
    // Without a data point there is nothing to tell which quantities exist, so both the category
    // list and the name list stay empty.
    auto empty = Solution(Names({L"P1", L"P2"}), {1, 1}, false);
    NetworkDataQuantityParser none(empty.get(), true);
    std::vector<AString> out;
    none.GetCategories(nullptr, 0, out, nullptr);
    EXPECT_TRUE(out.empty());
    none.ListQuantityNames(AString(L"S Parameter"), AString(), out, true);
    EXPECT_TRUE(out.empty());
    // S and Zo without Y or Z still offer Y and Z; no Gamma.
    auto sol = Solution(Names({L"P1", L"P2"}), {1, 1});
    NetworkDataQuantityParser parser(sol.get(), true);  // one mode per port: no terminal categories
    parser.GetCategories(nullptr, 0, out, nullptr);
    EXPECT_EQ(out, Names({L"S Parameter", L"Y Parameter", L"Z Parameter", L"Port Zo"}));
    out.clear();
    parser.GetCategories(nullptr, 5, out, nullptr);
    EXPECT_EQ(out, Names({L"S Parameter"}));
    // Several modes: terminal categories beside each.
    auto multi = Solution(Names({L"P1", L"P2"}), {1, 2});
    NetworkDataQuantityParser mparser(multi.get(), true);
    out.clear();
    mparser.GetCategories(nullptr, 5, out, nullptr);
    EXPECT_EQ(out, Names({L"S Parameter", L"Terminal S Parameter"}));
    // The lookup ignores case, and 0 is the answer for a name it does not know.
    EXPECT_EQ(rep::GetCategoryID(AString(L"terminal s parameter")), 34);
    EXPECT_EQ(rep::GetCategoryID(AString(L"nonsense")), 0);
}

TEST(QuantityParser, ListsNames)
{
    auto sol = Solution(Names({L"A", L"B"}), {1, 1});
    NetworkDataQuantityParser parser(sol.get(), false);
    std::vector<AString> out;
    // Names go row by row, and the VSWR of a port follows the entries of its row.
    parser.ListQuantityNames(AString(L"S Parameter"), AString(), out, true);
    EXPECT_EQ(out, Names({L"S(A,A)", L"S(A,B)", L"VSWR(A)", L"S(B,A)", L"S(B,B)", L"VSWR(B)"}));
    out.clear();
    parser.ListQuantityNames(AString(L"Port Zo"), AString(), out, false);
    EXPECT_EQ(out, Names({L"Zo(A)", L"Zo(B)"}));
    // Every listed name parses back to its own row and column.
    out.clear();
    parser.ListQuantityNames(AString(L"Z Parameter"), AString(), out, false);
    std::vector<ComplexValue> z, d;
    int kind = 0, row = 0, col = 0;
    // With two ports the order is (A,A), (A,B), (B,A), (B,B), so index 2 is Z(B,A): row 1, column
    // 0.
    ASSERT_TRUE(parser.ParseQuantity(out[2], kind, row, col, z, d));
    EXPECT_EQ(kind, kNQ_Z);
    EXPECT_EQ(row, 1);
    EXPECT_EQ(col, 0);
}

TEST(QuantityParser, NamesAndIndexes)
{
    auto sol = Solution(Names({L"P1", L"P2", L"P3", L"P4"}), {1, 1, 1, 1});
    NetworkDataQuantityParser parser(sol.get(), false);
    // Twelve ports allow indexes of two digits. S1012 is then cut into 10 and 12, which gives row
    // 9 and column 11.
    auto big = Solution(Names({L"a", L"b", L"c", L"d", L"e", L"f", L"g", L"h", L"i", L"j", L"k", L"l"}),
                        std::vector<int>(12, 1));
    NetworkDataQuantityParser bigParser(big.get(), false);
    struct Case {
        const wchar_t* name;
        bool ok;
        int kind, row, col;
        bool twelve = false;
    };
    const Case cases[] = {
        {L"S(2,1)", true, kNQ_S, 1, 0},
        {L"s(p2, P1)", true, kNQ_S, 1, 0},  // names ignore case
        {L"S21", true, kNQ_S, 1, 0},
        {L"S123", true, kNQ_S, 0, 2},
        {L"S3,4", true, kNQ_S, 2, 3},
        {L"VSWR2", true, kNQ_VSWR, 1, 1},
        {L"VSWR(P3)", true, kNQ_VSWR, 2, 2},
        {L"Zo(4)", true, kNQ_PortImpedance, 3, 3},
        {L"Y(P1,3)", true, kNQ_Y, 0, 2},
        {L"S1012", true, kNQ_S, 9, 11, true},
        {L"S(0,1)", false, 0, 0, 0},      // 0 is looked up as a port name
        {L"S(5,1)", false, 0, 0, 0},      // beyond the matrix
        {L"S(P1:1,P2)", false, 0, 0, 0},  // port:mode needs several modes
        {L"S2", false, 0, 0, 0},          // one digit for two indexes
        {L"S55", false, 0, 0, 0},
        {L"S(1)", false, 0, 0, 0},
        {L"S(1,1", false, 0, 0, 0},
        {L"S(1,1)x", false, 0, 0, 0},
        {L"Q(1,1)", false, 0, 0, 0},
        {L"S99999999999999999999999999999999999912", false, 0, 0, 0},
        {L"Loss(1)", true, kNQ_PortReal2, 0, 0},
        {L"Loss1", false, 0, 0, 0},  // no compact form
    };
    for (const Case& c : cases) {
        // Starting at -1, which no accepted name yields, exposes a parse that reports success
        // without setting the row or column.
        int kind = 0, row = -1, col = -1;
        std::vector<ComplexValue> z, d;
        NetworkDataQuantityParser& p = c.twelve ? bigParser : parser;
        ASSERT_EQ(p.ParseQuantity(AString(c.name), kind, row, col, z, d), c.ok) << AString(c.name).UTF8();
        if (!c.ok)
            continue;
        EXPECT_EQ(kind, c.kind) << AString(c.name).UTF8();
        EXPECT_EQ(row, c.row) << AString(c.name).UTF8();
        EXPECT_EQ(col, c.col) << AString(c.name).UTF8();
        EXPECT_TRUE(z.empty() && d.empty());
    }
    EXPECT_FALSE(NetworkDataQuantityParser::IsComplexQuantity(AString(L"VSWR(1)")));
    EXPECT_TRUE(NetworkDataQuantityParser::IsComplexQuantity(AString(L"S(1,1)")));
    EXPECT_TRUE(NetworkDataQuantityParser::IsComplexQuantity(AString(L"nothing")));
    AString category;
    int number = 0;
    ASSERT_TRUE(parser.GetQuantityCategory(AString(L"VSWR(1)"), category, number));
    EXPECT_EQ(number, 3);
    EXPECT_EQ(category, AString(L"S Parameter"));
    // A failed lookup clears both outputs, which still hold the VSWR answer here.
    // CNetworkDataPostProcessor without a parser leaves them alone instead.
    EXPECT_FALSE(parser.GetQuantityCategory(AString(L"Q"), category, number));
    EXPECT_EQ(number, 0);
    EXPECT_TRUE(category.IsEmpty());
}

TEST(QuantityParser, ModesAndOptions)
{
    auto sol = Solution(Names({L"P1", L"P2"}), {1, 2});
    // Entries run through the ports and their modes: 0 is the mode of P1, 1 and 2 are the modes of
    // P2. Entry 2 can then be addressed as P2:2 or as P2:odd.
    sol->GetMatrixEntries()[2]->ModeName = AString(L"odd");
    NetworkDataQuantityParser parser(sol.get(), true);
    int kind = 0, row = 0, col = 0;
    std::vector<ComplexValue> z, d;
    ASSERT_TRUE(parser.ParseQuantity(AString(L"S(P2:2,P1)"), kind, row, col, z, d));
    EXPECT_EQ(row, 2);
    ASSERT_TRUE(parser.ParseQuantity(AString(L"S(P2:odd,P2)"), kind, row, col, z, d));
    EXPECT_EQ(row, 2);
    EXPECT_EQ(col, 1);  // a port name alone: its first entry
    EXPECT_FALSE(parser.ParseQuantity(AString(L"S(P2:3,P1)"), kind, row, col, z, d));

    // Zo sets all three entries and Zo2 replaces the second, giving 50, 75, 50. The number after
    // Zo counts matrix entries, not ports.
    ASSERT_TRUE(parser.ParseQuantity(AString(L"S(1,1,Zo=50,Zo2=75,D1=0.002)"), kind, row, col, z, d));
    ASSERT_EQ(z.size(), 3u);
    EXPECT_EQ(z[0].GetComplexValue(), std::complex<double>(50, 0));
    EXPECT_EQ(z[1].GetComplexValue(), std::complex<double>(75, 0));
    EXPECT_EQ(z[2].GetComplexValue(), std::complex<double>(50, 0));
    // Distances are kept per port, not per mode: two ports give two values although the matrix has
    // three entries.
    ASSERT_EQ(d.size(), 2u);
    EXPECT_EQ(d[0].GetComplexValue(), std::complex<double>(0.002, 0));
    // Options may also follow the compact form. With no D option the distance list comes back
    // empty, though the previous call left two values in it.
    ASSERT_TRUE(parser.ParseQuantity(AString(L"S21(Zo=75)"), kind, row, col, z, d));
    EXPECT_EQ(row, 1);
    EXPECT_EQ(z.size(), 3u);
    EXPECT_TRUE(d.empty());
    // A distance must be real, an option must be known and have a numeric value, and its index
    // must lie in 1 to 3 for Zo and 1 to 2 for D. Option names respect case, so zo is refused
    // although s(p2, P1) is accepted as a quantity.
    for (const wchar_t* bad : {L"S(1,1,D1=0.002+1j)", L"S(1,1,Zo0=50)", L"S(1,1,Zo)", L"S(1,1,Zo4=1)",
                               L"S(1,1,D3=1)", L"S(1,1,X=1)", L"S(1,1,Zo=abc)", L"S21(Zo)", L"S(1,1,zo=50)"})
        EXPECT_FALSE(parser.ParseQuantity(AString(bad), kind, row, col, z, d)) << AString(bad).UTF8();
}

}  // namespace
