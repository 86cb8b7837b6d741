// The result data of a transient analysis (type "TRAN"): the base catalogue and curves, the
// simulated time span, decimated time curves for long waveforms, and spectra of the time data
// with the settings the report gives (all 0 until set). The time values of every point are
// read once, on the first decimated curve that needs them, and kept.
#pragma once

#include "soldata/OrvelSolutionBaseData.h"

class OrvelSolutionTranData : public OrvelSolutionBaseData {
public:
    OrvelSolutionTranData(int analysisIndex, orvel::sdf_reader_interface* reader);
    ~OrvelSolutionTranData() override;
    static OrvelSolutionBaseData* Create(int analysisIndex, orvel::sdf_reader_interface* reader);

    // 0 to the first "tstop" of the metadata structure "PARAMETERS" (0 when there is none).
    void GetTimeSpan(const AString& analysis, const AString& domain, const AString& sweep, double& start,
                     double& stop) override;
    // The min/max decimation (over a to b, bins of width c) of every matching point's time curve.
    int GetDecimatedCurve(const AString& domain, const AString& quantity, const Variation& variation,
                          const AString& sweep, const std::vector<double>& xValues, std::vector<double>& xOut,
                          std::vector<double>& yOut, double a, double b, double c) override;
    // The spectra of the matching points with the current settings.
    int GetComplexCurve(const AString& domain, const AString& quantity, const Variation& variation,
                        const AString& sweep, const std::vector<double>& xValues, std::vector<double>& xOut,
                        std::vector<double>& reOut, std::vector<double>& imOut) override;
    void SetTransientSpectrumSettings(double start, double stop, int maxHarmonic, int samples,
                                      int integrationType) override;

    double GetSpectrumStart() const { return m_start; }
    double GetSpectrumStop() const { return m_stop; }
    int GetMaxHarmonic() const { return m_max_harmonic; }
    int GetSampleCount() const { return m_samples; }
    int GetIntegrationType() const { return m_integration_type; }
    // How many times the time values of a point were read for decimated curves.
    unsigned GetTimeReadCount() const { return m_time_reads; }

private:
    double m_start = 0;
    double m_stop = 0;
    int m_max_harmonic = 0;
    int m_samples = 0;
    int m_integration_type = 0;
    unsigned m_time_reads = 0;
};
