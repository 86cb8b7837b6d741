/*
 * Normalises a key once, in the constructor, into lower-cased names and trimmed values in sorted
 * order, so that Compare can walk two keys side by side whatever their entry order. Entry i is
 * matched with entry i, so both keys need the same normalising.
 */
#include "platform/host/values/VariationKeyCompare.h"

#include <algorithm>

#include "platform/host/values/VariableValues.h"

VariationKeyCompare::VariationKeyCompare(const AString& key) : key_(key)
{
    parsed_ = varkey::Parse(key, entries_);
    if (!parsed_) {
        // Compare then has only the original text to go by.
        entries_.clear();
        return;
    }
    for (auto& e : entries_) {
        e.first.MakeLower();
        e.second.Trim();
    }
    std::sort(entries_.begin(), entries_.end());
}

namespace {

int CompareValues(const AString& a, const AString& b)
{
    double x = 0, y = 0;
    if (a.IsNumber(x) && b.IsNumber(y))
        return x < y ? -1 : y < x ? 1 : 0;
    return a.Compare(b);
}

}  // namespace

int VariationKeyCompare::Compare(const VariationKeyCompare& other) const
{
    if (parsed_ != other.parsed_)
        return parsed_ ? -1 : 1;
    if (!parsed_)
        return key_.Compare(other.key_);
    const size_t n = std::min(entries_.size(), other.entries_.size());
    for (size_t i = 0; i < n; ++i) {
        if (const int c = entries_[i].first.Compare(other.entries_[i].first))
            return c;
        if (const int c = CompareValues(entries_[i].second, other.entries_[i].second))
            return c;
    }
    // One key is a prefix of the other here: w='1' sorts before w='1' x='2'.
    return entries_.size() < other.entries_.size() ? -1 : entries_.size() > other.entries_.size() ? 1 : 0;
}
