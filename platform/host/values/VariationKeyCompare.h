// Stands for the host's comparable form of a variation key text (name='value' entries):
// two keys naming the same variables (ignoring case, in any order) with the same values
// (equal as numbers when both are plain numbers, else as texts) are equal.
#pragma once

#include <utility>
#include <vector>

#include "platform/host/core/AString.h"

class VariationKeyCompare {
public:
    VariationKeyCompare() = default;
    explicit VariationKeyCompare(const AString& key);

    const AString& GetKey() const { return key_; }
    bool operator<(const VariationKeyCompare& other) const { return Compare(other) < 0; }
    bool operator==(const VariationKeyCompare& other) const { return Compare(other) == 0; }
    // Negative, 0 or positive. A key that does not parse compares by its text, after all
    // keys that do.
    int Compare(const VariationKeyCompare& other) const;

private:
    AString key_;
    bool parsed_ = false;
    std::vector<std::pair<AString, AString>> entries_;  // names lower-cased, sorted
};
