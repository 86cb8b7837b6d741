// The result data of DC and operating-point analyses (types "DC" and "OP"): the base catalogue
// and curves unchanged, analysis kind DC for both.
#pragma once

#include "soldata/OrvelSolutionBaseData.h"

class OrvelSolutionDCData : public OrvelSolutionBaseData {
public:
    OrvelSolutionDCData(int analysisIndex, orvel::sdf_reader_interface* reader);
    ~OrvelSolutionDCData() override;
    // Load's maker of the type table.
    static OrvelSolutionBaseData* Create(int analysisIndex, orvel::sdf_reader_interface* reader);
};
