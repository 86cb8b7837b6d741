// The two visitor interfaces of the network data classes: the interpolation visitor, through
// which a solution fills a new data point at a frequency, and the network-solution visitor,
// through which a solution hands itself to an exporter.
#pragma once

namespace io {
class CStreamio_object;
}

class CNetworkData;
class CNetworkDataSolution;
class CNetworkModalSolution;
class CNetworkTerminalSolution;
class CKreltModalSolution;
class CKreltTerminalSolution;

// Fills a new, still empty data point (already carrying its frequency) of a solution.
// Each visit returns true when the point was filled; the base visits fill nothing.
class CInterpolateVisitor {
public:
    // What a visitor interpolates with: the kinds the solutions' visitor factory makes.
    enum Kind : int { kNoKind = -1, kRationalKind = 0, kBasisKind = 1 };

    virtual ~CInterpolateVisitor() = default;
    virtual int InterpolationKind() const { return kNoKind; }
    virtual bool VisitKreltTerminalData(CNetworkDataSolution* /*solution*/, CNetworkData* /*point*/) { return false; }
    virtual bool VisitKreltModalData(CNetworkDataSolution* /*solution*/, CNetworkData* /*point*/) { return false; }
    virtual bool VisitModalData(CNetworkDataSolution* /*solution*/, CNetworkData* /*point*/) { return false; }
    virtual bool VisitTerminalData(CNetworkDataSolution* /*solution*/, CNetworkData* /*point*/) { return false; }
    virtual bool VisitNetworkData(CNetworkDataSolution* /*solution*/, CNetworkData* /*point*/) { return false; }
};

// Acts on a whole solution; a solution's Accept picks the visit by its class and passes
// the caller's argument along. The base visits do nothing and return false.
class CNetworkSolutionVisitor {
public:
    virtual ~CNetworkSolutionVisitor() = default;
    virtual bool VisitObject(io::CStreamio_object* /*object*/, void* /*argument*/ = nullptr) { return false; }
    virtual bool VisitKreltTerminalSolution(CKreltTerminalSolution* /*solution*/, void* /*argument*/ = nullptr)
    {
        return false;
    }
    virtual bool VisitKreltModalSolution(CKreltModalSolution* /*solution*/, void* /*argument*/ = nullptr)
    {
        return false;
    }
    virtual bool VisitTerminalSolution(CNetworkTerminalSolution* /*solution*/, void* /*argument*/ = nullptr)
    {
        return false;
    }
    virtual bool VisitModalSolution(CNetworkModalSolution* /*solution*/, void* /*argument*/ = nullptr)
    {
        return false;
    }
    virtual bool VisitNetworkDataSolution(CNetworkDataSolution* /*solution*/, void* /*argument*/ = nullptr)
    {
        return false;
    }
};
