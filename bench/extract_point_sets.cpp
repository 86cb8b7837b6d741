// Point sets filled from a solved variation's result file: one curve of 100,000 points, and a
// family of 100 curves of 1,000 points (with one curve of 10,000 points and 10 curves of 1,000
// to show the time linear in the points), each with a real trace (K) and a complex one
// (S(P2,P1), read as S21), CPU time. Each point set is activated and both traces filled, as
// the report system does. The reference loop does the same reading plainly: per curve the
// result data's curve accessors into reserved columns. The difference of the two is what the
// fill adds beyond reading the result file; the counters give the allocations of a fill per
// point (a counting allocator replaces the global one).
#include <benchmark/benchmark.h>

#include <atomic>
#include <complex>
#include <cstdlib>
#include <map>
#include <memory>
#include <new>
#include <vector>

#include "engine/OrvelSimSolutionMgr.h"
#include "engine/OrvelSimulationSetup.h"
#include "engine/OrvelSolution.h"
#include "engine/OrvelSolutionVariation.h"
#include "extract/OrvelSimDataExtractor.h"
#include "module/OrvelSimDesign.h"
#include "module/OrvelSimDesignInstance.h"
#include "module/OrvelSimFactory.h"
#include "module/OrvelsimApp.h"
#include "platform/host/design/Desktop.h"
#include "platform/host/design/ModuleDispatch.h"
#include "platform/host/design/Project.h"
#include "platform/host/report/ReportDefinition.h"
#include "platform/host/schematic/Schematic.h"
#include "setups/LNASetup.h"
#include "setups/OrvelSimSetupMgr.h"
#include "soldata/OrvelSolutionData.h"
#include "soldata/tests/smallsig_fixture.h"

namespace {
std::atomic<long long> g_allocations{0};
}  // namespace

// Out of line, so that the compiler does not pair the malloc and free it would see inlined.
__attribute__((noinline)) void* operator new(std::size_t size)
{
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
__attribute__((noinline)) void operator delete(void* p) noexcept { std::free(p); }
__attribute__((noinline)) void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

// A design with two ports and one linear network setup whose solution has one solved
// variation per layout: one curve of 100,000 frequencies, or 100 values of "w" with 1,000
// frequencies each.
struct Fixture {
    CDesktop desktop;
    IOrvelSimFactory* factory = nullptr;
    CProject project{L"P"};
    COrvelSimDesign* design = nullptr;
    COrvelSimDesignInstance* instance = nullptr;
    std::vector<std::unique_ptr<sdfw::temp_file>> files;

    Fixture()
    {
        orvel_testing::ResetFactoryModuleState();
        factory = static_cast<IOrvelSimFactory*>(DllGetFactoryInterface(IidOf<IOrvelSimFactory>()));
        GetProductFactory()->InitializeFactory(&desktop);
        design = new COrvelSimDesign(GetProductFactory(), &project, L"Amp", false);
        project.AddDesign(design);
        instance = dynamic_cast<COrvelSimDesignInstance*>(design->CreateDesignInstance(nullptr, nullptr, 0, 0));
        PlacePort(L"P1", L"1");
        PlacePort(L"P2", L"2");
    }
    ~Fixture()
    {
        if (factory) factory->Release();
    }

    void PlacePort(const wchar_t* name, const wchar_t* number)
    {
        AString out, err;
        design->GetScriptModule(L"Port")->RunScriptCommand(
            L"PlacePort", {ScriptArgInfo(AString(), name), ScriptArgInfo(AString(), L"n1")}, out, err);
        design->GetSchematic().FindComponent(AString(name))->GetProps().ChangeProp(AString(L"pnum"), AString(number));
    }

    // The default solution of a new setup whose variation holds the file of `shape`.
    OrvelBaseSolution* Solve(const wchar_t* name, const smallsig::Shape& shape)
    {
        auto* setup = new CLNASetup(design, true);
        setup->SetName(name);
        setup->SetOwnerDesign(design);
        design->GetSetupMgr()->AddDataBlock(instance, setup);
        auto* host = dynamic_cast<OrvelSimulationSetup*>(
            design->GetSolutionMgr()->FindSimulationSetup(setup->GetSimSetupID()));
        OrvelBaseSolution* solution = host->GetSolution();
        auto* variation = dynamic_cast<OrvelSolutionVariation*>(
            solution->CreateSolutionVariation(instance->GetCurrentVariationKey(), solution->GetVersionID()));
        files.push_back(std::make_unique<sdfw::temp_file>(smallsig::File(shape)));
        auto data = std::make_unique<OrvelSolutionData>(AString(files.back()->path()));
        data->Load();
        variation->SetSolutionData(std::move(data));
        return solution;
    }
};

Fixture& TheFixture()
{
    static Fixture fixture;
    return fixture;
}

struct Layout {
    OrvelBaseSolution* solution;
    std::vector<double> frequencies;
    std::vector<double> family;  // empty: one curve
};

smallsig::Shape ShapeOf(size_t frequencies, size_t curves)
{
    smallsig::Shape shape;
    shape.frequencies.resize(frequencies);
    for (size_t f = 0; f < frequencies; ++f) shape.frequencies[f] = 1e6 * double(f + 1);
    shape.noise = false;
    if (curves > 1) {
        std::vector<double> w(curves);
        for (size_t c = 0; c < curves; ++c) w[c] = double(c + 1);
        shape.grid = {{"w", w}};
    }
    return shape;
}

// The layout of `points` points in all over `curves` curves (one setup each).
const Layout& LayoutOf(size_t points, size_t curves)
{
    static std::map<std::pair<size_t, size_t>, Layout> layouts;
    auto found = layouts.find({points, curves});
    if (found != layouts.end()) return found->second;
    const smallsig::Shape shape = ShapeOf(points / curves, curves);
    const AString name = AString::Format(L"S%d_%d", static_cast<int>(points), static_cast<int>(curves));
    Layout layout{TheFixture().Solve(name.c_str(), shape), shape.frequencies, {}};
    if (curves > 1) layout.family = shape.grid[0].second;
    return layouts.emplace(std::make_pair(points, curves), std::move(layout)).first->second;
}

void BM_FillPointSet(benchmark::State& state)
{
    const size_t kPoints = static_cast<size_t>(state.range(0));
    const Layout& layout = LayoutOf(kPoints, static_cast<size_t>(state.range(1)));
    OrvelSimDataExtractor* x = layout.solution->GetDataExtractor();
    Sweep frequency(AString(L"F"), Units::kNoUnit), w(AString(L"w"), Units::kNoUnit);
    std::vector<Subsweep> subsweeps{{L"F", layout.frequencies, &frequency}};
    if (!layout.family.empty()) subsweeps.push_back({L"w", layout.family, &w});
    long long allocations = 0;
    for (auto _ : state) {
        SolutionPointSet* set =
            x->CreateSolutionPointSet(TheFixture().instance, layout.solution->GetVersionID(), SimValueContext(3), subsweeps);
        SimValue* k = set->AddTrace(std::make_unique<SimValue>(L"K", 1, Units::kNoUnit, SimValueContext(3), false))
                          ->GetSimValue();
        SimValue* s = set->AddTrace(std::make_unique<SimValue>(L"S(P2,P1)", 2, Units::kNoUnit, SimValueContext(3), false))
                          ->GetSimValue();
        x->ResetPointIteration();
        x->ActivatePointSet(set);
        const long long before = g_allocations.load(std::memory_order_relaxed);
        x->FillPointSetData(set, k);
        x->FillPointSetData(set, s);
        allocations += g_allocations.load(std::memory_order_relaxed) - before;
        benchmark::DoNotOptimize(s->GetValueCount());
        if (k->GetValueCount() != kPoints + 1 || s->GetValueCount() != kPoints + 1) state.SkipWithError("short fill");
        x->RemoveSolutionPointSet(set);
    }
    state.counters["allocs_per_fill"] = benchmark::Counter(double(allocations) / double(state.iterations()));
    state.counters["allocs_per_point"] =
        benchmark::Counter(double(allocations) / double(state.iterations()) / double(2 * kPoints));
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * 2 * kPoints));
}

// The same reading without the point set: the curve accessors per curve, into reserved columns.
void BM_ReferenceReads(benchmark::State& state)
{
    const size_t kPoints = static_cast<size_t>(state.range(0));
    const Layout& layout = LayoutOf(kPoints, static_cast<size_t>(state.range(1)));
    OrvelSolutionData* data = layout.solution->GetVariation(TheFixture().instance->GetCurrentVariationKey(),
                                                            layout.solution->GetVersionID())->GetSolutionData();
    const AString analysis(L"LNA"), domain(L"Sweep"), k(L"K"), s21(L"S21"), f(L"F");
    const size_t curves = layout.family.empty() ? 1 : layout.family.size();
    std::vector<double> x, re, im, reals;
    std::vector<std::complex<double>> complexes;
    long long allocations = 0;
    for (auto _ : state) {
        const long long before = g_allocations.load(std::memory_order_relaxed);
        reals.clear();
        complexes.clear();
        reals.reserve(kPoints + 1);
        complexes.reserve(kPoints + 1);
        Variation variables;
        for (size_t c = 0; c < curves; ++c) {
            if (!layout.family.empty()) variables[AString(L"w")] = layout.family[c];
            data->GetRealCurve(analysis, domain, k, variables, f, layout.frequencies, x, re);
            reals.insert(reals.end(), re.begin(), re.end());
            data->GetComplexCurve(analysis, domain, s21, variables, f, layout.frequencies, x, re, im);
            for (size_t p = 0; p < re.size(); ++p) complexes.emplace_back(re[p], p < im.size() ? im[p] : 0.0);
        }
        allocations += g_allocations.load(std::memory_order_relaxed) - before;
        benchmark::DoNotOptimize(complexes.data());
        if (reals.size() != kPoints || complexes.size() != kPoints) state.SkipWithError("short read");
    }
    state.counters["allocs_per_fill"] = benchmark::Counter(double(allocations) / double(state.iterations()));
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * 2 * kPoints));
}

}  // namespace

// Arguments: points in all, curves.
BENCHMARK(BM_FillPointSet)
    ->Args({10000, 1})->Args({100000, 1})->Args({10000, 10})->Args({100000, 100})
    ->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_ReferenceReads)
    ->Args({10000, 1})->Args({100000, 1})->Args({10000, 10})->Args({100000, 100})
    ->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

BENCHMARK_MAIN();
