/*
 * Checks trace components, the traces built from them and the point sets that traces belong to.
 * Creating a trace on a point set enters it in the set's list, and destroying it takes it out
 * again. The block tests write a trace, read it into another one and compare the written blocks,
 * since equal blocks show that nothing was lost or half changed. The last tests destroy sets,
 * extractors and traces in different orders, because either side may go first.
 */
#include <gtest/gtest.h>

#include <memory>

#include "platform/host/report/PointSet.h"
#include "platform/host/report/SimDataExtractor.h"
#include "platform/host/report/Trace.h"
#include "platform/host/report/tests/report_fixture.h"

namespace {

using reptest::CycleTrace;
using reptest::KnownQuantities;

TraceComponent Free(const wchar_t* name, int function = 0) { return TraceComponent(name, 0, function, false, Units::kNoUnit); }

// A point set that counts its deletions.
struct CountedPointSet : SolutionPointSet {
    // The set refers to the caller's counter, so the counter must outlive it. Being outside the
    // set, it can still be read once the set is gone.
    explicit CountedPointSet(int& deleted) : SolutionPointSet(nullptr, 1, SimValueContext(3)), deleted_(deleted) {}
    ~CountedPointSet() override { ++deleted_; }
    int& deleted_;
};

// Block text: a block of the given items (one per line).
std::string Blk(const std::string& name, const std::string& items)
{
    // The items must end with a line break, because the closing line follows them directly. The
    // result ends with one too, so blocks can be nested as items.
    return "{ '" + name + "'\n" + items + "} '" + name + "'\n";
}
// A name alone is enough for a component to be read.
std::string Comp(const std::string& name) { return Blk("TraceComponent", "Name='" + name + "'\n"); }

io::CBlock Parse(const std::string& text)
{
    io::CBlock block;
    // Text that does not parse fails the test here, so the malformed blocks used below are sound
    // as text and wrong only in what they hold.
    EXPECT_TRUE(io::ReadBlockText(text, block).ok) << text;
    return block;
}

int CountItems(const io::CBlock& block, const wchar_t* name)
{
    int n = 0;
    // The comparison adds 1 or 0, so this counts the items of that name, whatever their case.
    for (auto it = block.begin(); it != block.end(); ++it) n += io::CBlock::Item(it)->Name().EqualsNoCase(name);
    return n;
}

TEST(TraceComponent, FieldsCloneAndBlock)
{
    TraceComponent c(L"V(out)", 4, 17, true, Units::kVolt);
    std::unique_ptr<TraceComponent> copy = c.Clone();
    c.SetQuantityName(L"V(in)");
    EXPECT_EQ(copy->GetQuantityName(), AString(L"V(out)"));
    EXPECT_EQ(copy->GetPage(), 4);
    EXPECT_EQ(copy->GetFunctionID(), 17);
    EXPECT_TRUE(copy->GetFlag());
    EXPECT_EQ(copy->GetUnitType(), Units::kVolt);
    EXPECT_FALSE(copy->IsSameAs(c));
    // Two components are the same when their names differ only in case, but a different function,
    // as in the next check, makes them different.
    EXPECT_TRUE(copy->IsSameAs(TraceComponent(L"v(OUT)", 4, 17, true, Units::kVolt)));
    EXPECT_FALSE(copy->IsSameAs(TraceComponent(L"V(out)", 4, 26, true, Units::kVolt)));

    io::CBlock b(L"TraceComponent");
    copy->Write(b);
    AString error;
    std::unique_ptr<TraceComponent> back = TraceComponent::Read(b, error);
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->IsSameAs(*copy));

    // A component over a point set's value: the clone copies the value and keeps the set.
    SolutionPointSet set(nullptr, 1, SimValueContext(3));
    TraceComponent* bound = set.AddTrace(std::make_unique<SimValue>(L"S(1,1)", true));
    std::unique_ptr<TraceComponent> boundCopy = bound->Clone();
    // The clone has a value object of its own, yet it still answers with domain 3, which it takes
    // from the context of the set.
    EXPECT_NE(boundCopy->GetSimValue(), bound->GetSimValue());
    EXPECT_EQ(boundCopy->GetQuantityName(), AString(L"S(1,1)"));
    EXPECT_EQ(boundCopy->GetSimValueContext().GetDomainID(), 3);

    // In turn: no name, an empty name, a page that is no number, and a flag that is no truth
    // value.
    for (const char* items : {"Page=1\n", "Name=''\n", "Name='a'\nPage='x'\n", "Name='a'\nFlag=7\n"}) {
        const std::string text = Blk("TraceComponent", items);
        io::CBlock bad = Parse(text);
        // Without this, the message of the previous case could satisfy the check on the error
        // text.
        error.clear();
        EXPECT_FALSE(TraceComponent::Read(bad, error)) << text;
        EXPECT_FALSE(error.IsEmpty()) << text;
    }
}

TEST(Trace, PointSetListsNamesAndFindsItsTraces)
{
    SolutionPointSet set(nullptr, 1, SimValueContext(3));
    TraceComponent f = Free(L"F"), s = Free(L"S(1,1)"), v = Free(L"V(out)");
    // A trace is named after its y quantity. Names are unique within a point set, so the second
    // and third trace on S(1,1) get _2 and _3, and the 3D trace takes part in the same count.
    Trace2D a(&set, f, s);
    Trace2D b(&set, f, s);
    Trace3D c(&set, f, s, v);
    EXPECT_EQ(a.GetName(), AString(L"S(1,1)"));
    EXPECT_EQ(b.GetName(), AString(L"S(1,1)_2"));
    EXPECT_EQ(c.GetName(), AString(L"S(1,1)_3"));
    EXPECT_FALSE(a.Is3D());
    EXPECT_TRUE(c.Is3D());
    EXPECT_EQ(c.GetZComponent()->GetQuantityName(), AString(L"V(out)"));
    EXPECT_EQ(a.GetZComponent(), nullptr);
    // The trace holds copies bound to its point set.
    EXPECT_NE(a.GetXComponent(), &f);
    EXPECT_EQ(a.GetXComponent()->GetPointSet(), &set);

    // Traces a and b have equal components; the one created first is found.
    EXPECT_EQ(set.FindTrace2D(f, s), &a);
    // The axes are compared in their places, so exchanging x and y finds nothing.
    EXPECT_EQ(set.FindTrace2D(s, f), nullptr);
    EXPECT_EQ(set.FindTrace2D(f, Free(L"S(1,1)", 26)), nullptr);
    EXPECT_EQ(set.FindTrace3D(f, s, v), &c);
    EXPECT_EQ(set.FindTrace3D(f, s, f), nullptr);
    std::vector<Trace*> traces;
    set.GetAvailableTraces(traces);
    // The list keeps the order of creation.
    EXPECT_EQ(traces, (std::vector<Trace*>{&a, &b, &c}));

    EXPECT_FALSE(a.IsDirty());
    a.MarkItDirty();
    EXPECT_TRUE(a.IsDirty());
    // Starting an update clears the dirty mark, adds one to the count and remembers the message
    // number.
    a.BeginPostprocessingUpdate(7);
    EXPECT_FALSE(a.IsDirty());
    EXPECT_EQ(a.GetUpdateCount(), 1);
    EXPECT_EQ(a.GetLastUpdateMessage(), 7);
}

TEST(Trace, BlockRoundTripKeepsUnknownItems)
{
    SolutionPointSet set(nullptr, 1, SimValueContext(2));
    // The z component has a page, a flag and a unit that differ from the defaults, so losing one
    // of them on the way shows in the comparison below.
    Trace3D t(&set, Free(L"F"), Free(L"S(1,1)", 3), TraceComponent(L"Pin", 2, 0, true, Units::kVolt));
    t.SetReuse(true);
    t.MarkItDirty();
    t.SetExtendedTraceInfo({5, 2, 64, FloatValue(1e-9, Units::kNanoSec)});
    // The trace knows none of these items: a function, a named value and a nested block, one of
    // each form. Writing into this block must leave them in place.
    io::CBlock stored = Parse(Blk("Trace", "Color(255, 0, 0)\nStyle='dash'\n" + Blk("Marker", "Size=3\n")));
    ASSERT_TRUE(t.Write(stored));

    // A second point set, so that the name S(1,1) is free there and can be taken over without a
    // number.
    SolutionPointSet other(nullptr, 1, SimValueContext(2));
    Trace3D back(&other, Free(L"a"), Free(L"b"), Free(L"c"));
    EXPECT_EQ(back.Read(stored), Trace::kReadOk);
    EXPECT_EQ(back.GetName(), t.GetName());
    EXPECT_TRUE(back.GetReuse());
    EXPECT_TRUE(back.IsDirty());
    ASSERT_NE(back.GetExtendedTraceInfo(), nullptr);
    EXPECT_EQ(*back.GetExtendedTraceInfo(), *t.GetExtendedTraceInfo());
    EXPECT_TRUE(back.GetZComponent()->IsSameAs(*t.GetZComponent()));
    EXPECT_EQ(back.GetZComponent()->GetPointSet(), &other);
    // This block starts empty, so the colour, style and marker can only come from what the trace
    // kept when it was read.
    io::CBlock again(L"Trace");
    ASSERT_TRUE(back.Write(again));
    // Known items first, then the unknown ones in their order: the same items.
    io::CBlock first(L"Trace");
    t.Write(first);
    for (auto it = stored.begin(); it != stored.end(); ++it) {
        const AString& name = io::CBlock::Item(it)->Name();
        EXPECT_EQ(CountItems(again, name.c_str()), CountItems(stored, name.c_str())) << name.UTF8();
    }
    io::CBlock third(L"Trace");
    Trace3D thrice(nullptr, Free(L"a"), Free(L"b"), Free(L"c"));
    ASSERT_EQ(thrice.Read(again), Trace::kReadOk);
    thrice.Write(third);
    // Writing puts the items into a settled order, so a second round trip must give an equal
    // block, order included.
    EXPECT_EQ(third, again);
}

TEST(Trace, MalformedBlocksLeaveTheTraceUnchanged)
{
    Trace2D t(nullptr, Free(L"F"), Free(L"S(1,1)"));
    t.SetExtendedTraceInfo({1, 0, 3, FloatValue()});
    // The trace as it is before the bad blocks; each case is compared with it.
    io::CBlock good(L"Trace");
    t.Write(good);
    const std::string ab = Comp("a") + Comp("b");
    // Each case parses as text and breaks one rule. The components must be exactly two for a 2D
    // trace, the extended info must have the right count and types, and the name must be a named
    // value, not a function.
    for (const std::string& items : std::vector<std::string>{
             "Name='x'\n" + Comp("a"),                             // one component of two
             "Name='x'\n" + ab + Comp("c"),                        // three
             "Name='x'\n" + Comp("a") + Blk("TraceComponent", "Page=1\n"),  // a component without name
             "Name='x'\n" + ab + "ExtTraceInfo(1, 2)\n",         // short
             "Name='x'\n" + ab + "ExtTraceInfo(1, 2, 3, 1, -5)\n",  // no such unit
             "Name='x'\n" + ab + "ExtTraceInfo(1, 2, 3, 'x', 90)\n",
             "Name='x'\n" + ab + "ExtTraceInfo(1, 2, 3, 1, 90, 4)\n",
             "Name='x'\nDirty='maybe'\n" + ab,
             "Name('x')\n" + ab,
         }) {
        const std::string text = Blk("Trace", items);
        io::CBlock bad = Parse(text);
        EXPECT_EQ(t.Read(bad), Trace::kReadFailed) << text;
        io::CBlock now(L"Trace");
        // Writing the whole trace again shows that a failed read applied nothing, not even the
        // items that came before the bad one.
        t.Write(now);
        EXPECT_EQ(now, good) << text;
    }
    // No name: the rest is taken and the read says so.
    io::CBlock unnamed = Parse(Blk("Trace", ab));
    // A missing name is milder than a malformed item: the components are replaced and the old name
    // stays. The extended info is dropped, since the block has none.
    EXPECT_EQ(t.Read(unnamed), Trace::kReadIncomplete);
    EXPECT_EQ(t.GetYComponent()->GetQuantityName(), AString(L"b"));
    EXPECT_EQ(t.GetName(), AString(L"S(1,1)"));
    EXPECT_EQ(t.GetExtendedTraceInfo(), nullptr);
}

TEST(Trace, ProductTraceReadsAndWritesAroundTheBase)
{
    SolutionPointSet set(nullptr, 1, SimValueContext(1));
    CycleTrace t(&set, Free(L"Time"), Free(L"V(out)"));
    t.cycles = 4;
    io::CBlock b(L"Trace");
    ASSERT_TRUE(t.Write(b));
    EXPECT_EQ(CountItems(b, L"HarmonicCycles"), 1);

    CycleTrace back(&set, Free(L"a"), Free(L"b"));
    EXPECT_EQ(back.Read(b), Trace::kReadOk);
    // The default of the new trace is overwritten by the stored 4, while the base read its
    // components from the same block.
    EXPECT_EQ(back.cycles, 4);
    EXPECT_EQ(back.GetYComponent()->GetQuantityName(), AString(L"V(out)"));
    // The product's own item is neither kept nor written twice by the base.
    io::CBlock again(L"Trace");
    ASSERT_TRUE(back.Write(again));
    EXPECT_EQ(CountItems(again, L"HarmonicCycles"), 1);
    EXPECT_EQ(again, b);

    // A failing base write: the override sees it and adds nothing.
    io::CBlock failing(L"Trace");
    // The block is marked as failed before the write, which makes the base write answer false.
    failing.SetError();
    EXPECT_FALSE(t.Write(failing));
    EXPECT_EQ(CountItems(failing, L"HarmonicCycles"), 0);
    // The base's read result is answered whatever the product's own part finds.
    io::CBlock noCycles = Parse(Blk("Trace", Comp("a") + Comp("b")));
    // This block has neither a name nor cycles. The missing name makes the read incomplete, and
    // the missing cycles leave the earlier 4 alone.
    EXPECT_EQ(back.Read(noCycles), Trace::kReadIncomplete);
    EXPECT_EQ(back.cycles, 4);
}

TEST(Trace, PointSetIsFreedWithItsLastTrace)
{
    int deleted = 0;
    // The traces own this set together, so the plain pointer is good only while one of them lives.
    SolutionPointSet* set = SolutionPointSet::OwnedByTraces(std::make_unique<CountedPointSet>(deleted));
    auto a = std::make_unique<Trace2D>(set, Free(L"F"), Free(L"S(1,1)"));
    auto b = std::make_unique<Trace3D>(set, Free(L"F"), Free(L"S(1,1)"), Free(L"w"));
    a.reset();
    EXPECT_EQ(deleted, 0);
    std::vector<Trace*> left;
    // The set still stands because of b, and a has already left its list.
    set->GetAvailableTraces(left);
    EXPECT_EQ(left, std::vector<Trace*>{b.get()});
    // The set goes with b, so the pointer must not be used after this line.
    b.reset();
    EXPECT_EQ(deleted, 1);

    // An extractor's point set leaves the extractor with its last trace.
    KnownQuantities x;
    // Equal arguments still give two separate sets. Only the first one gets a trace.
    SolutionPointSet* own = x.CreateSolutionPointSet(nullptr, 1, SimValueContext(3), {});
    SolutionPointSet* kept = x.CreateSolutionPointSet(nullptr, 1, SimValueContext(3), {});
    EXPECT_EQ(own->GetDataExtractor(), &x);
    {
        Trace2D t(own, Free(L"F"), Free(L"S(1,1)"));
        // Made current on purpose, so that the check below can see the extractor forget the set
        // when it is freed.
        x.ActivatePointSet(own);
    }
    ASSERT_EQ(x.GetSolutionPointSets().size(), 1u);
    // A set that never had a trace is not freed by this rule and stays with the extractor.
    EXPECT_EQ(x.GetSolutionPointSets()[0].get(), kept);
    EXPECT_EQ(x.GetCurrentSolutionPointSet(), nullptr);
}

TEST(Trace, TracesOutliveTheirSolution)
{
    // Held by a pointer so that it can be destroyed while the traces still exist.
    auto x = std::make_unique<KnownQuantities>();
    SolutionPointSet* set = x->CreateSolutionPointSet(nullptr, 1, SimValueContext(3), {});
    x->CreateTraceComponent(set, L"S(1,1)");
    Trace2D a(set, *set->GetTraces()[0], Free(L"V(out)"));
    auto b = std::make_unique<Trace2D>(set, Free(L"F"), Free(L"V(out)"));
    x.reset();  // the solution goes first: its point sets let go of the traces
    EXPECT_EQ(a.GetSolutionPointSet(), nullptr);
    EXPECT_EQ(a.GetXComponent()->GetPointSet(), nullptr);
    // The domain is still known although the set is gone, so the component must have kept the
    // context for itself.
    EXPECT_EQ(a.GetXComponent()->GetSimValueContext().GetDomainID(), 3);
    // Destroying a trace whose set is already gone must work without reaching for the set.
    b.reset();
    io::CBlock block(L"Trace");
    EXPECT_TRUE(a.Write(block));
}

}  // namespace
