// Pasting the sources of N ports with their noise blocks into a design that holds as many:
// the design has ports P1..PN, each with a source Vi using a block noisei, and empty copies
// Q1..QN of the ports (each naming its original's source, as a pasted port does). One
// iteration pastes all N sources, each clone and block under the next free name (V<N+i>,
// noise<N+i>), as one command; undoing it (not timed) takes them out again. The reference
// loop does the naming alone by hand: for every source and block the count-up from its
// number over a hash set of the names taken.
#include <benchmark/benchmark.h>

#include "module/CSDataBlockMgr.h"
#include "module/OrvelSimDesign.h"
#include "netlist/CSPort.h"
#include "netlist/CSPortMgr.h"
#include "netlist/CSSourceMgr.h"
#include "netlist/NoiseBlocks.h"
#include "netlist/OrvelSimSource.h"
#include "platform/host/core/Command.h"
#include "platform/host/core/I18n.h"
#include "platform/host/design/DesignInstance.h"

#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace {

class Editor : public ISchematicEditor {
public:
    explicit Editor(IDesignInstance* instance) : m_instance(instance) {}
    ICircuitInstance* GetCircuitInstance() const override { return nullptr; }
    IDesignInstance* GetDesignInstance() const override { return m_instance; }

private:
    IDesignInstance* m_instance;
};

class PasteCommand : public BrevixCommand {
public:
    PasteCommand(COrvelSimDesign& design, CloneContext& context)
        : BrevixCommand(design.GetIProject()), m_design(design), m_context(context)
    {
    }
    bool DoIt() override
    {
        m_context.SetCommand(this);
        m_design.CloneElementsFromDesign(&m_context);
        return true;
    }

private:
    COrvelSimDesign& m_design;
    CloneContext& m_context;
};

struct Fixture {
    CProject project{L"P"};
    std::unique_ptr<COrvelSimDesign> design;
    std::unique_ptr<Editor> editor;
    std::unique_ptr<CloneContext> context;

    explicit Fixture(int n)
    {
        design = std::make_unique<COrvelSimDesign>(nullptr, &project, L"D", false);
        IDesignInstance* instance = design->CreateDesignInstance(nullptr, nullptr, 0, 0);
        editor = std::make_unique<Editor>(instance);
        context = std::make_unique<CloneContext>(editor.get(), nullptr, editor.get(), nullptr);
        const IComponentDef* def = GetSystemSymbolLibrary().FindDefinition(AString(L"defaultinterfaceport"));
        InitialReadCommand read(&project);
        for (int i = 1; i <= n; ++i) {
            const AString source = AString::Format(L"V%d", i);
            const AString noise = AString::Format(L"noise%d", i);
            CComponent* original = design->GetSchematic().AddComponent(AString::Format(L"P%d", i), def);
            CCSPort* port = design->GetPortMgr()->AddPort(original, &read, false);
            auto* s = new COrvelSimSource(AString(L"vsdc"), design.get());
            s->SetName(source, nullptr);
            s->CommitEdit(&read);
            s->SetOwnerPort(port);
            design->GetSourceMgr()->AddSource(s, &read, false);
            port->SetSourceName(1, source, &read);
            s->SetNoiseBlockName(noise, &read);
            auto* block = new CNoiseSourceBlock(design.get());
            block->SetName(noise);
            design->GetDataBlockMgr()->InsertDataBlock(block, &read);
            CComponent* copy = design->GetSchematic().AddComponent(AString::Format(L"Q%d", i), def);
            design->GetPortMgr()->AddPort(copy, &read, false)->SetSourceName(1, source, &read);
            context->AddCopy(original, copy);
        }
    }
    ~Fixture() { design->ClearCommandHistory(); }
};

void BM_PasteSourcesWithNoiseBlocks(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    Fixture f(n);
    for (auto _ : state) {
        f.design->ExecCommand(new PasteCommand(*f.design, *f.context));
        state.PauseTiming();
        if (f.design->GetSourceMgr()->GetSources().size() != static_cast<size_t>(2 * n))
            state.SkipWithError("the sources were not pasted");
        f.design->Undo();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The naming alone: both names of every source counted up from its number until free.
void BM_ReferenceNaming(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        std::unordered_set<AString> taken;
        std::unordered_map<AString, long> next;
        for (int i = 1; i <= n; ++i) {
            taken.insert(AString::Format(L"v%d", i));
            taken.insert(AString::Format(L"noise%d", i));
        }
        for (int i = 1; i <= n; ++i)
            for (const AString& name : {AString::Format(L"V%d", i), AString::Format(L"noise%d", i)}) {
                AString base;
                long number = 0;
                i18n::ParseName(name, base, number);
                long& from = next[base.Lower()];
                long k = std::max(from, number + 1);
                while (!taken.insert((base + AString::Format(L"%ld", k)).Lower()).second) ++k;
                from = k + 1;
            }
        benchmark::DoNotOptimize(taken.size());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

}  // namespace

BENCHMARK(BM_PasteSourcesWithNoiseBlocks)->Arg(2500)->Arg(5000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReferenceNaming)->Arg(2500)->Arg(5000)->Arg(10000)->Unit(benchmark::kMillisecond);
