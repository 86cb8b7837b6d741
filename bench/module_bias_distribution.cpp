// Distributing a DC operating point of node voltages and branch currents (as many of each
// as the argument says, 100,000 the aim) over a three-level hierarchy: a top instance, 10
// instances below it and 10 below each of those, every design with 1,000 nets and 1,000
// two-pin components. Beside it a plain loop does
// the same work on standard containers: cut each name, follow its path through a table of
// instances, check the net or find the component, and store the value.
#include <benchmark/benchmark.h>

#include "module/OrvelSimDesign.h"
#include "module/OrvelSimDesignInstance.h"
#include "platform/host/design/Desktop.h"
#include "platform/host/schematic/Schematic.h"

#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace {

// Two benchmarks receive the same outputs, made by MakeOutputs with paths from PlacePath.
// BM_DistributeBias hands them to the top instance of a Hierarchy of real designs, while
// BM_PlainReferenceLoop resolves them itself with Split and Walk on PlainInstance tables. Both
// trees have 1 + 10 + 100 = 111 instances named M0..M9 and L0..L9, and the paths in the output
// names depend on exactly those names. The fan-out and net count therefore shape the trees and the
// names together.
constexpr int kFanOut = 10;
constexpr int kNets = 1000;

struct Hierarchy {
    CDesktop desktop;
    // The designs keep pointers to the desktop and project, so both are declared before them and
    // destroyed after them.
    CProject project{L"P"};
    std::vector<std::unique_ptr<COrvelSimDesign>> designs;
    std::vector<COrvelSimDesignInstance*> instances;
    COrvelSimDesignInstance* top = nullptr;

    COrvelSimDesign* Design(const wchar_t* name)
    {
        designs.push_back(std::make_unique<COrvelSimDesign>(nullptr, &project, name, false));
        COrvelSimDesign* d = designs.back().get();
        d->SetDesktop(&desktop);
        for (int n = 0; n < kNets; ++n) {
            CComponent* r = d->GetSchematic().AddComponent(AString::Format(L"R%d", n));
            r->AddPin(L"1", AString::Format(L"n%d", n));
            // The resistors form a ring: R0 joins n0 and n1, and R999 joins n999 back to n0. Each
            // net therefore has two pins on it.
            r->AddPin(L"2", AString::Format(L"n%d", (n + 1) % kNets));
        }
        return d;
    }
    COrvelSimDesignInstance* Instance(COrvelSimDesign* d, const AString& name)
    {
        auto* i = dynamic_cast<COrvelSimDesignInstance*>(d->CreateDesignInstance(nullptr, nullptr, 0, 0));
        i->SetInstanceName(name);
        instances.push_back(i);
        return i;
    }
    // Just three designs are built. The ten M instances share Mid and the hundred L instances
    // share Leaf, so the nets and components are not repeated per instance.
    Hierarchy()
    {
        COrvelSimDesign* topDesign = Design(L"Top");
        COrvelSimDesign* mid = Design(L"Mid");
        COrvelSimDesign* leaf = Design(L"Leaf");
        top = Instance(topDesign, L"Top");
        for (int m = 0; m < kFanOut; ++m) {
            COrvelSimDesignInstance* mi = Instance(mid, AString::Format(L"M%d", m));
            top->InsertSubDesignInstance(mi);
            for (int l = 0; l < kFanOut; ++l) mi->InsertSubDesignInstance(Instance(leaf, AString::Format(L"L%d", l)));
        }
    }
};

// The outputs, each naming its own place: the top design's nets first, then those of the
// instances below it, then those of the third level (so 100,000 outputs reach mostly the
// third level, through a path of two instances).
AString PlacePath(int k, int& net)
{
    // Each block of 1,000 outputs goes to one place. For k = 23456 the net is 456 and the place
    // 23, so leaf is 12 and the path becomes "x/M1.x/L2.". From k = 111,000 on the leaf numbers
    // wrap and names would repeat; the largest argument used here stays below that.
    net = k % kNets;
    const int place = k / kNets;  // 0 top, 1..10 second level, 11.. third level
    if (place == 0) return AString();
    if (place <= kFanOut) return AString::Format(L"x/M%d.", place - 1);
    const int leaf = place - 1 - kFanOut;
    return AString::Format(L"x/M%d.x/L%d.", (leaf / kFanOut) % kFanOut, leaf % kFanOut);
}

// For k = 23456 this adds V(x/M1.x/L2.n456) = 23.456 and I1(x/M1.x/L2.R_R456) = 0.023456. Odd k
// name pin 2 instead. The maps sort by name, so the outputs are not visited in the order of k.
void MakeOutputs(int count, std::map<AString, double>& voltages, std::map<AString, double>& currents)
{
    for (int k = 0; k < count; ++k) {
        int net = 0;
        const AString path = PlacePath(k, net);
        voltages[AString::Format(L"V(%sn%d)", path, net)] = k * 1e-3;
        currents[AString::Format(L"I%d(%sR_R%d)", 1 + k % 2, path, net)] = k * 1e-6;
    }
}

void BM_DistributeBias(benchmark::State& state)
{
    Hierarchy h;
    std::map<AString, double> voltages, currents;
    MakeOutputs(static_cast<int>(state.range(0)), voltages, currents);
    const std::map<AString, AString> none;
    for (auto _ : state) {
        h.top->DistributeNodeVoltages(voltages, none);
        h.top->DistributeBranchCurrents(currents, none);
        benchmark::DoNotOptimize(h.top->GetNodeVoltages().size());
    }
    // Voltages and currents both count as items, so the argument 100,000 gives 200,000 items per
    // pass.
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(voltages.size() + currents.size()));
}
BENCHMARK(BM_DistributeBias)->Arg(25000)->Arg(50000)->Arg(100000)->Unit(benchmark::kMillisecond);

// The same work on plain containers: instances by path, nets and component pins by name.
struct PlainInstance {
    std::unordered_set<std::wstring> nets;
    std::unordered_map<std::wstring, std::vector<std::wstring>> pins;  // component -> pin names
    std::unordered_map<std::wstring, PlainInstance*> children;
    std::map<std::wstring, double> voltages;
    std::map<std::wstring, double> currents;
};

// Cuts at each dot and gives at least one part, which is empty for an empty text. "x/M1.x/L2.n456"
// becomes "x/M1", "x/L2" and "n456".
void Split(const std::wstring& text, std::vector<std::wstring>& parts)
{
    parts.clear();
    size_t start = 0;
    for (;;) {
        const size_t dot = text.find(L'.', start);
        parts.push_back(text.substr(start, dot == std::wstring::npos ? std::wstring::npos : dot - start));
        if (dot == std::wstring::npos) return;
        start = dot + 1;
    }
}

// Goes down one level for each leading part that has a slash, using the text after the slash as
// the child's name. On success, at is the index of the first part without a slash, here 2 for
// "n456". An unknown child, or a path with no such last part, gives null, and then parts[at] must
// not be read.
PlainInstance* Walk(PlainInstance* top, const std::vector<std::wstring>& parts, size_t& at)
{
    PlainInstance* i = top;
    for (at = 0; at < parts.size(); ++at) {
        const size_t slash = parts[at].rfind(L'/');
        if (slash == std::wstring::npos) break;
        auto child = i->children.find(parts[at].substr(slash + 1));
        if (child == i->children.end()) return nullptr;
        i = child->second;
    }
    return at < parts.size() ? i : nullptr;
}

void BM_PlainReferenceLoop(benchmark::State& state)
{
    std::vector<std::unique_ptr<PlainInstance>> all;
    // The vector owns the instances through unique_ptr, so the raw pointers in top and children
    // stay valid when it grows. Unlike the shared designs above, each instance gets its own
    // tables.
    auto make = [&] {
        all.push_back(std::make_unique<PlainInstance>());
        PlainInstance* p = all.back().get();
        for (int n = 0; n < kNets; ++n) {
            p->nets.insert(L"n" + std::to_wstring(n));
            p->pins[L"R" + std::to_wstring(n)] = {L"1", L"2"};
        }
        return p;
    };
    PlainInstance* top = make();
    for (int m = 0; m < kFanOut; ++m) {
        PlainInstance* mi = make();
        top->children[L"M" + std::to_wstring(m)] = mi;
        for (int l = 0; l < kFanOut; ++l) mi->children[L"L" + std::to_wstring(l)] = make();
    }
    std::map<AString, double> voltageNames, currentNames;
    MakeOutputs(static_cast<int>(state.range(0)), voltageNames, currentNames);
    // The names are turned into std::wstring before timing starts; the sorted order of the maps is
    // kept.
    std::vector<std::pair<std::wstring, double>> voltages(voltageNames.begin(), voltageNames.end());
    std::vector<std::pair<std::wstring, double>> currents(currentNames.begin(), currentNames.end());
    std::vector<std::wstring> parts;
    for (auto _ : state) {
        // Clearing is part of the timed work, so that each pass fills empty maps again.
        for (auto& p : all) {
            p->voltages.clear();
            p->currents.clear();
        }
        for (const auto& [name, value] : voltages) {
            if (name.size() < 3) continue;
            // Drops "V(" and the closing bracket. The length test above keeps the unsigned
            // subtraction from wrapping.
            Split(name.substr(2, name.size() - 3), parts);
            size_t at = 0;
            PlainInstance* i = Walk(top, parts, at);
            // The null test has to come first, because parts[at] may lie past the end when Walk
            // fails.
            if (i && i->nets.count(parts[at])) i->voltages[parts[at]] = value;
        }
        for (const auto& [name, value] : currents) {
            if (name.size() < 2) continue;
            // "I1(x/M1.x/L2.R_R456)" loses its first and last character; the text before the
            // bracket is then the pin "1" and the rest the element.
            const std::wstring inner = name.substr(1, name.size() - 2);
            const size_t open = inner.find(L'(');
            if (open == std::wstring::npos) continue;
            const std::wstring pin = inner.substr(0, open);
            const std::wstring element = inner.substr(open + 1);
            Split(element, parts);
            size_t at = 0;
            PlainInstance* i = Walk(top, parts, at);
            // The component name is what follows the last underscore of the element, so "R_R456"
            // gives "R456".
            const size_t underscore = element.rfind(L'_');
            if (!i || underscore == std::wstring::npos) continue;
            const std::wstring component = element.substr(underscore + 1);
            // Pin 1 of R456 ends up as "I,R456,1,". A pin that is not found gives 0, and an
            // unknown component leaves the number empty, as in "I,R456,,".
            std::wstring key = L"I," + component + L",";
            if (auto c = i->pins.find(component); c != i->pins.end()) {
                int index = -1;
                for (size_t p = 0; p < c->second.size(); ++p)
                    if (c->second[p] == pin) index = static_cast<int>(p);
                key += std::to_wstring(index + 1);
            }
            i->currents[key + L","] = value;
        }
        benchmark::DoNotOptimize(top->voltages.size());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(voltages.size() + currents.size()));
}
BENCHMARK(BM_PlainReferenceLoop)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
