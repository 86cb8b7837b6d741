// The result data of a linear network analysis (type "LNA"): the small-signal header and curves
// with one network matrix row and column per port, the network-parameter, return-loss, VSWR,
// noise, gain, stability and matching catalogue, network matrices per frequency and raw
// matrices of the matching points.
#pragma once

#include "soldata/OrvelSolutionSmallSignalData.h"

class OrvelSolutionLNAData : public OrvelSolutionSmallSignalData {
public:
    OrvelSolutionLNAData(int analysisIndex, orvel::sdf_reader_interface* reader);
    ~OrvelSolutionLNAData() override;
    static OrvelSolutionBaseData* Create(int analysisIndex, orvel::sdf_reader_interface* reader);

    // One rows × columns matrix per matching point and requested frequency of a complex table
    // quantity ("S", "Y", "Z", ...); the domain is not consulted.
    int GetMatrixCurve(const AString& domain, const AString& quantity, const Variation& variation,
                       const AString& sweep, const std::vector<double>& xValues,
                       std::vector<std::unique_ptr<ComplexMatrix>>& matrices) override;
    // The whole matrix of a real table quantity for every matching point that has one.
    int GetDataBlocks(const AString& domain, const AString& quantity, const Variation& variation,
                      const AString& sweep, const std::vector<double>& xValues,
                      std::vector<std::vector<double>>& buffers, std::vector<std::vector<uint32_t>>& dims) override;
    // The reader's noise output names.
    int GetNoiseOutputNames(std::vector<AString>& names) override;
    int GetNoiseContributionArrays(const AString& analysis, const AString& array, const Variation& combination,
                                   const AString& sweep, const std::vector<double>& frequencies,
                                   std::vector<std::vector<double>>& arrays,
                                   std::vector<std::vector<uint32_t>>& dims) override;
    bool GetPortImpedance(const AString& port, double& real, double& imaginary) override;
    // The small-signal analysis's, no ports, and no network matrix (Y) at its first point.
    std::string MissingResults() override;
    // The small-signal analysis's, and the network data at every point: the network matrices
    // S, Y and Z and the outputs' transfer functions. The figures derived from them (stability
    // factors, gains, matching reflections) are infinite or not a number where they have no
    // finite value and are not looked at.
    std::string NonFiniteResults() override;

protected:
    void BuildQuantityLists() override;
    void ReadSmallSignalHeader() override;
};
