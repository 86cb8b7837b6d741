// The table of fields reaches every stored field a route writes a value into: each parameter
// of each source model of the catalogue and each value each kind of substrate holds by name
// (what a step, a dialog and a stackup set). (The setups' fields are listed from each setup
// kind's own list.) A field no table describes is taken unread by every route and reaches the
// netlist as it was given; the sweep names each such field.
#include "module/FieldTable.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "netlist/CSSource.h"
#include "netlist/SourceModelCatalog.h"
#include "substrate/DielecBase.h"
#include "substrate/DielecKinds.h"

namespace {

std::string Joined(const std::vector<std::string>& names)
{
    std::string out;
    for (const std::string& n : names) out += "\n  " + n;
    return out;
}

// A source's parameter: one with a unit kind is described by the sources' own table; any
// other by the field table, under the model ("source MODEL") or under every source.
bool SourceFieldDescribed(const SourceModelDescriptor& model, const SourceParamEntry& param)
{
    int unitType = 0, units = 0;
    if (CCSSource::GetPropValueKind(model.GetKeyword(), param.GetName(), unitType, units)) return true;
    if (param.Kind == SourceParamKind::HarmonicNumber) return FindFieldEntry(AString(L"source"), AString(L"hnum"));
    return FindFieldEntry(AString(L"source ") + model.GetKeyword(), param.GetName()) ||
           FindFieldEntry(AString(L"source"), param.GetName());
}

TEST(FieldTableReach, EverySourceParameterIsDescribed)
{
    std::vector<std::string> missing;
    const SourceModelDescriptor* models = TheSourceModelCatalog.GetModels();
    ASSERT_NE(models, nullptr);
    int walked = 0;
    for (int32_t m = 0; m < TheSourceModelCatalog.GetModelCount(); ++m) {
        const SourceModelDescriptor& model = models[m];
        if (model.GetClass() != AString(L"MH")) continue;
        for (const SourceParamEntry* p = model.GetParams(); p && p->Name; ++p, ++walked)
            if (!SourceFieldDescribed(model, *p))
                missing.push_back((AString(L"source ") + model.GetKeyword() + L" " + p->GetName()).UTF8());
    }
    EXPECT_GT(walked, 0);
    EXPECT_TRUE(missing.empty()) << "fields the table lacks:" << Joined(missing);
}

TEST(FieldTableReach, EverySubstrateValueIsDescribed)
{
    std::vector<std::string> missing;
    for (int kind = 0; kind < subs::kMaxSubstrateType; ++kind) {
        std::unique_ptr<CDielecBase> part(CreateDielectricPart(kind, nullptr));
        ASSERT_NE(part, nullptr) << kind;
        std::map<AString, SValueParam*> values;
        part->BuildParamMap(values);
        // (a value is looked up in the table under the name its record is stored with)
        for (const auto& [name, param] : values)
            if (!FindFieldEntry(AString(L"substrate"), param->m_strNetlistName))
                missing.push_back(AString::Format(L"substrate kind %d ", kind).UTF8() + name.UTF8() + " (" +
                                  param->m_strNetlistName.UTF8() + ")");
    }
    EXPECT_TRUE(missing.empty()) << "fields the table lacks:" << Joined(missing);
}

}  // namespace
