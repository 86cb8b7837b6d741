// A result file of arbitrary bytes through the solution data's load, then every analysis'
// catalogue, sweeps, point matching and port impedances.
#include <cstddef>
#include <cstdint>

#include "resultfile/sdf_reader_interface.h"
#include "soldata/OrvelSolutionData.h"
#include "soldata/tests/solution_fixture.h"
#include "platform/host/core/Assert.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool quiet = (IgnoreAllAsserts_G(true), true);
    (void)quiet;
    soltest::ScopedTestClasses classes;
    std::unique_ptr<orvel::sdf_reader_interface> reader;
    try {
        reader = orvel::open_sdf_reader(data, size);
    } catch (const orvel::sdf_reader_interface::sdf_reader_interface_error&) {
        return 0;
    }
    OrvelSolutionData solution(L"fuzz.sdf");
    if (!solution.Load(std::move(reader))) return 0;
    size_t sum = 0;
    for (const AString& name : solution.GetAnalysisNames()) {
        std::vector<AString> names, sweeps;
        for (const wchar_t* domain : {L"Time", L"Noise", L"Spectral"}) sum += solution.GetQuantityNames(name, domain, L"All", names);
        bool complex = false;
        AString category;
        for (const AString& q : names) sum += solution.GetQuantityInfo(name, L"Time", q, complex, category);
        solution.GetVariableNames(name, L"", sweeps);
        Variation variation;
        std::vector<double> values;
        for (const AString& s : sweeps) {
            sum += solution.GetSweepValues(name, s, values);
            sum += solution.GetSweepPointCount(name, L"", s);
            if (!values.empty()) variation[s] = values.front();
        }
        sum += static_cast<size_t>(solution.MatchVariationPoint(name, variation) + 1);
        for (const AString& s : sweeps) {
            solution.GetSweepValues(name, s, values);
            values.push_back(0.0);
            sum += solution.MatchPoints(name, variation, s, values).size();
        }
        sum += solution.GetPointCount(name);
        double re = 0, im = 0;
        for (const AString& q : names) sum += solution.GetPortImpedance(name, q.substr(2, q.size() - 3), re, im);
    }
    volatile size_t keep = sum;
    (void)keep;
    return 0;
}
