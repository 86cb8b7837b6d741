// Named-value helpers: write and read forms on blocks, function items and token streams.
#include <gtest/gtest.h>

#include "module/namedvalue/NamedValue.h"

using namespace io;

namespace {

// Eight items, one per write form, with the string form used in its wchar_t variant. The size, the
// names at both ends and the written text together pin the order of insertion; the reads after
// them go by key, so they do not depend on that order.
TEST(NamedValue, WritesInOrderAndReadsBack)
{
    CBlock b(L"Setup");
    // 1L << 40 is 1099511627776, too large for 32 bits, so a long that passed through an int on
    // the way out or back would fail here. It needs a platform with a 64-bit long.
    b << MakeNamedUIntValue(L"U", 7u) << MakeNamedIntValue(L"I", -3) << MakeNamedLongValue(L"L", 1L << 40)
      << MakeNamedDoubleValue(L"D", 0.1) << MakeNamedBoolValue(L"B", true) << MakeNamedAStringValue(L"S", L"text")
      << MakeNamedAStringTokenValue(L"W", L"FFT") << MakeNamedStringValue(L"C", L"wide");
    ASSERT_EQ(b.Size(), 8u);
    EXPECT_EQ(b.ItemAt(0)->Name(), AString(L"U"));
    EXPECT_EQ(b.ItemAt(7)->Name(), AString(L"C"));
    // The type decides the spelling below: the word token comes out bare as W=FFT, while the
    // string under S is quoted as 'text'.
    EXPECT_EQ(b.FindValue(L"W")->Value().Type(), CToken::kWord);
    EXPECT_EQ(WriteBlockText(b),
              "{ 'Setup'\n\tU=7u\n\tI=-3\n\tL=1099511627776L\n\tD=0.1\n\tB=true\n\tS='text'\n\tW=FFT\n\tC='wide'\n"
              "} 'Setup'\n");

    int i = 0;
    long l = 0;
    double d = 0;
    bool flag = false;
    AString s, w, c;
    // The key "i" finds the item "I", so lookup ignores case. Found() describes the latest lookup
    // on the block, which is why it is asked on each reader's result at once.
    EXPECT_TRUE(ReadNamedInt(b, MakeNamedIntTarget(L"i", i)).Found());
    EXPECT_TRUE(ReadNamedLong(b, MakeNamedLongTarget(L"L", l)).Found());
    EXPECT_TRUE(ReadNamedDouble(b, MakeNamedDoubleTarget(L"D", d)).Found());
    EXPECT_TRUE(ReadNamedBool(b, MakeNamedBoolTarget(L"b", flag)).Found());
    EXPECT_TRUE(ReadNamedAString(b, MakeNamedAStringTarget(L"S", s)).Found());
    // A word token converts to text just as a quoted string does.
    EXPECT_TRUE(ReadNamedAString(b, MakeNamedAStringTarget(L"W", w)).Found());
    EXPECT_TRUE(ReadNamedAString(b, MakeNamedAStringTarget(L"C", c)).Found());
    EXPECT_EQ(i, -3);
    EXPECT_EQ(l, 1L << 40);
    EXPECT_EQ(d, 0.1);
    EXPECT_TRUE(flag);
    EXPECT_EQ(s, AString(L"text"));
    EXPECT_EQ(w, AString(L"FFT"));
    EXPECT_EQ(c, AString(L"wide"));
    // An unsigned value reads into a long; a wide UTF-16 C string is decoded.
    EXPECT_TRUE(ReadNamedLong(b, MakeNamedLongTarget(L"U", l)).Found());
    // The variable still held 1L << 40 from the read above, so 7 can only come from this one.
    EXPECT_EQ(l, 7);
    // A single UTF-16 unit, U+03A9, and the zero that ends the string.
    const unsigned short utf16[] = {0x3A9, 0};
    CBlock u(L"u");
    u << MakeNamedStringValue(L"Omega", utf16);
    EXPECT_TRUE(ReadNamedAString(u, MakeNamedAStringTarget(L"omega", s)).Found());
    EXPECT_EQ(s, AString(L"\u03A9"));
}

// The targets start with values that no reader would produce by itself, so a reader that reset its
// target on a missing key would be caught.
TEST(NamedValue, MissingKeyLeavesTargetAndFoundFalse)
{
    CBlock b(L"Old");
    b << MakeNamedIntValue(L"Other", 1);
    int i = 42;
    double d = 2.5;
    AString s = L"default";
    EXPECT_FALSE(ReadNamedInt(b, MakeNamedIntTarget(L"Count", i)).Found());
    EXPECT_FALSE(ReadNamedDouble(b, MakeNamedDoubleTarget(L"Value", d)).Found());
    EXPECT_FALSE(ReadNamedAString(b, MakeNamedAStringTarget(L"Name", s)).Found());
    EXPECT_EQ(i, 42);
    EXPECT_EQ(d, 2.5);
    EXPECT_EQ(s, AString(L"default"));
}

// Conversion is strict in both directions: quoted digits are no number, 0.5 is not cut down to 0,
// 2 is not taken as true, and a number is not turned into text.
TEST(NamedValue, WrongTypeGivesFoundFalse)
{
    CBlock b(L"B");
    b << MakeNamedAStringValue(L"Count", L"twelve") << MakeNamedAStringValue(L"Digits", L"12")
      << MakeNamedDoubleValue(L"Half", 0.5) << MakeNamedIntValue(L"Two", 2);
    // One variable serves three failing reads, so the check for 9 after them catches a write by
    // any one of them.
    int i = 9;
    EXPECT_FALSE(ReadNamedInt(b, MakeNamedIntTarget(L"Count", i)).Found());
    EXPECT_FALSE(ReadNamedInt(b, MakeNamedIntTarget(L"Digits", i)).Found());
    EXPECT_FALSE(ReadNamedInt(b, MakeNamedIntTarget(L"Half", i)).Found());
    EXPECT_EQ(i, 9);
    bool flag = false;
    EXPECT_FALSE(ReadNamedBool(b, MakeNamedBoolTarget(L"Two", flag)).Found());
    AString s = L"keep";
    EXPECT_FALSE(ReadNamedAString(b, MakeNamedAStringTarget(L"Two", s)).Found());
    EXPECT_EQ(s, AString(L"keep"));
}

TEST(NamedValue, WriteFormCopiesTheValueAtConstruction)
{
    int count = 5;
    AString name = L"before";
    // Both items take their value here; the changes to count and name before the items reach the
    // block must not show.
    auto countItem = MakeNamedIntValue(L"Count", count);
    auto nameItem = MakeNamedAStringValue(L"Name", name);
    count = 6;
    name = L"after";
    CBlock b(L"B");
    b << countItem << nameItem;
    int i = 0;
    AString s;
    ReadNamedInt(b, MakeNamedIntTarget(L"Count", i));
    ReadNamedAString(b, MakeNamedAStringTarget(L"Name", s));
    EXPECT_EQ(i, 5);
    EXPECT_EQ(s, AString(L"before"));

    // The read form holds the variable's content of the moment and writes it.
    int current = 11;
    CBlock c(L"C");
    // A read form can also be streamed into a block, because it converts to the named value it
    // carries, here 11.
    c << MakeNamedIntTarget(L"Current", current);
    int back = 0;
    EXPECT_TRUE(ReadNamedInt(c, MakeNamedIntTarget(L"Current", back)).Found());
    EXPECT_EQ(back, 11);
}

TEST(NamedValue, FromFunctionItems)
{
    CBlock_func alter(L"Alter");
    // The first argument has no name, so the lookup by key has to pass over it to reach V.
    alter << AString(L"first") << CBlock_named_value(L"V", AString(L"R1=50")) << CBlock_named_value(L"N", 3);
    AString v = L"none";
    EXPECT_TRUE(ReadNamedAStringFromFunc(alter, MakeNamedAStringTarget(L"v", v)).Found());
    EXPECT_EQ(v, AString(L"R1=50"));
    AString missing = L"none";
    EXPECT_FALSE(ReadNamedAStringFromFunc(alter, MakeNamedAStringTarget(L"W", missing)).Found());
    EXPECT_EQ(missing, AString(L"none"));
    // The key is there but holds the number 3, which is no text: the item's found flag is cleared
    // and the target stays.
    EXPECT_FALSE(ReadNamedAStringFromFunc(alter, MakeNamedAStringTarget(L"N", missing)).Found());
    EXPECT_EQ(missing, AString(L"none"));
}

TEST(NamedValue, StreamFormReadsKeyEqualsValue)
{
    // The same round trip in the text and the binary token form.
    for (bool binary : {false, true}) {
        CToken_ostring out(0, binary);
        out << MakeNamedIntValue(L"S", 3);
        out.EndRecord();
        out.Keyword(L"PR");
        CToken_istring in(out.Str(), binary);
        int s = 0;
        in >> MakeNamedIntTarget(L"s", s);
        EXPECT_TRUE(in.good());
        EXPECT_EQ(s, 3);
        // The keyword after the record proves that the read took exactly the tokens of S=3 and
        // nothing beyond them.
        EXPECT_TRUE(in.ReadKeyword(L"PR"));
    }
}

TEST(NamedValue, StreamFormFailurePutsEverythingBack)
{
    // Another key; a key without '='; a value of the wrong type.
    for (const wchar_t* input : {L"T=3", L"S 3", L"S='x'"}) {
        CToken_istring in(AString(input), false);
        int s = 7;
        in >> MakeNamedIntTarget(L"S", s);
        EXPECT_TRUE(in.fail()) << AString(input).UTF8();
        EXPECT_EQ(s, 7);
        // The mark is cleared so that the loop below can go on reading from the same stream.
        in.ClearFail();
        // The tokens are all still there, in order.
        CToken t;
        std::string seen;
        while (in.NextToken(t)) seen += t.Describe().UTF8() + " ";
        EXPECT_FALSE(seen.empty());
        // The first character is T for the first input and S for the other two, so the key itself
        // was put back, not just what followed it.
        EXPECT_EQ(seen.substr(0, 1), std::string(1, static_cast<char>(input[0])));
    }
    // Without a target the value must equal the manipulator's own.
    CToken_istring same(AString(L"Kind=2"), false);
    same >> MakeNamedIntValue(L"Kind", 2);
    EXPECT_TRUE(same.good());
    CToken_istring other(AString(L"Kind=3"), false);
    other >> MakeNamedIntValue(L"Kind", 2);
    EXPECT_TRUE(other.fail());
    other.ClearFail();
    int k = 0;
    // The mismatch above put Kind=3 back, so the same stream can now deliver it to a target.
    other >> MakeNamedIntTarget(L"Kind", k);
    EXPECT_TRUE(other.good());
    EXPECT_EQ(k, 3);
}

TEST(NamedValue, StreamFormMalformedValueIsCaught)
{
    CToken_istring in(AString(L"S='unterminated"), false);
    // With this switch a failure throws; the quiet stream below gets the same text without it and
    // is only marked failed. In both cases the target keeps its 1.
    in.StopOnFail(true);
    int s = 1;
    EXPECT_THROW(in >> MakeNamedIntTarget(L"S", s), CStreamError);  // the final failure mark throws
    EXPECT_EQ(s, 1);
    CToken_istring quiet(AString(L"S='unterminated"), false);
    quiet >> MakeNamedIntTarget(L"S", s);
    EXPECT_TRUE(quiet.fail());
    EXPECT_EQ(s, 1);
}

}  // namespace
