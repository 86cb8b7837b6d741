// The port statements of 10,000 ports with two sources each (a sinusoid and a DC source in
// series: four lines a port), beside the netlister's own element lines for as many
// components, and a plain loop appending lines of the same shape to one text.
#include <benchmark/benchmark.h>

#include "module/OrvelSimDesign.h"
#include "module/OrvelSimDesignInstance.h"
#include "netlist/CSPortMgr.h"
#include "netlist/CSSourceMgr.h"
#include "netlist/CircuitNetlister.h"
#include "netlist/OrvelSimIPNetlist.h"
#include "netlist/OrvelSimSource.h"
#include "platform/host/core/Command.h"
#include "platform/host/design/Desktop.h"

#include <cstdlib>
#include <memory>

namespace {

constexpr int kPorts = 10000;
constexpr int kLinesPerPort = 4;  // resistor, two source lines, ".PORT"
constexpr int kLines = kPorts * kLinesPerPort;

struct PortDesign {
    CDesktop desktop;
    CProject project{L"P"};
    COrvelSimDesign* design = nullptr;
    OrvelSimIPNetlist dialect{nullptr, nullptr, nullptr};

    PortDesign()
    {
        design = new COrvelSimDesign(nullptr, &project, L"Ports", false);
        design->SetDesktop(&desktop);
        project.AddDesign(design);
        dialect.SetDesktop(&desktop);
        dialect.SetDesign(design);
        InitialReadCommand read;
        CCSSourceMgr& sources = *design->GetSourceMgr();
        CCSPortMgr& ports = *design->GetPortMgr();
        // The ports first, each naming its two sources; then the sources; then every port
        // gets the template its sources give (the same for all), built once.
        const wchar_t* primitives[] = {L"vssin", L"vsdc"};
        for (int i = 0; i < kPorts; ++i) {
            CComponent* c = design->GetSchematic().AddComponent(AString::Format(L"P%d", i));
            c->AddPin(L"n1", AString::Format(L"n%d", i));
            PropList& props = c->GetProps();
            for (int k = 0; k < 2; ++k) {
                props.AddText(AString::Format(L"source%d", k + 1), AString::Format(L"S%d_%d", i, k));
                props.AddText(AString::Format(L"sourcevalue%d", k + 1), AString::Format(L"sourcevalue%d", k + 1));
            }
            props.AddText(L"NSRC", L"2");
            props.AddText(L"pnum", AString::Format(L"%d", i + 1));
            props.AddValue(L"rz", L"50ohm");
            props.AddValue(L"iz", L"0ohm");
            if (!ports.AddPort(c, &read, false)) std::abort();
        }
        for (int i = 0; i < kPorts; ++i)
            for (int k = 0; k < 2; ++k) {
                auto* source = new COrvelSimSource(AString(primitives[k]), design);
                source->SetName(AString::Format(L"S%d_%d", i, k), nullptr);
                source->InitializeNewPortSource();
                source->CommitEdit(&read);
                if (!sources.AddSource(source, &read, false)) std::abort();
            }
        AString templ;
        ports.GetPorts().front()->BuildNetlistTemplate(templ);
        for (CCSPort* port : ports.GetPorts())
            port->GetComponent()->GetProps().ChangeProp(COrvelSimPort::GetTemplatePropertyName(), templ);
    }
};

PortDesign& Ports()
{
    static PortDesign* d = new PortDesign;  // built once, kept for the program's life
    return *d;
}

// A flat design of as many two-pin components as the port statements have lines, each
// with an element line of its own in the shape of a source line.
struct ElementDesign {
    CDesktop desktop;
    CProject project{L"E"};
    COrvelSimDesignInstance* instance = nullptr;

    ElementDesign()
    {
        auto* d = new COrvelSimDesign(nullptr, &project, L"Elements", false);
        d->SetDesktop(&desktop);
        project.AddDesign(d);
        for (int i = 0; i < kLines; ++i) {
            CComponent* v = d->GetSchematic().AddComponent(AString::Format(L"V%d", i));
            v->AddPin(L"1", AString::Format(L"n%d", i));
            v->AddPin(L"2", AString::Format(L"n%d", i + 1));
            v->GetProps().AddText(L"TarvicNetlist", L"V@ID %0 %1 DC=@V AC 2 0");
            v->GetProps().AddValue(L"V", L"1");
        }
        instance = dynamic_cast<COrvelSimDesignInstance*>(d->CreateDesignInstance(nullptr, nullptr, 0, 0));
    }
};

ElementDesign& Elements()
{
    static ElementDesign* d = new ElementDesign;
    return *d;
}

void BM_PortStatements(benchmark::State& state)
{
    PortDesign& d = Ports();
    size_t length = 0;
    for (auto _ : state) {
        AString text = d.dialect.GetPortStatements(nullptr, {});
        length = text.size();
        benchmark::DoNotOptimize(text.data());
    }
    if (d.desktop.GetMessageHandler()->GetCount() != 0) state.SkipWithError("messages were posted");
    state.counters["chars"] = static_cast<double>(length);
    state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(BM_PortStatements)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_NetlisterElementLines(benchmark::State& state)
{
    ElementDesign& d = Elements();
    for (auto _ : state) {
        CircuitNetlister netlister(d.instance, nullptr, 0, nullptr);
        AString text = netlister.GetNetlist();
        benchmark::DoNotOptimize(text.data());
    }
    state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(BM_NetlisterElementLines)->Unit(benchmark::kMillisecond)->Iterations(5);

// The plain loop: lines of the port statements' shape appended to one text.
void BM_ReferenceLines(benchmark::State& state)
{
    for (auto _ : state) {
        AString text;
        for (int i = 0; i < kPorts; ++i) {
            const AString n = AString::Format(L"%d", i);
            text += L"RP" + n + L" n" + n + L" inet_" + n + L"a PORTNUM=" + n + L" RZ=50 IZ=0 \n";
            text += L"VS" + n + L"_0 inet_" + n + L"a inet_" + n +
                    L"b SIN(0 1 1000000000 0 0 '0*57.295779513082320') AC '1*2' 0 \n";
            text += L"VS" + n + L"_1 inet_" + n + L"b 0 DC=0 AC '1*2' 0 \n";
            text += L".PORT n" + n + L" 0 " + n + L" RP" + n + L" NSRC=2\n";
        }
        benchmark::DoNotOptimize(text.data());
    }
    state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(BM_ReferenceLines)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

