// DC output names and aliases as a solution's extractor gives them, distributed over a
// three-level instance hierarchy (Top -> U1 -> U2, and U3 beside U1). One entry a line:
// "v NAME", "i NAME" (a node voltage or branch current), "a NAME<tab>ALIAS" and
// "b NAME<tab>ALIAS" (an alias of a voltage or current output). Whatever the names hold,
// every node voltage an instance keeps is on a net of its design, and every branch key
// has the "I,<name>,...," form.
#include "module/OrvelSimDesign.h"
#include "module/OrvelSimDesignInstance.h"
#include "platform/host/core/Assert.h"
#include "platform/host/design/Desktop.h"
#include "platform/host/schematic/Schematic.h"

#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>

namespace {

struct Hierarchy {
    CDesktop desktop;
    CProject project{L"P"};
    std::vector<std::unique_ptr<COrvelSimDesign>> designs;
    std::vector<COrvelSimDesignInstance*> instances;

    COrvelSimDesignInstance* Make(const wchar_t* design, const wchar_t* instance, const std::vector<const wchar_t*>& nets,
                                  const wchar_t* global = nullptr)
    {
        designs.push_back(std::make_unique<COrvelSimDesign>(nullptr, &project, design, false));
        COrvelSimDesign& d = *designs.back();
        d.SetDesktop(&desktop);
        CComponent* r = d.GetSchematic().AddComponent(L"R1");
        for (size_t i = 0; i < nets.size(); ++i) r->AddPin(AString::Format(L"%d", static_cast<int>(i + 1)), nets[i]);
        if (global) d.GetSchematic().SetNetInfo(CNetInfo{global, {global}, {}});
        auto* i = dynamic_cast<COrvelSimDesignInstance*>(d.CreateDesignInstance(nullptr, nullptr, 0, 0));
        i->SetInstanceName(instance);
        instances.push_back(i);
        return i;
    }
    Hierarchy()
    {
        COrvelSimDesignInstance* top = Make(L"Top", L"Top", {L"in", L"out", L"VDD"}, L"VDD");
        COrvelSimDesignInstance* u1 = Make(L"Amp", L"U1", {L"a", L"VDD"});
        COrvelSimDesignInstance* u2 = Make(L"Stage", L"U2", {L"s"});
        COrvelSimDesignInstance* u3 = Make(L"Amp2", L"U3", {L"a", L"b"});
        top->InsertSubDesignInstance(u1);
        top->InsertSubDesignInstance(u3);
        u1->InsertSubDesignInstance(u2);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool quiet = [] {
        brv::SetAssertHandler([](const brv::AssertReport&) { return brv::AssertAnswer::Continue; });
        return true;
    }();
    (void)quiet;
    static Hierarchy* h = new Hierarchy;
    std::map<AString, double> voltages, currents;
    std::map<AString, AString> voltageAliases, currentAliases;
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    std::string line;
    double value = 0;
    while (std::getline(in, line)) {
        if (line.size() < 2) continue;
        const char kind = line[0];
        std::string rest = line.substr(2);
        const size_t tab = rest.find('\t');
        const AString name = AString::FromUTF8(rest.substr(0, tab));
        const AString alias = tab == std::string::npos ? AString() : AString::FromUTF8(rest.substr(tab + 1));
        value += 1.0;
        if (kind == 'v') voltages[name] = value;
        if (kind == 'i') currents[name] = value;
        if (kind == 'a') voltageAliases[name] = alias;
        if (kind == 'b') currentAliases[name] = alias;
    }
    COrvelSimDesignInstance* top = h->instances[0];
    top->DistributeNodeVoltages(voltages, voltageAliases);
    top->DistributeBranchCurrents(currents, currentAliases);
    for (COrvelSimDesignInstance* instance : h->instances) {
        const std::vector<AString> list = instance->GetCircuit()->GetICircuit()->GetNetNames();
        const std::set<AString> nets(list.begin(), list.end());
        for (const auto& [net, volts] : instance->GetNodeVoltages())
            if (!nets.count(net)) std::abort();
        for (const auto& [key, amperes] : instance->GetBranchCurrents())
            if (!key.StartsWith(AString(L"I,")) || !key.EndsWith(AString(L",")) || key.GetLength() < 3) std::abort();
    }
    return 0;
}
