// Co-simulation packing of a 16-port solution of 1,001 frequencies with S and port impedances:
// packed as text and in binary, and unpacked from text, against plain loops of the same work
// (every value written with std::to_chars in scientific notation at 15 digits with ", "
// between values into a reserved string; every number of the text read back with
// std::from_chars). The field-solver solutions of the same size go through their block form.
#include <benchmark/benchmark.h>

#include <charconv>
#include <memory>
#include <string>
#include <vector>

#include "network/CoSimulationExportVisitor.h"
#include "network/KreltModalData.h"
#include "network/KreltTerminalSolution.h"
#include "network/NetworkModalSolution.h"

namespace {

// The counts also size the reservations in the reference loops below, so text and vector bounds
// follow them when they change.
constexpr int kPorts = 16;
constexpr int kFrequencies = 1001;

// Deterministic filler, the same in every run. The remainder lies in 0..996, so results run from
// -0.4987654321 to 0.4972345679 and are never zero. For f=1, i=2, j=3 the sum is 31+14+9=54,
// giving 0.054-0.4987654321 = -0.4447654321.
double Value(int f, int i, int j) { return 0.001 * ((f * 31 + i * 7 + j * 3) % 997) - 0.4987654321; }

// The imaginary part uses the swapped indices at half scale, and since i and j have different
// weights in Value the matrix is not symmetric. A row/column mix-up therefore changes the data.
void Fill(CNetworkModalData* p, int f)
{
    auto* S = new ComplexMatrix(kPorts, kPorts);
    for (int i = 0; i < kPorts; ++i)
        for (int j = 0; j < kPorts; ++j)
            (*S)(i, j) = AComplex(Value(f, i, j), Value(f, j, i) * 0.5);
    // S is neither deleted nor used here after this call.
    p->SetSMatrix(S, false);
}

// The real part varies with the port (50.00 to 50.15) and the imaginary part with the frequency (0
// to 1), so no two frequencies share a vector. Port index 3 at f=200 gives 50.03 + 0.2j.
ComplexVector Impedances(int f)
{
    ComplexVector z(kPorts);
    for (int i = 0; i < kPorts; ++i)
        z[i] = AComplex(50.0 + 0.01 * i, 0.001 * f);
    return z;
}

std::vector<AString> PortNames()
{
    std::vector<AString> names;
    for (int i = 0; i < kPorts; ++i)
        names.push_back(AString(L"Port" + std::to_wstring(i + 1)));
    return names;
}

// Built once, by the lambda that initialises the static, and then shared by every benchmark that
// asks for it. Callers fetch it before their timed loop, so the build is not measured. The
// reference is not const: a benchmark that changed the solution would change the input of those
// run after it.
CNetworkModalSolution& Modal()
{
    static std::unique_ptr<CNetworkModalSolution> s = [] {
        auto sol = std::make_unique<CNetworkModalSolution>(PortNames(), std::vector<int>(kPorts, 1));
        sol->SetName(AString(L"bench"));
        sol->SetSolutionType(CNetworkDataSolution::kDiscreteSweep);
        for (int f = 0; f < kFrequencies; ++f) {
            // Points run from 1e8 to 1.01e10 in steps of 1e7. The cast is unchecked and relies on
            // this solution type creating CNetworkModalData points.
            auto* p = static_cast<CNetworkModalData*>(sol->GetOrCreateDataPoint(1e8 + 1e7 * f));
            Fill(p, f);
            ComplexVector z = Impedances(f);
            // z is a local that dies at the end of this iteration, so the point must not be left
            // holding its address. The heap matrix in Fill goes in with the opposite flag.
            p->SetPortImpedance(&z, true);
        }
        return sol;
    }();
    return *s;
}

// Carries the same S values and impedances at the same frequencies as Modal(), so the timings of
// the two forms can be set side by side.
CKreltModalSolution& KreltModal()
{
    static std::unique_ptr<CKreltModalSolution> s = [] {
        auto sol = std::make_unique<CKreltModalSolution>();
        sol->PortNames() = PortNames();
        sol->PortModes().assign(kPorts, 1);
        // Takes no arguments and so has only the solution's own state to build from: the names and
        // the one mode per port go in first.
        sol->BuildMatrixEntries();
        sol->SetSolutionType(CNetworkDataSolution::kDiscreteSweep);
        for (int f = 0; f < kFrequencies; ++f) {
            auto* p = static_cast<CKreltModalData*>(sol->GetOrCreateDataPoint(1e8 + 1e7 * f));
            Fill(p, f);
            ComplexVector z = Impedances(f);
            p->SetZpi(&z, true);
        }
        return sol;
    }();
    return *s;
}

// Holds the S values of the other two solutions, but with a single 50 ohm reference vector for the
// whole sweep instead of impedances at each frequency. Its packed size is therefore not directly
// comparable with the modal one.
CKreltTerminalSolution& KreltTerminal()
{
    static std::unique_ptr<CKreltTerminalSolution> s = [] {
        auto sol = std::make_unique<CKreltTerminalSolution>();
        sol->PortNames() = PortNames();
        sol->PortModes().assign(kPorts, 1);
        sol->PortTerminals().assign(kPorts, AString(L"T"));
        sol->BuildTerminalEntries();
        sol->SetReferenceImpedance(ComplexVector(kPorts, AComplex(50.0)));
        sol->SetSolutionType(CNetworkDataSolution::kDiscreteSweep);
        for (int f = 0; f < kFrequencies; ++f) {
            auto* p = static_cast<CKreltTerminalData*>(sol->GetOrCreateDataPoint(1e8 + 1e7 * f));
            auto* S = new ComplexMatrix(kPorts, kPorts);
            for (int i = 0; i < kPorts; ++i)
                for (int j = 0; j < kPorts; ++j)
                    (*S)(i, j) = AComplex(Value(f, i, j), Value(f, j, i) * 0.5);
            p->SetSMatrix(S, false);
        }
        return sol;
    }();
    return *s;
}

// Making and destroying the visitor, its string included, is part of the measured time. Each pass
// packs the same solution, so the size seen in the last pass stands for all of them in the rate.
void Pack(benchmark::State& state, CNetworkDataSolution& solution, bool binary)
{
    size_t bytes = 0;
    for (auto _ : state) {
        CCoSimulationExportVisitor visitor(binary, false);
        if (!solution.Accept(&visitor))
            state.SkipWithError("pack failed");
        bytes = visitor.m_PackedText.size();
        benchmark::DoNotOptimize(visitor.m_PackedText.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
    state.counters["packed_bytes"] = static_cast<double>(bytes);
}

// The text is packed once before the loop, and only the reading is timed. The unique_ptr frees
// each result inside the loop, so destroying the solution counts too.
void Unpack(benchmark::State& state, CNetworkDataSolution& solution)
{
    CCoSimulationExportVisitor visitor(false, false);
    solution.Accept(&visitor);
    const AString& text = visitor.m_PackedText;
    // The length is passed explicitly, so the copy does not depend on finding a terminator in the
    // text.
    BSTR packed = SysAllocStringLen(text.data(), static_cast<unsigned>(text.size()));
    for (auto _ : state) {
        std::unique_ptr<CNetworkDataSolution> s(UnpackNetworkSolution(packed));
        // One expected count serves all callers, because the three solutions are built with
        // kFrequencies points.
        if (!s || s->GetNumFrequencies() != kFrequencies)
            state.SkipWithError("unpack failed");
        benchmark::DoNotOptimize(s.get());
    }
    // Freed only after the loop, as every pass reads the same BSTR.
    SysFreeString(packed);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

void BM_PackText(benchmark::State& state) { Pack(state, Modal(), false); }
BENCHMARK(BM_PackText)->Unit(benchmark::kMillisecond);

void BM_PackBinary(benchmark::State& state) { Pack(state, Modal(), true); }
BENCHMARK(BM_PackBinary)->Unit(benchmark::kMillisecond);

void BM_UnpackText(benchmark::State& state) { Unpack(state, Modal()); }
BENCHMARK(BM_UnpackText)->Unit(benchmark::kMillisecond);

// The record form written into a stream reserved to its bound: does the buffer ever grow?
void BM_PackRecordIntoReservedStream(benchmark::State& state)
{
    CNetworkDataSolution& s = Modal();
    double grew = 0.0;
    size_t bytes = 0;
    for (auto _ : state) {
        // The bound is computed inside the loop, so its cost is part of the result.
        io::CToken_ostring out(PackedNetworkSolutionCapacity(&s, false), false);
        // Read back from the stream instead of reusing the bound, so the later comparison still
        // holds if the buffer starts larger than requested.
        const size_t reserved = out.Capacity();
        out.SetPrecision(15);
        out.Scientific(true);
        PackNetworkSolution(&s, false, false, out);
        // Counts passes, not bytes: a final value of 0 means the reservation was enough in every
        // pass.
        grew += out.Capacity() != reserved ? 1.0 : 0.0;
        bytes = out.Bytes().size();
        benchmark::DoNotOptimize(out.Bytes().data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
    state.counters["grew"] = grew;
    // How generous the bound is: 1.25 would mean a quarter more reserved than written.
    state.counters["bound_over_size"] = static_cast<double>(PackedNetworkSolutionCapacity(&s, false)) / bytes;
}
BENCHMARK(BM_PackRecordIntoReservedStream)->Unit(benchmark::kMillisecond);

void BM_PackKreltModalBlock(benchmark::State& state) { Pack(state, KreltModal(), false); }
BENCHMARK(BM_PackKreltModalBlock)->Unit(benchmark::kMillisecond);

void BM_UnpackKreltModalBlock(benchmark::State& state) { Unpack(state, KreltModal()); }
BENCHMARK(BM_UnpackKreltModalBlock)->Unit(benchmark::kMillisecond);

void BM_PackKreltTerminalBlock(benchmark::State& state) { Pack(state, KreltTerminal(), false); }
BENCHMARK(BM_PackKreltTerminalBlock)->Unit(benchmark::kMillisecond);

void BM_UnpackKreltTerminalBlock(benchmark::State& state) { Unpack(state, KreltTerminal()); }
BENCHMARK(BM_UnpackKreltTerminalBlock)->Unit(benchmark::kMillisecond);

// The same values in the same order, each written with std::to_chars (scientific, 15
// digits) after ", " into one reserved string: the packing's work without the token stream.
void BM_ReferenceToCharsValues(benchmark::State& state)
{
    CNetworkDataSolution& s = Modal();
    size_t bytes = 0;
    for (auto _ : state) {
        std::string out;
        // Each frequency has 16 impedances and 256 S elements, 272 complex or 544 real values. A
        // value takes at most 24 characters here: ", " and 22 such as -4.987654321000000e-01. At
        // 25 each, the 544 spare characters per frequency also cover the 27 of the frequency and
        // its brackets, so the string does not grow.
        out.reserve(static_cast<size_t>(kFrequencies) * kPorts * (kPorts + 1) * 2 * 25 + 4096);
        char buf[64];
        auto put = [&](double v) {
            out.append(", ", 2);
            const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, 15);
            // std::to_chars writes no terminator, so the end of the text is r.ptr. The 64
            // characters of buf exceed the longest double in this format.
            out.append(buf, r.ptr);
        };
        for (auto it = s.DataPointsBegin(); it != s.DataPointsEnd(); ++it) {
            auto* p = static_cast<CNetworkModalData*>(it->second);
            // Indexed by rows below: element (2, 3) is S[2 * 16 + 3] = S[35].
            const AComplex* S = p->GetSMatrix(false)->Data();
            const ComplexVector& z = *p->GetPortImpedance();
            out.append("F(", 2);
            put(it->first);
            for (int i = 0; i < kPorts; ++i) {
                put(z[i].re);
                put(z[i].im);
                for (int j = 0; j < kPorts; ++j) {
                    put(S[i * kPorts + j].re);
                    put(S[i * kPorts + j].im);
                }
            }
            out.append(")\n", 2);
        }
        bytes = out.size();
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_ReferenceToCharsValues)->Unit(benchmark::kMillisecond);

// Every number of the packed text read with std::from_chars into one vector.
void BM_ReferenceFromCharsValues(benchmark::State& state)
{
    CCoSimulationExportVisitor visitor(false, false);
    Modal().Accept(&visitor);
    // Converted once, outside the timing, because std::from_chars reads only char.
    const std::string text = visitor.m_PackedText.UTF8();
    for (auto _ : state) {
        std::vector<double> values;
        // 544 values per frequency plus 8 spare, 552,552 in all, to keep regrowth out of the
        // timing.
        values.reserve(static_cast<size_t>(kFrequencies) * kPorts * (kPorts + 1) * 2 + kFrequencies * 8);
        const char* p = text.data();
        const char* end = p + text.size();
        while (p < end) {
            // Digits inside a word count as well: Port12 would yield 12.
            if ((*p >= '0' && *p <= '9') || *p == '-') {
                double v = 0;
                const auto r = std::from_chars(p, end, v);
                // On success p jumps past the number. On failure, as for a lone minus sign,
                // control falls through to ++p, so the scan always moves on.
                if (r.ec == std::errc()) {
                    values.push_back(v);
                    p = r.ptr;
                    continue;
                }
            }
            ++p;
        }
        benchmark::DoNotOptimize(values.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ReferenceFromCharsValues)->Unit(benchmark::kMillisecond);

}  // namespace
