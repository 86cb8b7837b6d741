// The extractor's report traces: which trace class each analysis and domain gets, the
// reporter's transient and harmonic settings items, eye-diagram and constellation traces, the
// harmonic and transient trace classes with their block items and shared point-set span, a
// report holding both saved and read again, and the settings handed to the result data.
#include <gtest/gtest.h>

#include "setups/tests/SetupsTestDesktop.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/OrvelSimSolutionMgr.h"
#include "engine/OrvelSimulationSetup.h"
#include "engine/OrvelSolution.h"
#include "engine/OrvelSolutionVariation.h"
#include "extract/OrvelHarmonicTrace.h"
#include "extract/OrvelSimDataExtractor.h"
#include "extract/OrvelTransientTrace.h"
#include "module/OrvelSimDesign.h"
#include "module/OrvelSimDesignInstance.h"
#include "module/tests/ProductDesignHelpers.h"
#include "platform/host/core/Assert.h"
#include "platform/host/design/Project.h"
#include "platform/host/report/ContextedExtraction.h"
#include "platform/host/report/Report2D.h"
#include "platform/host/report/Reporter.h"
#include "platform/host/report/Trace.h"
#include "resultfile/testsupport/sdf_samples.h"
#include "setups/HB1ToneSetup.h"
#include "setups/LNASetup.h"
#include "setups/TransientSetup.h"
#include "soldata/OrvelSolutionData.h"
#include "soldata/OrvelSolutionHBData.h"
#include "soldata/OrvelSolutionTranData.h"

namespace fs = std::filesystem;

namespace {

// These domain numbers go into both SimValueContext and the reporter. Together with the analysis
// they decide which trace class is made and which settings items are shown.
constexpr int kTimeDomain = 1;
constexpr int kSpectral = 2;
constexpr int kSweepDomain = 3;
constexpr int kHarmonicTime = 55809;

TraceComponent Component(const wchar_t* name, int function = 0)
{
    // Only the name and the function id vary between the tests; the component has no unit.
    return TraceComponent(name, 0, function, false, Units::kNoUnit);
}

// Three solutions, one per analysis, live in the same design, so a test can put the same question
// to each extractor. Traces made through Make2D and Create are owned by the fixture; a test that
// makes a trace directly must find it another owner.
class TraceTest : public SetupsDesktopTest {
protected:
    void SetUp() override
    {
        SetupsDesktopTest::SetUp();
        design = new COrvelSimDesign(GetProductFactory(), &project, L"Amp", false);
        project.AddDesign(design);
        instance = dynamic_cast<COrvelSimDesignInstance*>(design->CreateDesignInstance(nullptr, nullptr, 0, 0));
        ASSERT_NE(instance, nullptr);
        tran = Solution<CTransientSetup>(L"Tr");
        hb = Solution<CHB1ToneSetup>(L"HB1");
        lna = Solution<CLNASetup>(L"LNA1");
        // Stopping here lets X dereference the extractor without a check in each test.
        ASSERT_TRUE(tran && hb && lna);
    }
    void TearDown() override
    {
        // The traces refer to point sets of extractors that live in the design, so they go first,
        // while the design still exists.
        traces.clear();
        SetupsDesktopTest::TearDown();
        if (!root.empty()) {
            // With an error code the removal does not throw, and a file that cannot be deleted
            // does not fail the test.
            std::error_code ignored;
            fs::remove_all(root, ignored);
        }
    }

    template <class Setup>
    OrvelBaseSolution* Solution(const wchar_t* name)
    {
        // The setup is found again through its id, as the solution belongs to the simulation setup
        // and not to the setup block itself.
        Setup* setup = product_testing::AddSetup<Setup>(design, instance, name);
        auto* host = dynamic_cast<OrvelSimulationSetup*>(design->GetSolutionMgr()->FindSimulationSetup(setup->GetSimSetupID()));
        return host ? host->GetSolution() : nullptr;
    }
    static OrvelSimDataExtractor& X(OrvelBaseSolution* solution) { return *solution->GetDataExtractor(); }

    // A point set of the solution's extractor in the domain.
    SolutionPointSet* Set(OrvelBaseSolution* solution, int domain)
    {
        // The tests count on each call giving a separate point set with its own context, even for
        // the same solution and domain. Traces that are to share settings must be given the same
        // set.
        return X(solution).CreateSolutionPointSet(instance, solution->GetVersionID(), SimValueContext(domain), {});
    }
    // A new 2-D trace, kept by the test.
    Trace* Make2D(OrvelBaseSolution* solution, SolutionPointSet* set, const wchar_t* y = L"V(out)")
    {
        // The last argument has to stay false. With true the extractor may return a trace that is
        // already in the list, and two unique_ptrs would then delete the same object.
        Trace* t = X(solution).CreateTrace2D(set, Component(L"Time"), Component(y), false);
        if (t) traces.emplace_back(t);
        return t;
    }
    // A reporter of the domain with one X and the Y components.
    static void Tabs(ScriptedReporter& r, int domain, std::vector<const wchar_t*> ys)
    {
        // The domain goes both to the reporter and into the context of its page, so that the two
        // agree.
        r.SetDomain(domain);
        r.AddPage(0, 0, SimValueContext(domain));
        r.AddTabComponent(IReporter::kXAxis, Component(L"Time"));
        for (const wchar_t* y : ys) r.AddTabComponent(IReporter::kYAxis, Component(y));
    }
    // Runs CreateReportTraces; the test keeps the traces.
    int Create(OrvelBaseSolution* solution, IReporter& reporter)
    {
        // The extractor fills the list with raw pointers that the caller has to delete. They are
        // taken over at once, so nothing leaks when a later assertion ends the test.
        std::vector<Trace*> made;
        const int n = X(solution).CreateReportTraces(&reporter, made);
        for (Trace* t : made) traces.emplace_back(t);
        return n;
    }
    // The variation of the instance's current key at the solution's version, with the sample
    // result file (an "HB" and a "TRAN" analysis) loaded.
    OrvelSolutionData* LoadSample(OrvelBaseSolution* solution)
    {
        // The process id and this counter keep directory and file names apart between parallel
        // runs, between tests of one run and between two loads in the same test.
        static int counter = 0;
        if (root.empty()) {
            root = fs::temp_directory_path() /
                   ("tarvic-trc-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
            fs::create_directories(root);
        }
        const fs::path file = root / ("sample" + std::to_string(++counter) + ".sdf");
        const sdfw::bytes content = sdfw::write(sdfw::sample_file(false));
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before Load opens it.
        std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(content.data()),
                                                    static_cast<std::streamsize>(content.size()));
        // Key and version are the instance's current ones, so that a trace of that instance finds
        // this variation when it updates.
        auto* variation = dynamic_cast<OrvelSolutionVariation*>(
            solution->CreateSolutionVariation(instance->GetCurrentVariationKey(), solution->GetVersionID()));
        auto data = std::make_unique<OrvelSolutionData>(AString(file.string().c_str()));
        // A null result means that the variation or the file could not be used; the callers assert
        // on it.
        if (!variation || !data->Load()) return nullptr;
        variation->SetSolutionData(std::move(data));
        // The data now belongs to the variation, so the returned pointer is only borrowed.
        return variation->GetLoadedSolutionData();
    }

    CProject project{L"P"};
    COrvelSimDesign* design = nullptr;  // owned by the project
    COrvelSimDesignInstance* instance = nullptr;
    OrvelBaseSolution* tran = nullptr;
    OrvelBaseSolution* hb = nullptr;
    OrvelBaseSolution* lna = nullptr;
    // Being declared after the project, the list would be destroyed before it even without the
    // clearing in TearDown.
    std::vector<std::unique_ptr<Trace>> traces;
    // The path stays empty until a test loads a sample, and then TearDown knows that there is
    // something to delete.
    fs::path root;
};

// ---- Which trace a point set gets --------------------------------------------------------------

TEST_F(TraceTest, TheAnalysisAndTheDomainChooseTheTraceClass)
{
    // Saved settings reach every new trace of their kind.
    ScriptedReporter r;
    r.SetDomain(kSpectral);
    Trace* model = Make2D(tran, Set(tran, kSpectral));
    ASSERT_NE(dynamic_cast<COrvelTransientTrace*>(model), nullptr);
    // None of these four values is a default, so finding them in a later trace proves that they
    // came from the saved settings. Times are given in SI seconds, with the unit for display
    // beside them.
    const TransientTimeSpan saved(FloatValue(2e-9, Units::kNanoSec), FloatValue(4e-9, Units::kNanoSec), 33, 256);
    dynamic_cast<COrvelTransientTrace*>(model)->SetTimeSpan(saved);
    model->GetExtendedTraceInfo()->count = 4;
    model->GetExtendedTraceInfo()->value = FloatValue(0.5);
    // Saving copies the span, the count 4 and the value 0.5 from the trace into the extractor,
    // which gives them to traces it makes later.
    X(tran).SaveTraceSettings(&r, model);
    dynamic_cast<COrvelHarmonicTrace*>(Make2D(hb, Set(hb, kHarmonicTime)))->m_CycleCount = 6;
    // The reporter has to be in a harmonic time domain before the save; its domain so far was the
    // spectral one. The last trace in the list is the harmonic one just made with 6 cycles.
    r.SetDomain(kHarmonicTime);
    X(hb).SaveTraceSettings(&r, traces.back().get());
    ASSERT_EQ(X(hb).GetHarmonicCycles(), 6);

    struct Case {
        const char* what;
        OrvelBaseSolution* solution;
        int domain;
        const wchar_t* className;  // empty: the host's trace
        const wchar_t* className3D;
        int mode;
    };
    // The class depends on analysis and domain together: the transient class appears only in the
    // spectral domain, the harmonic class in both time domains, and the linear network gets host
    // traces throughout. The mode depends on the domain alone, 5 for spectral and 0 otherwise.
    const Case cases[] = {
        {"transient, time domain", tran, kTimeDomain, L"", L"", 0},
        {"transient, spectral domain", tran, kSpectral, L"COrvelTransientTrace2D", L"COrvelTransientTrace3D", 5},
        {"harmonic, harmonic time domain", hb, kHarmonicTime, L"COrvelHarmonicTrace2D", L"COrvelHarmonicTrace3D", 0},
        {"harmonic, plain time domain", hb, kTimeDomain, L"COrvelHarmonicTrace2D", L"COrvelHarmonicTrace3D", 0},
        {"harmonic, spectral domain", hb, kSpectral, L"", L"", 5},
        {"linear network, spectral domain", lna, kSpectral, L"", L"", 5},
        {"linear network, sweep", lna, kSweepDomain, L"", L"", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Trace* t = Make2D(c.solution, Set(c.solution, c.domain));
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->GetTraceClassName(), AString(c.className));
        ASSERT_NE(t->GetExtendedTraceInfo(), nullptr);
        EXPECT_EQ(t->GetExtendedTraceInfo()->mode, c.mode);
        // Both transient rows get the saved count and value, including the time-domain row, whose
        // trace is the host's class and has no time span.
        if (c.solution == tran) {
            EXPECT_EQ(t->GetExtendedTraceInfo()->count, 4);
            EXPECT_EQ(t->GetExtendedTraceInfo()->value, FloatValue(0.5));
        }
        if (auto* transient = dynamic_cast<COrvelTransientTrace*>(t)) {
            EXPECT_EQ(transient->GetTimeSpan(), saved);
        }
        if (auto* harmonic = dynamic_cast<COrvelHarmonicTrace*>(t)) {
            EXPECT_EQ(harmonic->m_CycleCount, 6);
        }
        // The 3-D trace of the same point set is of the same kind, without extended information.
        const auto z = Component(L"F");
        // The reuse flag is false, so the trace is new and the test may own it.
        std::unique_ptr<Trace> t3(
            X(c.solution).CreateTrace3D(t->GetSolutionPointSet(), Component(L"Time"), Component(L"V(out)"), z, false));
        ASSERT_NE(t3, nullptr);
        EXPECT_EQ(t3->GetTraceClassName(), AString(c.className3D));
        EXPECT_EQ(t3->GetExtendedTraceInfo(), nullptr);
    }
    // Without a point set there is no trace, even when reuse is allowed.
    EXPECT_EQ(X(tran).CreateTrace2D(nullptr, Component(L"Time"), Component(L"V(out)"), true), nullptr);
}

TEST_F(TraceTest, ATraceIsFoundAgainOnlyWhenTheCallerAsksForIt)
{
    for (OrvelBaseSolution* solution : {tran, hb, lna}) {
        SolutionPointSet* set = Set(solution, kSpectral);
        Trace* first = Make2D(solution, set);
        // Without the reuse flag a second trace is made: each caller owns the trace it gets.
        Trace* second = Make2D(solution, set);
        EXPECT_NE(first, second);
        // With the flag set, the earliest matching trace is returned rather than the second. It
        // already has an owner, so the result is only compared and not stored.
        EXPECT_EQ(X(solution).CreateTrace2D(set, Component(L"Time"), Component(L"V(out)"), true), first);
    }
}

// ---- Settings items ------------------------------------------------------------------------

TEST_F(TraceTest, TransientSettingsReadFromTheReporter)
{
    // These are the values to fall back on. Wherever a case expects 1 ns, 2 ns, 50 or 512 without
    // having entered it, the previous value was kept.
    const TransientTimeSpan previous(FloatValue(1e-9, Units::kNanoSec), FloatValue(2e-9, Units::kNanoSec), 50, 512);
    struct Case {
        const char* what;
        const wchar_t *start, *startUnit, *end, *endUnit, *harmonic, *samples;
        double startSI, endSI;
        int startUnits, maxHarmonic, sampleCount;
    };
    // Some cases traced: 5 ns to 1 ns is exchanged and gives 1e-9 to 5e-9. A start of -2 ps
    // becomes 0 but stays in picoseconds, and the end of 3 ns is untouched. 1e308 minutes is 6e309
    // seconds, more than a double can hold, so the start falls back to 1e-9 while the end is read
    // as usual.
    const Case cases[] = {
        {"start after end are exchanged", L"5", L"ns", L"1", L"ns", L"", L"", 1e-9, 5e-9, Units::kNanoSec, 50, 512},
        {"empty maximum harmonic keeps the previous", L"1", L"us", L"3", L"us", L"", L"", 1e-6, 3e-6,
         Units::kMicroSec, 50, 512},
        {"maximum harmonic 0 gives 1", L"0", L"s", L"1", L"s", L"0", L"", 0, 1, Units::kSecond, 1, 512},
        {"a negative maximum harmonic gives 1", L"0", L"s", L"1", L"s", L"-3", L"", 0, 1, Units::kSecond, 1, 512},
        {"a negative start is 0 in its unit", L"-2", L"ps", L"3", L"ns", L"7", L"", 0, 3e-9, Units::kPicoSec, 7, 512},
        {"texts that are no numbers keep the previous", L"abc", L"ns", L"", L"ns", L"x", L"y", 1e-9, 2e-9,
         Units::kNanoSec, 50, 512},
        {"an edited number of samples is taken", L"1", L"ns", L"2", L"ns", L"", L"2048", 1e-9, 2e-9, Units::kNanoSec,
         50, 2048},
        {"counts beyond the limits are cut", L"1", L"ns", L"2", L"ns", L"2147483647", L"2000000000", 1e-9, 2e-9,
         Units::kNanoSec, TransientTimeSpan::kMaxHarmonicLimit, TransientTimeSpan::kMaxSamplesLimit},
        {"a time too large for a double keeps the previous", L"1e308", L"min", L"2", L"ns", L"", L"", 1e-9, 2e-9,
         Units::kNanoSec, 50, 512},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedReporter r;
        ReporterItemSet& items = r.GetItems();
        // Items 8 and 9 hold the start and end texts, 11 and 12 their units, 10 the maximum
        // harmonic and 23 the number of samples.
        items.AddItem(8).SetText(c.start);
        items.AddItem(9).SetText(c.end);
        // The unit type comes first, as the units "ns" or "ps" selected below are units of time.
        for (int unit : {11, 12}) items.AddItem(unit).SetUnitType(Units::kTime);
        ASSERT_TRUE(items.GetItem(11)->SelectUnit(c.startUnit));
        ASSERT_TRUE(items.GetItem(12)->SelectUnit(c.endUnit));
        items.AddItem(10).SetText(c.harmonic);
        items.AddItem(23).SetText(c.samples);
        const TransientTimeSpan span = X(tran).ReadTransientSettings(&r, previous);
        EXPECT_DOUBLE_EQ(span.Start.GetValue(), c.startSI);
        EXPECT_DOUBLE_EQ(span.End.GetValue(), c.endSI);
        // The unit is checked apart from the value, because the value is in seconds whatever unit
        // was chosen.
        EXPECT_EQ(span.Start.GetUnits(), c.startUnits);
        EXPECT_EQ(span.MaxHarmonic, c.maxHarmonic);
        EXPECT_EQ(span.Samples, c.sampleCount);
    }
}

TEST_F(TraceTest, TheReporterShowsAndTakesATracesSettings)
{
    ScriptedReporter r;
    r.SetDomain(kSpectral);
    ReporterItemSet& items = r.GetItems();

    // Before a trace: the page defaults, 0 to 10 ns, without units in the texts.
    X(tran).PrepareReporter(&r);
    // The item texts carry bare numbers because the unit has its own item: "10" in item 9 and "ns"
    // in item 12 together mean 10 ns.
    EXPECT_EQ(items.GetItem(8)->GetText(), AString(L"0"));
    EXPECT_EQ(items.GetItem(9)->GetText(), AString(L"10"));
    EXPECT_EQ(items.GetItem(12)->GetUnitName(), AString(L"ns"));
    EXPECT_EQ(items.GetItem(10)->GetText(), AString(L"100"));
    EXPECT_EQ(items.GetItem(23)->GetText(), AString(L"1024"));
    // Item 4 holds the harmonic cycles and has no place on a transient page.
    EXPECT_EQ(items.GetItem(4), nullptr);

    // The user's edits go to the trace and come back normalised.
    Trace* t = Make2D(tran, Set(tran, kSpectral));
    // The edits are wrong on purpose: 20 ns to 5 ns is reversed and a maximum harmonic of 0 is too
    // small. The trace should get 5 to 20 ns and 1.
    items.GetItem(8)->SetText(L"20");
    items.GetItem(9)->SetText(L"5");
    items.GetItem(10)->SetText(L"0");
    X(tran).ApplyReporterTransientSettings(&r, t);
    const TransientTimeSpan span = dynamic_cast<COrvelTransientTrace*>(t)->GetTimeSpan();
    EXPECT_DOUBLE_EQ(span.Start.GetValue(), 5e-9);
    EXPECT_DOUBLE_EQ(span.End.GetValue(), 20e-9);
    EXPECT_EQ(span.MaxHarmonic, 1);
    // The corrected values are written back to the items, so the page shows what the trace really
    // uses.
    EXPECT_EQ(items.GetItem(8)->GetText(), AString(L"5"));
    EXPECT_EQ(items.GetItem(9)->GetText(), AString(L"20"));
    EXPECT_EQ(items.GetItem(10)->GetText(), AString(L"1"));

    // Saved, the span is the next transient trace's.
    EXPECT_EQ(X(tran).GetTransientSpan(), nullptr);
    // Until this call the extractor has no span: applying the items changes one trace only, and
    // saving is what hands its settings on to later ones.
    X(tran).SaveTraceSettings(&r, t);
    ASSERT_NE(X(tran).GetTransientSpan(), nullptr);
    EXPECT_EQ(*X(tran).GetTransientSpan(), span);

    // Harmonic cycles: the item without a trace shows 1; a trace takes the item's count.
    ScriptedReporter h;
    // This number is one below the harmonic time domain used for the trace, and the cycles item is
    // made for it too.
    h.SetDomain(55808);
    X(hb).PrepareReporter(&h);
    EXPECT_EQ(h.GetItems().GetItem(4)->GetText(), AString(L"1"));
    Trace* ht = Make2D(hb, Set(hb, kHarmonicTime));
    // The order of the pairs matters. The empty text comes right after "3" and keeps that 3; "0"
    // and "-4" are raised to 1, and "99999" is cut to 1000.
    for (auto [text, cycles] : {std::pair{L"3", 3}, {L"", 3}, {L"0", 1}, {L"-4", 1}, {L"99999", 1000}}) {
        h.GetItems().GetItem(4)->SetText(text);
        X(hb).ApplyReporterHarmonicCycles(&h, ht);
        EXPECT_EQ(dynamic_cast<COrvelHarmonicTrace*>(ht)->m_CycleCount, cycles) << AString(text).UTF8();
        EXPECT_EQ(h.GetItems().GetItem(4)->GetText(), AString::Format(L"%d", cycles));
    }
    X(hb).SaveTraceSettings(&h, ht);
    // The last pair left 1000 on the trace, so that is the count saved.
    EXPECT_EQ(X(hb).GetHarmonicCycles(), 1000);

    // Outside their analysis and domains the settings operations leave the reporter alone.
    ScriptedReporter other;
    // A transient solution has settings items only in the spectral domain, and a linear network
    // has none of them, so both calls must add nothing.
    other.SetDomain(kTimeDomain);
    X(tran).PrepareReporter(&other);
    X(lna).PrepareReporter(&other);
    EXPECT_EQ(other.GetItems().GetItem(8), nullptr);
    EXPECT_EQ(other.GetItems().GetItem(4), nullptr);
}

TEST_F(TraceTest, ATraceOfTheWrongClassIsReportedAndSkipped)
{
    ScriptedReporter r;
    r.SetDomain(kSpectral);
    // A linear network trace is of the host's class and has neither a time span nor a cycle count,
    // so it is the wrong class for both halves of the test.
    Trace* host = Make2D(lna, Set(lna, kSpectral));
    {
        // The capture lasts for this block only, so the harmonic half below counts its own reports
        // from zero.
        brv::ScopedAssertCapture asserts;
        X(tran).ApplyReporterTransientSettings(&r, host);
        X(tran).SaveTraceSettings(&r, host);
        // Two calls give three reports, so one of them looks at the trace twice.
        EXPECT_EQ(asserts.Count("transient_trace", "OrvelSimDataExtractor"), 3u);
    }
    // The wrong trace must not leave a span behind as the starting value for later traces.
    EXPECT_EQ(X(tran).GetTransientSpan(), nullptr);
    // The page shows the defaults all the same.
    EXPECT_EQ(r.GetItems().GetItem(9)->GetText(), AString(L"10"));

    r.SetDomain(kHarmonicTime);
    brv::ScopedAssertCapture asserts;
    X(hb).ApplyReporterHarmonicCycles(&r, host);
    X(hb).SaveTraceSettings(&r, host);
    EXPECT_EQ(asserts.Count("harmonic_trace", "OrvelSimDataExtractor"), 3u);
    // The count is still the initial 1, as nothing was taken from the wrong trace.
    EXPECT_EQ(X(hb).GetHarmonicCycles(), 1);
}

TEST_F(TraceTest, PagesAreRestrictedToWhatTheAnalysisOffers)
{
    ScriptedReporter r;
    ReporterPage& eye = r.AddPage(11, 0, SimValueContext(kTimeDomain));
    // Item 25 starts unavailable and the others available, the reverse of what is expected
    // afterwards, so each check shows a real change.
    for (int item : {23, 25, 26, 30}) eye.AddItem(item).SetAvailable(item != 25);
    ReporterPage& constellation = r.AddPage(10, 0, SimValueContext(kTimeDomain));
    for (int item : {23, 24, 26, 27, 30}) constellation.AddItem(item);
    X(lna).PrepareReporter(&r);
    EXPECT_TRUE(eye.GetItem(25)->IsAvailable());
    // The test never added item 29 to the page; preparing the reporter adds it with its flag set.
    EXPECT_TRUE(eye.GetItem(29)->GetFlag());
    for (int item : {23, 26, 30}) EXPECT_FALSE(eye.GetItem(item)->IsAvailable()) << item;
    for (int item : {23, 24, 26, 27, 30}) EXPECT_FALSE(constellation.GetItem(item)->IsAvailable()) << item;

    for (int kind : {0, 1, 2}) {
        ReporterItemSet tran_page, hb_page;
        tran_page.AddItem(4);
        hb_page.AddItem(4);
        X(tran).RestrictReporterPage(&tran_page, kind);
        X(hb).RestrictReporterPage(&hb_page, kind);
        // For a transient solution item 4 is available with kind 1 only, while a harmonic solution
        // keeps it for all three kinds.
        EXPECT_EQ(tran_page.GetItem(4)->IsAvailable(), kind == 1) << kind;
        EXPECT_TRUE(hb_page.GetItem(4)->IsAvailable()) << kind;
    }
}

TEST_F(TraceTest, TransientContextKeysComeFromTheFirstItem)
{
    SimValueContext context(kSpectral);
    X(tran).SetTransientContextKeys(context, {});
    // An empty list is different from a list with an unreadable item: it leaves the context
    // without keys, where the other writes the defaults.
    EXPECT_TRUE(context.GetKeyValues().empty());

    ReporterItemSet unreadable, given;
    unreadable.AddItem(8).SetText(L"?");
    given.AddItem(9).SetText(L"4");
    given.AddItem(12).SetUnitType(Units::kTime);
    given.GetItem(12)->SelectUnit(L"us");
    given.AddItem(10).SetText(L"12");
    double v = 0;
    int units = 0;
    // Only the first item set counts. It cannot be read, so the defaults are written, although the
    // second set holds usable values.
    X(tran).SetTransientContextKeys(context, {&unreadable, &given});
    // The defaults for these keys are not those of a new trace: the maximum harmonic is 10 here
    // and 100 there, the samples 1000 and 1024.
    const std::vector<std::pair<const wchar_t*, double>> defaults{{L"TS", 0}, {L"TE", 1e-8}, {L"MH", 10}, {L"NS", 1000}};
    for (const auto& [key, value] : defaults) {
        ASSERT_TRUE(context.GetKeyValue(key, v)) << AString(key).UTF8();
        EXPECT_EQ(v, value) << AString(key).UTF8();
    }
    X(tran).SetTransientContextKeys(context, {&given});
    ASSERT_TRUE(context.GetKeyValue(L"TE", v, units));
    // The text "4" with the unit "us" gives 4e-6 seconds, and the unit is kept beside the value.
    EXPECT_DOUBLE_EQ(v, 4e-6);
    EXPECT_EQ(units, Units::kMicroSec);
    ASSERT_TRUE(context.GetKeyValue(L"MH", v));
    EXPECT_EQ(v, 12);
}

// ---- Report traces ---------------------------------------------------------------------------

TEST_F(TraceTest, ReportTracesOnePointSetPerYComponent)
{
    ScriptedReporter r;
    Tabs(r, kSpectral, {L"V(out)", L"V(in)"});
    // One item on the page has to reach the traces of both Y components.
    r.GetItems().AddItem(10).SetText(L"64");
    EXPECT_EQ(Create(tran, r), 2);
    ASSERT_EQ(traces.size(), 2u);
    // With a point set each, the span of one trace can be changed later without changing the
    // other's.
    EXPECT_NE(traces[0]->GetSolutionPointSet(), traces[1]->GetSolutionPointSet());
    for (const auto& t : traces) {
        auto* transient = dynamic_cast<COrvelTransientTrace*>(t.get());
        ASSERT_NE(transient, nullptr);
        EXPECT_EQ(transient->GetTimeSpan().MaxHarmonic, 64);
        EXPECT_FALSE(t->IsDirty());  // the solution is valid at its version
        EXPECT_EQ(t->GetSolutionPointSet()->GetIDesignInstance(), nullptr);
    }
    // The current point set is used only while the traces are being made and must not stay set
    // afterwards.
    EXPECT_EQ(X(tran).GetCurrentSolutionPointSet(), nullptr);

    // A solution that is no longer valid gives dirty traces; a 3-D reporter one per Z.
    lna->Invalidate();
    ScriptedReporter three;
    Tabs(three, kSweepDomain, {L"S(1,1)"});
    three.Set3D(true);
    // One Y and two Z components give two traces, each with three components.
    three.AddTabComponent(IReporter::kZAxis, Component(L"F"));
    three.AddTabComponent(IReporter::kZAxis, Component(L"w"));
    EXPECT_EQ(Create(lna, three), 2);
    EXPECT_EQ(traces.back()->GetComponentCount(), 3);
    EXPECT_TRUE(traces.back()->IsDirty());

    // Without an X component there are no traces.
    ScriptedReporter none;
    none.AddTabComponent(IReporter::kYAxis, Component(L"V(out)"));
    brv::ScopedAssertCapture asserts;
    // The missing X component is reported once and the call ends early, so the point sets counted
    // below are still just the two of the first report.
    EXPECT_EQ(Create(tran, none), 0);
    EXPECT_EQ(asserts.Count("xComponentSet.size() == 1", "OrvelSimDataExtractor"), 1u);
    EXPECT_EQ(X(tran).GetSolutionPointSets().size(), 2u);  // the two of the first report
}

TEST_F(TraceTest, EyeDiagramTracesTakeATimeValueOrACount)
{
    struct Case {
        const char* what;
        bool useTime;
        const wchar_t* count;
        int expectedCount;
        double expectedValue;
    };
    // Item 29 chooses between two ways to set the trace: with it the time value of item 28 is used
    // and the count is 0, without it the count of item 23 is used and the value is 0. A count that
    // cannot be read becomes 0.
    const Case cases[] = {
        {"item 29 set", true, L"7", 0, 3e-9},
        {"item 29 not set, item 23 a count", false, L"7", 7, 0},
        {"item 29 not set, item 23 no count", false, L"x", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedReporter r;
        r.SetReportType(L"Eye Diagram");
        Tabs(r, kTimeDomain, {L"V(out)"});
        ReporterPage& eye = r.AddPage(11, 0, SimValueContext(kTimeDomain));
        eye.AddItem(29).SetFlag(c.useTime);
        // The time is filled in for each case, so a value of 0 shows that it was ignored and not
        // merely absent.
        eye.AddItem(28).SetText(L"3e-9");
        eye.AddItem(23).SetText(c.count);
        // The traces of the round before go, so that index 0 is the trace made in this round.
        traces.clear();
        ASSERT_EQ(Create(lna, r), 1);
        const ExtTraceInfo* info = traces[0]->GetExtendedTraceInfo();
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->count, c.expectedCount);
        EXPECT_DOUBLE_EQ(info->value.GetValue(), c.expectedValue);
        EXPECT_EQ(info->value.GetUnits(), Units::kNoUnit);
        // Eye-diagram traces ask for calculation type 12, constellation traces for 11.
        EXPECT_EQ(traces[0]->GetSolutionPointSet()->GetSimValueContext().GetCalculationType(), 12);
    }
}

TEST_F(TraceTest, ConstellationTracesOnePerNameOfPageTen)
{
    for (bool single : {true, false}) {
        SCOPED_TRACE(single ? "item 24 set" : "item 24 not set");
        ScriptedReporter r;
        r.SetReportType(L"Constellation");
        ReporterPage& page = r.AddPage(10, 0, SimValueContext(kTimeDomain));
        page.SetComponentPage(3);
        // No axis components are added to this reporter. The traces come from the names in item
        // 17, one trace for each name.
        page.AddItem(17).SetNames({L"V(i)", L"V(q)"});
        // This flag decides whether the counts in items 23 and 27 matter. Both are filled in
        // either way, so the case with the flag set shows that they are ignored.
        page.AddItem(24).SetFlag(single);
        page.AddItem(23).SetText(L"16");
        page.AddItem(27).SetText(L"2");
        traces.clear();
        ASSERT_EQ(Create(lna, r), 2);
        for (size_t i = 0; i < 2; ++i) {
            const Trace& t = *traces[i];
            EXPECT_EQ(t.GetXComponent()->GetQuantityName(), AString(i == 0 ? L"V(i)" : L"V(q)"));
            // The two axes differ in function: the X component applies function 26 and the Y
            // component function 17.
            EXPECT_EQ(t.GetXComponent()->GetFunctionID(), 26);
            EXPECT_EQ(t.GetYComponent()->GetFunctionID(), 17);
            EXPECT_EQ(t.GetYComponent()->GetPage(), 3);
            EXPECT_EQ(t.GetYComponent()->GetUnitType(), Units::kNoUnit);
            EXPECT_EQ(t.GetSolutionPointSet()->GetSimValueContext().GetCalculationType(), 11);
            const ExtTraceInfo& info = *t.GetExtendedTraceInfo();
            // With item 24 set the result is a count of 1 in mode 0. Without it the mode is 1, and
            // the texts "16" and "2" become the two counts.
            if (single) {
                EXPECT_EQ(info.count, 1);
                EXPECT_EQ(info.mode, 0);
            } else {
                EXPECT_EQ(info.mode, 1);
                EXPECT_EQ(info.count, 16);
                EXPECT_EQ(info.secondCount, 2);
            }
        }
    }
    ScriptedReporter empty;
    empty.SetReportType(L"Constellation");
    // Item 17 is there but has no names, which gives no traces rather than an error.
    empty.AddPage(10, 0, SimValueContext(kTimeDomain)).AddItem(17);
    EXPECT_EQ(Create(lna, empty), 0);
}

// ---- The trace classes -----------------------------------------------------------------------

TEST_F(TraceTest, HarmonicCyclesInTheTracesBlock)
{
    Trace* t = Make2D(hb, Set(hb, kHarmonicTime));
    auto& harmonic = dynamic_cast<COrvelHarmonicTrace&>(*t);
    io::CBlock written(L"TraceData");
    ASSERT_TRUE(t->Write(written));
    // The count is stored as a function item with one argument, here the 1 of a new trace.
    const io::CBlock_func* item = written.FindFunc(L"HarmonicCycles");
    ASSERT_NE(item, nullptr);
    ASSERT_EQ(item->Size(), 1u);
    int count = 0;
    ASSERT_TRUE((*item)[0].value.Query(count));
    EXPECT_EQ(count, 1);

    // A block without the item: the count stays and the host's answer is given.
    harmonic.m_CycleCount = 4;
    io::CBlock plain(L"TraceData");
    // A plain host trace writes the block, so it has what the host's reading needs but no
    // HarmonicCycles item.
    Trace2D(nullptr, Component(L"Time"), Component(L"V(out)")).Write(plain);
    EXPECT_EQ(t->Read(plain), Trace::kReadOk);
    EXPECT_EQ(harmonic.m_CycleCount, 4);
    io::CBlock unnamed(L"TraceData");
    // All items but "Name" are copied, so the host finds its own part incomplete and its answer
    // must come through unchanged.
    for (auto it = plain.begin(); it != plain.end(); ++it)
        if (!io::CBlock::Item(it)->Name().EqualsNoCase(L"Name")) unnamed.Append(*it);
    EXPECT_EQ(t->Read(unnamed), Trace::kReadIncomplete);
    // Here 2 means that no usable item was found and 0, further down, that one was read.
    EXPECT_EQ(harmonic.ReadHarmonicCycles(unnamed), 2);

    // Damaged items change nothing; large counts are cut.
    for (const char* text : {"HarmonicCycles('x')", "HarmonicCycles()", "HarmonicCycles(99999999)"}) {
        io::CBlock b;
        ASSERT_TRUE(io::ReadBlockText(std::string("{ 'T'\n") + text + "\n} 'T'\n", b).ok) << text;
        const int result = harmonic.ReadHarmonicCycles(b);
        // Only the text with 999 in it is accepted. Its count is far too large and is cut to the
        // limit, while the text argument and the empty argument list give 2.
        EXPECT_EQ(result, std::string(text).find("999") != std::string::npos ? 0 : 2) << text;
    }
    EXPECT_EQ(harmonic.m_CycleCount, TransientTimeSpan::kMaxCyclesLimit);
    // The item is written once, not kept as an unknown item as well.
    io::CBlock again(L"TraceData");
    ASSERT_TRUE(t->Write(again));
    int items = 0;
    // Each comparison adds 0 or 1, so the sum is the number of items of that name.
    for (auto it = again.begin(); it != again.end(); ++it) items += io::CBlock::Item(it)->Name() == L"HarmonicCycles";
    EXPECT_EQ(items, 1);
}

TEST_F(TraceTest, TransientSpanLivesInThePointSetContext)
{
    SolutionPointSet* set = Set(tran, kSpectral);
    // Both traces are given the same point set on purpose. The span is stored as keys in that
    // set's context, so a change made through one trace is seen by the other.
    auto* a = dynamic_cast<COrvelTransientTrace*>(Make2D(tran, set, L"V(a)"));
    auto* b = dynamic_cast<COrvelTransientTrace*>(Make2D(tran, set, L"V(b)"));
    ASSERT_TRUE(a && b);
    // The context has no keys yet, so the trace reports its defaults.
    EXPECT_EQ(a->GetTimeSpan(), TransientTimeSpan::TraceDefault());
    EXPECT_DOUBLE_EQ(a->GetTimeSpan().End.GetValue(), 1e-8);
    EXPECT_EQ(a->GetTimeSpan().MaxHarmonic, 100);
    EXPECT_EQ(a->GetTimeSpan().Samples, 1024);

    // Keys are stored as doubles and the sample count is an integer; 511.6 is rounded to 512, not
    // cut to 511.
    set->GetSimValueContextForEdit().SetKeyValue(L"NS", 511.6);
    EXPECT_EQ(a->GetTimeSpan().Samples, 512);
    // Damaged stored keys are not taken, huge ones are cut.
    set->GetSimValueContextForEdit().SetKeyValue(L"MH", 1e300);
    // 1e300 would not fit an integer and is cut to the limit. NaN cannot be brought into any
    // range, so the end falls back to its default of 1e-8.
    set->GetSimValueContextForEdit().SetKeyValue(L"TE", std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(a->GetTimeSpan().MaxHarmonic, TransientTimeSpan::kMaxHarmonicLimit);
    EXPECT_DOUBLE_EQ(a->GetTimeSpan().End.GetValue(), 1e-8);

    const TransientTimeSpan span(FloatValue(1e-9, Units::kNanoSec), FloatValue(3e-6, Units::kMicroSec), 7, 64);
    // The span is set through one trace and read through the other.
    a->SetTimeSpan(span);
    EXPECT_EQ(b->GetTimeSpan(), span);

    // Written with the host's part; a failed host write writes nothing more.
    io::CBlock block(L"TraceData");
    ASSERT_TRUE(dynamic_cast<Trace*>(b)->Write(block));
    const io::CBlock_func* item = block.FindFunc(L"TransientTimeSpan");
    ASSERT_NE(item, nullptr);
    AString start, end;
    int harmonics = 0, samples = 0;
    // The arguments are start, end, maximum harmonic and samples. The times are texts with their
    // units, so 1ns and 3us each come back in the unit they were given in.
    ASSERT_EQ(item->Size(), 4u);
    ASSERT_TRUE((*item)[0].value.Query(start) && (*item)[1].value.Query(end));
    ASSERT_TRUE((*item)[2].value.Query(harmonics) && (*item)[3].value.Query(samples));
    EXPECT_EQ(start, AString(L"1ns"));
    EXPECT_EQ(end, AString(L"3us"));
    EXPECT_EQ(harmonics, 7);
    EXPECT_EQ(samples, 64);
    io::CBlock failed(L"TraceData");
    // With the error set beforehand the host's write fails, and the span item must then not be
    // added to a broken block.
    failed.SetError();
    EXPECT_FALSE(dynamic_cast<Trace*>(b)->Write(failed));
    EXPECT_EQ(failed.FindFunc(L"TransientTimeSpan"), nullptr);

    // Read back onto a trace of another point set.
    auto* other = dynamic_cast<COrvelTransientTrace*>(Make2D(tran, Set(tran, kSpectral)));
    EXPECT_EQ(dynamic_cast<Trace*>(other)->Read(block), Trace::kReadOk);
    EXPECT_EQ(other->GetTimeSpan(), span);
    // The item is taken whole or not at all. With ('1ns', 'nope', 3, 4) the readable start is
    // dropped too, and the old span stays. The others have too few arguments, numbers in place of
    // texts, and a time beyond the range of a double.
    for (const char* text : {"TransientTimeSpan('1ns', '2ns', 3)", "TransientTimeSpan('1ns', 'nope', 3, 4)",
                             "TransientTimeSpan(1, 2, 3, 4)", "TransientTimeSpan('1e999', '2ns', 3, 4)"}) {
        io::CBlock b;
        ASSERT_TRUE(io::ReadBlockText(std::string("{ 'T'\n") + text + "\n} 'T'\n", b).ok) << text;
        EXPECT_EQ(other->ReadTimeSpan(b), 2) << text;
        EXPECT_EQ(other->GetTimeSpan(), span) << text;
    }
}

TEST_F(TraceTest, AReportWithBothTraceKindsKeepsItsSettingsWhenSavedAndRead)
{
    // As the module does when it starts (registering again changes nothing).
    RegisterOrvelTraceClasses(true);
    Report2D report(instance);
    // The trace goes to the report below and not into the fixture's list, so it has one owner.
    Trace* h = X(hb).CreateTrace2D(Set(hb, kHarmonicTime), Component(L"Time"), Component(L"V(out)"), false);
    dynamic_cast<COrvelHarmonicTrace*>(h)->m_CycleCount = 5;
    report.AddTrace(std::unique_ptr<Trace>(h));
    const TransientTimeSpan span(FloatValue(2e-9, Units::kNanoSec), FloatValue(8e-9, Units::kNanoSec), 40, 2048);
    Trace* t = X(tran).CreateTrace2D(Set(tran, kSpectral), Component(L"F"), Component(L"V(out)"), false);
    dynamic_cast<COrvelTransientTrace*>(t)->SetTimeSpan(span);
    report.AddTrace(std::unique_ptr<Trace>(t));
    // The 3-D trace shares the point set of the 2-D one and so has the same span without setting
    // it. The pointer t is still valid, because the report now holds the trace.
    std::unique_ptr<Trace> t3(X(tran).CreateTrace3D(t->GetSolutionPointSet(), Component(L"F"), Component(L"V(in)"),
                                                    Component(L"w"), false));
    report.AddTrace(std::move(t3));

    io::CBlock block(L"Report2D");
    report.Write(block);
    ASSERT_FALSE(block.Error());
    // Through the text form, as in a project file.
    const std::string text = io::WriteBlockText(block);
    io::CBlock read;
    ASSERT_TRUE(io::ReadBlockText(text, read).ok);
    AString error;
    std::unique_ptr<Report2D> again = Report2D::Read(read, instance, error);
    ASSERT_NE(again, nullptr) << error.UTF8();
    ASSERT_EQ(again->GetTraces().size(), 3u);
    // The traces come back in the order in which they were added, so the index tells which class
    // to expect.
    auto* harmonic = dynamic_cast<COrvelHarmonicTrace2D*>(again->GetTraces()[0].get());
    auto* transient = dynamic_cast<COrvelTransientTrace2D*>(again->GetTraces()[1].get());
    auto* transient3 = dynamic_cast<COrvelTransientTrace3D*>(again->GetTraces()[2].get());
    ASSERT_TRUE(harmonic && transient && transient3);
    EXPECT_EQ(harmonic->m_CycleCount, 5);
    EXPECT_EQ(transient->GetTimeSpan(), span);
    EXPECT_EQ(transient3->GetTimeSpan(), span);
    // Sharing has to survive as well. With a set each, the two traces would still show equal spans
    // here but drift apart at the next change.
    EXPECT_EQ(transient->GetSolutionPointSet(), transient3->GetSolutionPointSet());
    // Saved again, the block is the same.
    io::CBlock second(L"Report2D");
    again->Write(second);
    // Equal text after a second save shows that reading neither loses nor adds items.
    EXPECT_EQ(io::WriteBlockText(second), text);

    // Read while the classes are not registered (the module gone): host traces that keep
    // the class name and the settings items, and write the same block back.
    RegisterOrvelTraceClasses(false);
    std::unique_ptr<Report2D> kept = Report2D::Read(read, instance, error);
    // The classes are registered again before any assertion can end the test, so later tests do
    // not run without them.
    RegisterOrvelTraceClasses(true);
    ASSERT_NE(kept, nullptr) << error.UTF8();
    EXPECT_EQ(kept->GetTraces()[0]->GetTraceClassName(), AString(L"COrvelHarmonicTrace2D"));
    // The class name is kept as text only; the object itself is the host's trace.
    EXPECT_EQ(dynamic_cast<COrvelHarmonicTrace*>(kept->GetTraces()[0].get()), nullptr);
    io::CBlock third(L"Report2D");
    kept->Write(third);
    EXPECT_EQ(io::WriteBlockText(third), text);
}

// ---- Settings to the result data -------------------------------------------------------------

TEST_F(TraceTest, AnUpdateHandsTheSettingsToLoadedData)
{
    Trace* t = Make2D(tran, Set(tran, kSpectral));
    Trace* h = Make2D(hb, Set(hb, kHarmonicTime));
    // Without data nothing is handed on.
    t->BeginPostprocessingUpdate(0);
    h->BeginPostprocessingUpdate(0);
    // The update is counted even though there was no data to receive settings.
    EXPECT_EQ(t->GetUpdateCount(), 1);

    // The data is loaded after the trace was made, so the trace has to look it up at each update.
    OrvelSolutionData* tranData = LoadSample(tran);
    ASSERT_NE(tranData, nullptr);
    auto* tranAnalysis = dynamic_cast<OrvelSolutionTranData*>(tranData->FindAnalysis(L"TRAN"));
    ASSERT_NE(tranAnalysis, nullptr);
    // This 0 shows that the update made before loading left nothing to be applied later.
    EXPECT_EQ(tranAnalysis->GetMaxHarmonic(), 0);
    dynamic_cast<COrvelTransientTrace*>(t)->SetTimeSpan(
        TransientTimeSpan(FloatValue(1e-9, Units::kNanoSec), FloatValue(5e-9, Units::kNanoSec), 9, 128));
    // The trace is marked dirty so that the later check for a clean one proves that the host's
    // update ran after the settings were handed over.
    t->MarkItDirty();
    // The argument is passed on to the host and comes back below as the last update message.
    t->BeginPostprocessingUpdate(3);
    EXPECT_DOUBLE_EQ(tranAnalysis->GetSpectrumStart(), 1e-9);
    EXPECT_DOUBLE_EQ(tranAnalysis->GetSpectrumStop(), 5e-9);
    EXPECT_EQ(tranAnalysis->GetMaxHarmonic(), 9);
    EXPECT_EQ(tranAnalysis->GetSampleCount(), 128);
    // The integration type comes from the design, not from the time span.
    EXPECT_EQ(tranAnalysis->GetIntegrationType(), design->GetIntegrationMethod());
    // Then the host's update.
    EXPECT_FALSE(t->IsDirty());
    EXPECT_EQ(t->GetLastUpdateMessage(), 3);

    OrvelSolutionData* hbData = LoadSample(hb);
    ASSERT_NE(hbData, nullptr);
    auto* hbAnalysis = dynamic_cast<OrvelSolutionHBData*>(hbData->FindAnalysis(L"HB"));
    ASSERT_NE(hbAnalysis, nullptr);
    dynamic_cast<COrvelHarmonicTrace*>(h)->m_CycleCount = 4;
    h->BeginPostprocessingUpdate(0);
    EXPECT_EQ(hbAnalysis->GetHarmonicCycles(), 4);

    // A trace of a point set read with its report (known to no extractor, only by its
    // solution's id) reaches the solution's extractor all the same.
    SolutionPointSet* stored = SolutionPointSet::OwnedByTraces(
        std::make_unique<SolutionPointSet>(instance, tran->GetVersionID(), SimValueContext(kSpectral)));
    // The id is the only link from this point set to the solution, as the set was not made by the
    // solution's extractor.
    stored->SetSolutionID(tran->GetID());
    auto* read = new COrvelTransientTrace2D(stored, Component(L"F"), Component(L"V(out)"));
    traces.emplace_back(read);
    read->SetTimeSpan(TransientTimeSpan(FloatValue(0.0), FloatValue(7e-9), 11, 32));
    read->BeginPostprocessingUpdate(0);
    EXPECT_DOUBLE_EQ(tranAnalysis->GetSpectrumStop(), 7e-9);
    // The same loaded data is changed again, its maximum harmonic going from 9 to 11.
    EXPECT_EQ(tranAnalysis->GetMaxHarmonic(), 11);

    // A host trace hands nothing on.
    Trace* plain = Make2D(tran, Set(tran, kTimeDomain));
    // In the time domain a transient solution gets the host's trace, so the 11 set just before
    // must stay.
    plain->BeginPostprocessingUpdate(0);
    EXPECT_EQ(tranAnalysis->GetMaxHarmonic(), 11);
}

TEST_F(TraceTest, PointSetsOfSolvedVariations)
{
    // This point set has no design instance. It counts in the plain collection but not in the one
    // restricted to instances.
    SolutionPointSet* shown = X(tran).CreateSolutionPointSet(nullptr, tran->GetVersionID(), SimValueContext(kSpectral), {});
    Make2D(tran, shown);
    X(tran).CreateSolutionPointSet(nullptr, tran->GetVersionID(), SimValueContext(kSpectral), {});  // no trace
    std::vector<SolutionPointSet*> sets;
    EXPECT_EQ(X(tran).CollectInstancePointSets(sets, false), 0);  // nothing solved yet
    // This creates the solved variation that the collection looks for; before it, even a point set
    // with a trace is left out.
    tran->CreateSolutionVariation(instance->GetCurrentVariationKey(), tran->GetVersionID());
    EXPECT_EQ(X(tran).CollectInstancePointSets(sets, false), 1);
    EXPECT_EQ(X(tran).CollectInstancePointSets(sets, false), 1);  // once
    EXPECT_EQ(sets.front(), shown);
    // Only point sets of a design instance that shows a solved variation whose solution
    // instance serves the point set's context.
    std::vector<SolutionPointSet*> using_;
    // The vector is new, and the only point set with a trace so far belongs to no instance.
    EXPECT_EQ(X(tran).CollectInstancePointSets(using_, true), 0);
    SolutionPointSet* ofInstance = Set(tran, kSpectral);
    Make2D(tran, ofInstance);
    // A second set of the same instance, in another domain, is there to be left out in the last
    // check.
    Make2D(tran, Set(tran, kTimeDomain));
    EXPECT_EQ(X(tran).CollectInstancePointSets(using_, true), 0);  // no solution instance yet
    std::vector<IContextedSolutionInstance*> instances;
    const ReportTypeSolutionDefinition definition(SimValueContext(kSpectral), 0);
    // Asking for the instances with a spectral definition gives the solution one that serves the
    // spectral context, which is what the restricted collection was still lacking.
    X(tran).GetExtractorCU()->GetSolutionInstances(instances, &definition, tran->GetVersionID());
    ASSERT_EQ(instances.size(), 1u);
    // Of the instance's two point sets only the spectral one matches that context, so the count is
    // 1.
    EXPECT_EQ(X(tran).CollectInstancePointSets(using_, true), 1);
    EXPECT_EQ(using_.front(), ofInstance);
}

}  // namespace
