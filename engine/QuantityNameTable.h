// The module's fixed vocabulary of small-signal, stability, gain, matching, noise and
// group-delay quantity names: for each base name its category, its index within the category
// and whether its values are complex. Names compare without regard to case.
#pragma once

#include "platform/host/core/AString.h"

#include <cstddef>
#include <map>

// One row of the table.
struct QuantityNameEntry {
    int category = 0; // 0 network parameters, 1 reflection, 2 stability, 3 gain, 4 matching,
                      // 5 noise, 6 group delay
    int index = 0;    // from 1 within the category
    int complex = 0;  // 1 when the quantity's values are complex
};

class QuantityNameTable {
public:
    // The one table, built on first use and read-only afterwards.
    static const QuantityNameTable& Instance();

    // The row of a base name ("S", "VSWR", "no", ...), or null when the table lacks it.
    const QuantityNameEntry* Find(const AString& name) const;
    std::size_t Size() const { return m_entries.size(); }

private:
    QuantityNameTable();

    std::map<AString, QuantityNameEntry, AStringLessNoCase> m_entries;
};
