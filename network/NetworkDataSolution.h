// A frequency-swept N-port network solution: stored data points keyed by frequency,
// points made on demand by interpolation, the matrix entries naming the rows and columns
// of every point's matrices, and an optional noise part. Base of every network solution.
#pragma once

#include <map>
#include <vector>

#include "network/ComplexVector.h"
#include "network/ConversionKernels.h"
#include "network/NetworkBlockIO.h"
#include "network/NetworkData.h"
#include "network/NetworkMatrixEntry.h"

class CInterpolateVisitor;
class CNetworkSolutionVisitor;
class CNoiseDataSolution;

class CNetworkDataSolution : public io::CStreamio_block_object {
public:
    enum ObjectType : int { kObjectNone = 0, kObjectModal = 1, kObjectTerminal = 2, kObjectKreltModal = 3, kObjectKreltTerminal = 4 };
    enum SolutionType : int {
        kSolutionNone = 0,
        kAdaptive = 1,
        kDiscreteSweep = 2,
        kCircuitData = 3,
        kInterpolateNeville = 4,
        kKreltFastSweep = 5,
        kKreltInterpolatingSweep = 6,
    };
    static const wchar_t* const kObjectTypeWords[5];
    static const wchar_t* const kSolutionTypeWords[7];
    // Sweep kinds an engine data request may name (looked up by the solution interface).
    static const wchar_t* const kEMSweepRequestWords[8];

    typedef std::map<double, CNetworkData*> PointMap;

    explicit CNetworkDataSolution(const AString& name = AString());
    CNetworkDataSolution(const CNetworkDataSolution&) = delete;
    CNetworkDataSolution& operator=(const CNetworkDataSolution&) = delete;
    ~CNetworkDataSolution() override;

    // ---- block object ----
    AString GetItemName() const override;
    io::ReadError DoDataExchange(io::CBlock& block, bool read) override;
    io::ReadError Read(const io::CBlock& block) override;
    bool Write(io::CBlock& block) override { return Write(block, false); }

    // ---- network solution ----
    virtual CNetworkDataSolution* Clone() const = 0;
    virtual CNetworkData* AddDataPoint(const CNetworkData* point);
    virtual CNetworkData* GetOrCreateDataPoint(double frequency);
    virtual bool RemoveDataPoint(double frequency);
    virtual bool AllowsDiscreteInterpolation() const { return false; }
    virtual bool IsUniformSweepFromDC();
    virtual bool IsDiscreteWithManyPoints();
    virtual bool Reserved(int, int) { return false; }
    virtual int GetMatrixSize() const { return static_cast<int>(m_MatrixEntries.size()); }
    virtual int GetNumPorts() const { return GetMatrixSize(); }
    virtual int GetNumModes(int port) const;
    virtual const NetworkMatrixEntry* FindMatrixEntryByName(const AString& name) const;
    virtual const NetworkMatrixEntry* GetMatrixEntry(unsigned int i) const;
    virtual AString GetMatrixEntryName(unsigned int i) const;
    // The first stored point, in ascending frequency, within the tolerance of the frequency
    // (never less than the frequency's own 1e-9 part, FrequencyTolerance), else an
    // interpolated one when asked.
    virtual CNetworkData* FindDataPoint(double frequency, double tolerance, bool interpolate);
    // How far from a frequency a lookup with the tolerance reaches: the larger of the two.
    static double FrequencyTolerance(double frequency, double tolerance = 0.0);
    // Whether two stored points lie so close that a lookup at the higher one (with no
    // tolerance of the caller's) finds the lower one; their frequencies are set in `low` and
    // `high`. Data given so would report one point's values for both: it is refused where
    // it is imported.
    bool FindIndistinctPoints(double& low, double& high) const;
    virtual CNetworkData* GetDataPoint(double frequency, double tolerance, bool interpolate) = 0;
    virtual int GetNumFrequencies() const { return static_cast<int>(m_FrequencyMap.size()); }
    virtual int GetNumPoints() const;
    virtual void GetFrequencyRange(double& low, double& high) const;
    virtual int GetFrequencies(std::vector<double>& out, bool withInterpolated) const;
    virtual int GetInterpolatedFrequencies(std::vector<double>& out) const;
    virtual bool GetInterpolationRange(double& low, double& high) const;
    virtual bool Write(io::CBlock& block, bool withInterpolated);
    virtual bool Accept(CNetworkSolutionVisitor* visitor, void* argument = nullptr);
    virtual CNetworkData* InterpolateAt(double frequency, CInterpolateVisitor* visitor, bool extrapolate);
    virtual bool DeembedAllByDistance(const ComplexVector& distances, bool lossless, bool withInterpolated);
    virtual bool DeembedAllByLength(const ComplexVector& lengths, const ComplexVector& permittivities,
                                    bool withInterpolated);
    virtual bool DeembedAllByDelay(const ComplexVector& delays, bool withInterpolated);
    virtual bool RenormalizeAll(const ComplexVector& impedances, bool withInterpolated);
    virtual CNetworkData* CreateDataPointCopy(const CNetworkData* point) = 0;
    virtual CNetworkData* CreateDataPoint(double frequency) = 0;
    virtual CNetworkData* CreateEmptyDataPoint() = 0;
    virtual void OnPortsChanged() {}
    virtual void BuildMatrixEntries() {}
    // Whether the rows of the matrices carry several modes per port (modal solutions say so).
    virtual bool HasHigherOrderModes() const { return false; }

    void Assign(const CNetworkDataSolution& other);
    AString GetName() const { return m_Name; }
    void SetName(const AString& name) { m_Name = name; }
    void ClearDataPoints();
    void ClearInterpolatedPoints();
    void ClearMatrixEntries();
    // Replaces the entries (copies, or takes ownership); numbers them 0, 1, ...; OnPortsChanged.
    void SetMatrixEntries(const std::vector<NetworkMatrixEntry*>& entries, bool copy);
    const std::vector<NetworkMatrixEntry*>& GetMatrixEntries() const { return m_MatrixEntries; }
    CNoiseDataSolution* CreateNoiseSolution();
    CNoiseDataSolution* GetNoiseSolution() const { return m_NoiseSolution; }

    PointMap::const_iterator DataPointsBegin() const { return m_FrequencyMap.begin(); }
    PointMap::const_iterator DataPointsEnd() const { return m_FrequencyMap.end(); }
    const PointMap& InterpolatedPoints() const { return m_InterpolatedMap; }

    int GetSolutionType() const { return m_SolutionType; }
    void SetSolutionType(int type) { m_SolutionType = type; }
    int GetObjectType() const { return m_ObjectType; }
    int GetAdaptivePass() const { return m_AdaptivePass; }
    void SetAdaptivePass(int pass) { m_AdaptivePass = pass; }
    double GetEnergyError() const { return m_EnergyError; }
    void SetEnergyError(double error) { m_EnergyError = error; }

    // Scratch storage and reference-root cache of the conversions of this solution's points.
    network_convert::ConversionWorkspace& GetWorkspace() const { return m_Workspace; }
    // Derives the matrix of the kind (1 S, 2 Y, 4 Z) at every point that does not hold it:
    // a whole sweep in one call. False when a point cannot give it.
    bool DeriveAll(int kind, bool withInterpolated);

    // The interpolation visitors are made by their own code; it registers how to make them
    // (kind 0: rational (Neville) interpolation, 1: field-solver basis interpolation).
    typedef CInterpolateVisitor* (*InterpolateVisitorFactory)(int kind);
    static void SetInterpolateVisitorFactory(InterpolateVisitorFactory factory);
    static InterpolateVisitorFactory GetInterpolateVisitorFactory();
    // A new visitor of the kind (the caller owns it), or null when none is made.
    static CInterpolateVisitor* MakeInterpolateVisitor(int kind);

protected:
    // Stores point at its frequency (deleting an interpolated point there); false, point
    // untouched, when a point is already stored there.
    bool StorePoint(CNetworkData* point);
    // Inserts point among the interpolated points; false when one is already there.
    bool StoreInterpolatedPoint(CNetworkData* point);
    // Marks a freshly interpolated point and keeps it; returns the point kept at its frequency.
    CNetworkData* KeepInterpolatedPoint(CNetworkData* point);
    // Reads the points of a "Frequencies" style block; 0, 1 (duplicate dropped) or an error.
    io::ReadError ReadPoints(const io::CBlock& list, bool interpolated);
    bool WritePoints(io::CBlock& block, const wchar_t* name, const PointMap& points);
    template <typename F>
    bool ForEachPoint(bool withInterpolated, F f);

    AString m_Name;
    PointMap m_FrequencyMap;
    PointMap m_InterpolatedMap;
    std::vector<NetworkMatrixEntry*> m_MatrixEntries;
    int m_SolutionType = kSolutionNone;
    int m_ObjectType = kObjectNone;
    int m_AdaptivePass = -1;
    double m_EnergyError = 0.0;
    CNoiseDataSolution* m_NoiseSolution = nullptr;
    mutable network_convert::ConversionWorkspace m_Workspace;
};

// The factory: a new solution of the class named by the block's "ObjectType", read from
// the block; null for a type no solution class answers. The caller owns the result. With
// `read`, the read's answer is given there (kReadMissing when no solution was made).
CNetworkDataSolution* CreateNetworkSolution(const io::CBlock& block, io::ReadError* read = nullptr);

// Solution classes built elsewhere register how the factory makes them.
typedef CNetworkDataSolution* (*NetworkSolutionMaker)();
void RegisterNetworkSolutionClass(int objectType, NetworkSolutionMaker maker);
