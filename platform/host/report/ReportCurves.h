// The two roads by which the report system takes curves from a solution, as one driver
// that reports, printed tables and tests use:
//  (a) point sets: per point set ResetPointIteration, ActivatePointSet, FillPointSetData per
//      trace, then the values point by point (AdvancePointIndex, then the value at the point);
//  (b) contexted instances: GetExtractorCU, GetSolutionInstances, LoadPointSetData into a
//      sink.
// Both end in the same curve records: the quantity, the running variables of the curve, its
// x column and its y column.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "platform/host/core/AString.h"
#include "platform/host/report/Column.h"
#include "platform/host/report/ContextedExtraction.h"
#include "platform/host/report/ReportDefinition.h"

class ISimDataExtractor;
class SolutionPointSet;

struct CurveRecord {
    AString quantity;
    // The values the family's sweeps take for this curve, in sub-sweep order.
    std::vector<std::pair<AString, double>> running;
    std::unique_ptr<Column> x;
    std::unique_ptr<Column> y;

    // Same quantity, running values and columns.
    bool operator==(const CurveRecord& o) const;
    // Orders records by quantity, then running values (to compare the two roads' lists).
    bool operator<(const CurveRecord& o) const;
    // A copy with copies of the columns.
    CurveRecord Clone() const;
};

// A point-set sink that turns every curve it is handed into records (copying each column
// once, as a receiver keeps what it needs).
class CurveRecordSink : public IPointSetReceiver {
public:
    // `namer` gives the quantity of a trace key (a quantity id) from `namerContext`;
    // `records` receives the records.
    using QuantityNamer = AString (*)(const void* context, long id);
    CurveRecordSink(std::vector<CurveRecord>& records, QuantityNamer namer, const void* namerContext)
        : records_(records), namer_(namer), namerContext_(namerContext) {}

    void AddCurve(const VariableValues& key, const std::map<TraceKey, Column*>& yColumns,
                  const std::map<TraceKey, std::vector<bool>>& validity, const Column* xColumn, void* extra) override;

    // The trace key of a quantity id, and back.
    static TraceKey KeyOfId(long id) { return reinterpret_cast<TraceKey>(static_cast<intptr_t>(id)); }
    static long IdOfKey(TraceKey key) { return static_cast<long>(reinterpret_cast<intptr_t>(key)); }

private:
    std::vector<CurveRecord>& records_;
    QuantityNamer namer_;
    const void* namerContext_;
};

class ReportCurveDriver {
public:
    explicit ReportCurveDriver(ISimDataExtractor* extractor) : extractor_(extractor) {}

    // Road (a) over the point sets (each must be the extractor's); appends one record per
    // curve of each trace. False when the extractor has no value parser or a point set
    // cannot be activated (the records of the others are kept).
    bool LoadByPointSets(const std::vector<SolutionPointSet*>& pointSets, std::vector<CurveRecord>& records);

    // Road (b): the instances of the definition at the version load the quantities over the
    // sub-sweeps; appends one record per curve and quantity. False without a contexted
    // extractor or when no instance loads anything.
    bool LoadByInstances(const ReportTypeSolutionDefinition& definition, long version, const std::set<long>& quantityIds,
                         const SubsweepVector& subsweeps, std::vector<CurveRecord>& records,
                         const CSolutionDataDensity* density = nullptr, IProgressMonitor* progress = nullptr);

private:
    ISimDataExtractor* extractor_;
};
