// Transforms between time and frequency of result data. Transient and envelope analyses store
// waveforms at the simulator's uneven time steps with the polynomial order of every step
// (orders[i] belongs to the interval that ends at sample i: 1 the line through samples i-1 and
// i, 2 the quadratic through i-2 .. i, 3 the cubic through i-3 .. i; orders[0] belongs to no
// interval). These functions interpolate such waveforms, resample them on an even grid, reduce
// them to a minimum-maximum outline, integrate them into Fourier coefficients, and turn the
// spectral lines of harmonic-balance data back into time waveforms.
//
// All data are outside input: vectors of different lengths, missing or mismatched matrices and
// odd orders give an empty (0) answer or the documented fallback, never a read out of range.
#pragma once

#include "network/AComplex.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace orvel {
class sdf_reader_interface;
}

// The waveform at every query: y[0] at or before the first sample, the local polynomial of the
// interval a query falls in, and the last value held beyond the last sample. Answers the number
// of queries, or 0 when x is empty, y or orders differ from x in length, or there are fewer
// than 2 queries; an interval whose order needs more samples than precede it (order 2 ending at
// sample 1, order 3 ending below sample 3) is reported ("index >= 2", "index >= 3") and stops
// the function with 0, keeping the values already appended.
size_t InterpolateAt(const std::vector<double>& x, const std::vector<double>& y, const std::vector<int32_t>& orders,
                     const std::vector<double>& queries, std::vector<double>& out);

// The waveform at count evenly spaced times over [low, high] clipped to the data (both ends
// included); 0 for count below 2, low not below high, or no overlap with the data.
size_t ResampleUniform(const std::vector<double>& x, const std::vector<double>& y, const std::vector<int32_t>& orders,
                       double low, double high, size_t count, std::vector<double>& grid, std::vector<double>& out);

// At most two points per bin of the given width over [low, high] clipped to the data, in one
// pass: an empty bin gives its centre with the interpolated value, one sample itself, several
// their first minimum and first maximum in sample order; the samples before and after the
// span are kept. Answers the number of points; 0 for mismatched lengths, or a width that is
// not a positive number or makes more bins than the data hold values.
size_t DecimateMinMax(const std::vector<double>& x, const std::vector<double>& y, const std::vector<int32_t>& orders,
                      double low, double high, double width, std::vector<double>& outX, std::vector<double>& outY);

// Fourier coefficients of the piecewise-polynomial waveform over [start, start + length] at
// each frequency: the mean at index 0 and twice the coefficient for the others, as real and
// imaginary parts. Intervals of order 1, 2 and 3 are integrated exactly with their own
// polynomial (cubic intervals too, as InterpolateAt reads them); intervals of other orders, or
// without enough samples for their order, add nothing. Answers the number of frequencies; 0
// with empty outputs when x, y and orders differ in length or length is not positive.
size_t FourierIntegrate(const std::vector<double>& x, const std::vector<int32_t>& orders, const std::vector<double>& y,
                        double start, double length, const std::vector<double>& frequencies, std::vector<double>& re,
                        std::vector<double>& im);

// How the spectral lines of a point merge, from their stored frequencies and the mixing indices
// of matrix 1 (lines x tones): the sorted distinct line frequencies, and the stored lines that
// make them up in summation order (a line stored with a negative frequency enters conjugated;
// of lines with equal mixing indices only the first is kept). The plan depends on the point's
// frequencies and matrix 1 only, so one plan serves every set of amplitudes stored against
// them. False (plan empty) when there are no frequencies or matrix 1 does not fit them.
struct SpectralLinePlan {
    struct Term {
        size_t source; // position of the stored line
        size_t line;   // position in lineFrequencies
        bool conjugated;
    };
    std::vector<double> lineFrequencies;
    std::vector<Term> terms;
};
bool PlanSpectralLines(uint32_t point, const std::vector<double>& frequencies, SpectralLinePlan& plan,
                       orvel::sdf_reader_interface* reader);

// The spectral lines of a point as sorted distinct frequencies and complex amplitudes: lines
// stored with a negative frequency are conjugated, lines with equal mixing indices (matrix 1
// of the point, lines x tones) are kept once, and lines of one frequency are summed. Empty
// outputs when the inputs differ in length or matrix 1 does not fit them.
void MergeSpectralLines(uint32_t point, const std::vector<double>& frequencies, const std::vector<double>& re,
                        const std::vector<double>& im, std::vector<double>& lineFrequencies,
                        std::vector<AComplex>& amplitudes, orvel::sdf_reader_interface* reader);

// Re(A[0]) + sum over k >= 1 of 2 (Re(A[k]) cos(2 pi F[k] t) - Im(A[k]) sin(2 pi F[k] t)); the
// first line is the constant term. 0 without lines.
double SynthesizeWaveform(double t, const std::vector<double>& lineFrequencies, const std::vector<AComplex>& amplitudes);

// The time waveform of a point's spectral lines: 1,000 samples per period over `periods`
// periods of the second stored frequency (of the lowest non-zero line when the point stores
// fewer than two frequencies or the second is 0). Answers the number of samples; 0 with empty
// outputs when there is no line or no non-zero frequency to take the period from.
size_t TimeWaveformFromHarmonics(uint32_t point, const std::vector<double>& frequencies, const std::vector<double>& re,
                                 const std::vector<double>& im, std::vector<double>& times,
                                 std::vector<double>& values, unsigned periods, orvel::sdf_reader_interface* reader);
