// The result data of time-varying noise ("TV_NOISE") and periodic transfer-function ("PXF")
// analyses: small-signal results around a periodic operating point. Every point of the
// analysis may carry a nested harmonic-balance analysis (its operating point), kept here as
// harmonic-balance data and answering every domain but "Noise" and "Transfer Function". An
// analysis with sidebands is a transfer-function analysis (kind PXF) whatever its stored type;
// its quantities are TF<input,sideband>.
//
// One harmonic-balance data object is built per point at load; each holds only names and the
// nested analysis's sweep model (the values stay in the file), and the points share one tone
// model (tone and mixing-product names). Measured: about 4 kB per point for an operating
// point of two tones and three outputs, 6 kB for 21 outputs; 1,000 points load in a few
// milliseconds.
#pragma once

#include "soldata/OrvelSolutionHBData.h"
#include "soldata/OrvelSolutionSmallSignalData.h"

#include <map>
#include <memory>
#include <vector>

class OrvelSolutionTVNoiseData : public OrvelSolutionSmallSignalData {
public:
    OrvelSolutionTVNoiseData(int analysisIndex, orvel::sdf_reader_interface* reader);
    ~OrvelSolutionTVNoiseData() override;
    static OrvelSolutionBaseData* Create(int analysisIndex, orvel::sdf_reader_interface* reader);

    int GetQuantityNames(const AString& domain, const AString& category, std::vector<AString>& names) override;
    bool GetQuantityInfo(const AString& domain, const AString& quantity, bool& complex, AString& category) override;
    int GetRealCurve(const AString& domain, const AString& quantity, const Variation& variation, const AString& sweep,
                     const std::vector<double>& xValues, std::vector<double>& xOut,
                     std::vector<double>& yOut) override;
    int GetComplexCurve(const AString& domain, const AString& quantity, const Variation& variation,
                        const AString& sweep, const std::vector<double>& xValues, std::vector<double>& xOut,
                        std::vector<double>& reOut, std::vector<double>& imOut) override;
    // Through GetComplexCurve above (not the small-signal reading of the values).
    int GetComplexCurveValues(const AString& domain, const AString& quantity, const Variation& variation,
                              const AString& sweep, const std::vector<double>& xValues, std::vector<double>& xOut,
                              std::vector<std::complex<double>>& values) override
    {
        return OrvelSolutionBaseData::GetComplexCurveValues(domain, quantity, variation, sweep, xValues, xOut, values);
    }
    void SetHarmonicCycles(int cycles) override;
    // The small-signal data's, then every value of every operating point (the noise figures
    // and gains may rightly be infinite; the operating point's voltages and currents not).
    std::string NonFiniteResults() override;
    int GetOutputProbeNames(std::vector<AString>& names) override;
    int GetNoiseOutputNames(std::vector<AString>& names) override;
    // The small-signal output names (the entries before the noise outputs).
    int GetAnalysisOutputNames(std::vector<AString>& names) override;
    int GetNoiseContributionArrays(const AString& analysis, const AString& array, const Variation& combination,
                                   const AString& sweep, const std::vector<double>& frequencies,
                                   std::vector<std::vector<double>>& arrays,
                                   std::vector<std::vector<uint32_t>>& dims) override;
    // GetNoiseContributionFrequencies of the combination's points.
    int GetSidebandFrequencyArrays(const Variation& combination, const AString& sweep,
                                   const std::vector<double>& frequencies, std::vector<std::vector<double>>& arrays,
                                   std::vector<std::vector<uint32_t>>& dims) override;
    // The whole matrices of a real table quantity at the matching points (appended).
    int GetDataBlocks(const AString& domain, const AString& quantity, const Variation& variation, const AString& sweep,
                      const std::vector<double>& xValues, std::vector<std::vector<double>>& buffers,
                      std::vector<std::vector<uint32_t>>& dims) override;
    // The sideband frequencies of the noise contributions ("NCONTRIF", a complex table
    // quantity) at the matching points (appended): see SidebandFrequencies.
    int GetNoiseContributionFrequencies(const Variation& variation, const AString& sweep,
                                        const std::vector<double>& xValues, std::vector<std::vector<double>>& arrays,
                                        std::vector<std::vector<uint32_t>>& dims) override;

    // TF<in,1,-1> -> TF(sideband + 1, input + 1) with the positions of input "in" and sideband
    // "1,-1"; false when either is unknown or the name has fewer than two indices.
    bool ToTransferFunctionName(const AString& name, AString& base, AString& rewritten) const;

    const std::vector<AString>& GetInputNames() const { return m_input_names; }
    const std::vector<AString>& GetSidebandNames() const { return m_sideband_names; }
    bool HasNoiseFigure() const { return m_noise_figure; }
    // The number of points, and the operating point of a point of the analysis, or null.
    size_t GetOperatingPointCount() const { return m_operating_points.size(); }
    OrvelSolutionHBData* GetOperatingPoint(size_t point) const
    {
        return point < m_operating_points.size() ? m_operating_points[point].get() : nullptr;
    }

protected:
    void ReadSidebands();
    // For every matching point whose complex matrix (category, index) has three dimensions
    // (spot frequencies, sidebands, 1), its elements as frequencies in hertz, |imaginary part| / 2pi
    // (the matrix stores j omega), with the dimensions; other points add nothing.
    int SidebandFrequencies(int category, int index, const Variation& variation, const AString& sweep,
                            const std::vector<double>& xValues, std::vector<std::vector<double>>& arrays,
                            std::vector<std::vector<uint32_t>>& dims);
    void BuildQuantityLists() override;

private:
    // The first point with an operating point, or -1.
    int FirstOperatingPoint() const;
    // Hands `add` the operating point of every matching point with the x list to read it at:
    // the one x value the point matched (else the x values asked for).
    template <class Add>
    int CollectFromOperatingPoints(const Variation& variation, const AString& sweep,
                                   const std::vector<double>& xValues, Add add);

    std::vector<std::unique_ptr<OrvelSolutionHBData>> m_operating_points;
    std::vector<AString> m_input_names;
    std::map<AString, int> m_input_index;
    std::vector<AString> m_sideband_names;
    std::map<AString, int> m_sideband_index;
    bool m_noise_figure = false;
};
