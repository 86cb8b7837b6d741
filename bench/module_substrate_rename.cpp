// Renaming a substrate definition that the components of a design hierarchy name: ten
// sub-designs under one design, the components spread over them, every one naming the top
// design's substrate. One iteration renames the substrate (the components follow) and undoes
// the rename (they follow back). The reference loop does the same work by hand: for every
// component a case-insensitive name test, a new binding and a new text, twice.
#include <benchmark/benchmark.h>

#include "module/CSDataBlockMgr.h"
#include "module/ControlBPC.h"
#include "module/OrvelSimDesign.h"
#include "module/OrvelSimDesignInstance.h"
#include "platform/host/design/Desktop.h"
#include "platform/host/design/ProjectTree.h"
#include "substrate/SubstrateDef.h"

#include <memory>
#include <vector>

namespace {

// Measures how long renaming a shared substrate takes to reach components in child designs, beside
// a hand-written loop over the same bindings. Each benchmark builds its own hierarchy before its
// timed loop, so construction is not measured. An iteration goes from the name S to R and back,
// because the next one has to start from S again.
constexpr int kSubDesigns = 10;

struct Hierarchy {
    CDesktop desktop;
    CProject project{L"P"};
    CComponentDef line{AString(L"tline"), {AString(L"1"), AString(L"2")}};
    std::vector<std::unique_ptr<COrvelSimDesign>> designs;
    CSubstrateDef* substrate = nullptr;

    explicit Hierarchy(int components)
    {
        desktop.GetProjectTree()->InsertItem(&project, nullptr);
        // This default text and the name given to the substrate below must agree, as the reference
        // loop only touches components whose text matches S.
        line.GetDefaultProps().AddText(L"sub", L"S");
        COrvelSimDesign* top = Make(L"Top", nullptr);
        substrate = new CSubstrateDef(top);
        substrate->SetName(L"S");
        top->GetDataBlockMgr()->AddDataBlock(Instance(*top), substrate);
        std::vector<COrvelSimDesign*> subs;
        for (int i = 0; i < kSubDesigns; ++i) subs.push_back(Make(AString::Format(L"Sub%d", i).c_str(), top));
        for (int i = 0; i < components; ++i) {
            // Deals the components out in turn: component 23 goes to subs[3], and 10000 components
            // give each sub-design 1000.
            COrvelSimDesign* d = subs[static_cast<size_t>(i % kSubDesigns)];
            CComponent* c = d->GetSchematic().AddComponent(AString::Format(L"TL%d", i), &line);
            d->OnComponentAdded(c, nullptr);
        }
    }
    // Removes designs from the back, so the sub-designs go before the top design, which was made
    // first and is their parent.
    ~Hierarchy()
    {
        while (!designs.empty()) designs.pop_back();
    }
    static COrvelSimDesignInstance* Instance(COrvelSimDesign& d)
    {
        // front() needs an existing instance; Make creates one for each design before anything
        // here asks for it.
        return dynamic_cast<COrvelSimDesignInstance*>(d.GetDesignInstances().front().get());
    }
    COrvelSimDesign* Make(const wchar_t* name, COrvelSimDesign* parent)
    {
        designs.push_back(std::make_unique<COrvelSimDesign>(nullptr, &project, name, false));
        COrvelSimDesign* d = designs.back().get();
        d->SetDesktop(&desktop);
        IDesignInstance* i = d->CreateDesignInstance(nullptr, nullptr, 0, 0);
        if (parent) {
            Instance(*parent)->InsertSubDesignInstance(i);
            d->SetParentDesign(parent);
        }
        return d;
    }
    COrvelSimDesign& Top() { return *designs.front(); }
};

void BM_SubstrateRenameAndUndo(benchmark::State& state)
{
    Hierarchy h(static_cast<int>(state.range(0)));
    COrvelSimDesign& top = h.Top();
    for (auto _ : state) {
        top.GetDataBlockMgr()->RenameDataBlock(Hierarchy::Instance(top), h.substrate, L"R");
        top.Undo();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The same components and bindings, followed by hand.
void BM_ReferenceLoop(benchmark::State& state)
{
    Hierarchy h(static_cast<int>(state.range(0)));
    std::vector<std::pair<ButtonProp*, CSubstrateBPC*>> buttons;
    // Starts at 1 because designs[0] is the top design, which gets no components.
    for (size_t d = 1; d < h.designs.size(); ++d) {
        const ICircuit* schematic = h.designs[d]->GetICircuit();
        for (size_t i = 0; i < schematic->GetComponentCount(); ++i) {
            // The lookup and casts happen before the timed loop, which then works on ready
            // pointers. Every component must carry a ButtonProp under this name, since the next
            // line uses it.
            auto* button = dynamic_cast<ButtonProp*>(schematic->GetComponent(i)->GetProps().Find(L"sub"));
            buttons.emplace_back(button, dynamic_cast<CSubstrateBPC*>(button->GetButtonClient()));
        }
    }
    const AString names[2] = {L"S", L"R"};
    for (auto _ : state) {
        for (int step = 0; step < 2; ++step) {
            const AString& from = names[step];
            // Step 0 goes from S to R, step 1 from R to S. Without the second step the name test
            // would skip every button from the next iteration on.
            const AString& to = names[1 - step];
            for (auto& [button, client] : buttons) {
                if (button->GetText().CompareNoCase(from) != 0) continue;
                client->SetDataBlock(h.substrate);
                button->SetText(to);
            }
        }
        benchmark::DoNotOptimize(buttons.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

BENCHMARK(BM_SubstrateRenameAndUndo)->Arg(10000)->Arg(30000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReferenceLoop)->Arg(10000)->Arg(30000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
