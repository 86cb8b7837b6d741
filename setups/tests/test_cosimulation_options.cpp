// The design's co-simulation options: their block, their netlist line, their copy, the
// command that applies an edited copy with undo and redo, and the design instance's
// command that edits them in their dialog.
#include <gtest/gtest.h>

#include "netlist/CircuitDataBlocks.h"
#include "module/OrvelSimDesign.h"
#include "module/OrvelSimDesignInstance.h"
#include "netlist/OrvelSimIPNetlist.h"
#include "platform/host/design/Desktop.h"
#include "platform/mfc/UiDriver.h"
#include "setups/CosimulationOptions.h"

#include <memory>

namespace {

// Uses EXPECT_TRUE because the fatal ASSERT forms can only be used in functions returning void. A
// text that does not parse is reported with the reader's message, and the test goes on with
// whatever was read.
io::CBlock Parse(const std::string& text)
{
    io::CBlock b;
    const io::CBlockReadResult r = io::ReadBlockText(text, b);
    EXPECT_TRUE(r.ok) << r.message;
    return b;
}

// Writes the design into a block named Design, the form that ReadItem takes in these tests, so the
// result can be read into another design or compared as text.
io::CBlock WriteDesign(COrvelSimDesign& d)
{
    io::CBlock b(L"Design");
    d.WriteItem(b, false, 0);
    return b;
}

AString Line(CCosimulationOptions& o)
{
    // Starts empty, so a call that writes nothing shows as an empty line.
    AString line;
    o.GetNetlistText(line);
    return line;
}

// Overrides as "name=value" texts, in order.
std::vector<AString> Overrides(const CAnalysisOptions& o)
{
    std::vector<AString> out;
    for (const auto& v : o.GetOverrides()) out.push_back(v->GetName() + L"=" + v->GetValueText());
    return out;
}

// Saved by the earlier form of the block: the overrides under their option names, a
// repeated name (ignoring case) replacing the value in its place, values of other kinds
// than the option's, a rename and an item beside "ModifiedOptions".
const char* const kDesign = R"(
{ 'Design'
  name='Amp'
  { 'CosimulationOptions'
    { 'ModifiedOptions'
      dc_abstol=1e-10
      hb_memoverspeed=true
      ts_intmethod='gear'
      dc_maxiter=400
      name='Renamed'
      DC_MAXITER=500
      gen_devclean=1
      osc_freq_swp_start=2000000000
      hb_maxiter='30'
      no_such_option=3
    } 'ModifiedOptions'
    Later=3
  } 'CosimulationOptions'
} 'Design'
)";

class CosimulationOptionsTest : public ::testing::Test {
protected:
    CosimulationOptionsTest() : project(L"P"), design(nullptr, &project, L"D", true) {}
    // Asks the design anew on each call, so a check made after a command, Undo or Redo reads the
    // options the design has at that moment.
    CCosimulationOptions& Options() { return *design.GetCosimulationOptions(); }

    // Must stay declared before the design, which is given its address: members are constructed in
    // this order and destroyed in reverse, so the project exists for as long as the design does.
    CProject project;
    COrvelSimDesign design;
};

}  // namespace

TEST_F(CosimulationOptionsTest, EarlierFormReadsAsTheSameTypedOverridesAndRoundTrips)
{
    design.ReadItem(Parse(kDesign), 0, nullptr);
    CCosimulationOptions& o = Options();
    EXPECT_EQ(o.GetName(), AString(L"Renamed"));
    // DC_MAXITER=500 replaces the 400 in the place and under the spelling of the first entry. The
    // int 1 becomes the bool gen_devclean, the text '30' becomes the int 30, no_such_option gives
    // no override, and the name item renames the options.
    EXPECT_EQ(Overrides(o), (std::vector<AString>{L"dc_abstol=1e-10", L"hb_memoverspeed=1", L"ts_intmethod=gear",
                                                   L"dc_maxiter=500", L"gen_devclean=1", L"osc_freq_swp_start=2000000000",
                                                   L"hb_maxiter=30"}))
        << Overrides(o).size();

    // The line carries the engine keys.
    const AString line = Line(o);
    // Position 0 pins the start of the line. The search text stops at the equals sign, so this
    // check does not depend on how a bool is written.
    EXPECT_EQ(line.find(L".OPTIONS dc.abstol=1e-10 hb.memory_over_speed="), 0u) << line.UTF8();
    EXPECT_NE(line.find(L" method=gear dc.max_newton_iterations=500 device_cleanup="), AString::npos) << line.UTF8();
    // The newline in the search text shows that the last override also ends its line.
    EXPECT_NE(line.find(L" hb.max_newton_iterations=30\n"), AString::npos) << line.UTF8();
    OrvelSimIPNetlist dialect(nullptr, nullptr, nullptr);
    // The netlister must give the same line for the design as the options give for themselves.
    EXPECT_EQ(dialect.GetDesignOptionsText(&design), line);

    const io::CBlock first = WriteDesign(design);
    const io::CBlockPtr cosim = first.FindBlock(L"CosimulationOptions");
    ASSERT_TRUE(cosim && first.Found());
    ASSERT_EQ(cosim->Size(), 2u);  // "ModifiedOptions", then the item kept as read
    EXPECT_EQ(cosim->ItemAt(0)->Name(), AString(L"ModifiedOptions"));
    EXPECT_EQ(cosim->ItemAt(1)->Name(), AString(L"Later"));

    // A second design reads what the first one wrote. Equal overrides and an equal second text
    // show that the written form is stable, even though the input was in the earlier form.
    COrvelSimDesign again(nullptr, &project, L"D", true);
    again.ReadItem(first, 0, nullptr);
    EXPECT_EQ(Overrides(*again.GetCosimulationOptions()), Overrides(o));
    EXPECT_EQ(io::WriteBlockText(WriteDesign(again)), io::WriteBlockText(first));
}

TEST_F(CosimulationOptionsTest, NoOverridesWriteAnEmptyBlockAndNoLine)
{
    // The design block has no CosimulationOptions inside, so the options keep their own default
    // name and do not take the design's name X.
    design.ReadItem(Parse("{ 'Design'\n name='X'\n} 'Design'\n"), 0, nullptr);
    CCosimulationOptions& o = Options();
    EXPECT_TRUE(o.GetOverrides().empty());
    EXPECT_EQ(o.GetName(), AString(L"CosimulationOptions"));
    EXPECT_EQ(o.GetType(), static_cast<int>(kAnalysisOptionsType));
    EXPECT_EQ(o.GetEditScriptCommand(), AString(L"EditCosimulationOptions"));
    EXPECT_EQ(o.GetAddScriptCommand(), AString(L"AddAnalysisOptions"));
    // Without overrides not even the word .OPTIONS is written.
    EXPECT_TRUE(Line(o).empty());

    const io::CBlock written = WriteDesign(design);
    const io::CBlockPtr cosim = written.FindBlock(L"CosimulationOptions");
    ASSERT_TRUE(cosim && written.Found());
    // The inner ModifiedOptions block is written even when there is nothing to put in it, so the
    // count is 1 and not 0.
    ASSERT_EQ(cosim->Size(), 1u);
    const io::CBlockPtr modified = cosim->FindBlock(L"ModifiedOptions");
    ASSERT_TRUE(modified && cosim->Found());
    EXPECT_TRUE(modified->Empty());

    // A block without "ModifiedOptions" reads as no overrides, also over earlier ones.
    ASSERT_TRUE(o.SetValue(L"dc_maxiter", 300));
    // The result is 0 here too: a missing inner block is not an error.
    EXPECT_EQ(o.ReadFromBlock(Parse("{ 'CosimulationOptions'\n} 'CosimulationOptions'\n")), 0);
    EXPECT_TRUE(o.GetOverrides().empty());
}

TEST_F(CosimulationOptionsTest, AnOverrideEqualToItsDefaultReadFromTheProjectIsWrittenAgain)
{
    // 200 is the table default of dc_maxiter. Reading it from a block stores it all the same, so a
    // value stated in the project still reaches the netlist line.
    EXPECT_EQ(Options().ReadFromBlock(Parse("{ 'CosimulationOptions'\n{ 'ModifiedOptions'\n"
                                            "dc_maxiter=200\n} 'ModifiedOptions'\n} 'CosimulationOptions'\n")),
              0);
    EXPECT_EQ(Line(Options()), AString(L".OPTIONS dc.max_newton_iterations=200\n"));
    // Set without force, a default is no override.
    CCosimulationOptions fresh(&design, true);
    // The call answers true although nothing is stored, so the line that follows is what shows the
    // difference from reading.
    EXPECT_TRUE(fresh.SetValue(L"dc_maxiter", 200));
    EXPECT_TRUE(Line(fresh).empty());
}

TEST_F(CosimulationOptionsTest, CloneAndAssignCopyOnlyFromCosimulationOptions)
{
    CCosimulationOptions& a = Options();
    ASSERT_TRUE(a.SetValue(L"gen_resmin", 0.0001));
    ASSERT_TRUE(a.SetValue(L"dc_maxiter", 400));

    std::unique_ptr<MUndoableObject> copy(a.Clone());
    // The unique_ptr keeps ownership of the clone; this pointer only gives access to the derived
    // type.
    auto* c = dynamic_cast<CCosimulationOptions*>(copy.get());
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(Overrides(*c), Overrides(a));
    EXPECT_EQ(c->GetName(), a.GetName());
    EXPECT_TRUE(c->RemoveOverride(L"DC_MAXITER"));
    EXPECT_EQ(a.GetOverrides().size(), 2u);  // the copy is independent
    // Assign takes over the whole list, removals included: the original had two overrides, the
    // edited copy has one, and so one is left.
    a.Assign(c);
    EXPECT_EQ(Overrides(a), (std::vector<AString>{L"gen_resmin=0.0001"}));

    // A plain options block, or another kind of block, assigns nothing.
    COrvelSimAnalysisOptions plain(&design);
    // The plain block gets an override and a name of its own, so that either would show up below
    // if Assign took anything from it.
    ASSERT_TRUE(plain.SetValue(L"dc_maxiter", 999));
    plain.SetName(L"Plain");
    a.Assign(&plain);
    CTemperatureData other(nullptr, true);
    a.Assign(&other);
    EXPECT_EQ(Overrides(a), (std::vector<AString>{L"gen_resmin=0.0001"}));
    EXPECT_EQ(a.GetName(), AString(L"CosimulationOptions"));
}

TEST_F(CosimulationOptionsTest, CommandAppliesTheCopyUndoesAndRedoesAndRecordsItsOverrides)
{
    IDesignInstance* instance = design.CreateDesignInstance(nullptr, nullptr, 0, 0);
    ASSERT_NE(instance, nullptr);
    ASSERT_TRUE(Options().SetValue(L"dc_maxiter", 400));
    // The edit is made on a clone, and the design's own options change only when the command runs.
    // The test deletes neither object: the clone is handed to the command, and the command to
    // ExecCommand.
    auto* copy = dynamic_cast<CCosimulationOptions*>(Options().Clone());
    ASSERT_TRUE(copy->SetValue(L"ts_abstol", 1e-8));
    ASSERT_TRUE(copy->RemoveOverride(L"dc_maxiter"));
    ASSERT_TRUE(design.ExecCommand(new CCosimulationOptionsCmd(instance, copy)));
    EXPECT_EQ(Line(Options()), AString(L".OPTIONS tran.abstol=1e-08\n"));
    EXPECT_EQ(design.GetCommandProcessor().GetUndoText(), AString(L"Edit Cosimulation Options"));

    // The recorded command carries the overrides, so that a script can replay the edit.
    const auto& record = design.GetCommandProcessor().GetScriptRecord();
    ASSERT_FALSE(record.empty());
    EXPECT_EQ(record.back().command, AString(L"EditCosimulationOptions"));
    ASSERT_EQ(record.back().arguments.size(), 1u);
    io::CBlock argument;
    ASSERT_TRUE(record.back().arguments[0].ExportVariant(argument));
    const std::string text = io::WriteBlockText(argument);
    EXPECT_NE(text.find("{ 'ModifiedOptions'"), std::string::npos) << text;
    EXPECT_NE(text.find("ts_abstol=1e-08"), std::string::npos) << text;
    // The record holds the resulting overrides and not the steps of the edit, so the removed
    // dc_maxiter does not appear in it at all.
    EXPECT_EQ(text.find("dc_maxiter"), std::string::npos) << text;
    // Read back, the argument gives the edited overrides; items kept from the project stay.
    CCosimulationOptions replay(&design, true);
    ASSERT_EQ(replay.ReadFromBlock(Parse("{ 'CosimulationOptions'\n Later=3\n} 'CosimulationOptions'\n")), 0);
    ASSERT_TRUE(replay.SetFromScriptArgs(record.back().arguments[0]));
    EXPECT_EQ(Overrides(replay), (std::vector<AString>{L"ts_abstol=1e-08"}));
    ASSERT_EQ(replay.GetKeptItems().size(), 1u);
    EXPECT_EQ(replay.GetKeptItems()[0]->Name(), AString(L"Later"));

    ASSERT_TRUE(design.Undo());
    // Undo brings back the complete earlier list: the added ts_abstol goes and the removed
    // dc_maxiter returns with its 400.
    EXPECT_EQ(Overrides(Options()), (std::vector<AString>{L"dc_maxiter=400"}));
    ASSERT_TRUE(design.Redo());
    EXPECT_EQ(Overrides(Options()), (std::vector<AString>{L"ts_abstol=1e-08"}));

    // A command on an instance of a design without co-simulation options does nothing.
    CCosimulationOptionsCmd none(nullptr, new CCosimulationOptions(&design, true));
    EXPECT_FALSE(none.DoIt());
}

TEST_F(CosimulationOptionsTest, DesignCommandEditsThroughTheDialogOnOkOnly)
{
    auto* instance = dynamic_cast<COrvelSimDesignInstance*>(design.CreateDesignInstance(nullptr, nullptr, 0, 0));
    ASSERT_NE(instance, nullptr);
    COrvelSimDesignInstanceCmdTarget& target = *instance->GetProductCmdTarget();
    // The later checks compare with this count, so they do not depend on what creating the
    // instance may have added.
    const size_t before = design.GetCommandProcessor().GetUndoCount();
    {
        CScriptedUiDriver driver;  // no script: the dialog is cancelled
        // Declared after the driver and so destroyed before it. The braces end both before the
        // next block sets up its own driver.
        CScopedUiDriver scope(&driver);
        ASSERT_TRUE(target.DoCommand(COrvelSimDesignInstanceCmdTarget::kCosimulationOptions));
        ASSERT_EQ(driver.Records().size(), 1u);
        EXPECT_EQ(driver.Records()[0].title, AString(L"Cosimulation Options"));
    }
    // A cancelled dialog must leave no undo entry as well as no override.
    EXPECT_EQ(design.GetCommandProcessor().GetUndoCount(), before);
    EXPECT_TRUE(Options().GetOverrides().empty());
    {
        CScriptedUiDriver driver;
        // Types 1e-8 into control 2071, which the netlist line below shows to be the field for
        // ts_abstol, and then clicks button 1, the standard id IDOK.
        ASSERT_TRUE(driver.AddScript(AString(L"text 2071=1e-8; click 1")));
        CScopedUiDriver scope(&driver);
        ASSERT_TRUE(target.DoCommand(COrvelSimDesignInstanceCmdTarget::kCosimulationOptions));
        ASSERT_EQ(driver.Records().size(), 1u);
        EXPECT_EQ(driver.Records()[0].result, IDOK);
    }
    // The whole dialog edit counts as one undo entry, so the single Undo below is enough to take
    // it back.
    EXPECT_EQ(design.GetCommandProcessor().GetUndoCount(), before + 1);
    EXPECT_EQ(Line(Options()), AString(L".OPTIONS tran.abstol=1e-08\n"));
    ASSERT_TRUE(design.Undo());
    EXPECT_TRUE(Options().GetOverrides().empty());
}
