/*
 * Turns report domains, functions and curve indices into names, and keeps the context that tells
 * one solution definition from another. A context holds a few settings plus named key values, with
 * units in a second map that has entries only for keys with a unit; SetKeyValue keeps the two maps
 * in step. Write and Read share one block layout, so a change to either needs the same change in
 * the other. IsLess orders definitions by type name, then settings, then key values.
 */
#include "platform/host/report/ReportDefinition.h"

#include <algorithm>
#include <tuple>

#include "platform/host/design/Report.h"
#include "platform/host/values/Sweep.h"
#include "platform/host/values/Value.h"
#include "platform/host/values/VariableValues.h"

namespace rep {

AString GetDomainName(int id)
{
    switch (id) {
    case kDomainTime: return AString(L"Time");
    case kDomainSpectral: return AString(L"Spectral");
    case kDomainSweep: return AString(L"Sweep");
    case kDomainLoadPullContour: return AString(L"Loadpull Contour");
    case kDomainIndex: return AString(L"Index");
    // Ids outside the built-in domains are looked up among the custom ones.
    default: return GetCustomDomainName(id);
    }
}

AString GetFunctionName(int id) { return val::GetFunctionName(id); }

// Reads the index as a number with mixed digits, the first sub-sweep varying fastest. With
// sub-sweeps of 3 and 2 values, index 4 gives 4 % 3 = 1 and then 4 / 3 = 1, so the second value of
// both; index 6 leaves a rest of 1 after the last and gives an empty name.
AString GetGenericRegionNameForGivenIndex(int index, int firstSubsweep, const std::vector<const Subsweep*>& subsweeps,
                                          bool withUnits)
{
    if (index < 0 || firstSubsweep < 0) return AString();
    // A named local, so that it lasts over every FloatToText call in the loop.
    MustWriteUnitsScope units(withUnits);
    AString name;
    size_t rest = static_cast<size_t>(index);
    for (size_t j = static_cast<size_t>(firstSubsweep); j < subsweeps.size(); ++j) {
        const Subsweep* s = subsweeps[j];
        // An empty sub-sweep has to be caught before the remainder below, which would divide by
        // zero.
        if (!s || s->values.empty()) return AString();
        const size_t n = s->values.size();
        const double value = s->values[rest % n];
        rest /= n;
        const int unit = s->sweep ? s->sweep->GetUnits() : Units::kNoUnit;
        varkey::AppendEntry(name, s->name, Units::FloatToText(value, unit));
    }
    // Past the last curve of the family.
    if (rest != 0) return AString();
    return name;
}

}  // namespace rep

// Leaves the output untouched when the name is not held.
bool SimValueContext::GetKeyValue(const AString& name, double& value) const
{
    auto it = keys_.find(name);
    if (it == keys_.end()) return false;
    value = it->second;
    return true;
}

void SimValueContext::SetKeyValue(const AString& name, double siValue, int units)
{
    keys_[name] = siValue;
    // Setting a key again without a unit drops the unit of its earlier value, which would
    // otherwise be reported with the new one.
    if (units == Units::kNoUnit) keyUnits_.erase(name);
    else keyUnits_[name] = units;
}

// A key held without a unit answers kNoUnit; for a missing key neither output is changed.
bool SimValueContext::GetKeyValue(const AString& name, double& siValue, int& units) const
{
    if (!GetKeyValue(name, siValue)) return false;
    auto it = keyUnits_.find(name);
    units = it == keyUnits_.end() ? static_cast<int>(Units::kNoUnit) : it->second;
    return true;
}

// Names match ignoring case, values and units exactly. The sizes are compared before each
// std::equal, which takes its length from the first map and would run past the end of a shorter
// second one.
bool SimValueContext::operator==(const SimValueContext& o) const
{
    const auto same = [](const auto& a, const auto& b) { return a.first.EqualsNoCase(b.first) && a.second == b.second; };
    return domain_ == o.domain_ && calculation_ == o.calculation_ && options_ == o.options_ &&
           variant_ == o.variant_ && scaleA_ == o.scaleA_ && scaleB_ == o.scaleB_ && keys_.size() == o.keys_.size() &&
           std::equal(keys_.begin(), keys_.end(), o.keys_.begin(), same) && keyUnits_.size() == o.keyUnits_.size() &&
           std::equal(keyUnits_.begin(), keyUnits_.end(), o.keyUnits_.begin(), same);
}

void SimValueContext::Write(io::CBlock& block) const
{
    io::CBlock_func context(L"Context");
    context << io::CBlock_value(domain_) << io::CBlock_value(calculation_) << io::CBlock_value(options_)
            << io::CBlock_value(variant_) << io::CBlock_value(scaleA_) << io::CBlock_value(scaleB_);
    block << context;
    for (const auto& [name, value] : keys_) {
        io::CBlock_func key(L"Key");
        key << io::CBlock_value(name) << io::CBlock_value(value);
        // The unit is an optional third value: Read tells the two forms apart by the item's size,
        // 2 or 3.
        if (auto units = keyUnits_.find(name); units != keyUnits_.end()) key << io::CBlock_value(units->second);
        block << key;
    }
}

// Parses into a local context that replaces this one only at the end, so a malformed block changes
// nothing and a good one leaves none of the earlier keys.
bool SimValueContext::Read(const io::CBlock& block)
{
    const io::CBlock_func* context = block.FindFunc(L"Context");
    if (!context || context->Size() != 6) return false;
    SimValueContext read;
    auto it = context->begin();
    // The order of these queries is the file layout and has to follow the order in which Write
    // puts the six values.
    if (!io::QueryUnamedValues(it, read.domain_) || !io::QueryUnamedValues(it, read.calculation_) ||
        !io::QueryUnamedValues(it, read.options_) || !io::QueryUnamedValues(it, read.variant_) ||
        !io::QueryUnamedValues(it, read.scaleA_) || !io::QueryUnamedValues(it, read.scaleB_))
        return false;
    for (auto i = block.begin(); i != block.end(); ++i) {
        const io::CBlock_item* item = io::CBlock::Item(i);
        // Other items in the block are passed over rather than refused.
        if (item->ItemKind() != io::CBlock_item::kFunc || !item->Name().EqualsNoCase(L"Key")) continue;
        const auto& f = static_cast<const io::CBlock_func&>(*item);
        AString name;
        double value = 0;
        int units = Units::kNoUnit;
        auto k = f.begin();
        if ((f.Size() != 2 && f.Size() != 3) || !io::QueryUnamedValues(k, name) || !io::QueryUnamedValues(k, value) ||
            name.IsEmpty())
            return false;
        if (f.Size() == 3 && (!io::QueryUnamedValues(k, units) || !Units::GetUnitDef(units))) return false;
        // When a name occurs twice the later item wins, its unit or lack of one included.
        read.SetKeyValue(name, value, units);
    }
    *this = std::move(read);
    return true;
}

bool ReportTypeSolutionDefinition::IsLess(const IDerivedDataDefinition& other) const
{
    const AString mine = GetDefinitionTypeName(), theirs = other.GetDefinitionTypeName();
    if (mine != theirs) return mine < theirs;
    const auto* o = dynamic_cast<const ReportTypeSolutionDefinition*>(&other);
    // Reached when the type names agree but the other object is of a different class: neither side
    // is then less.
    if (!o) return false;
    const SimValueContext& a = context_;
    const SimValueContext& b = o->context_;
    // Packs the settings into one tuple, so that an earlier one decides before a later one is
    // looked at.
    const auto key = [](int type, const SimValueContext& c) {
        return std::make_tuple(type, c.GetDomainID(), c.GetCalculationType(), c.GetOptions(), c.GetVariant(),
                               c.GetScaleA(), c.GetScaleB());
    };
    if (key(reportType_, a) != key(o->reportType_, b)) return key(reportType_, a) < key(o->reportType_, b);
    // Then the key values, in name order.
    return std::lexicographical_compare(
        a.GetKeyValues().begin(), a.GetKeyValues().end(), b.GetKeyValues().begin(), b.GetKeyValues().end(),
        [](const auto& x, const auto& y) {
            // Values are compared only under names equal but for case. When one list is the start
            // of the other the shorter comes first: A=1 sorts before A=1, B=0.
            if (x.first.CompareNoCase(y.first) != 0) return x.first.CompareNoCase(y.first) < 0;
            return x.second < y.second;
        });
}
