// The result data of an AC analysis (type "AC"): the small-signal header and curves, the matrix
// size from the analysis parameters ("num_ports"), H parameters and the noise transfer names of
// its noise inputs and outputs.
#pragma once

#include "soldata/OrvelSolutionSmallSignalData.h"

class OrvelSolutionACData : public OrvelSolutionSmallSignalData {
public:
    OrvelSolutionACData(int analysisIndex, orvel::sdf_reader_interface* reader);
    ~OrvelSolutionACData() override;
    // Load's maker of the type table.
    static OrvelSolutionBaseData* Create(int analysisIndex, orvel::sdf_reader_interface* reader);

    // The texts "noise_output" of the analysis parameters.
    int GetNoiseOutputNames(std::vector<AString>& names) override;
    // The impedance of a header port from the analysis's port information.
    bool GetPortImpedance(const AString& port, double& real, double& imaginary) override;

    int GetNoiseInputCount() const { return m_noise_input_count; }
    int GetNoiseOutputCount() const { return m_noise_output_count; }

protected:
    void BuildQuantityLists() override;
    void ReadSmallSignalHeader() override;

private:
    int m_noise_input_count = 0;
    int m_noise_output_count = 0;
};
