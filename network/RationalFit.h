// Adaptive rational fitting of the network data of one frequency range.
//
// The samples of up to eight data kinds (complex matrices and vectors) are stored at up to a
// fixed number of sample frequencies. Every element of a kind is fitted by its own
// continued-fraction interpolant; evaluating a kind evaluates all of its element fits. The
// adaptive part tells a sweep where its next sample should lie and when every kind is fitted
// within its tolerance.
//
// Inside, frequencies are normalised by the range's mid-band frequency, impedances by 50 ohm
// and propagation constants by the free-space wavenumber at the upper band end. Impedances and
// propagation constants are fitted in squared form; the sign of a purely imaginary result is
// restored after the square root.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "network/ComplexMatrix.h"
#include "network/ComplexVector.h"
#include "network/ContinuedFraction.h"
#include "network/FitError.h"

// The data kinds of an adaptive fit.
enum InterpKind {
    InterpKindS = 0,        // S matrix, n × n
    InterpKindZpi = 1,      // impedance vector of n, value scale 50 ohm
    InterpKindZpv = 2,      // impedance vector of n, value scale 50 ohm
    InterpKindZvi = 3,      // impedance vector of n, value scale 50 ohm
    InterpKindGamma = 4,    // propagation constants, vector of n, scale: wavenumber at the upper band end
    InterpKindT = 5,        // T matrix, n × n
    InterpKindP = 6,        // P matrix, n × n
    InterpKindGeneral = 7,  // general matrix, rows × cols fixed at construction
    InterpKindCount = 8
};

// Result codes of the adaptive fit.
enum RationalFitCode {
    RationalFitDone = 0,
    RationalFitConverged = 1,    // every kind that holds samples is within its tolerance
    RationalFitNeedSample = 2,   // another sample is needed at the suggested frequency
    RationalFitFull = 3,         // the sample-frequency list is full
    RationalFitBadArgument = 4,  // bad argument or inconsistent state
    RationalFitNumerical = 5     // the error estimate failed numerically
};

// The share of its largest element error below which an element is left out of an error
// estimate, from the tolerance and the last error: 0.1 up to 25·tol, then 0.2, 0.4, 0.5.
double getFilterTolerance(double tolerance, double lastError);

// The samples of every kind.
class InterpInterface {
public:
    InterpInterface(int capacity, int n, int generalRows = 0, int generalCols = 0);
    virtual ~InterpInterface();
    InterpInterface(const InterpInterface&) = delete;
    InterpInterface& operator=(const InterpInterface&) = delete;

    // Vector kinds 1 to 4. Returns 0, 3 (frequency list full) or 4.
    int AddSample(int kind, double frequency, const ComplexVector* values);
    // Matrix kinds 0, 5, 6 and 7. Returns 0, 3 or 4.
    int AddMatrixSample(int kind, double frequency, const ComplexMatrix* values);

    // Stored sample frequency i in hertz; 0 outside the list.
    double GetSampleFrequency(int i) const;
    int NumSampleFrequencies() const { return numFreqs_; }
    double FrequencyScale() const { return freqScale_; }
    int Capacity() const { return capacity_; }
    int MatrixSize() const { return n_; }

    int SampleCount(int kind) const;
    int ElementCount(int kind) const;
    double Tolerance(int kind) const;
    bool IsConverged(int kind) const;
    AComplex ValueScale(int kind) const;
    int FitMethod(int kind) const;
    // Only method 0 exists; any other makes fitting the kind fail with 4.
    void SetFitMethod(int kind, int method);
    double SignReference(int kind) const;
    // Sign flag of a vector-kind element: 1 positive imaginary part, 0 negative; -1 when absent.
    int SignFlag(int kind, int element) const;

protected:
    struct KindSamples {
        ElementSampleLists samples;           // one list of capacity entries per element
        std::vector<unsigned char> filled;    // per sample frequency: the kind has a value there
        std::vector<unsigned char> signFlags; // kinds 1 to 4
        std::unique_ptr<ComplexMatrix> matrix;
        std::unique_ptr<ComplexVector> vector;
        int elements = 0;
        int count = 0;
        double tolerance = 0.0;
        bool converged = false;
        AComplex valueScale{1.0, 0.0};
        int method = 0;
        double signReference = 0.0;
        bool changed = false;  // samples changed since the fits were built
    };

    static bool IsKind(int kind) { return kind >= 0 && kind < InterpKindCount; }
    static bool IsVectorKind(int kind) { return kind >= InterpKindZpi && kind <= InterpKindGamma; }
    int AddValues(int kind, double frequency, const AComplex* values, int rows, int cols);
    // Whether every listed sample (empty: 0 … m − 1) has a value of the kind.
    bool HasSamples(int kind, int m, SampleIndexList P) const;

    int capacity_ = 0;
    RealVector freqs_;
    std::array<KindSamples, InterpKindCount> kinds_;
    int n_ = 0;
    int generalRows_ = 0;
    int generalCols_ = 0;
    int numFreqs_ = 0;
    double freqScale_ = 1.0;
};

// Evaluated values of a kind: the matrix or the vector holder, owned by the fit.
struct InterpResult {
    ComplexMatrix* matrix = nullptr;
    ComplexVector* vector = nullptr;
    explicit operator bool() const { return matrix != nullptr || vector != nullptr; }
};

// The element fits and their evaluation.
class InterpManager : public InterpInterface {
public:
    using InterpInterface::InterpInterface;
    ~InterpManager() override;

    // The kind's holder filled for the frequency (hertz), or empty. The holder is overwritten
    // by the next evaluation of the same kind; callers copy it.
    InterpResult Evaluate(int kind, double frequency);
    const ComplexMatrix* EvaluateMatrix(int kind, double frequency) { return Evaluate(kind, frequency).matrix; }
    const ComplexVector* EvaluateVector(int kind, double frequency) { return Evaluate(kind, frequency).vector; }

    // The element fits of a kind (empty until its first evaluation).
    const std::vector<RatPolyInterpolator>& Fits(int kind) const { return fits_[static_cast<size_t>(kind)]; }

protected:
    int BuildFits(int kind);

    std::array<std::vector<RatPolyInterpolator>, InterpKindCount> fits_;
    // The fractions of fits_ side by side, for evaluating a kind's elements together.
    std::array<ContinuedFractionSet, InterpKindCount> sets_;
};

// The frequency range and the adaptive sampling.
class AdaptiveInterp : public InterpManager {
public:
    // A range from lo to hi (hertz) with n ports, one tolerance for every kind, and room for
    // capacity sample frequencies.
    AdaptiveInterp(double lo, double hi, int n, double tolerance, int capacity = 21);

    void SetRange(double lo, double hi, double tolerance);

    // The next frequency (hertz) to sample: 1 when every kind is converged, 2 with a
    // suggestion, 3 when a sample is still needed but the frequency list is full (the
    // suggestion is given all the same), or 4 or 5.
    int NextFrequency(double& frequency);

    // The suggestion for m samples (selected by P, empty: 0 … m − 1), g normalised.
    int SuggestFrequency(int m, SampleIndexList P, bool rebuild, double& g);
    // The samples of the second fit of every estimate: all selected samples but one.
    int BuildReducedSet(int m, SampleIndexList P);
    // One error estimate of a kind against the reduced set.
    int FitAndEstimate(int kind, int m, SampleIndexList P, SampleIndexList R);

    double LastSuggestion() const { return lastSuggestion_; }
    // The basis tells the fit its last sample (normalised) before asking for the next one.
    void SetLastSuggestion(double normalised) { lastSuggestion_ = normalised; }
    double LastError() const { return lastError_; }
    int LastEstimateKind() const { return lastKind_; }
    double LastLargestIntervalError() const { return lastLargest_; }
    double LowerBandEnd() const { return lo_; }
    double UpperBandEnd() const { return hi_; }
    SampleIndexList ReducedSet() const { return SampleIndexList(reduced_.data(), static_cast<size_t>(reducedLen_)); }

private:
    std::vector<int> reduced_;
    int reducedLen_ = 0;
    double lastSuggestion_ = 0.0;
    double lastError_ = 0.0;
    int lastKind_ = 0;
    double lastLargest_ = 0.0;
    double lo_ = 0.0;
    double hi_ = 0.0;
};
