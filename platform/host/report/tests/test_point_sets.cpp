/*
 * Checks the point sets of a solution and the extractor that holds them together with sweeps,
 * quantity ids and traces. Sub-sweeps are tied to sweeps by variable name, and traces see the
 * context of their point set. Most extractor tests build a KnownQuantities from the fixture,
 * change it and ask it back. The last two write it to a block and read one in, which must either
 * restore everything or leave the extractor as it was.
 */
#include <gtest/gtest.h>

#include "platform/host/report/PointSet.h"
#include "platform/host/report/SimDataExtractor.h"
#include "platform/host/report/tests/report_fixture.h"

namespace {

using reptest::KnownQuantities;

// Blocks are compared as text where the written form matters, which also makes a failed comparison
// readable.
std::string Text(const io::CBlock& block) { return io::WriteBlockText(block); }

TEST(SolutionPointSet, SubsweepsFollowTheirSweeps)
{
    Variable w(L"W", 0.0), n(L"n", 0.0);
    // The sweeps ws and other are separate objects over the same variable, so replacing one by the
    // other can be told by address.
    Sweep ws(&w, Units::kNoUnit), ns(&n, Units::kNoUnit), other(&w, Units::kNoUnit);
    ws.AddValue(1, Units::kNoUnit);
    other.AddValue(5, Units::kNoUnit);
    other.AddValue(6, Units::kNoUnit);
    SolutionPointSet set(nullptr, 4, SimValueContext(3));
    // The order of adding fixes the positions used below: 0 is W, 1 is N, and 2 is a sub-sweep
    // over "w" that has a value but no sweep yet.
    set.AddSubsweep(ws.CreateSubsweep());
    set.AddSubsweep(ns.CreateSubsweep());
    set.AddSubsweep(Subsweep{L"w", {9}, nullptr});  // the same variable, any case

    // A refreshed sweep of the variable replaces both sub-sweeps over "w".
    EXPECT_EQ(set.ChangeSweep(&other), 2);
    EXPECT_EQ(set.GetSubsweeps()[0]->sweep, &other);
    // The sub-sweep that had no sweep is tied to the new one as well, and its old value 9 gives
    // way to the sweep's 5 and 6.
    EXPECT_EQ(set.GetSubsweeps()[2]->values, (std::vector<double>{5, 6}));
    EXPECT_EQ(set.ChangeSweep(nullptr), 0);
    // Sub-sweeps are removed by the sweep they point to. Only N's matches ns, so a second call
    // finds nothing, and the two over W remain.
    EXPECT_TRUE(set.RemoveAssociatedSubsweep(&ns));
    EXPECT_FALSE(set.RemoveAssociatedSubsweep(&ns));
    EXPECT_FALSE(set.RemoveAssociatedSubsweep(nullptr));
    EXPECT_EQ(set.GetSubsweeps().size(), 2u);

    EXPECT_FALSE(set.HasXValues());
    set.AddCurve(std::vector<double>{1, 2});
    // Setting position 2 stretches the list to three entries and leaves position 1 empty. Reading
    // position 9, past the end, also gives an empty list instead of failing.
    set.SetRunningVariable(2, {7, 8});
    EXPECT_TRUE(set.HasXValues());
    EXPECT_EQ(set.GetRunningVariableCount(), 3u);
    EXPECT_TRUE(set.GetRunningVariable(1).empty());
    EXPECT_EQ(set.GetRunningVariable(2), (std::vector<double>{7, 8}));
    EXPECT_TRUE(set.GetRunningVariable(9).empty());
    set.ClearData();
    EXPECT_FALSE(set.HasXValues());
}

TEST(BaseSimDataExtractor, QuantityIdsSweepsAndPointIteration)
{
    KnownQuantities x;
    const long s11 = x.CreateQuantityID(L"S(1,1)");
    EXPECT_EQ(x.CreateQuantityID(L"S(1,1)"), s11);
    EXPECT_NE(x.CreateQuantityID(L"S(2,1)"), s11);
    // The id leads back to the name. An id that was not handed out, or the invalid one, gives an
    // empty name.
    EXPECT_EQ(x.GetQuantity(s11), AString(L"S(1,1)"));
    EXPECT_TRUE(x.GetQuantity(99).IsEmpty());
    EXPECT_TRUE(x.GetQuantity(id::invalidID).IsEmpty());

    SweepBase* time = x.CreateSpecialSweep(val::kIntrinsicTime, 1, 48);
    EXPECT_EQ(x.CreateSpecialSweep(L"TIME", 1, 48), time);
    EXPECT_TRUE(time->IsSpecialSweep());
    SweepBase* w = x.AddSweep(std::make_unique<Sweep>(x.ResolveVariable(L"w"), Units::kMilliMeter));
    // The extractor keeps one sweep per variable, whatever the case of the name. The caller has
    // given up its own object, so it must go on with the returned pointer, which here is the sweep
    // added before.
    EXPECT_EQ(x.AddSweep(std::make_unique<Sweep>(AString(L"W"), Units::kNoUnit)), w);
    EXPECT_EQ(x.GetSweep(L"w"), w);
    EXPECT_EQ(x.GetSpecialSweep(L"w"), nullptr);
    EXPECT_EQ(x.GetSpecialSweep(val::kIntrinsicTime), time);
    std::vector<SweepBase*> sweeps;
    // Both the time sweep and the one over w count as report sweeps, but only w gives a sweep
    // variable, hence 2 here and 1 below.
    EXPECT_EQ(x.GetReportSweeps(sweeps, 0, nullptr, 1, false), 2);
    std::vector<Variable*> variables;
    EXPECT_EQ(x.GetSweepVariables(variables, 0, nullptr), 1);

    SolutionPointSet* a = x.CreateSolutionPointSet(nullptr, 1, SimValueContext(3), {Subsweep{L"w", {1}, w}});
    EXPECT_TRUE(x.ValidateSolutionPointSet(a));
    EXPECT_TRUE(x.ActivatePointSet(a));
    EXPECT_EQ(x.GetCurrentSolutionPointSet(), a);
    EXPECT_TRUE(x.IsPointSetActive());
    // Resetting drops the active point set without removing it, so the same set can be activated
    // again afterwards.
    x.ResetPointIteration();
    EXPECT_EQ(x.GetCurrentSolutionPointSet(), nullptr);
    EXPECT_FALSE(x.IsPointSetActive());
    x.ActivatePointSet(a);
    // The set is active when it is removed. The extractor must forget it as current too, or the
    // current pointer would lead to a set that is gone.
    EXPECT_TRUE(x.RemoveSolutionPointSet(a));
    EXPECT_EQ(x.GetCurrentSolutionPointSet(), nullptr);
    EXPECT_FALSE(x.RemoveSolutionPointSet(a));
    EXPECT_TRUE(x.SolutionPointSetIsUsingInstance(nullptr) == false);

    // Plain answers of the base.
    std::vector<AString> names{L"a", L"b"};
    EXPECT_EQ(x.GetMatrixQuantityNames(names), 2);
    EXPECT_EQ(x.GetDomainNames(names, 0), 2);
    EXPECT_FALSE(x.HasContexts());
    EXPECT_EQ(x.GetContextID(L"x"), id::invalidID);
    EXPECT_EQ(x.GetIValueParser(), nullptr);  // this extractor is no value parser
    EXPECT_FALSE(x.IsSupportedReportTypes({}));
    EXPECT_TRUE(x.IsSupportedReportTypes({0}));
    EXPECT_EQ(x.GetExtractorCU(), nullptr);
    // The caller owns the component it gets back, so it goes straight into a unique_ptr. A
    // quantity the extractor does not know gives null.
    std::unique_ptr<SimValue> none(x.CreateTraceComponent(L"unknown", SimValueContext(3)));
    EXPECT_EQ(none, nullptr);
    std::unique_ptr<SimValue> p(x.CreateTraceComponent(L"P(out)", SimValueContext(3)));
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(p->IsDBPower());
    EXPECT_EQ(p->GetID(), x.CreateQuantityID(L"P(out)"));
}

TEST(BaseSimDataExtractor, KeyValuesOfAPointSetReachEveryTrace)
{
    KnownQuantities x;
    SolutionPointSet* set = x.CreateSolutionPointSet(nullptr, 1, SimValueContext(1, 12), {});
    // Both traces are made before the key value is set. The edit below must therefore reach traces
    // that already exist, not just those made later.
    TraceComponent* s = x.CreateTraceComponent(set, L"S(1,1)");
    TraceComponent* v = x.CreateTraceComponent(set, L"V(out)");
    ASSERT_TRUE(s && v);
    // An unknown quantity or a missing point set gives null, and no trace is added to the set.
    EXPECT_EQ(x.CreateTraceComponent(set, L"nothing"), nullptr);
    EXPECT_EQ(x.CreateTraceComponent(nullptr, L"V(out)"), nullptr);
    set->GetSimValueContextForEdit().SetKeyValue(L"NS", 1000);
    for (const auto& t : set->GetTraces()) {
        double ns = 0;
        EXPECT_TRUE(t->GetSimValueContext().GetKeyValue(L"NS", ns)) << t->GetQuantityName().UTF8();
        EXPECT_EQ(ns, 1000);
    }
}

TEST(BaseSimDataExtractor, PointSetsWithSubsweepsSavedAndReopened)
{
    KnownQuantities x;
    auto sweep = std::make_unique<Sweep>(x.ResolveVariable(L"w"), Units::kMilliMeter);
    sweep->AddValue(1e-3, Units::kMilliMeter);
    sweep->AddValue(2e-3, Units::kMilliMeter);
    SweepBase* w = x.AddSweep(std::move(sweep));
    auto* index = static_cast<SpecialSweep*>(x.CreateSpecialSweep(val::kIntrinsicIndex, 1, 90));
    index->SetValues({0, 1, 2});
    SimValueContext transient(1, 12);
    transient.SetKeyValue(L"TE", 1e-8);
    SolutionPointSet* a = x.CreateSolutionPointSet(nullptr, 3, transient, {Subsweep{L"Index", {0, 1, 2}, index}});
    x.CreateTraceComponent(a, L"V(out)");
    // One sub-sweep without a sweep and one with: reading back has to keep the first untied and
    // tie the second to a sweep again.
    SolutionPointSet* b = x.CreateSolutionPointSet(nullptr, 4, SimValueContext(3),
                                                   {Subsweep{L"F", {1e9, 2e9}, nullptr}, Subsweep{L"w", w->GetValues(), w}});
    x.CreateTraceComponent(b, L"S(1,1)");
    x.CreateTraceComponent(b, L"P(out)");

    io::CBlock saved(L"SimDataExtractor");
    ASSERT_TRUE(x.DesignFileWrite(saved));
    io::CBlock reread;
    // Goes through the text and not just the block in memory, so quoting and number formats are
    // tested too.
    ASSERT_TRUE(io::ReadBlockText(Text(saved), reread).ok);

    KnownQuantities y;
    ASSERT_TRUE(y.DesignFileRead(reread));
    io::CBlock again(L"SimDataExtractor");
    ASSERT_TRUE(y.DesignFileWrite(again));
    // Equal text shows that reading lost nothing that was written. It cannot show what writing
    // left out, so the checks below look at the objects themselves.
    EXPECT_EQ(Text(again), Text(saved));
    ASSERT_EQ(y.GetSolutionPointSets().size(), 2u);
    const SolutionPointSet& rb = *y.GetSolutionPointSets()[1];
    EXPECT_EQ(rb.GetSolutionVersionID(), 4);
    ASSERT_EQ(rb.GetSubsweeps().size(), 2u);
    EXPECT_EQ(rb.GetSubsweeps()[0]->sweep, nullptr);
    // The sweep must be the one y holds, found again by name, since a saved block cannot carry
    // pointers into x.
    EXPECT_EQ(rb.GetSubsweeps()[1]->sweep, y.GetSweep(L"w"));
    EXPECT_EQ(y.GetSweep(L"w")->GetVariable(), y.ResolveVariable(L"w"));
    EXPECT_TRUE(y.GetSweep(val::kIntrinsicIndex)->IsSpecialSweep());
    EXPECT_EQ(rb.GetTraces().size(), 2u);
    EXPECT_EQ(y.GetSolutionPointSets()[0]->GetSimValueContext(), transient);

    // A block without the parts reads as empty.
    KnownQuantities z;
    EXPECT_TRUE(z.DesignFileRead(io::CBlock(L"SimDataExtractor")));
    EXPECT_TRUE(z.GetSolutionPointSets().empty());
}

TEST(BaseSimDataExtractor, DamagedPartsChangeNothing)
{
    // Each text is a well-formed block, so the parser accepts it and the refusal has to come from
    // DesignFileRead.
    const char* damaged[] = {
        // a sweep without values, a duplicate sweep, a bad unit
        "{ 'X'\n{ 'Sweeps'\n{ 'Sweep'\nName='w'\nSpecial=false\nType=1\nUnits=90\n} 'Sweep'\n"
        "} 'Sweeps'\n} 'X'\n",
        "{ 'X'\n{ 'Sweeps'\n{ 'Sweep'\nName='w'\nSpecial=false\nType=1\nUnits=90\nValues(1)\n"
        "} 'Sweep'\n{ 'Sweep'\nName='W'\nSpecial=true\nType=1\nUnits=90\nValues(1)\n} 'Sweep'\n"
        "} 'Sweeps'\n} 'X'\n",
        "{ 'X'\n{ 'Sweeps'\n{ 'Sweep'\nName='w'\nSpecial=false\nType=1\nUnits=-3\nValues(1)\n"
        "} 'Sweep'\n} 'Sweeps'\n} 'X'\n",
        // a point set without version, with a bad context, a bad sub-sweep value, a bad trace
        "{ 'X'\n{ 'PointSets'\n{ 'SolutionPointSet'\n} 'SolutionPointSet'\n} 'PointSets'\n"
        "} 'X'\n",
        "{ 'X'\n{ 'PointSets'\n{ 'SolutionPointSet'\nVersion=1\n{ 'SimValueContext'\n"
        "Context(1)\n} 'SimValueContext'\n} 'SolutionPointSet'\n} 'PointSets'\n} 'X'\n",
        "{ 'X'\n{ 'PointSets'\n{ 'SolutionPointSet'\nVersion=1\n{ 'SimValueContext'\n"
        "Context(1, 0, 2, 0, 1, 1)\n} 'SimValueContext'\n{ 'Subsweep'\nName='F'\nValues(1, 'x')\n"
        "} 'Subsweep'\n} 'SolutionPointSet'\n} 'PointSets'\n} 'X'\n",
        "{ 'X'\n{ 'PointSets'\n{ 'SolutionPointSet'\nVersion=1\n{ 'SimValueContext'\n"
        "Context(1, 0, 2, 0, 1, 1)\n} 'SimValueContext'\n{ 'SimValue'\nName='S'\n} 'SimValue'\n"
        "} 'SolutionPointSet'\n} 'PointSets'\n} 'X'\n",
    };
    for (const char* d : damaged) {
        KnownQuantities x;
        // The extractor starts with a sweep and a point set of its own, so a read that cleared the
        // old content before failing would show up.
        x.AddSweep(std::make_unique<Sweep>(AString(L"kept"), Units::kNoUnit));
        x.CreateSolutionPointSet(nullptr, 7, SimValueContext(3), {});
        io::CBlock before(L"X");
        x.DesignFileWrite(before);
        io::CBlock b;
        ASSERT_TRUE(io::ReadBlockText(d, b).ok) << d;
        EXPECT_FALSE(x.DesignFileRead(b)) << d;
        io::CBlock after(L"X");
        x.DesignFileWrite(after);
        // A failed read must be all or nothing. In the second text the first sweep over w is good
        // and only the duplicate is refused, so a reader that added sweeps as it went would leave
        // w behind here.
        EXPECT_EQ(after, before) << d;
    }
}

}  // namespace
