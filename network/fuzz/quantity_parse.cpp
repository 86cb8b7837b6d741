// Fuzz harness: quantity names as a user types them, parsed against a small modal solution
// with several modes on one port (so that port:mode indexes are read too).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "network/NetworkDataQuantityParser.h"
#include "network/NetworkModalSolution.h"
#include "platform/host/core/Assert.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static CNetworkModalSolution* solution = [] {
        brv::SetAssertHandler([](const brv::AssertReport&) { return brv::AssertAnswer::Continue; });
        auto* sol = new CNetworkModalSolution({AString(L"P1"), AString(L"P2")}, {1, 2});
        sol->GetMatrixEntries()[2]->ModeName = AString(L"odd");
        auto* p = static_cast<CNetworkModalData*>(sol->GetOrCreateDataPoint(1e9));
        p->SetSMatrix(new ComplexMatrix(3, 3, AComplex(0.1)), false);
        return sol;
    }();
    static NetworkDataQuantityParser parser(solution, true);
    const AString name = AString::FromUTF8(std::string_view(reinterpret_cast<const char*>(data), size));
    int kind = 0, row = -1, col = -1;
    bool compact = false;
    NetworkDataQuantityParser::ParseQuantityKind(name, kind, compact);
    std::vector<ComplexValue> z, d;
    if (parser.ParseQuantity(name, kind, row, col, z, d)) {
        // What a caller does with the answer: index the point's matrices.
        if (row < 0 || row >= 3 || col < 0 || col >= 3)
            __builtin_trap();
        solution->DataPointsBegin()->second->GetQuantityValue(kind, row, col);
    }
    AString category;
    int number = 0;
    parser.GetQuantityCategory(name, category, number);
    NetworkDataQuantityParser::IsComplexQuantity(name);
    return 0;
}
