/*
 * Checks the values behind report curves: the context a solution was computed in, the names shown
 * for categories, functions and curves, and SimValue with its column. A SimValue joins a quantity
 * name, a context and one column of points, and the column's kind follows from the parameter type.
 * Contexts and SimValues are also written to blocks, turned into text and read back, and damaged
 * blocks must be refused.
 */
#include <gtest/gtest.h>

#include <memory>

#include "platform/host/core/Block.h"
#include "platform/host/design/Report.h"
#include "platform/host/design/ReportCategories.h"
#include "platform/host/report/Column.h"
#include "platform/host/report/ReportDefinition.h"
#include "platform/host/report/SimValue.h"
#include "platform/host/values/Sweep.h"
#include "platform/host/values/Variable.h"

namespace {

// Covers the defaults, the extra key values and the block form of a context, including reads that
// fail halfway.
TEST(SimValueContext, SixValuesKeyValuesAndBlocks)
{
    const SimValueContext plain(3);
    EXPECT_EQ(plain, SimValueContext(3, 0, 2, 0, 1.0, 1.0));
    // The cast gives the null pointer a type so that the pointer constructor is chosen; null then
    // yields the default context.
    EXPECT_EQ(SimValueContext(static_cast<const SimValueContext*>(nullptr)), SimValueContext());
    SimValueContext transient(1, 12, 2, 0, 1.0, 1.0);
    EXPECT_EQ(SimValueContext(&transient), transient);

    transient.SetKeyValue(L"TS", 0.0);
    transient.SetKeyValue(L"TE", 1e-8);
    transient.SetKeyValue(L"mh", 10);
    transient.SetKeyValue(L"MH", 12);  // the same key, any case
    double v = -1;
    EXPECT_TRUE(transient.GetKeyValue(L"Mh", v));
    EXPECT_EQ(v, 12);
    EXPECT_FALSE(transient.GetKeyValue(L"NS", v));
    // Four calls leave three keys, because MH replaced the value of mh instead of adding an entry.
    EXPECT_EQ(transient.GetKeyValues().size(), 3u);
    // The six basic values are equal here, so the difference comes from the key values alone.
    EXPECT_NE(transient, SimValueContext(1, 12));

    io::CBlock block(L"SimValueContext");
    transient.Write(block);
    const std::string text = io::WriteBlockText(block);
    io::CBlock reread;
    ASSERT_TRUE(io::ReadBlockText(text, reread).ok);
    SimValueContext back;
    ASSERT_TRUE(back.Read(reread));
    EXPECT_EQ(back, transient);

    // Damaged blocks leave the context as it was.
    const char* damaged[] = {
        "{ 'C'\n} 'C'\n",
        "{ 'C'\nContext(1, 2, 3)\n} 'C'\n",
        "{ 'C'\nContext(1, 2, 2, 0, 'x', 1)\n} 'C'\n",
        "{ 'C'\nContext(1, 2, 2, 0, 1, 1)\nKey('', 3)\n} 'C'\n",
        "{ 'C'\nContext(1, 2, 2, 0, 1, 1)\nKey('TS')\n} 'C'\n",
    };
    for (const char* d : damaged) {
        io::CBlock b;
        // The text must parse first, so that the failure below belongs to the context's Read and
        // not to the block reader.
        ASSERT_TRUE(io::ReadBlockText(d, b).ok) << d;
        SimValueContext c = transient;
        EXPECT_FALSE(c.Read(b)) << d;
        EXPECT_EQ(c, transient) << d;
    }
}

// Looks names up by id and back, then lists the conversion functions offered for each parameter
// type.
TEST(ReportNames, CategoriesFunctionsAndConversions)
{
    rep::AddCustomCategory(55803, L"Noise");
    EXPECT_EQ(rep::GetCategoryName(44), AString(L"VSWR"));
    EXPECT_EQ(rep::GetCategoryID(rep::GetCategoryName(3)), 3);
    EXPECT_FALSE(rep::GetCategoryName(3).IsEmpty());
    EXPECT_EQ(rep::GetCategoryName(55803), AString(L"Noise"));
    EXPECT_TRUE(rep::GetCategoryName(999).IsEmpty());

    EXPECT_EQ(rep::GetFunctionName(0), AString(L"<none>"));
    EXPECT_EQ(rep::GetFunctionName(17), AString(L"re"));
    EXPECT_EQ(rep::GetFunctionName(26), AString(L"im"));
    EXPECT_TRUE(rep::GetFunctionName(1000).IsEmpty());

    // The dB setting decides which dB name a real value is offered, dB10 or dB20. Types 4 and 0
    // have no conversions, so nothing is appended for them.
    const struct {
        int db;
        int type;
        std::vector<AString> names;
    } cases[] = {
        {val::kDB10, 1, {L"abs", L"dB10", L"ln", L"log10"}},
        {val::kDB20, 1, {L"abs", L"dB20", L"ln", L"log10"}},
        {val::kDB20, 2, {L"mag", L"ang_deg", L"ang_rad", L"dB20", L"re", L"im"}},
        {val::kDB20, 3, {L"center", L"radius"}},
        {val::kDB20, 5, {L"outline"}},
        {val::kDB20, 4, {}},
        {val::kDB20, 0, {}},
    };
    for (const auto& c : cases) {
        // The entry already present shows that names are appended, not replaced, and that the
        // returned count covers the whole list: four names for a real value give 5.
        std::vector<AString> names{L"first"};
        const ValueState state(Units::kNoUnit, 15, c.db, c.type);
        EXPECT_EQ(Value::GetConversionFunctionNames(state, c.type, names), static_cast<int>(c.names.size() + 1));
        names.erase(names.begin());
        EXPECT_EQ(names, c.names) << c.type;
    }
}

// A curve is known only by its index in the family, and its name is worked out from that index
// with the first sweep running fastest.
TEST(ReportNames, RegionNameOfACurve)
{
    Variable w(L"w", 0.0), n(L"n", 0.0);
    Sweep ws(&w, Units::kNoUnit), ns(&n, Units::kNoUnit);
    Subsweep primary{L"F", {1, 2}, nullptr};
    Subsweep first{L"w", {10, 20, 30}, &ws};
    Subsweep second{L"n", {1, 2}, &ns};
    Subsweep empty{L"e", {}, nullptr};
    const std::vector<const Subsweep*> subsweeps{&primary, &first, &second};
    // Curve 4 of a 3 x 2 family: the first sweep's value 4 mod 3, the second's (4 / 3) mod 2.
    EXPECT_EQ(rep::GetGenericRegionNameForGivenIndex(4, 1, subsweeps, true), AString(L"w='20' n='2'"));
    EXPECT_EQ(rep::GetGenericRegionNameForGivenIndex(0, 1, subsweeps, true), AString(L"w='10' n='1'"));
    // The second argument is the subsweep to start from: 1 leaves out the primary sweep and 2
    // leaves out w as well, while 3 lies past the end and gives no name.
    EXPECT_EQ(rep::GetGenericRegionNameForGivenIndex(0, 2, subsweeps, true), AString(L"n='1'"));
    // The family has 3 * 2 = 6 curves, so 5 is the last index and 6 gives an empty name.
    EXPECT_TRUE(rep::GetGenericRegionNameForGivenIndex(6, 1, subsweeps, true).IsEmpty());
    EXPECT_TRUE(rep::GetGenericRegionNameForGivenIndex(-1, 1, subsweeps, true).IsEmpty());
    EXPECT_TRUE(rep::GetGenericRegionNameForGivenIndex(0, 3, subsweeps, true).IsEmpty());
    // A sweep without values makes a family without curves, so even index 0 has no name.
    EXPECT_TRUE(rep::GetGenericRegionNameForGivenIndex(0, 1, {&primary, &first, &empty}, true).IsEmpty());
}

TEST(SimValue, ColumnsPointValuesAndBlocks)
{
    const SimValueContext context(3, 0);
    // Types 0 and 4 have no column kind of their own and fall back to 1, so a SimValue has a
    // column for these types too.
    const struct { int type; int made; } kinds[] = {{1, 1}, {2, 2}, {3, 3}, {5, 5}, {0, 1}, {4, 1}};
    for (const auto& k : kinds) {
        SimValue v(L"S(1,1)", k.type, Units::kNoUnit, context, false, 7);
        EXPECT_EQ(v.GetParameterType(), k.made);
        EXPECT_EQ(v.GetColumn().GetParameterType(), k.made);
    }

    SimValue gain(L"GT", 2, Units::kNoUnit, context, true, 3);
    gain.GetColumn().GetComplexColumn()->AppendValues({{1, 2}, {3, 4}});
    EXPECT_EQ(gain.GetComplexValueAt(1), std::complex<double>(3, 4));
    // The real reading of a complex point is its real part, 3 for 3+4i.
    EXPECT_EQ(gain.GetRealValueAt(1), 3.0);
    EXPECT_EQ(gain.GetComplexValueAt(2), std::complex<double>(0, 0));  // past the end
    EXPECT_EQ(gain.GetRealValueAt(99), 0.0);
    EXPECT_EQ(gain.GetValueState(), ValueState(Units::kNoUnit, Units::ConvertToUnitType(Units::kNoUnit), 0, 2));
    std::unique_ptr<ValueBase> copy(gain.Clone());
    // The clone carries the points along, and without an index the value read is the first one.
    EXPECT_EQ(copy->GetComplexValue(), std::complex<double>(1, 2));

    SimValue old(L"V(out)", false);
    // This shorter constructor makes a real column, and GetValue gives 0 although no point has
    // been added.
    EXPECT_NE(old.GetColumn().GetDoubleColumn(), nullptr);
    EXPECT_EQ(old.GetColumn().GetComplexColumn(), nullptr);
    EXPECT_EQ(old.GetValue(), 0.0);

    io::CBlock block(L"SimValue");
    gain.Write(block);
    io::CBlock reread;
    ASSERT_TRUE(io::ReadBlockText(io::WriteBlockText(block), reread).ok);
    AString error;
    std::unique_ptr<SimValue> back(SimValue::Read(reread, error));
    ASSERT_TRUE(back) << error.UTF8();
    EXPECT_EQ(back->GetQuantityName(), AString(L"GT"));
    EXPECT_EQ(back->GetValueState(), gain.GetValueState());
    EXPECT_EQ(back->GetID(), 3);
    EXPECT_EQ(back->GetSimValueContext(), context);
    // The block stores the name, state, id and context but not the points, so a value read back
    // starts empty and has to be filled again.
    EXPECT_EQ(back->GetValueCount(), 0u);

    // None of the five has a context block. The fifth lacks nothing else, which shows that the
    // context is required; the others add missing fields, Type=4 or a negative unit.
    const char* damaged[] = {
        "{ 'SimValue'\nType=2\n} 'SimValue'\n",
        "{ 'SimValue'\nName='S'\nType=4\nUnits=90\nDBPower=false\nID=1\n} 'SimValue'\n",
        "{ 'SimValue'\nName='S'\nType=2\nUnits=-7\nDBPower=false\nID=1\n} 'SimValue'\n",
        "{ 'SimValue'\nName='S'\nType=2\nUnits=90\nID=1\n} 'SimValue'\n",
        "{ 'SimValue'\nName='S'\nType=2\nUnits=90\nDBPower=false\nID=1\n} 'SimValue'\n",
    };
    for (const char* d : damaged) {
        io::CBlock b;
        ASSERT_TRUE(io::ReadBlockText(d, b).ok) << d;
        // Cleared each round, so that a message left by the previous block cannot satisfy the
        // check below.
        error.clear();
        EXPECT_EQ(SimValue::Read(b, error), nullptr) << d;
        EXPECT_FALSE(error.IsEmpty());
    }
}

// Appending a long curve should cost one allocation, so capacity and storage address are checked
// along with the values.
TEST(Column, AppendingReservesOnceAndEqualColumnsCompareEqual)
{
    std::vector<double> values(1000);
    for (size_t i = 0; i < values.size(); ++i) values[i] = static_cast<double>(i);
    DoubleColumn a(Units::kNoUnit), b(Units::kNoUnit);
    a.AppendValues(values);
    EXPECT_EQ(a.GetCapacity(), values.size());  // one reservation of exactly n
    b.Reserve(values.size());
    // The address is taken after Reserve, since reserving may itself move the storage.
    const double* storage = b.GetValues().data();
    b.AppendValues(values.data(), values.size());
    EXPECT_EQ(b.GetValues().data(), storage);  // no reallocation once reserved
    EXPECT_TRUE(a.IsEqual(b));
    // One more value makes 1001 against 1000, enough to end the equality.
    b.AddValue(0.0, true);
    EXPECT_FALSE(a.IsEqual(b));
}

}  // namespace
