// The design's co-simulation options: their block, their netlist line and their copy.
#include <gtest/gtest.h>

#include "module/CircuitDataBlocks.h"
#include "module/CosimulationOptions.h"
#include "module/OrvelSimDesign.h"
#include "netlist/OrvelSimIPNetlist.h"

namespace {

// The parse check does not stop the test: on bad text the failure shows the reader's message, and
// the caller still gets whatever the block holds.
io::CBlock Parse(const std::string& text)
{
    io::CBlock b;
    const io::CBlockReadResult r = io::ReadBlockText(text, b);
    EXPECT_TRUE(r.ok) << r.message;
    return b;
}

io::CBlock WriteDesign(COrvelSimDesign& d)
{
    io::CBlock b(L"Design");
    d.WriteItem(b, false, 0);
    return b;
}

// The inner block has six items but yields four overrides: 'name' becomes the object's name, and
// DC_MAXITER=500 falls on the earlier dc_maxiter. 'Later' stands outside 'ModifiedOptions' and has
// to come through a read and a write unchanged.
const char* const kDesign = R"(
$begin 'Design'
  name='Amp'
  $begin 'CosimulationOptions'
    $begin 'ModifiedOptions'
      dc_abstol=1e-10
      hb_memoverspeed=true
      ts_intmethod='gear'
      dc_maxiter=400
      name='Renamed'
      DC_MAXITER=500
    $end 'ModifiedOptions'
    Later=3
  $end 'CosimulationOptions'
$end 'Design'
)";

}  // namespace

TEST(CosimulationOptions, DesignReadsWritesAndKeepsItsOptions)
{
    CProject project(L"P");
    COrvelSimDesign d(nullptr, &project, L"D", true);
    d.ReadItem(Parse(kDesign), 0, nullptr);
    CCosimulationOptions* o = d.GetCosimulationOptions();
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->GetName(), AString(L"Renamed"));
    // A repeated name (ignoring case) replaces the value in its place.
    ASSERT_EQ(o->GetOverrides().size(), 4u);
    int maxiter = 0;
    // The lookup uses a third spelling, so it passes only if case is ignored both when reading and
    // when finding.
    ASSERT_NE(o->FindOverride(L"Dc_MaxIter"), nullptr);
    EXPECT_TRUE(o->FindOverride(L"Dc_MaxIter")->Value().Query(maxiter));
    EXPECT_EQ(maxiter, 500);

    AString line;
    o->GetNetlistText(line);
    // The line follows the order of first appearance: true is written as 1, 'gear' loses its
    // quotes, and 500 stands where 400 was read.
    EXPECT_EQ(line, AString(L".OPTIONS dc_abstol=1e-10 hb_memoverspeed=1 ts_intmethod=gear dc_maxiter=500\n"));
    OrvelSimIPNetlist dialect(nullptr, nullptr, nullptr);
    // The netlister has to give the same text as the options object, so the two ways to the line
    // cannot drift apart.
    EXPECT_EQ(dialect.GetDesignOptionsText(&d), line);

    const io::CBlock first = WriteDesign(d);
    const io::CBlockPtr cosim = first.FindBlock(L"CosimulationOptions");
    ASSERT_TRUE(cosim && first.Found());
    ASSERT_EQ(cosim->Size(), 2u);  // "ModifiedOptions", then the item kept as read
    EXPECT_EQ(cosim->ItemAt(0)->Name(), AString(L"ModifiedOptions"));
    EXPECT_EQ(cosim->ItemAt(1)->Name(), AString(L"Later"));

    COrvelSimDesign again(nullptr, &project, L"D", true);
    again.ReadItem(first, 0, nullptr);
    // Texts are compared after a second read and write: what the first write produced must survive
    // being read by a fresh design.
    EXPECT_EQ(io::WriteBlockText(WriteDesign(again)), io::WriteBlockText(first));
}

TEST(CosimulationOptions, MissingBlockGivesDefaultsAndAnEmptyBlockIsWritten)
{
    CProject project(L"P");
    COrvelSimDesign d(nullptr, &project, L"D", true);
    // The design block is valid but has no co-simulation block, so the options object must exist
    // with its default name and no overrides.
    d.ReadItem(Parse("$begin 'Design'\n name='X'\n$end 'Design'\n"), 0, nullptr);
    CCosimulationOptions* o = d.GetCosimulationOptions();
    ASSERT_NE(o, nullptr);
    EXPECT_TRUE(o->GetOverrides().empty());
    EXPECT_EQ(o->GetName(), AString(L"CosimulationOptions"));
    EXPECT_EQ(o->GetType(), static_cast<int>(kAnalysisOptionsType));
    AString line;
    o->GetNetlistText(line);
    // With no overrides there is no line at all, not a bare ".OPTIONS" without settings.
    EXPECT_TRUE(line.empty());

    const io::CBlock written = WriteDesign(d);
    const io::CBlockPtr cosim = written.FindBlock(L"CosimulationOptions");
    ASSERT_TRUE(cosim && written.Found());
    ASSERT_EQ(cosim->Size(), 1u);
    const io::CBlockPtr modified = cosim->FindBlock(L"ModifiedOptions");
    ASSERT_TRUE(modified && cosim->Found());
    // The inner block is written even when it holds nothing, which is why the outer one counts one
    // item.
    EXPECT_TRUE(modified->Empty());
    // A block without "ModifiedOptions" reads as no overrides.
    EXPECT_EQ(o->ReadFromBlock(Parse("$begin 'CosimulationOptions'\n$end 'CosimulationOptions'\n")), 0);
    EXPECT_TRUE(o->GetOverrides().empty());
}

TEST(CosimulationOptions, CloneAssignAndOverrideEdits)
{
    CCosimulationOptions a(nullptr, true);
    a.SetOverride(L"gen_resmin", io::CBlock_value(0.0001));
    a.SetOverride(L"dc_maxiter", io::CBlock_value(400));
    a.SetOverride(L"GEN_RESMIN", io::CBlock_value(0.5));  // same place, new value
    ASSERT_EQ(a.GetOverrides().size(), 2u);
    EXPECT_EQ(a.GetOverrides()[0].Name(), AString(L"gen_resmin"));
    // Removing a name that was never set reports false and leaves the two overrides in place.
    EXPECT_FALSE(a.RemoveOverride(L"none"));

    std::unique_ptr<MUndoableObject> copy(a.Clone());
    auto* c = dynamic_cast<CCosimulationOptions*>(copy.get());
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->GetOverrides(), a.GetOverrides());
    EXPECT_TRUE(c->RemoveOverride(L"DC_MAXITER"));
    EXPECT_EQ(a.GetOverrides().size(), 2u);  // the copy is independent
    // The copy lost dc_maxiter above, so assigning it back replaces the two overrides with its one
    // instead of merging them.
    a.Assign(c);
    EXPECT_EQ(a.GetOverrides().size(), 1u);

    // Another kind of block assigns nothing.
    CTemperatureData other(nullptr, true);
    a.Assign(&other);
    EXPECT_EQ(a.GetOverrides().size(), 1u);
}
