// Test support for runs of the product: a product design with one linear network analysis
// and its instance in a project that has a file (so the design has its results and temp
// folders), the product factory initialised with the test's desktop, a recording engine
// double, a recording co-simulation master and the reports' hand-over recorded.
#pragma once

#include <gtest/gtest.h>

#include "engine/OrvelEngineInterfaces.h"
#include "engine/OrvelEngineMgr.h"
#include "engine/OrvelEngineRun.h"
#include "engine/OrvelSimSolutionMgr.h"
#include "engine/OrvelSimulationSetup.h"
#include "engine/OrvelSolution.h"
#include "engine/OrvelSolutionVariation.h"
#include "module/OrvelSimDesign.h"
#include "module/OrvelSimDesignInstance.h"
#include "module/OrvelSimFactory.h"
#include "module/OrvelsimApp.h"
#include "module/tests/ProductDesignHelpers.h"
#include "platform/host/core/Assert.h"
#include "platform/host/core/LongFileName.h"
#include "platform/host/core/MessageWindow.h"
#include "platform/host/design/Desktop.h"
#include "platform/host/design/Project.h"
#include "platform/host/solution/DesignDerivedDataManager.h"
#include "platform/host/ui/ProgressMonitor.h"
#include "platform/win/ComBridge.h"
#include "resultfile/testsupport/sdf_samples.h"
#include "soldata/tests/smallsig_fixture.h"
#include "setups/LNASetup.h"
#include "setups/OrvelSimSetupMgr.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace run_test {

namespace fs = std::filesystem;

// An engine that records what the run asks of it and answers as told.
class RecordingEngine : public win::com::RefCounted<IOrvelEngine> {
public:
    HRESULT EngineSlot3() override { return E_NOTIMPL; }
    HRESULT EngineSlot4() override { return E_NOTIMPL; }
    HRESULT EngineSlot5() override { return E_NOTIMPL; }
    HRESULT EngineSlot6() override { return E_NOTIMPL; }
    HRESULT EngineSlot10() override { return E_NOTIMPL; }
    HRESULT StartJob(IOrvelProgressInterface* p, IOrvelSolutionInterface* s, BSTR netlist, BSTR project, BSTR results,
                     LONG* job) override
    {
        progress = p;
        solution = s;
        starts.push_back({Text(netlist), Text(project), Text(results)});
        if (job) *job = jobId;
        return startResult;
    }
    HRESULT StopJob(LONG job, LONG zero) override
    {
        stops.push_back({job, zero});
        return S_OK;
    }
    HRESULT GetJobDone(LONG, LONG* done) override
    {
        if (done) *done = jobDone;
        return doneResult;
    }
    LONG CosimForward(LONG value) override
    {
        forwarded.push_back(value);
        return value * 2;
    }
    static std::wstring Text(BSTR s) { return s ? std::wstring(s, SysStringLen(s)) : std::wstring(); }

    struct Start {
        std::wstring netlist, project, results;
    };
    std::vector<Start> starts;
    std::vector<std::pair<LONG, LONG>> stops;
    std::vector<LONG> forwarded;
    IOrvelProgressInterface* progress = nullptr;
    IOrvelSolutionInterface* solution = nullptr;
    LONG jobId = 17;
    HRESULT startResult = S_OK;
    LONG jobDone = 0;
    HRESULT doneResult = S_OK;
};

// A co-simulation master of another product.
class RecordingMaster : public CosimMasterRun {
public:
    void OnCosimNotification(const long& value) override { notifications.push_back(value); }
    void OnSlaveFinished() override { ++finished; }
    AString GetCosimFolder() override { return folder; }
    void OnSlaveReleased(long runId) override { released.push_back(runId); }

    std::vector<long> notifications;
    int finished = 0;
    AString folder;
    std::vector<long> released;
};

// The design's reports: what the hand-over after a run brought them.
struct ReportUpdate {
    long solutionID = 0;
    long version = 0;
    bool filtered = false;
    AString filter;
    AString values;
    // What the test's probe saw during the hand-over.
    bool solutionFlag = false;
    bool variationFlag = false;
};

class RecordingReports : public IDerivedDataClient {
public:
    RecordingReports(std::vector<ReportUpdate>& updates, std::function<void(ReportUpdate&)>& probe)
        : m_updates(updates), m_probe(probe)
    {
    }
    int OnNewSolution(const NewSolutionData& data) override
    {
        ReportUpdate u;
        u.solutionID = data.solutionID;
        u.version = data.version;
        u.filtered = data.filter != nullptr;
        u.filter = data.filter ? *data.filter : AString();
        u.values = data.values ? data.values->GetVariationKey() : AString();
        if (m_probe) m_probe(u);
        m_updates.push_back(u);
        return 1;
    }
    int AccumulateAllReports(IDesignInstance*, bool, int) override { return 0; }
    void OnDeleteInstance(IDesignInstance*) override {}

private:
    std::vector<ReportUpdate>& m_updates;
    std::function<void(ReportUpdate&)>& m_probe;
};

class RunFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = fs::temp_directory_path() / ("tarvic-run-" + std::to_string(getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        orvel_testing::ResetFactoryModuleState();
        COrvelEngineRun::ResetLocationOffer();
        unknown = static_cast<IOrvelSimFactory*>(DllGetFactoryInterface(IidOf<IOrvelSimFactory>()));
        ASSERT_NE(unknown, nullptr);
        factory = GetProductFactory();
        ASSERT_TRUE(factory->InitializeFactory(&desktop));
        manager = dynamic_cast<COrvelEngineMgr*>(factory->GetEngineManager());
        ASSERT_NE(manager, nullptr);
        desktop.SetProgressDisplay(&display);
        project.SetFileName(LongFileName(AString::FromUTF8((dir / "p.tvp").string())));
        design = std::make_unique<COrvelSimDesign>(factory, &project, L"Amp", false);
        design->SetDesktop(&desktop);
        // The ports of the network results the runs write (GoodResults).
        product_testing::PlacePort(design.get(), L"P1", L"1");
        product_testing::PlacePort(design.get(), L"P2", L"2");
        lna = new CLNASetup(design.get());
        design->GetSetupMgr()->AttachDataBlock(lna);
        lna->SetName(L"LNA1");
        // Swept over frequencies that the network results the runs write hold (a setup
        // without a sweep has no reports, and takes no result).
        SweepDefinition frequencies(L"F", L"LINC 1GHz 2GHz 2");
        lna->SetSweepDefinitions({&frequencies});
        host = lna->GetSimulationSetup();
        ASSERT_NE(host, nullptr);
        instance = dynamic_cast<COrvelSimDesignInstance*>(design->CreateDesignInstance(nullptr, nullptr, 0, 0));
        ASSERT_NE(instance, nullptr);
        instance->SetInstanceName(L"Amp1");
        design->GetDerivedDataManager()->SetClient(std::make_unique<RecordingReports>(updates, probe));
        engine = new RecordingEngine;
        engine->AddRef();
    }
    void TearDown() override
    {
        design.reset();
        if (engine) engine->Release();
        if (unknown) unknown->Release();
        orvel_testing::ResetFactoryModuleState();
        COrvelEngineRun::ResetLocationOffer();
        fs::remove_all(dir);
    }

    SolutionVariationKey Key() const
    {
        return SolutionVariationKey(static_cast<int>(host->GetID()), instance->GetCurrentVariationKey());
    }
    // A run of the setup on the instance, as the host's run framework sets it up, holding
    // the recording engine.
    std::unique_ptr<COrvelEngineRun> MakeRun(bool withEngine = true)
    {
        auto run = std::unique_ptr<COrvelEngineRun>(dynamic_cast<COrvelEngineRun*>(manager->NewEngineRun()));
        run->SetRunID(++lastRunId);
        run->SetDesignInstance(instance);
        run->SetKey(Key());
        run->SetMessageSink(desktop.GetMessageHandler());
        run->SetStatus(kRunStatusRunning);
        manager->SetupTracking(true, run.get());
        EXPECT_TRUE(run->BindSimulationSetup(run->GetKey()));
        if (withEngine) {
            engine->AddRef();
            run->SetEngine(engine);
        }
        return run;
    }
    // A result file the design's linear network setup takes: a network analysis with its
    // frequencies, ports and network matrices.
    static std::string GoodResults()
    {
        const sdfw::bytes file = smallsig::File(smallsig::Shape{});
        return std::string(file.begin(), file.end());
    }
    // Launched with a netlist, and the engine's result file written.
    std::unique_ptr<COrvelEngineRun> Launched(const std::string& results = GoodResults())
    {
        host->PrepareRunVariations(instance->GetCurrentVariationKey());
        auto run = MakeRun();
        EXPECT_EQ(run->CreateCallbacks(), S_OK);
        EXPECT_EQ(run->Launch(AString(L"* netlist\n.end\n")), S_OK);
        const std::string written = Native(run->GetNetlistPath() + L"_temp.sdf");
        fs::remove(written);
        if (!results.empty()) std::ofstream(written) << results;
        return run;
    }
    static std::string Native(const AString& path) { return LongFileName(path).NativePath(); }
    static std::string Read(const AString& path)
    {
        std::ifstream in(Native(path));
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    // Messages of an entry (24536 ...) posted to the desktop.
    std::vector<BrevixMessage> Posted(int entry) const
    {
        std::vector<BrevixMessage> found;
        for (const DesktopMessage& m : const_cast<CDesktop&>(desktop).GetMessageHandler()->GetMessages())
            if (m.GetMessage().GetIndex() == entry) found.push_back(m.GetMessage());
        return found;
    }
    // How often the display opened a monitor of the caption.
    int Opened(const AString& caption) const
    {
        int n = 0;
        for (const AString& line : display.GetLines()) n += line == AString(L"open ") + caption;
        return n;
    }

    fs::path dir;
    IOrvelSimFactory* unknown = nullptr;
    COrvelSimFactory* factory = nullptr;
    COrvelEngineMgr* manager = nullptr;
    CDesktop desktop;
    CRecordingProgressDisplay display;
    CProject project{L"P"};
    std::unique_ptr<COrvelSimDesign> design;
    CLNASetup* lna = nullptr;
    OrvelSimulationSetup* host = nullptr;
    COrvelSimDesignInstance* instance = nullptr;
    std::vector<ReportUpdate> updates;
    std::function<void(ReportUpdate&)> probe;
    RecordingEngine* engine = nullptr;
    long lastRunId = 1000;
};

}  // namespace run_test
