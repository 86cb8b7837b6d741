// Quantity names as a user types them, classified, rewritten and parsed on the fixed solutions
// of a ten-port design (a linear network solution with noise and group delay, and a
// harmonic-balance one): nothing crashes or reads out of range, a rewritten network name keeps
// its base, and a dynamic-link name that parses gives a base name of the output variables.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "extract/DynamicLinkName.h"
#include "extract/tests/quantity_solution_fixture.h"
#include "platform/host/core/Assert.h"
#include "platform/host/report/SimValue.h"

namespace {

OrvelSimDataExtractor* const* Extractors()
{
    static quantity_fixture::QuantitySolutions* solutions = [] {
        brv::SetAssertHandler([](const brv::AssertReport&) { return brv::AssertAnswer::Continue; });
        return new quantity_fixture::QuantitySolutions(10);
    }();
    static OrvelSimDataExtractor* const extractors[] = {solutions->Lna(), solutions->HB()};
    return extractors;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    OrvelSimDataExtractor* const* extractors = Extractors();
    const AString name = AString::FromUTF8(std::string_view(reinterpret_cast<const char*>(data), size));
    for (int i = 0; i < 2; ++i) {
        OrvelSimDataExtractor* x = extractors[i];
        if (!x) __builtin_trap();
        for (int domain : {1, 2, 3, 55803}) {
            int parameterType = 0, unitType = 0, dbType = 0;
            if (x->ClassifyQuantityName(name, parameterType, unitType, dbType, domain) &&
                (parameterType < 1 || parameterType > 5 || (dbType != 0 && dbType != 1)))
                __builtin_trap();
            const SimValue value(name, 1, Units::kNoUnit, SimValueContext(domain, domain == 1 ? 11 : 0), false);
            x->GetQuantityCategoryID(value);
        }
        AString result = name;
        if (!x->GetResultQuantityName(result, 3)) __builtin_trap();
        AString indexed = name;
        x->MakeIndexedQuantityName(indexed);
        // The rewritten form keeps the base: the text before the first "(" or ",".
        const size_t cut = name.find_first_of(L"(,");
        if (cut != AString::npos && !indexed.StartsWith(AString(name.substr(0, cut)))) __builtin_trap();
    }
    DynamicLinkName parts;
    if (ParseDynamicLinkName(name, parts) && name.Find(L',') >= 0 && name.Find(L'=') >= 0 &&
        !parts.base.StartsWith(AString(L"dynlnk_")))
        __builtin_trap();
    return 0;
}
