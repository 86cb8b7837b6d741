// The quantity object through which per-analysis result data produces curves: one named result
// quantity of one analysis, delivering x values and real or complex values per stored point,
// the spectrum of time data and the time waveform of harmonic data. The per-analysis data
// creates one per curve request with CreateSolutionQuantity, reads the points it needs and
// deletes it.
//
// A quantity reads the result file on every call and keeps nothing between calls but its
// request; the reader must stay open with the quantity's analysis selected while it is used.
// Every size read from the file is checked against the data actually read: missing or
// mismatched data give empty vectors and 0. The reader's errors (a small-signal category or
// index the point does not hold raises code 4) pass through to the solution data.
#pragma once

#include "platform/host/core/AString.h"

#include <complex>
#include <cstdint>
#include <string>
#include <vector>

namespace orvel {
class sdf_reader_interface;
}

class OrvelSolutionQuantity {
public:
    OrvelSolutionQuantity(const AString& name, const AString& category, const AString& domain, int kind,
                          orvel::sdf_reader_interface* reader);
    virtual ~OrvelSolutionQuantity() = default;
    OrvelSolutionQuantity(const OrvelSolutionQuantity&) = delete;
    OrvelSolutionQuantity& operator=(const OrvelSolutionQuantity&) = delete;

    virtual bool IsSpectral() { return m_spectral; }
    // x values of a point (the axis values of dimension 0 of the axis matrix); returns their number.
    virtual unsigned GetXValues(uint32_t point, std::vector<double>& x);
    // Real and imaginary parts at the sample indices, appended; indices beyond the samples are
    // skipped. Returns the length of re.
    virtual unsigned GetValuesAtIndices(uint32_t point, std::vector<double>& re, std::vector<double>& im,
                                        const std::vector<unsigned>& indices);
    // The same values as complex numbers, appended (an imaginary part GetValuesAtIndices does
    // not give is 0). Returns the length of `values`.
    virtual unsigned GetComplexValuesAtIndices(uint32_t point, std::vector<std::complex<double>>& values,
                                               const std::vector<unsigned>& indices);
    // Real and imaginary parts of all samples of a point (both empty when they do not pair up);
    // returns the number of real parts.
    virtual unsigned GetComplexValues(uint32_t point, std::vector<double>& re, std::vector<double>& im);
    // Real values at the sample indices, appended; only small-signal quantities answer.
    virtual unsigned GetRealValuesAtIndices(uint32_t point, std::vector<double>& values,
                                            const std::vector<int>& indices);
    // Real values of all samples of a point; returns their number.
    virtual unsigned GetRealValues(uint32_t point, std::vector<double>& values);
    // The spectrum of the point's time data over [start, stop] at 0, 1/T .. harmonics/T (T the
    // window within the data): method 1 by FFT of 2 * harmonics resampled points, any other by
    // Fourier integration of the piecewise polynomial. Returns the number of frequencies.
    virtual unsigned ComputeSpectrum(uint32_t point, std::vector<double>& frequencies, std::vector<double>& re,
                                     std::vector<double>& im, double start, double stop, unsigned harmonics,
                                     int method);
    // The time waveform of the point's spectral lines over `periods` periods; returns the
    // number of samples.
    virtual unsigned GetTimeWaveform(uint32_t point, std::vector<double>& times, std::vector<double>& values,
                                     unsigned periods);
    virtual unsigned ReadComplexData(uint32_t point, std::vector<double>& re, std::vector<double>& im) = 0;
    virtual unsigned ReadRealData(uint32_t point, std::vector<double>& values) = 0;

    const AString& GetName() const { return m_name; }
    const AString& GetCategory() const { return m_category; }
    const AString& GetDomain() const { return m_domain; }
    int GetKind() const { return m_kind; }
    int GetAxisMatrix() const { return m_axis_matrix; }

protected:
    // The integration orders of a point's time steps: "order" of the point's metadata record,
    // else of the analysis's record. False when there are none.
    bool ReadOrders(uint32_t point, std::vector<int32_t>& orders);

    AString m_name;
    AString m_category;
    AString m_domain;
    int m_kind;
    bool m_spectral;
    int m_axis_matrix = 0;
    orvel::sdf_reader_interface* m_reader;
    // Scratch buffers of the per-point calls, kept so that repeated calls reuse their storage.
    std::vector<double> m_scratch_x;
    std::vector<double> m_scratch_y;
    std::vector<int32_t> m_scratch_orders;
};

// A new quantity for the request (the caller deletes it), or null when the analysis kind offers
// no quantity of that name, category and domain. The reader has the analysis selected.
OrvelSolutionQuantity* CreateSolutionQuantity(const AString& name, const AString& category, const AString& domain,
                                              const int& kind, orvel::sdf_reader_interface* reader);
