// The codes of the design's data-block factory against the blocks it does not make by
// code: a stored load-pull tuner is read by its block name, and a stored setup whose code
// is an oscillator kind reads as that kind.
#include <gtest/gtest.h>

#include "module/CSDataBlockMgr.h"
#include "module/OrvelSimDesign.h"
#include "netlist/PortTunerBlock.h"
#include "platform/host/design/Project.h"
#include "setups/OrvelSimAnalysisOptions.h"
#include "setups/OrvelSimSetupMgr.h"
#include "setups/OscResonantFrequencySetup.h"
#include "setups/OscillatorNtoneSetup.h"
#include "setups/OscillatorSetup.h"

#include <memory>
#include <string>

namespace {

io::CBlock Parse(const std::string& text)
{
    io::CBlock b;
    const io::CBlockReadResult r = io::ReadBlockText(text, b);
    EXPECT_TRUE(r.ok) << r.message;
    return b;
}

std::string Saved(COrvelSimDesign& d)
{
    io::CBlock b(L"Design");
    EXPECT_TRUE(d.WriteItem(b, false, 0));
    return io::WriteBlockText(b);
}

const char* const kTunerProject = R"(
{ 'Design'
  name='Amp'
  { 'ControlBlocks'
    { 'loadpulltunerblock'
      Name='T1'
      LoadPullTunerDatas(2, '1.5', 'a b', '7')
    } 'loadpulltunerblock'
    { 'temperatureblock'
      name='Room'
      temperaturedata(0, '25cel')
    } 'temperatureblock'
    { 'LOADPULLTUNERBLOCK'
      Name='T2'
      LoadPullTunerDatas(0)
    } 'LOADPULLTUNERBLOCK'
  } 'ControlBlocks'
} 'Design'
)";

}  // namespace

TEST(FactoryCodes, TheTunerIsNoFactoryBlockButStoredTunersStillRoundTrip)
{
    CProject project(L"P");
    COrvelSimDesign d(nullptr, &project, L"Amp", true);
    // No code of the factory makes a tuner, its own code included.
    for (int code = -1; code <= 30; ++code) {
        std::unique_ptr<CDataBlock> made(d.CreateDataBlock(code));
        EXPECT_EQ(dynamic_cast<CIPortLPT*>(made.get()), nullptr) << code;
    }
    EXPECT_EQ(d.CreateDataBlock(kLoadPullTunerType), nullptr);

    ASSERT_EQ(d.ReadItem(Parse(kTunerProject), 0, nullptr), 1);  // no "SolutionManager": 1
    std::vector<CIPortLPT*> tuners;
    for (CDataBlock* b : d.GetDataBlocks())
        if (auto* t = dynamic_cast<CIPortLPT*>(b)) tuners.push_back(t);
    ASSERT_EQ(tuners.size(), 2u);
    EXPECT_EQ(tuners[0]->GetName(), AString(L"T1"));
    EXPECT_EQ(tuners[0]->GetKind(), 2);
    EXPECT_EQ(tuners[0]->GetValues().size(), 3u);
    EXPECT_EQ(tuners[0]->GetType(), kLoadPullTunerType);
    EXPECT_EQ(tuners[0]->GetOwnerDesign(), &d);
    EXPECT_EQ(tuners[1]->GetName(), AString(L"T2"));

    // Saved, reopened and saved again: the same text, the tuners under their block name.
    const std::string first = Saved(d);
    EXPECT_NE(first.find("{ 'loadpulltunerblock'"), std::string::npos) << first;
    EXPECT_NE(first.find("LoadPullTunerDatas(2, '1.5', 'a b', '7')"), std::string::npos) << first;
    EXPECT_EQ(first.find("LOADPULLTUNERBLOCK"), std::string::npos) << first;
    COrvelSimDesign again(nullptr, &project, L"Amp", true);
    again.ReadItem(Parse(first), 0, nullptr);
    EXPECT_EQ(Saved(again), first);
}

// Stored before code 23 was the N-tone oscillator's, a setup of that code read as a tuner
// among the setups; now it reads as the oscillator it is.
TEST(FactoryCodes, OscillatorCodesMakeTheOscillatorSetups)
{
    CProject project(L"P");
    COrvelSimDesign d(nullptr, &project, L"Amp", true);
    std::unique_ptr<CDataBlock> one(d.CreateDataBlock(21)), ntone(d.CreateDataBlock(23)), search(d.CreateDataBlock(24));
    EXPECT_NE(dynamic_cast<COscillatorSetup*>(one.get()), nullptr);
    EXPECT_NE(dynamic_cast<COscillatorNtoneSetup*>(ntone.get()), nullptr);
    EXPECT_NE(dynamic_cast<COscResonantFrequencySetup*>(search.get()), nullptr);
    EXPECT_EQ(ntone->GetOwnerDesign(), &d);

    d.ReadItem(Parse("{ 'Design'\n { 'SimSetups'\n  { 'SimSetup'\n   DataBlockID=23\n   Name='N'\n"
                     "   OscillatorNtoneData(1, 0, false, 1)\n   OscMaxkValues('F1', '5')\n   OscTonesValues('2GHz')\n"
                     "  } 'SimSetup'\n } 'SimSetups'\n} 'Design'\n"),
               0, nullptr);
    ASSERT_EQ(d.GetSetupMgr()->GetDataBlocks().size(), 1u);
    auto* read = dynamic_cast<COscillatorNtoneSetup*>(d.GetSetupMgr()->GetDataBlocks().front());
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->GetTones(), std::vector<AString>{AString(L"2GHz")});
}

// One project with a setup of each oscillator kind and the options block they name: every
// setup's netlist piece is the same after the project is saved and reopened.
TEST(FactoryCodes, OscillatorNetlistsSurviveSaveAndReopen)
{
    CProject project(L"P");
    COrvelSimDesign d(nullptr, &project, L"Amp", true);
    COrvelSimSetupMgr& setups = *d.GetSetupMgr();
    auto* options = static_cast<COrvelSimAnalysisOptions*>(d.CreateDataBlock(kAnalysisOptionsType));
    options->SetName(L"Opts");
    setups.AttachDataBlock(options);
    ASSERT_TRUE(options->SetValue(L"osc_initial_guess", CString("freq_sweep")));
    ASSERT_TRUE(options->SetValue(L"hb_maxiter", 30));

    auto* one = static_cast<COscillatorSetup*>(d.CreateDataBlock(21));
    one->SetName(L"Osc");
    one->SetNoise(true);
    one->AddSweepDefinition(new SweepDefinition(L"FNoi", L"LIN 1kHz 10kHz 1kHz"));
    auto* ntone = static_cast<COscillatorNtoneSetup*>(d.CreateDataBlock(23));
    ntone->SetName(L"Two");
    ntone->SetMaxkMap({{L"F1", L"5"}});
    ntone->SetTones({AString(L"1GHz")});
    auto* search = static_cast<COscResonantFrequencySetup*>(d.CreateDataBlock(24));
    search->SetName(L"Search");
    for (COrvelSimSetup* s : std::initializer_list<COrvelSimSetup*>{one, ntone, search}) {
        s->SetOptionName(L"Opts");
        setups.AttachDataBlock(s);
    }
    const auto netlists = [](COrvelSimDesign& design) {
        std::string text;
        for (CDataBlock* b : design.GetSetupMgr()->GetDataBlocks())
            if (auto* s = dynamic_cast<COrvelSimSetup*>(b); s && b->GetType() != kAnalysisOptionsType) {
                AString piece(L".end\n");
                s->InsertIntoNetlist(piece);
                text += b->GetName().UTF8() + ":" + piece.UTF8();
            }
        return text;
    };
    const std::string before = netlists(d);
    EXPECT_NE(before.find("Search:.OPTIONS hb.max_newton_iterations=30\n.OPTIONS osc.initial_guess=freq_sweep\n\n"
                          ".OPTIONS osc.initial_guess=freq_sweep osc.initial_guess.freq_sweep.start=1000000000"),
              std::string::npos)
        << before;
    EXPECT_NE(before.find("Two:.OPTIONS hb.max_newton_iterations=30\n.OPTIONS osc.initial_guess=freq_sweep\n"
                          ".OSC\n+ MAXK=[5]\n+ TONES=[1000000000]\n"),
              std::string::npos)
        << before;
    EXPECT_TRUE(one->UsesFrequencySweepInitialGuess());

    const std::string saved = Saved(d);
    COrvelSimDesign again(nullptr, &project, L"Amp", true);
    again.ReadItem(Parse(saved), 0, nullptr);
    EXPECT_EQ(again.GetSetupMgr()->GetDataBlocks().size(), 4u);
    EXPECT_EQ(netlists(again), before);
    EXPECT_EQ(Saved(again), saved);
}
