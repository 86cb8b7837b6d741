// The result data of an oscillator analysis (type "OSC"): harmonic-balance data of the
// oscillating circuit plus its oscillation frequency (the axis of matrix 2 of every point), the
// oscillator probe current (matrix 3) and the oscillator noise (matrix 4 [noise frequencies x
// outputs], matrix 5 the outputs' normalisation, matrix 6 the noise contributions).
// "F(Oscillation)" is offered in the sweep domains, "I(Probe)" in "Oscillator" when the file
// holds probe data, the noise outputs in "Noise" when it holds noise data.
#pragma once

#include "soldata/OrvelSolutionHBData.h"

class OrvelSolutionOscData : public OrvelSolutionHBData {
public:
    // The harmonic-balance data, then the oscillator's flags and catalogue.
    OrvelSolutionOscData(int analysisIndex, orvel::sdf_reader_interface* reader);
    static OrvelSolutionBaseData* Create(int analysisIndex, orvel::sdf_reader_interface* reader);

    int GetQuantityNames(const AString& domain, const AString& category, std::vector<AString>& names) override;
    bool GetQuantityInfo(const AString& domain, const AString& quantity, bool& complex, AString& category) override;
    int GetRealCurve(const AString& domain, const AString& quantity, const Variation& variation, const AString& sweep,
                     const std::vector<double>& xValues, std::vector<double>& xOut,
                     std::vector<double>& yOut) override;
    int GetComplexCurve(const AString& domain, const AString& quantity, const Variation& variation,
                        const AString& sweep, const std::vector<double>& xValues, std::vector<double>& xOut,
                        std::vector<double>& reOut, std::vector<double>& imOut) override;
    bool HasProbeData() override { return m_probe; }
    bool HasNoiseData() override { return m_noise; }
    // The oscillation (noise) frequencies of the variation's point: the dimension-0 axis of
    // matrix 2 (4). None when no stored point matches the variation.
    int GetOscillationFrequencies(const Variation& variation, std::vector<double>& values) override;
    int GetNoiseFrequencies(const Variation& variation, std::vector<double>& values) override;
    // "NCONTRIP" only: matrix 6 of every matching point that has one, with its dimensions.
    int GetDataBlocks(const AString& domain, const AString& quantity, const Variation& variation,
                      const AString& sweep, const std::vector<double>& xValues,
                      std::vector<std::vector<double>>& buffers, std::vector<std::vector<uint32_t>>& dims) override;
    // The noise outputs: the labels of dimension 1 of matrix 4 of point 0.
    int GetNoiseOutputNames(std::vector<AString>& names) override;
    // The noise frequencies of the combination's point (GetNoiseFrequencies).
    int GetCombinationFrequencies(const Variation& combination, std::vector<double>& values) override;
    // "NCONTRIP" only: GetDataBlocks of the combination's points.
    int GetNoiseContributionArrays(const AString& analysis, const AString& array, const Variation& combination,
                                   const AString& sweep, const std::vector<double>& frequencies,
                                   std::vector<std::vector<double>>& arrays,
                                   std::vector<std::vector<uint32_t>>& dims) override;
    // Probe flag: point 0 has a non-empty matrix 3; noise flag: a non-empty matrix 4.
    virtual void ReadOscillatorFlags();

protected:
    // The harmonic-balance catalogue and the oscillator's lists.
    void BuildQuantityLists() override;

private:
    // The dimension-0 axis of a matrix of the variation's point.
    int AxisOfMatchingPoint(const Variation& variation, uint32_t matrix, std::vector<double>& values);

    bool m_probe = false;
    bool m_noise = false;
};
