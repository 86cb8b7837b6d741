/*
 * Checks the helpers that take quantity names apart and those that build lists of them. Most
 * parsing tests walk a table of names and compare what one call wrote with the expected pieces.
 * Outputs are filled with marker values before the call, so an output left alone differs from one
 * written or cleared. The builder tests compare whole lists, which fixes the order of the names as
 * well as their spelling, and empty the list between unrelated calls because the builders append.
 */
#include "soldata/OrvelSolutionUtility.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

std::vector<AString> W(std::initializer_list<const wchar_t*> names)
{
    std::vector<AString> out;
    for (const wchar_t* n : names) out.emplace_back(n);
    return out;
}

// With a bracket, the argument is what stands between the first "(" and the last character,
// whatever that character is: "X(ab" gives "a". Without one, the first character is dropped, so
// "Iq1" gives "q1". A bracket with nothing inside leaves the output alone, while an empty name
// empties it.
TEST(QuantityNames, ExtractQuantityArgument)
{
    const struct {
        const wchar_t* name;
        const wchar_t* out;
    } cases[] = {
        {L"V(out)", L"out"}, {L"V(a(b))", L"a(b)"}, {L"Iq1", L"q1"},           {L"F(Oscillation)", L"Oscillation"},
        {L"TF", L"F"},       {L"V()", L"keep"},     {L"V(", L"keep"},          {L"", L""},
        {L"(", L"keep"},     {L"X(ab", L"a"},
    };
    for (const auto& c : cases) {
        AString out = L"keep";
        ExtractQuantityArgument(c.name, out);
        EXPECT_EQ(out, AString(c.out)) << AString(c.name).UTF8();
    }
    std::vector<AString> list = W({L"first"});
    // The count returned is the length of the whole list, 3, not the two arguments added behind
    // "first".
    EXPECT_EQ(SplitQuantityArguments(L"S(2,1)", list), 3);
    EXPECT_EQ(list, W({L"first", L"2", L"1"}));
}

// An S name splits its digits into row and column, so "S21" gives 2 and 1, while "RHO12" reads
// them as the one index 12. An index that is not given becomes 1, text in its place becomes 0, and
// a number too large for int stops at INT_MAX or INT_MIN. "B1" stays whole although "B2" is split.
TEST(QuantityNames, ParseQuantityName)
{
    const struct {
        const wchar_t* name;
        const wchar_t* base;
        int i1, i2;
    } cases[] = {
        {L"S21", L"S", 2, 1},       {L"S(2,1)", L"S", 2, 1},   {L"S(10,1)", L"S", 10, 1},
        {L"RHO12", L"RHO", 12, 1},  {L"NF", L"NF", 1, 1},      {L"Zin1", L"Zin", 1, 1},
        {L"B1", L"B1", 1, 1},       {L"B2", L"B", 2, 1},       {L"VSWR12", L"VSWR", 12, 1},
        {L"S12", L"S", 1, 2},       {L"", L"", 1, 1},          {L"S(", L"S", 1, 1},
        // Non-digits where digits belong: never an index past a matrix by accident.
        {L"S(x)", L"S", 0, 0},      {L"S(a,b)", L"S", 0, 0},   {L"Sé", L"Sé", 1, 1},
        {L"S(99999999999999999999,7)", L"S", INT_MAX, 7},
        {L"S(-99999999999999999999,-2)", L"S", INT_MIN, -2},
        {L"VSWR123456789012345", L"VSWR", INT_MAX, 1},
    };
    for (const auto& c : cases) {
        AString base = L"x";
        // No case expects -5, nor "x" as the base, so each row also proves that all three outputs
        // were written.
        int i1 = -5, i2 = -5;
        ParseQuantityName(c.name, base, i1, i2);
        SCOPED_TRACE(AString(c.name).UTF8());
        EXPECT_EQ(base, AString(c.base));
        EXPECT_EQ(i1, c.i1);
        EXPECT_EQ(i2, c.i2);
    }
}

TEST(QuantityNames, LookupQuantityTypeIgnoresCase)
{
    int category = -1, index = -1;
    bool complex = true;
    EXPECT_TRUE(LookupQuantityType(L"zin", category, index, complex));
    EXPECT_EQ(category, 0);
    EXPECT_EQ(index, 13);
    EXPECT_TRUE(complex);
    EXPECT_TRUE(LookupQuantityType(L"Vswr", category, index, complex));
    EXPECT_EQ(category, 1);
    EXPECT_EQ(index, 3);
    EXPECT_FALSE(complex);
    // The lookup before left this false, so it is set again to show that a miss itself writes
    // false, though it leaves category and index alone.
    complex = true;
    EXPECT_FALSE(LookupQuantityType(L"S21", category, index, complex));
    EXPECT_FALSE(complex);
    EXPECT_EQ(category, 1); // unchanged
    EXPECT_EQ(index, 3);
}

// The last "<" splits the name, so "<<>" has the base "<". A name stays whole when nothing stands
// before the "<" or when there is none, and the index is then emptied.
TEST(QuantityNames, AngleIndexedNames)
{
    const struct {
        const wchar_t* name;
        const wchar_t* base;
        const wchar_t* index;
    } cases[] = {
        {L"V(out)<1,0>", L"V(out)", L"1,0"}, {L"I(R1)<2>", L"I(R1)", L"2"}, {L"<1>", L"<1>", L""},
        {L"V>", L"V>", L""},                {L"a<>", L"a", L""},          {L"V(out)", L"V(out)", L""},
        {L"<<>", L"<", L""},
    };
    for (const auto& c : cases) {
        AString base, index = L"junk";
        SplitAngleIndexedName(c.name, base, index);
        EXPECT_EQ(base, AString(c.base)) << AString(c.name).UTF8();
        EXPECT_EQ(index, AString(c.index)) << AString(c.name).UTF8();
    }
    AString base;
    std::vector<AString> list;
    EXPECT_EQ(ParseAngleIndexedName(L"V(out)<1,-1>", base, list), 2);
    EXPECT_EQ(list, W({L"1", L"-1"}));
    list.clear();
    EXPECT_EQ(ParseAngleIndexedName(L"V(out)", base, list), 0);
}

// Matching respects case and the argument names: "kcs" and "NC(val=2)" are refused. KCS is known
// only bare, so arguments make it a miss, and kind reads -1 after a miss.
TEST(QuantityNames, ClassifyCircleQuantity)
{
    const struct {
        const wchar_t* name;
        bool found;
        int kind;
    } cases[] = {
        {L"RHOL(gamma=0.5 gain=3)", true, 2}, {L"RHOS(gamma=1 gain=2)", true, 2},
        {L"NC(value=2)", true, 3},            {L"GACL(gain=1)", true, 3},
        {L"MCS(gamma=1 gain=2 mismatch=3)", true, 3},
        {L"KCS", true, 5},                    {L"KCL", true, 5},
        {L"KCS(gain=1)", false, -1},          {L"kcs", false, -1},
        {L"NC(val=2)", false, -1},
    };
    for (const auto& c : cases) {
        int kind = -1;
        EXPECT_EQ(ClassifyCircleQuantity(c.name, kind), c.found) << AString(c.name).UTF8();
        EXPECT_EQ(kind, c.kind) << AString(c.name).UTF8();
    }
}

TEST(QuantityNames, NameListBuilders)
{
    std::vector<AString> out;
    AppendMatrixQuantityNames(out, L"S", 2, 2);
    EXPECT_EQ(out, W({L"S11", L"S12", L"S21", L"S22"}));
    out.clear();
    // A column count of 0 gives names with a single index instead of a row and a column.
    AppendMatrixQuantityNames(out, L"RHO", 3, 0);
    EXPECT_EQ(out, W({L"RHO1", L"RHO2", L"RHO3"}));
    out.clear();
    AppendMatrixQuantityNames(out, L"S", 10, 1);
    // A two-digit index switches that one name to the bracketed form; row 9 of the same list is
    // still written "S91".
    EXPECT_EQ(out.back(), AString(L"S(10,1)"));
    EXPECT_EQ(out[8], AString(L"S91"));

    out.clear();
    AppendPairQuantityNames(L"TF", W({L"a", L"b"}), W({L"b", L"c"}), out);
    EXPECT_EQ(out, W({L"TF(a,b)", L"TF(a,c)"}));
    out.clear();
    AppendPairQuantityNames(L"TF", W({L"A"}), W({L"a", L"c"}), out);
    // A and a differ only in case and are not paired with each other, which leaves one name of
    // two.
    EXPECT_EQ(out, W({L"TF(A,c)"}));

    out.clear();
    AppendIndexedQuantityNames(W({L"V1", L"V2"}), W({L"0", L"1"}), out);
    EXPECT_EQ(out, W({L"V1<0>", L"V1<1>", L"V2<0>", L"V2<1>"}));
    out.clear();
    AppendDoubleIndexedQuantityNames(W({L"V"}), W({L"1", L"2"}), W({L"0"}), out);
    EXPECT_EQ(out, W({L"V<1,0>", L"V<2,0>"}));

    out = W({L"x"});
    // The narrow names are read as UTF-8, so the two bytes c3 a9 become one é. The last argument
    // decides whether brackets are put around the name.
    AppendQuantityNamesFromNarrow(out, L"V", {"out", "n\xc3\xa9"}, true);
    AppendQuantityNamesFromNarrow(out, L"I", {"R1"}, false);
    EXPECT_EQ(out, W({L"x", L"V(out)", L"V(n\u00e9)", L"IR1"}));
    out.clear();
    AppendPairQuantityNamesFromNarrow(L"TF", {"in"}, {"out"}, out);
    EXPECT_EQ(out, W({L"TF(in,out)"}));
}

} // namespace
