// One million lookups in the source-model catalogue (a model by keyword and class, then a
// parameter by name), against the same lookups through a hash index built once.
#include <benchmark/benchmark.h>

#include <unordered_map>
#include <vector>

#include "netlist/SourceModelCatalog.h"

namespace {

constexpr int kLookups = 1000000;

struct Query {
    AString keyword;
    AString cls;
    AString param;
};

// Models from the start, the middle and the end of the catalogue, in the case the user typed,
// and a miss.
const std::vector<Query>& Queries()
{
    static const std::vector<Query> q = {
        {L"vdc", L"MH", L"V"},         {L"vssin", L"MH", L"ACPHASE"}, {L"CDMA2000", L"MODULATE", L"bw1/bw"},
        {L"psSIQ", L"MH", L"noise"},   {L"IDEAL", L"TUNER", L"xr"},   {L"VPRBS", L"MH", L"seed"},
        {L"vpulse", L"MH", L"t"},      {L"nosuch", L"MH", L"v"},
    };
    return q;
}

void BM_CatalogueLinearScan(benchmark::State& state)
{
    const std::vector<Query>& q = Queries();
    for (auto _ : state) {
        int found = 0;
        for (int i = 0; i < kLookups; ++i) {
            const Query& query = q[static_cast<size_t>(i) % q.size()];
            if (const SourceModelDescriptor* m = TheSourceModelCatalog.FindModel(query.keyword, query.cls))
                found += m->FindParam(query.param) != nullptr;
        }
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(state.iterations() * kLookups);
}
BENCHMARK(BM_CatalogueLinearScan)->Unit(benchmark::kMillisecond);

// The reference: the same answers from hash maps keyed by folded texts.
void BM_ReferenceHashIndex(benchmark::State& state)
{
    std::unordered_map<AString, const SourceModelDescriptor*, AStringHashNoCase, AStringEqualNoCase> models;
    std::unordered_map<const SourceModelDescriptor*,
                       std::unordered_map<AString, const SourceParamEntry*, AStringHashNoCase, AStringEqualNoCase>>
        params;
    for (int i = TheSourceModelCatalog.GetModelCount() - 1; i >= 0; --i) {
        const SourceModelDescriptor& m = TheSourceModelCatalog.GetModels()[i];
        models[m.GetClass() + L"\n" + m.GetKeyword()] = &m;
        for (int p = m.GetParamCount() - 1; p >= 0; --p)
            params[&m][AString(m.GetParams()[p].Name)] = &m.GetParams()[p];
    }
    const std::vector<Query>& q = Queries();
    for (auto _ : state) {
        int found = 0;
        for (int i = 0; i < kLookups; ++i) {
            const Query& query = q[static_cast<size_t>(i) % q.size()];
            auto m = models.find(query.cls + L"\n" + query.keyword);
            if (m != models.end() && m->second->GetClass() == query.cls) {
                const auto& names = params[m->second];
                found += names.find(query.param) != names.end();
            }
        }
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(state.iterations() * kLookups);
}
BENCHMARK(BM_ReferenceHashIndex)->Unit(benchmark::kMillisecond);

}  // namespace
