// A setup's piece of netlist: option lines, statement, ".alter" sections and ".print"
// statement, where the piece goes in the netlist, the sweep texts and the noise outputs.
#include <gtest/gtest.h>

#include <set>

#include "engine/OrvelSimSolutionMgr.h"
#include "engine/OrvelSimulationSetup.h"
#include "module/OrvelSimDesign.h"
#include "setups/OrvelSimSetupMgr.h"
#include "netlist/BasicProductNetlist.h"
#include "netlist/OrvelSimIPNetlist.h"
#include "platform/host/core/Assert.h"
#include "platform/host/design/Project.h"
#include "setups/AlterDataBlock.h"
#include "setups/OrvelSimAnalysisOptions.h"
#include "setups/OrvelSimSetup.h"
#include "setups/tests/SetupsTestDesktop.h"

namespace {

// A host-side setup whose print and noise names the test chooses.
class FakeHostSetup : public OrvelSimulationSetup {
public:
    // Built without a solution manager, as the setups under test reach it directly through
    // GetSimulationSetup.
    FakeHostSetup() : OrvelSimulationSetup(nullptr, AString(L"S")) {}
    // `all` is reported beside the names: when it is true the print statement writes one wildcard
    // for the voltages.
    bool CollectVoltagePrintNames(QuantitySet& names, bool& all, bool) override
    {
        all = allVoltages;
        return Add(names, voltages);
    }
    bool CollectCurrentPrintNames(QuantitySet& names, bool) override { return Add(names, currents); }
    bool CollectNamedOutputPrintNames(QuantitySet& names, bool) override { return Add(names, named); }
    bool CollectNoiseOutputNames(QuantitySet& names, bool) override { return Add(names, noise); }
    // Each name stands for itself (report and result name alike).
    static bool Add(QuantitySet& target, const std::set<AString>& names)
    {
        for (const AString& name : names) target.emplace(name, name);
        return true;
    }

    std::set<AString> voltages, currents, named, noise;
    // False by default, so a test that fills `voltages` gets them written one by one.
    bool allVoltages = false;
};

// A kind that writes a one-line statement and its sweeps, then the base composition.
class StatementSetup : public COrvelSimSetup {
public:
    using COrvelSimSetup::COrvelSimSetup;
    // This kind cannot be copied, so it does not suit tests of commands that clone a block.
    MUndoableObject* Clone() override { return nullptr; }
    void Assign(MUndoableObject*) override {}
    // Leaves its last line open after the plus sign. A sweep section continues that line, and
    // without one the base class's text follows directly, which explains the bare plus in the
    // expected texts.
    void GetNetlistText(AString& text) override
    {
        text += L".TRAN 1n\n+";
        GetSweepText(text);
        COrvelSimSetup::GetNetlistText(text);
    }
    AString GetNetlistKeyword() override { return AString(L".TRAN"); }
    int GetAnalysisKind() override { return kind; }
    bool IsDCBiasRun() override { return dcBias; }
    bool CreateSimulationSetup() override { return true; }
    // Returns the address of a member, which lives as long as the setup and must not be deleted.
    // Null stands for a setup without a host side, which gets no print statement.
    OrvelSimulationSetup* GetSimulationSetup() override { return withHost ? &host : nullptr; }
    void OnDataBlockCommand(BrevixCommand*) override {}
    // Answers for the custom noise outputs and gives an empty text for every other filter.
    AString GetNoiseFilterText(int which) override { return which == kCustomNoiseOutputs ? customNoise : AString(); }

    FakeHostSetup host;
    bool withHost = true;
    // When set, the print statement is made from the filter text instead of the host's names.
    bool dcBias = false;
    int kind = kAnalysisTRAN;
    AString customNoise;
};

// Supplies the parameter keyword, which lets the load-pull lines be built without a product
// netlist.
class FakeNetlist : public BasicProductNetlist {
public:
    FakeNetlist() : BasicProductNetlist(nullptr) {}
    AString GetParameterKeyword() override { return AString(L".param"); }
};

// Works on one design whose manager gets its blocks by attaching, without commands or undo steps.
// Most tests set up the fake, have it write its piece and compare the whole text, line breaks
// included.
class SetupNetlistTest : public SetupsDesktopTest {
protected:
    SetupNetlistTest() : design(nullptr, &project, L"D", true) {}
    COrvelSimSetupMgr& Setups() { return *design.GetSetupMgr(); }
    StatementSetup* AddSetup()
    {
        auto* setup = new StatementSetup(&design, &Setups());
        // From here the manager holds the setup. A test that deletes one itself must detach it
        // first.
        Setups().AttachDataBlock(setup);
        // Setups added one after another share this name; a test that looks one up by name sets
        // its own.
        setup->SetName(L"S");
        return setup;
    }
    // Inserts into a netlist of one element and an end line, checks that both are intact and
    // returns what came between them.
    AString Piece(StatementSetup& setup)
    {
        AString netlist(L"R1 a b 50\n.end\n");
        setup.InsertIntoNetlist(netlist);
        const AString head(L"R1 a b 50\n");
        EXPECT_TRUE(netlist.StartsWith(head));
        EXPECT_TRUE(netlist.EndsWith(AString(L".end\n")));
        // 5 is the length of the end line with its line break, and the head is 10 characters long.
        // For a text of 26 characters the piece is the 11 in the middle.
        return netlist.Mid(head.GetLength(), netlist.GetLength() - head.GetLength() - 5);
    }

    CProject project{L"P"};
    COrvelSimDesign design;
};

TEST_F(SetupNetlistTest, PieceIsStatementEmptyLineAndPrintStatement)
{
    StatementSetup* setup = AddSetup();
    EXPECT_EQ(Piece(*setup), AString(L".TRAN 1n\n+\n"));
    setup->host.named = {AString(L"out2"), AString(L"out1")};
    // The names come out sorted, although out2 is given first. The first line break closes the
    // plus line, and the second belongs to the print statement, which makes the empty line.
    EXPECT_EQ(Piece(*setup), AString(L".TRAN 1n\n+\n\n.print TRAN out1 out2 \n"));
    // `named` is still filled here: without a host setup there is nobody to ask for it, so the
    // statement is left out.
    setup->withHost = false;
    EXPECT_EQ(Piece(*setup), AString(L".TRAN 1n\n+\n"));
}

TEST_F(SetupNetlistTest, OptionLinesAdditionalOptionsAndAlterSections)
{
    StatementSetup* setup = AddSetup();
    auto* options = new COrvelSimAnalysisOptions(&design);
    options->SetName(L"Opts");
    Setups().AttachDataBlock(options);
    ASSERT_TRUE(options->SetValue(L"gen_resmin", 0.0001));
    // The expected lines are taken from the option block itself, so this test checks where they go
    // and not how they are written. The fatal check below ensures there is something to find.
    AString optionLines;
    options->GetOptionsText(optionLines, setup->GetOptionGroup());
    ASSERT_FALSE(optionLines.IsEmpty());

    auto* alter = new CAlterDataBlock(&design, &Setups());
    Setups().AttachDataBlock(alter);
    alter->SetName(L"Alt");
    alter->SetAlterations({{AString(L"hot"), AString(L".temp 85")}, {AString(L"cold"), AString(L".temp -40")}});

    // Both references differ in case from the names of their blocks and must still find them.
    setup->SetOptionName(L"OPTS");
    setup->SetAlterBlockName(L"alt");
    setup->SetAdditionalOptions(L"reltol=1e-4");
    // The order is fixed: lines of the option set, additional options, statement, alter sections
    // in the order given. The alter text follows the plus sign directly because the fake's
    // statement ends there without a line break.
    EXPECT_EQ(Piece(*setup), optionLines + L".OPTIONS reltol=1e-4\n.TRAN 1n\n+.alter hot\n.temp 85\n.alter cold\n.temp -40\n\n");

    // A name of another kind of block gives no lines; a leading period is kept as it stands;
    // a line break cannot start a line of its own.
    setup->SetOptionName(L"Alt");
    // Both names exist in the manager but belong to the other kind of block, so a search by name
    // alone would pick up the wrong lines.
    setup->SetAlterBlockName(L"Opts");
    const struct {
        const wchar_t* additional;
        const wchar_t* line;
    } cases[] = {
        {L".temp 25", L".temp 25\n"},
        {L"reltol=1e-4\n.include x", L".OPTIONS reltol=1e-4 .include x\n"},
        {L"", L""},
    };
    // The same setup is used throughout, so each text has to replace the one before it. The second
    // case ends up on a single line, its line break turned into a space.
    for (const auto& c : cases) {
        setup->SetAdditionalOptions(c.additional);
        EXPECT_EQ(Piece(*setup), AString(c.line) + L".TRAN 1n\n+\n") << AString(c.additional).UTF8();
    }
}

TEST_F(SetupNetlistTest, PieceGoesBeforeTheLastEndOrAtTheEndWithoutOne)
{
    StatementSetup* setup = AddSetup();
    // Holds two near misses: .ends merely begins like the end line, and the first .end is followed
    // by more text. The piece must go before the last one.
    AString netlist(L".subckt x\n.ends\n.end\nR1 a b 1\n.end\n");
    setup->InsertIntoNetlist(netlist);
    EXPECT_EQ(netlist, AString(L".subckt x\n.ends\n.end\nR1 a b 1\n.TRAN 1n\n+\n.end\n"));
    AString open(L"R1 a b 1\n.END\n");
    setup->InsertIntoNetlist(open);
    // The end line is looked for as spelled in lower case, so this text counts as having none and
    // the piece is appended after it.
    EXPECT_EQ(open, AString(L"R1 a b 1\n.END\n.TRAN 1n\n+\n"));
}

TEST_F(SetupNetlistTest, HostSetupFindsItsSetupAndBuildsTheRunNetlist)
{
    StatementSetup* setup = AddSetup();
    setup->SetName(L"Tran1");
    // Without a host side there is no print statement, which keeps the expected text to the bare
    // statement.
    setup->withHost = false;
    ASSERT_NE(design.GetSolutionMgr(), nullptr);
    // Finds its setup by name through the solution manager, and TRAN1 has to match Tran1.
    OrvelSimulationSetup host(design.GetSolutionMgr(), AString(L"TRAN1"));
    EXPECT_EQ(host.GetSimSetup(), setup);
    AString text(L"R1 a b 1\n.end\n");
    host.InsertIntoNetlist(text);
    EXPECT_EQ(text, AString(L"R1 a b 1\n.TRAN 1n\n+\n.end\n"));
    // A browse text given already is shown as it is.
    const AString given = text;
    EXPECT_EQ(host.BuildSetupNetlistText(nullptr, text), text.GetLength());
    EXPECT_EQ(text, given);
    AString none;
    // With no text given and null as the first argument nothing is built, and the length returned
    // is 0.
    EXPECT_EQ(host.BuildSetupNetlistText(nullptr, none), 0);
    OrvelSimulationSetup other(design.GetSolutionMgr(), AString(L"Other"));
    // A name that no block bears gives null.
    EXPECT_EQ(other.GetSimSetup(), nullptr);
}

TEST_F(SetupNetlistTest, SweepSectionForms)
{
    // A range by step keeps its order, while LINC and DEC put the number of points before the
    // limits: LINC 1 2 11 becomes LIN 11 1 2. Loose values become POI with their count first.
    // Multiplier letters and units are worked out to plain numbers, and a variable starting with $
    // gets an underscore in front.
    const struct {
        const wchar_t* variable;
        const wchar_t* sweep;
        const wchar_t* line;
    } cases[] = {
        {L"x", L"LIN 0 1 0.5", L"+ x 0 1 0.5\n"},
        {L"$len", L"LIN 0 1 0.5", L"+ _$len 0 1 0.5\n"},
        {L"x", L"LINC 1 2 11", L"+ x LIN 11 1 2\n"},
        {L"x", L"DEC 1k 1M 10", L"+ x DEC 10 1000 1000000\n"},
        {L"x", L"1 2 5", L"+ x POI 3 1 2 5\n"},
        {L"x", L"7", L"+ x POI 1 7\n"},
        {L"t", L"LIN 0cel 50cel 25cel", L"+ t 0 50 25\n"},
    };
    for (const auto& c : cases) {
        // A new setup for each case, because definitions add up on a setup and the text would then
        // hold several lines.
        StatementSetup* setup = AddSetup();
        setup->AddSweepDefinition(new SweepDefinition(c.variable, c.sweep));
        AString text;
        setup->GetSweepText(text);
        EXPECT_EQ(text, AString(L" SWEEP \n") + c.line) << text.UTF8();
    }
}

TEST_F(SetupNetlistTest, RangeInAnOffsetUnitIsWrittenAsPointsInCelsius)
{
    StatementSetup* setup = AddSetup();
    // A step in this unit is a difference, not a temperature: 9 Fahrenheit degrees are 5 Celsius
    // degrees. The points 32, 41 and 50 become 0, 5 and 10, while converting the step like a
    // temperature would give about -12.8.
    setup->AddSweepDefinition(new SweepDefinition(L"t", L"LIN 32fah 50fah 9fah"));
    AString text;
    setup->GetSweepText(text);
    ASSERT_TRUE(text.StartsWith(AString(L" SWEEP \n+ t  POI 3 "))) << text.UTF8();
    std::vector<AString> values;
    text.Mid(20).Trim().TokenizeString(AString(L" "), values);
    ASSERT_EQ(values.size(), 3u);
    const double expected[] = {0, 5, 10};
    for (size_t i = 0; i < 3; ++i) {
        // Starts at a value outside the expected ones, so a number that was not read cannot pass
        // the comparison.
        double value = -1;
        ASSERT_TRUE(values[i].IsNumber(value));
        // The conversion between the scales can leave rounding errors, so the values are compared
        // with a tolerance.
        EXPECT_NEAR(value, expected[i], 1e-9);
    }
}

TEST_F(SetupNetlistTest, SweepsWithoutPointsGiveNoLine)
{
    StatementSetup* setup = AddSetup();
    AString text;
    setup->GetSweepText(text);
    EXPECT_TRUE(text.IsEmpty());
    // A range with limits but no step yields no points. The SWEEP heading must then be missing
    // too, as it would introduce nothing.
    setup->AddSweepDefinition(new SweepDefinition(L"x", L"LIN 0 1"));
    setup->GetSweepText(text);
    EXPECT_TRUE(text.IsEmpty());
    // Records failed assertions so that the test can look for them below.
    brv::ScopedAssertCapture asserts;
    // The second value refers to a variable that does not exist, so the list cannot be evaluated.
    // The first sweep is still on the setup and still adds nothing.
    setup->AddSweepDefinition(new SweepDefinition(L"y", L"1 nosuchvar"));
    setup->GetSweepText(text);
    EXPECT_TRUE(text.IsEmpty());
    EXPECT_TRUE(asserts.Has("the_sweep"));
    EXPECT_EQ(Messages().CountById(24001, 24000), 1u);
}

TEST_F(SetupNetlistTest, PrintStatementNamesAndForms)
{
    // Several kinds share a print name: the LNA kind prints as AC, and the noise, PXF and envelope
    // kinds print as HB.
    const struct {
        int kind;
        const wchar_t* name;
    } kinds[] = {{kAnalysisLNA, L"AC"}, {kAnalysisTVNoise, L"HB"}, {kAnalysisPXF, L"HB"},
                 {kAnalysisEnvelope, L"HB"}, {kAnalysisHB, L"HB"}, {kAnalysisDC, L"DC"}};
    StatementSetup* setup = AddSetup();
    // Stands for every voltage, so the names are not listed and a single quoted wildcard is
    // written.
    setup->host.allVoltages = true;
    for (const auto& k : kinds) {
        setup->kind = k.kind;
        AString text;
        setup->GetPrintStatement(text);
        EXPECT_EQ(text, AString(L"\n.print ") + k.name + L" \"V(*)\" \n");
    }

    setup->kind = kAnalysisAC;
    setup->host.allVoltages = false;
    setup->host.voltages = {AString(L"V(b)"), AString(L"V(a)")};
    // Ib(R1) gets no entry of its own in the result, and R9, which has no parentheses to split at,
    // sets off the assertion checked below and is left out.
    setup->host.currents = {AString(L"I(R1)"), AString(L"Ib(R1)"), AString(L"I(Q2)"), AString(L"R9")};
    setup->host.named = {AString(L"gain")};
    brv::ScopedAssertCapture asserts;
    AString text;
    setup->GetPrintStatement(text);
    // The groups come in a fixed order, voltages, currents, named outputs, with the names sorted
    // inside each group.
    EXPECT_EQ(text, AString(L"\n.print AC V(a) V(b) I(Q2) I(R1) gain \n"));
    EXPECT_TRUE(asserts.Has("tokens.size() > 1"));

    setup->dcBias = true;
    // The filter text takes the place of the whole list, so none of the names still set on the
    // host appears in the statement.
    setup->SetFilterText(L"V(x)");
    // The statement is added to the text passed in, so the earlier result has to go first.
    text.Empty();
    setup->GetPrintStatement(text);
    EXPECT_EQ(text, AString(L"\n.print AC V(x)\n"));
}

TEST_F(SetupNetlistTest, NoiseOutputList)
{
    StatementSetup* setup = AddSetup();
    AString text;
    setup->GetNoiseOutputList(text);
    EXPECT_TRUE(text.IsEmpty());
    // Includes one current in two spellings and a name without parentheses.
    setup->host.noise = {AString(L"V(n1)"), AString(L"i(R1)"), AString(L"I(R1)"), AString(L"plain")};
    setup->customNoise = L"a  b";
    setup->GetNoiseOutputList(text);
    // The two spellings of the current give one entry and plain gives none. The custom outputs
    // follow the host's, and the double space between a and b yields no empty entry.
    EXPECT_EQ(text, AString(L"i(R1),V(n1),a,b"));
}

TEST_F(SetupNetlistTest, ToneTextsAndLoadPullParameters)
{
    // Written out in full without multiplier or exponent. Temperatures come out in Celsius, so 300
    // kelvin less 273.15 gives 26.85.
    EXPECT_EQ(COrvelSimSetup::ToneToNetlistText(L"1GHz"), AString(L"1000000000"));
    EXPECT_EQ(COrvelSimSetup::ToneToNetlistText(L"25cel"), AString(L"25"));
    EXPECT_EQ(COrvelSimSetup::ToneToNetlistText(L"300kel"), AString(L"26.85"));
    EXPECT_EQ(COrvelSimSetup::ToneToNetlistText(L"0.1"), AString(L"0.1"));

    StatementSetup* setup = AddSetup();
    FakeNetlist netlist;
    // The settings are off by default, and a setup without them contributes no parameter lines.
    EXPECT_TRUE(setup->GetLoadPullParameterText(&netlist).IsEmpty());
    OrvelSimLoadPullSettings settings;
    settings.SetEnabled(true);
    setup->SetLoadPullSettings(settings);
    EXPECT_EQ(setup->GetLoadPullParameterText(&netlist), AString(L".param ZRho=1\n.param ZAng=0\n"));
    settings.SetGammaRealImag(true);
    // Passed to the setup again after the change, so the test does not depend on whether the setup
    // keeps a copy.
    setup->SetLoadPullSettings(settings);
    // The same default point in the other form: magnitude 1 at angle 0 is real part 1 and
    // imaginary part 0.
    EXPECT_EQ(setup->GetLoadPullParameterText(&netlist), AString(L".param ZReal=1\n.param ZImag=0\n"));

    // The product's netlist made for the setup ends its header with these lines.
    OrvelSimIPNetlist product(nullptr, nullptr, nullptr);
    // Asked before a setup is given, so the lines found afterwards must come from the setup.
    EXPECT_FALSE(product.GetHeader(nullptr).Contains(AString(L"ZReal")));
    product.SetAnalysisSetup(setup);
    EXPECT_TRUE(product.GetHeader(nullptr).EndsWith(AString(L".param ZReal=1\n.param ZImag=0\n")));
}

}  // namespace

// Names the statement writes, a sweep's variable and a custom noise output, that hold a line
// break or another control character keep the setup's piece out of the netlist: the error
// names the design, the setup, the name and why; ordinary names are written as before. An
// empty netlist text (one that was not built) takes no piece either.
TEST_F(SetupNetlistTest, NamesThatWouldEndTheStatementAreRefused)
{
    // Besides the usual line ends this holds the Unicode next line, line separator and paragraph
    // separator, and the escape character as a control character that breaks no line.
    const wchar_t* const breaks[] = {L"\n", L"\r", L"\r\n", L"\u0085", L"\u2028", L"\u2029", L"\x1b"};
    for (const wchar_t* brk : breaks) {
        for (bool sweep : {true, false}) {
            StatementSetup* setup = AddSetup();
            // If the break were written as it is, the second half would stand on a line of its own
            // and be read as a statement.
            const AString name = AString(L"x") + brk + L".include evil";
            if (sweep)
                setup->AddSweepDefinition(new SweepDefinition(name, L"LIN 0 1 0.5"));
            else
                setup->customNoise = L"V(out) " + name;
            const AString error = setup->GetStatementError();
            // Found at position 0, so the error begins with the design and the setup.
            EXPECT_EQ(error.find(AString(L"Design 'D', setup 'S': the ") +
                                 (sweep ? L"sweep variable 'x" : L"custom noise output 'x")),
                      0u)
                << error.UTF8();
            EXPECT_NE(error.find(L"' cannot be written into the statement: it holds a line break"), AString::npos);
            // The name is quoted in the error, but its line break must not be, or the message
            // itself would fall apart into lines.
            EXPECT_EQ(error.find(L'\n'), AString::npos) << error.UTF8();
            AString netlist(L"R1 a b 50\n.end\n");
            EXPECT_FALSE(setup->InsertIntoNetlist(netlist));
            // A refusal leaves the netlist as it was, with nothing half written.
            EXPECT_EQ(netlist, AString(L"R1 a b 50\n.end\n"));
            // Detaching comes first, as the manager would otherwise keep a pointer to a deleted
            // setup. The test owns the setup from then on and drops its sweep definitions before
            // deleting it.
            Setups().DetachDataBlock(setup);
            setup->DeleteSweepDefinitions();
            delete setup;
        }
    }
    StatementSetup* setup = AddSetup();
    setup->AddSweepDefinition(new SweepDefinition(L"$len", L"LIN 0 1 0.5"));
    // The fake's statement does not write noise outputs, so this name matters to the error check
    // and does not appear in the expected piece.
    setup->customNoise = L"V(out)  i(R1)";
    EXPECT_TRUE(setup->GetStatementError().IsEmpty()) << setup->GetStatementError().UTF8();
    EXPECT_EQ(Piece(*setup), AString(L".TRAN 1n\n+ SWEEP \n+ _$len 0 1 0.5\n\n"));
    AString empty;
    EXPECT_FALSE(setup->InsertIntoNetlist(empty));
    EXPECT_TRUE(empty.IsEmpty());
}
