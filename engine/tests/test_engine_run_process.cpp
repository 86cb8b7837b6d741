// The product's runs on the stand-in engine process: job scripts that complete, fail, damage
// their results, post error records, are stopped or die, driven by the host's run driver;
// and the engine found through its registration, or located by the user when it is not.
#include "engine/tests/EngineRunProcessFixture.h"

#include "module/ModuleDesktop.h"
#include "platform/host/core/StringTable.h"
#include "platform/win/CodePage.h"
#include "platform/win/ComError.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>

namespace {

using namespace run_test;
using namespace std::chrono_literals;

}  // namespace

TEST_F(EngineRunProcessTest, JobScriptsEndTheRunAsTheTableSays)
{
    Register();
    struct Case {
        const char* what;
        std::string script;
        RunStatusType status;
        bool placed;
        size_t updates;
        int loads;  // the first report's load: 1 reads the results, -1 none
        size_t unreadable;  // the run's messages that its result file cannot be read (24002)
    };
    const Case cases[] = {
        {"completes", std::string("progress 0.5 \"Solving\"\nmessage warning 5 \"careful\"\n") + kResult + "done 0\n",
         kRunStatusSucceeded, true, 1, 1, 0},
        {"fails", std::string(kResult) + "done 2\n", kRunStatusFailed, false, 0, -1, 0},
        // A job that says it succeeded but leaves a cut result file fails: nothing is put in place.
        {"damaged results", std::string(kResult) + "truncate 40\ndone 0\n", kRunStatusFailed, false, 0, -1, 1},
        {"no results", "progress 0.5\ndone 0\n", kRunStatusFailed, false, 0, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        updates.clear();
        desktop.GetMessageHandler()->Clear();
        host->PrepareRunVariations(instance->GetCurrentVariationKey());
        fs::remove(Native(NetlistPath() + L".sdf"));
        // A result file an earlier run left is no result of this one.
        std::ofstream(Native(NetlistPath() + L"_temp.sdf")) << "results of an earlier run";
        const int opened = Opened(L"Updating reports...");
        EXPECT_EQ(Run(c.script), c.status);
        EXPECT_EQ(Finished().analysisDoneCalls, 1);
        EXPECT_EQ(Read(NetlistPath()), "* amp\n.end\n");
        EXPECT_EQ(LongFileName(NetlistPath() + L".sdf").Exists(), c.placed);
        if (c.placed) {
            EXPECT_EQ(Read(NetlistPath() + L".sdf"), Read(NetlistPath() + L"_temp.sdf"));
        }
        EXPECT_EQ(desktop.GetMessageHandler()->CountById(24002), c.unreadable);
        EXPECT_EQ(updates.size(), c.updates);
        EXPECT_EQ(Opened(L"Updating reports...") - opened, static_cast<int>(c.updates));
        if (c.loads >= 0) {
            OrvelBaseSolution* solution = host->GetSolution();
            OrvelSolutionVariation* variation =
                solution->GetVariation(instance->GetCurrentVariationKey(), solution->GetVersionID());
            ASSERT_NE(variation, nullptr);
            EXPECT_EQ(variation->GetResultFileName().FilePath(), NetlistPath() + L".sdf");
            EXPECT_EQ(variation->GetSolutionData() != nullptr, c.loads == 1);
            EXPECT_EQ(desktop.GetMessageHandler()->CountById(24002), 0u);
        }
    }
}

TEST_F(EngineRunProcessTest, EngineMessagesAndProgressAreShownWithTheirRun)
{
    Register();
    EXPECT_EQ(Run(std::string("progress 0.5 \"Solving\"\nmessage warning 5 \"careful\"\nerror 4 double:2.5 \"Port1\"\n") +
                  kResult + "done 0\n"),
              kRunStatusFailed);  // the engine's error record fails the run
    const std::vector<DesktopMessage> shown = Shown();
    auto find = [&](auto&& match) {
        for (const DesktopMessage& m : shown)
            if (match(m.GetMessage())) return &m;
        return static_cast<const DesktopMessage*>(nullptr);
    };
    const DesktopMessage* careful = find([](const BrevixMessage& m) { return m.GetText1() == AString(L"careful"); });
    ASSERT_NE(careful, nullptr);
    EXPECT_EQ(careful->GetMessage().GetSeverity(), BrevixMessage::kWarning);
    EXPECT_EQ(careful->GetMessage().GetIndex(), 5);
    EXPECT_EQ(careful->GetContext().GetProject(), &project);
    EXPECT_EQ(careful->GetContext().GetDesignInstance(), static_cast<IDesignEditorInstance*>(instance));
    // The error record through the engine's error-code table: number 4 of library 7000.
    const DesktopMessage* record = find([](const BrevixMessage& m) { return m.GetId() == 7000; });
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->GetMessage().GetSeverity(), BrevixMessage::kError);
    EXPECT_EQ(record->GetMessage().GetIndex(), 4);
    EXPECT_EQ(record->GetContext().GetProject(), &project);
    bool progressShown = false;
    for (const AString& line : display.GetLines()) progressShown = progressShown || line.Contains(AString(L"0.500 Solving"));
    EXPECT_TRUE(progressShown);
}

TEST_F(EngineRunProcessTest, StoppedAndLostJobsEndOnce)
{
    Register();
    EXPECT_EQ(Run("progress 0.1\nmessage error 9 \"last words\"\ncrash\n"), kRunStatusFailed);
    EXPECT_EQ(Finished().analysisDoneCalls, 1);
    bool lastWords = false;
    size_t engineErrors = 0;
    for (const DesktopMessage& m : Shown()) {
        lastWords = lastWords || m.GetMessage().GetText1() == AString(L"last words");
        engineErrors += m.GetMessage().GetIndex() == 24536;
    }
    EXPECT_TRUE(lastWords) << "what the engine said before it went is shown";
    EXPECT_EQ(engineErrors, 1u);

    display.RequestCancelAtUpdate(display.GetUpdateCount() + 2);
    EXPECT_EQ(Run("progress 0.1\nwait 20000\nafter-stop done 0\n"), kRunStatusStopped);
    EXPECT_EQ(Finished().analysisDoneCalls, 1) << "a done call after the stop changes nothing";
    EXPECT_FALSE(LongFileName(NetlistPath() + L".sdf").Exists());
    EXPECT_TRUE(updates.empty());
}

TEST_F(EngineRunProcessTest, AnEngineThatIsNotRegisteredIsOfferedOnce)
{
    // No: one offer, one error with the text of string 34403, no engine.
    ASSERT_EQ(GetDesktop(), static_cast<IDesktop*>(&desktop));
    desktop.SetNonInteractive(false);
    desktop.QueueMessageBoxAnswer(IDNO);
    auto run = MakeRun(false);
    bool flag = false;
    EXPECT_EQ(run->CreateEngine(nullptr, flag), nullptr);
    EXPECT_TRUE(flag);
    ASSERT_EQ(desktop.GetAskedBoxes().size(), 1u);
    EXPECT_EQ(desktop.GetAskedBoxes()[0].text, LoadStringById(34402));
    ASSERT_EQ(Posted(24536).size(), 1u);
    EXPECT_EQ(Posted(24536)[0].GetArguments(), std::vector<AString>{LoadStringById(34403)});
    EXPECT_EQ(Posted(24536)[0].GetSeverity(), BrevixMessage::kError);
    // Again: the error, no second offer.
    EXPECT_EQ(run->CreateEngine(nullptr, flag), nullptr);
    EXPECT_EQ(desktop.GetAskedBoxes().size(), 1u);
    EXPECT_EQ(Posted(24536).size(), 2u);
    // Non-interactive: no offer, the error all the same.
    COrvelEngineRun::ResetLocationOffer();
    desktop.SetNonInteractive(true);
    EXPECT_EQ(run->CreateEngine(nullptr, flag), nullptr);
    EXPECT_EQ(desktop.GetAskedBoxes().size(), 1u);
    EXPECT_EQ(Posted(24536).size(), 3u);
}

TEST_F(EngineRunProcessTest, TheEngineTheUserLocatesRegistersItself)
{
    // Its path holds blanks and quotes: it is one argument, no shell reads it.
    const fs::path folder = dir / "my engine's \"folder\"";
    fs::create_directories(folder);
    const fs::path link = folder / "tarvic engine.exe";
    fs::create_symlink(TARVIC_ENGINE_PATH, link);
    auto run = MakeRun(false);
    IUnknown* made = CreateLocating(*run, link);
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(Posted(24536).empty());
    ASSERT_EQ(user.Records().size(), 1u);
    EXPECT_EQ(user.Records()[0].result, IDOK);
    run->SetEngine(made);
    EXPECT_TRUE(win::com::IsProxy(made) && win::com::IsConnected(made)) << "the engine process answers";
    run.reset();
    // Registered: the next creation needs no offer.
    auto next = MakeRun(false);
    bool flag = false;
    IUnknown* again = next->CreateEngine(nullptr, flag);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(desktop.GetAskedBoxes().size(), 1u);
    again->Release();
}

TEST_F(EngineRunProcessTest, AChosenFileThatNeverEndsIsEndedAfterTheBound)
{
    const fs::path hang = dir / "hang.exe";
    std::ofstream(hang) << "#!/bin/sh\nexec sleep 30\n";
    fs::permissions(hang, fs::perms::owner_all);
    COrvelEngineRun::SetRegistrationLimit(300ms);
    auto run = MakeRun(false);
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(CreateLocating(*run, hang), nullptr);
    EXPECT_LT(std::chrono::steady_clock::now() - started, 10s);
    EXPECT_EQ(Posted(24536).size(), 1u);
}
