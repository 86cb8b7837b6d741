// The interpolation basis of a field-solver solution computed by an interpolating frequency
// sweep. The band from LowSampleFreq to HighSampleFreq is covered by consecutive frequency
// ranges; each range owns one adaptive rational fit of at most 20 solved samples, and a
// range about to receive a 21st sample is split at its middle. The basis remembers the order
// in which the sampled frequencies entered it, persists its settings and ranges, and
// evaluates every data kind of a field-solver point at any frequency.
//
// The data kinds and the flag bits that select them when a sample is added:
//   0x01 S, 0x02 Zpi, 0x04 Zpv, 0x08 Zvi, 0x10 Gamma, 0x20 TerminalTMatrix, 0x40 TerminalPMatrix.
// Samples are field-solver modal points (every kind) or field-solver terminal points (S, and
// their T and P matrices as the two terminal kinds); a basis evaluates into either class.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "network/NetworkBlockIO.h"
#include "network/RationalFit.h"

class CNetworkData;

class CKreltInterpolator {
public:
    enum SampleFlags : int {
        kSampleS = 0x01,
        kSampleZpi = 0x02,
        kSampleZpv = 0x04,
        kSampleZvi = 0x08,
        kSampleGamma = 0x10,
        kSampleT = 0x20,
        kSampleP = 0x40,
        kSampleAll = 0xffff,
    };
    // Samples a range fit holds before the next one splits it.
    static constexpr int kRangeSamples = 20;

    explicit CKreltInterpolator(int matrixSize);
    // Settings, ranges and frequency sequence; the fits stay empty until the next sample.
    CKreltInterpolator(const CKreltInterpolator& other);
    CKreltInterpolator& operator=(const CKreltInterpolator&) = delete;
    virtual ~CKreltInterpolator();

    // 0 when read; kReadBadData for ranges that cannot be taken as they stand (a "Ranges"
    // count that is not a multiple of 3, a value that is not a number, a "NumRanges" other
    // than the number of triples): the basis is then unusable and the caller drops it.
    virtual io::ReadError Read(const io::CBlock& block);
    virtual bool Write(io::CBlock& block);

    // For a freshly constructed target: see the copy constructor.
    void Assign(const CKreltInterpolator& other);

    // The range that evaluates f (the last one above the band); -1 without ranges.
    int FindRange(double frequency) const;
    // Fills the point's data kinds from the basis at its frequency; false when a required
    // kind cannot be evaluated (parts already set stay).
    bool Evaluate(CNetworkData* point);
    // Adds the point's data (kinds selected by flags) as a sample; false when it is refused
    // or a kind could not be added (the other kinds are still added).
    bool AddSamplePoint(CNetworkData* point, int flags, bool countInBasis);
    // Fills an empty frequency sequence from the ascending sample frequencies, coarse to fine.
    void OrderSampleFrequencies(const std::vector<double>& frequencies);
    // Orders an empty frequency sequence from the stored points' frequencies (the keys of
    // stored); true when the sequence was empty.
    bool OrderSequenceFromPoints(const std::map<double, CNetworkData*>& stored);
    // Gives every fit its last sample; with estimate, asks each for its next frequency
    // (status: the code of the last range; the suggestions are not kept).
    void UpdateRanges(int& status, bool estimate);

    int GetMatrixSize() const { return m_MatrixSize; }
    double GetErrorTolerance() const { return m_ErrorTolerance; }
    void SetErrorTolerance(double t) { m_ErrorTolerance = t; }
    int GetMaxBasisSize() const { return m_MaxBasisSize; }
    void SetMaxBasisSize(int n) { m_MaxBasisSize = n; }
    int GetBasisSize() const { return m_BasisSize; }
    double GetLowSampleFreq() const { return m_LowSampleFreq; }
    double GetHighSampleFreq() const { return m_HighSampleFreq; }
    void SetSampleBand(double low, double high)
    {
        m_LowSampleFreq = low;
        m_HighSampleFreq = high;
    }
    int GetNumSamples() const { return m_NumSamples; }
    void SetNumSamples(int n) { m_NumSamples = n; }
    int GetNumRanges() const { return m_NumRanges; }
    double GetRangeLow(int i) const { return m_RangeLow[static_cast<size_t>(i)]; }
    double GetRangeHigh(int i) const { return m_RangeHigh[static_cast<size_t>(i)]; }
    double GetRangeLast(int i) const { return m_RangeLast[static_cast<size_t>(i)]; }
    const std::vector<double>& GetFreqSequence() const { return m_FreqSequence; }
    // The fit of range i, null when it is not built (yet).
    AdaptiveInterp* GetRangeFit(int i) const;

private:
    // The ranges whose three lists and fit entry all exist.
    int UsableRanges() const;
    bool EvaluateFit(AdaptiveInterp& fit, CNetworkData* point);
    bool AddToRange(int i, CNetworkData* point, int flags, bool alsoNext, bool countInBasis);
    bool SplitRange(int i, const CNetworkData* point);
    bool AddKinds(AdaptiveInterp& fit, CNetworkData* point, int flags);
    // The last of the first BasisSize entries of the sequence within [low, high]; 0 without.
    double LastSampleIn(double low, double high) const;
    std::unique_ptr<AdaptiveInterp> NewFit(double low, double high) const;

    int m_MatrixSize = 0;
    double m_ErrorTolerance = 0.0;
    int m_MaxBasisSize = 50;
    int m_BasisSize = 0;
    double m_LowSampleFreq = 0.0;
    double m_HighSampleFreq = 0.0;
    int m_NumSamples = 0;
    int m_NumRanges = 0;
    std::vector<double> m_RangeLow;
    std::vector<double> m_RangeHigh;
    std::vector<double> m_RangeLast;
    std::vector<double> m_FreqSequence;
    std::vector<std::unique_ptr<AdaptiveInterp>> m_Fits;
    bool m_FitsReady = false;
};
