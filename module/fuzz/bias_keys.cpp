// Branch-current and terminal-current keys as result data gives them: one "key value" a
// line. Whatever the keys hold, every text list has one entry per terminal of its
// component and every labelled component is on the schematic.
#include "module/BiasLabelText.h"
#include "platform/host/core/Assert.h"
#include "platform/host/schematic/Schematic.h"
#include "ui/tools/DCDisplayOption.h"

#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool quiet = [] {
        // Answering Continue lets the run go on past a failed assertion, so among the checks only
        // the aborts below end it. The static initialiser installs the handler once per process.
        brv::SetAssertHandler([](const brv::AssertReport&) { return brv::AssertAnswer::Continue; });
        return true;
    }();
    (void)quiet;
    // Built on the first input and shared by all later ones, so a result can be reproduced from
    // its input alone only while the calls below leave the circuit unchanged.
    static CCircuit* circuit = [] {
        auto* c = new CCircuit(L"top");
        CComponent* r1 = c->AddComponent(L"R1");
        r1->AddPin(L"1", L"in");
        r1->AddPin(L"2", L"out");
        CComponent* q1 = c->AddComponent(L"Q1");
        q1->AddPin(L"b", L"in");
        q1->AddPin(L"c", L"out");
        q1->AddPin(L"e", L"0");
        c->AddComponent(L"X0");  // no terminals at all
        return c;
    }();
    std::map<AString, double> currents;
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    std::string line;
    double value = 1e-3;
    while (std::getline(in, line)) {
        // The last blank splits the line, so a key may itself hold blanks: "a b 2" gives key "a b"
        // and value 2. A line without a blank is all key and takes the value of the line before,
        // or 1e-3 at the start.
        const size_t blank = line.rfind(' ');
        if (blank != std::string::npos) {
            value = std::strtod(line.c_str() + blank + 1, nullptr);
            line.resize(blank);
        }
        currents[AString::FromUTF8(line)] = value;
    }
    CDCDisplayOption options(static_cast<IDesktop*>(nullptr));
    // Gives precisions from -5 to 34, negative ones included: size 0 gives -5, size 45 gives 0.
    options.m_currentPrecision = static_cast<int>(size % 40) - 5;
    std::map<const IComponent*, AString> branches;
    std::map<const IComponent*, std::vector<AString>> terminals;
    BuildBranchCurrentTexts(*circuit, currents, &options, branches);
    BuildTerminalCurrentTexts(*circuit, currents, &options, terminals);
    for (const auto& [component, text] : branches)
        if (!component || circuit->FindComponent(component->GetInstanceName()) != component || text.IsEmpty())
            std::abort();
    // X0 has no pins, so a list kept for it must be empty.
    for (const auto& [component, texts] : terminals)
        if (!component || texts.size() != static_cast<size_t>(component->GetPinCount())) std::abort();
    return 0;
}
