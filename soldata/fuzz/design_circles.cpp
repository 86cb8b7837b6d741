// Circle names (with their gain, gamma and mismatch texts) as the user types them, through
// ComputeDesignCircles on a fixed two-port linear-network solution, and through the name
// parser and the formulas on their own.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "network/NetworkModalSolution.h"
#include "platform/host/core/Assert.h"
#include "soldata/OrvelDesignCircles.h"
#include "soldata/OrvelSolutionData.h"
#include "soldata/OrvelSolutionNetwork.h"
#include "soldata/tests/solution_fixture.h"

namespace {

// The solution all inputs run against. A failed setup aborts, so it cannot pass for a result of
// the input.
struct Fixed {
    Fixed() : file(soltest::LinearNetworkFile()), data(AString(file.path()))
    {
        if (!data.Load()) std::abort();
        solutions = BuildNetworkSolutionsPerVariation(L"w='1'", L"LNA", L"Sweep", {}, table, {L"P1", L"P2"}, true, data);
        if (solutions.size() != 1) std::abort();
    }
    // One variation (w = 1) with five frequencies, which is why the constructor insists on exactly
    // one solution.
    NetworkSweepTable table{{L"F", {1e9, 2e9, 3e9, 4e9, 5e9}}, {L"w", {1}}};
    // Declared before data, whose initialiser needs the file's path: members are built in
    // declaration order.
    sdfw::temp_file file;
    OrvelSolutionData data;
    NetworkSolutionMap solutions;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    static const bool quiet = (IgnoreAllAsserts_G(true), true);
    (void)quiet;
    // Built on the first call and reused, so loading is not repeated per input.
    static Fixed fixed;
    // The length is passed explicitly because the bytes have no terminator; empty input and
    // embedded zeros are therefore tried too.
    const AString name = AString::FromUTF8(std::string(reinterpret_cast<const char*>(bytes), size));
    AComplex centre;
    double radius = 0;
    bool inside = false;
    const Variation point{{L"w", 1}, {L"F", 3e9}};
    const Variation design{{L"w", 1}};
    const bool drawn = ComputeDesignCircles(L"LNA", L"Sweep", name, L"F", point, design, {3e9}, L"w='1'",
                                            fixed.solutions, fixed.data, centre, radius, inside);
    // Finite results are demanded only when a circle was reported.
    if (drawn && (!std::isfinite(centre.re) || !std::isfinite(centre.im) || !std::isfinite(radius))) std::abort();
    DesignCircleRequest request;
    if (ParseDesignCircleName(name, request)) {
        DesignCircleInputs in;
        // Constant finite inputs, so a result that is not finite comes from the parsed request and
        // the formulas, not from solution data.
        in.s11 = AComplex(0.3, -0.2);
        in.s12 = AComplex(0.05, 0.01);
        in.s21 = AComplex(2, 1);
        in.s22 = AComplex(-0.6, 0.1);
        in.k = 1.1;
        in.fmin = 1.2;
        in.rn = 0.3;
        in.gopt = AComplex(0.3, 0.1);
        ComputeDesignCircle(request, in, centre, radius, inside);
        if (!std::isfinite(centre.re) || !std::isfinite(centre.im) || !std::isfinite(radius)) std::abort();
    }
    return 0;
}
