// Stands for the host's report templates (CReportTemplates): a report made for a design
// instance and a solution from a template block that names the report's display type, its
// trace components and its settings.
#pragma once

#include <memory>

#include "platform/host/core/AString.h"
#include "platform/host/core/Block.h"

class IDesignInstance;
class IItem;
class ISolution;
class Report2D;
class SubsweepVector;

class CReportTemplates {
public:
    explicit CReportTemplates(const AString& name = AString()) : name_(name) {}
    const AString& GetName() const { return name_; }

    // A report from a template block: "DisplayType" (the report's), a "TraceComponents"
    // block with one "TraceComponent" block per trace ("Domain", "CatID", "FuncID", "X",
    // "Y", "QuantityName", "Axis", "Context") and the "Report2D" block of the report's
    // settings. Each component gives one trace of its quantity against X over a point set
    // of the solution in its domain (or in the context its "Context" text gives), over
    // `subsweeps` (null or empty: one sub-sweep per report sweep of the solution). The
    // traces are computed at once when the solution has valid data, else marked dirty. The
    // caller owns the report until it hands it to the project (its design's reports).
    // `folder` is the tree item the host shows it under; the two flags are the host's.
    // Null, with GetLastError set, without an instance or an extractor of the solution, or
    // for a malformed template.
    std::unique_ptr<Report2D> OnDisplayResultsTemplate(IDesignInstance* instance, ISolution* solution,
                                                       const io::CBlock& block, IItem* folder, bool flagA, bool flagB,
                                                       const SubsweepVector* subsweeps);
    const AString& GetLastError() const { return error_; }

private:
    AString name_;
    AString error_;
};
