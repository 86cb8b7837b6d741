/*
 * Tests the text form of a variation, a row of name='value' entries, and the classes that build,
 * resolve and pack such keys. Entries are written from variables, parsed back, and matched against
 * a design's variables, which supply what a key leaves out. Refused input must leave no partial
 * result behind.
 */
#include <gtest/gtest.h>

#include "platform/host/values/VariableValues.h"

namespace {

TEST(VariationKey, TextsParseBackWithQuotes)
{
    AString key;
    varkey::AppendEntry(key, L"w", L"2mm");
    // A quote inside a value is doubled, so that it cannot be taken for the closing one.
    varkey::AppendEntry(key, L"s", L"it's");
    EXPECT_EQ(key, L"w='2mm' s='it''s'");
    std::vector<std::pair<AString, AString>> entries;
    ASSERT_TRUE(varkey::Parse(key + L" n=3", entries));
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[1].second, L"it's");
    EXPECT_EQ(entries[2].second, L"3");
    // In turn: no equals sign, no closing quote, no name, and blanks around the equals sign.
    for (const wchar_t* bad : {L"w", L"w='2", L"='1'", L"w = '1'"}) {
        entries.clear();
        EXPECT_FALSE(varkey::Parse(bad, entries)) << AString(bad).UTF8();
        EXPECT_TRUE(entries.empty());
    }
}

TEST(VariationKey, VariableValuesBuildAndResolveKeys)
{
    VariableServer design;
    Variable* w = design.AddVariable(L"w", L"2mm");
    Variable* n = design.AddVariable(L"n", 3.0);
    std::vector<Variable*> vars{w, n};
    VariableValues values(vars);
    EXPECT_EQ(values.GetVariationKey(true), L"w='2mm' n='3'");
    EXPECT_EQ(VariableValues::BuildVariationKey(vars), L"w='2mm' n='3'");
    ASSERT_TRUE(values.SetVariableValue(n, FloatValue(5.0, Units::kNoUnit)));
    EXPECT_EQ(values.GetVariationKey(true), L"w='2mm' n='5'");
    // Without units the number stays in its own unit: 2mm gives 2, not 0.002.
    EXPECT_EQ(values.GetVariationKey(false), L"w='2' n='5'");
    Variable other(L"o", 1.0);
    // Only variables already in the set can be given a value.
    EXPECT_FALSE(values.SetVariableValue(&other, FloatValue(1.0)));
    EXPECT_TRUE(values.RemoveVariableValue(n));
    EXPECT_EQ(values.GetCount(), 1u);

    VariableValues resolved;
    // The unknown zz is skipped and the missing w is filled in from the design, so two entries
    // remain, with n first as in the key.
    ASSERT_TRUE(VariableValues::ResolveVariationKey(L"n='7' zz='1'", &design, resolved, nullptr, true));
    ASSERT_EQ(resolved.GetCount(), 2u);
    EXPECT_EQ(resolved.GetVariable(0), n);
    EXPECT_EQ(resolved.GetVariableValue(n)->GetValue(), 7.0);
    EXPECT_EQ(resolved.GetVariableValue(L"W")->GetValue(), 2e-3);
    VariableValues bad;
    EXPECT_FALSE(VariableValues::ResolveVariationKey(L"n='", &design, bad, nullptr, true));
    EXPECT_FALSE(VariableValues::ResolveVariationKey(L"n='x+'", &design, bad, nullptr, false));

    VariableValues a(vars), b(vars);
    EXPECT_TRUE(a == b);
    b.SetVariableValue(w, Value(L"3mm", Units::kNoUnit));
    EXPECT_TRUE(a < b);
}

TEST(VariationKey, SolutionVariationKeys)
{
    SolutionVariationKey key(3, L"w='2mm' $len='1cm'", 7, 2);
    AString value;
    ASSERT_TRUE(key.GetValueString(L"$len", value));
    EXPECT_EQ(value, L"1cm");
    EXPECT_FALSE(key.GetValueString(L"nope", value));
    bool isComplex = true;
    ASSERT_TRUE(SolutionVariationKey::GetValueString(L"z='50+2j' r='1'", L"z", value, isComplex));
    EXPECT_TRUE(isComplex);
    ASSERT_TRUE(SolutionVariationKey::GetValueString(L"z='50+2j' r='1'", L"r", value, isComplex));
    EXPECT_FALSE(isComplex);

    SolutionVariationKey back;
    ASSERT_TRUE(back.Unpack(key.Pack()));
    EXPECT_EQ(back, key);
    // Too few fields, then a field that is not a number; both leave back as it was.
    EXPECT_FALSE(back.Unpack(L"1;2"));
    EXPECT_FALSE(back.Unpack(L"a;2;3;x"));
    EXPECT_EQ(back, key);

    VariableServer design;
    Variable* w = design.AddVariable(L"w", L"2mm");
    Variable* n = design.AddVariable(L"n", 3.0);
    // The entry already in the key wins over n's current 3 and keeps its place; only w is
    // appended.
    EXPECT_EQ(SolutionVariationKey::BuildCompleteVariationKey(L"n='4'", {w, n}), L"n='4' w='2mm'");
    EXPECT_TRUE(SolutionVariationKey(1, L"a") < SolutionVariationKey(2, L"a"));

    VariationKeyVariableServer server(L"a='1GHz' b='2'");
    EXPECT_TRUE(server.IsValid());
    ASSERT_NE(server.ResolveVariable(L"a"), nullptr);
    EXPECT_EQ(server.ResolveVariable(L"a")->GetValue(), 1e9);
    EXPECT_FALSE(VariationKeyVariableServer(L"a='1").IsValid());
}

}  // namespace
