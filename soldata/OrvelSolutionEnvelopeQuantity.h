// The quantity of an envelope analysis: one node voltage or branch current whose every
// harmonic (spectral line) carries a complex envelope over the envelope's time steps. It gives
// three views of the element: the envelope of one harmonic over time ("Time-Frequency", and
// "Time" for the I/Q categories), the two-sided spectrum of that envelope around its harmonic
// ("Spectral"), and the radio-frequency waveform rebuilt from all harmonics ("Time" and
// "Transient Time").
//
// Data of a point: matrix 0 holds complex values [time samples x harmonics x elements] with
// the times as the axis of dimension 0 and the harmonics' frequencies as the axis of dimension
// 1; matrix 1 the harmonics' mixing indices; the metadata sequence "order" one integration
// order per time sample. Every size read from the file is checked against the others before a
// value is addressed: data that do not fit give no values.
#pragma once

#include "soldata/OrvelSolutionQuantity.h"

#include <complex>

class OrvelSolutionEnvelopeQuantity : public OrvelSolutionQuantity {
public:
    OrvelSolutionEnvelopeQuantity(const AString& name, const AString& category, const AString& domain, int kind,
                                  orvel::sdf_reader_interface* reader, const AString& element);

    // The envelope of harmonic indices[0] over the point's times, appended (its two-sided
    // spectrum in the domain "Spectral"). Exactly one index is required.
    unsigned GetValuesAtIndices(uint32_t point, std::vector<double>& re, std::vector<double>& im,
                                const std::vector<unsigned>& indices) override;
    // The radio-frequency waveform: in "Time" 101 samples over one carrier period from every
    // envelope time, in "Transient Time" ten samples per carrier period over the envelope's
    // span. The period count is not used.
    unsigned GetTimeWaveform(uint32_t point, std::vector<double>& times, std::vector<double>& values,
                             unsigned periods) override;
    // Not offered by envelope data: each reports the assertion and answers 0.
    unsigned GetComplexValues(uint32_t point, std::vector<double>& re, std::vector<double>& im) override;
    unsigned GetRealValuesAtIndices(uint32_t point, std::vector<double>& values,
                                    const std::vector<int>& indices) override;
    unsigned GetRealValues(uint32_t point, std::vector<double>& values) override;
    unsigned ComputeSpectrum(uint32_t point, std::vector<double>& frequencies, std::vector<double>& re,
                             std::vector<double>& im, double start, double stop, unsigned harmonics,
                             int method) override;
    unsigned ReadComplexData(uint32_t, std::vector<double>&, std::vector<double>&) override { return 0; }
    unsigned ReadRealData(uint32_t, std::vector<double>&) override { return 0; }

    const AString& GetElement() const { return m_element; }

    // Output samples a waveform may have; a longer grid gives no waveform.
    static constexpr size_t kMaxWaveformSamples = size_t(1) << 24;

private:
    // The element's envelope block of the point: entry h * times + k is harmonic h at time
    // sample k. `frequencies` receives the harmonics' frequencies. False when the category
    // names no element type, the file lacks the element, or matrix 0 is empty or does not fit.
    bool ReadEnvelopeBlock(uint32_t point, std::vector<std::complex<double>>& block, std::vector<double>& times,
                           std::vector<double>& frequencies);

    AString m_element;
    std::string m_element_utf8;
};

// The two-sided spectrum of n complex envelope samples through the FFT's cached complex plan:
// with half = floor(n / 2) and Z the forward transform, the 2 * half - 1 values Z[n - j] / n for
// j = half - 1 down to 1, then Z[j] / n for j = 0 .. half - 1 (offsets 1 - half .. half - 1 from
// the harmonic). Appended to outRe and outIm; answers their number, 0 for fewer than 2 samples
// or parts of different lengths.
size_t TwoSidedSpectrum(const std::vector<double>& re, const std::vector<double>& im, std::vector<double>& outRe,
                        std::vector<double>& outIm);
