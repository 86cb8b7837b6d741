// The quantity object through which per-analysis result data produces curves: one named result
// quantity of one analysis, delivering x values and real or complex values per stored point.
// The per-analysis data creates one per curve request with CreateSolutionQuantity, reads the
// points it needs and deletes it.
#pragma once

#include "platform/host/core/AString.h"

#include <cstdint>
#include <vector>

namespace orvel {
class sdf_reader_interface;
}

class OrvelSolutionQuantity {
public:
    virtual ~OrvelSolutionQuantity() = default;
    // x values of a point; returns their number.
    virtual unsigned GetXValues(uint32_t point, std::vector<double>& x) = 0;
    // Real and imaginary parts of all samples of a point (both empty when they do not pair up);
    // returns the number of real parts.
    virtual unsigned GetComplexValues(uint32_t point, std::vector<double>& re, std::vector<double>& im) = 0;
    // Real values of all samples of a point; returns their number.
    virtual unsigned GetRealValues(uint32_t point, std::vector<double>& values) = 0;
};

// A new quantity for the request (the caller deletes it), or null when the analysis kind offers
// no quantity of that name, category and domain. The reader has the analysis selected. No
// quantity kind exists yet, so every request answers null.
OrvelSolutionQuantity* CreateSolutionQuantity(const AString& name, const AString& category, const AString& domain,
                                              const int& kind, orvel::sdf_reader_interface* reader);
