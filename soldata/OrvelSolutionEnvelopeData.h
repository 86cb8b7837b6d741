// The result data of an envelope analysis (type "ENVELOPE"): for every mixing product of the
// analysis's tones a complex envelope over time of every node voltage and branch current. The
// catalogue offers the radio-frequency waveforms ("Time", "Transient Time"), the envelopes and
// their spectra per mixing product ("Time-Frequency", "Spectral"), and the in-phase and
// quadrature channels and constellations per mixing product ("Time").
#pragma once

#include "soldata/OrvelSolutionHBData.h"

class OrvelSolutionEnvelopeData : public OrvelSolutionHBData {
public:
    // The tone model, the envelope catalogue and the sweep model.
    OrvelSolutionEnvelopeData(int analysisIndex, orvel::sdf_reader_interface* reader);
    static OrvelSolutionBaseData* Create(int analysisIndex, orvel::sdf_reader_interface* reader);

    // "Ich(...)" and "Qch(...)" in the domain "Time": the real (imaginary) parts of their
    // complex curve; any other request is a waveform of the harmonic-balance data.
    int GetRealCurve(const AString& domain, const AString& quantity, const Variation& variation, const AString& sweep,
                     const std::vector<double>& xValues, std::vector<double>& xOut,
                     std::vector<double>& yOut) override;
    // The envelope of one mixing product ("V(out)<F1>") over the times of every matching point
    // ("Time-Frequency"; "Time" for the I/Q channels) or its spectrum ("Spectral") at the
    // offsets i / T from the product, T the last time. Values of products other than DC are
    // doubled; in "Time" the imaginary part is -2 times the quadrature (0 for DC).
    int GetComplexCurve(const AString& domain, const AString& quantity, const Variation& variation,
                        const AString& sweep, const std::vector<double>& xValues, std::vector<double>& xOut,
                        std::vector<double>& reOut, std::vector<double>& imOut) override;

protected:
    void BuildQuantityLists() override;
};
