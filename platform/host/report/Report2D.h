// Stands for the host's 2-D report (the reports of the "report2d" module): its settings, the
// traces it owns with their ids and flags, and its block with the point sets the traces use.
#pragma once

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "platform/host/core/AString.h"
#include "platform/host/core/Block.h"
#include "platform/host/report/Trace.h"

class IDesignInstance;

class Report2D {
public:
    explicit Report2D(IDesignInstance* instance = nullptr) : instance_(instance) {}
    // The traces go first; a point set goes with its last trace.
    ~Report2D();
    Report2D(const Report2D&) = delete;
    Report2D& operator=(const Report2D&) = delete;

    IDesignInstance* GetDesignInstance() const { return instance_; }
    int GetReportType() const { return reportType_; }
    int GetDisplayType() const { return displayType_; }
    void SetDisplayType(int type) { displayType_ = type; }
    int GetDomain() const { return domain_; }
    const AString& GetTitle() const { return title_; }
    bool HasWindowBeenOpened() const { return opened_; }
    // The report's settings from the named values of a "Report2D" block (hasWindowBeenOpened,
    // ReportType, DisplayType, Title, Domain); absent ones keep theirs. False, with
    // `error` set and nothing changed, for a value of the wrong kind.
    bool ReadSettings(const io::CBlock& block, AString& error);

    // Takes the trace; answers its id (1, 2, ...), 0 for no trace.
    long AddTrace(std::unique_ptr<Trace> trace);
    // Flags of traces by id (a shown trace has 1); ids the report does not hold are skipped.
    void SetTraceFlags(const std::vector<std::pair<long, int>>& flags);
    int GetTraceFlag(long id) const;
    Trace* FindTrace(long id) const;
    const std::vector<std::unique_ptr<Trace>>& GetTraces() const { return traces_; }
    // Frees the trace (and its point set when it was the last of it); false when not held.
    bool DeleteTrace(long id);

    // A "Report2D" block: the settings, one "PointSet" block per point set in use (its
    // solution's id as "Solution" when known, and a "SolutionPointSet" block), one "Trace"
    // block per trace (Id, Flag, PointSet, Dimension, the trace's class name as "Class" when
    // it has one, and a "TraceData" block with the trace's own items). A trace that fails
    // to write marks the block's error.
    void Write(io::CBlock& block) const;
    // A report from such a block, its point sets owned by their traces; null, with `error`
    // set, for a malformed block. A trace of a registered class is made by its maker; one
    // of a class not registered is made as a host trace that keeps the class name. Items
    // the report does not know are kept and written back after its own.
    static std::unique_ptr<Report2D> Read(const io::CBlock& block, IDesignInstance* instance, AString& error);

    // Makes an empty trace of a class over a point set, with `dimension` (2 or 3) placeholder
    // components that reading the trace's block replaces. A product registers one per trace
    // class it stores; registering a name again replaces its maker, a null maker removes it.
    using TraceMaker = std::function<std::unique_ptr<Trace>(SolutionPointSet* set, int dimension)>;
    static void RegisterTraceClass(const AString& name, TraceMaker maker);

private:
    IDesignInstance* instance_;
    bool opened_ = false;
    int reportType_ = 0;
    int displayType_ = 1;
    AString title_;
    int domain_ = 3;
    std::vector<std::unique_ptr<Trace>> traces_;
    std::vector<int> flags_;  // per trace
    long nextId_ = 1;
    // The sweeps the sub-sweeps of read point sets name (kept so that they are written
    // back); they outlive the traces and their point sets.
    std::vector<std::unique_ptr<Sweep>> storedSweeps_;
    std::vector<std::shared_ptr<io::CBlock_item>> kept_;
};

class BaseSolutionManager;
class IDesktop;

// Stands for the 2-D report module's factory (reached with DoGetDllFactoryInterface for
// "report2d"): it makes the reports of design instances. A report belongs to the design of
// its solution manager (the design's reports, DesignReports); the factory holds those of a
// manager without a design.
class Report2DFactory {
public:
    // A report for the instance with the settings of a "Report2D" block; null without a
    // solution manager or for a malformed block (`error` set).
    Report2D* CreateReport(const io::CBlock& block, BaseSolutionManager* manager, IDesignInstance* instance,
                           AString& error);
    // The reports of an instance (the factory's, then the designs'), in the order made.
    std::vector<Report2D*> GetReports(const IDesignInstance* instance) const;
    // Frees a report (its traces and the point sets only they held); false when not held.
    bool DeleteReport(const Report2D* report);
    // Frees every report of the instance (the design is going); answers how many.
    int DeleteReportsOf(const IDesignInstance* instance);
    // The reports held by the factory and by the designs living now.
    size_t GetReportCount() const;

private:
    std::vector<std::unique_ptr<Report2D>> reports_;
};

// The host's identifier of the 2-D report factory interface.
struct Report2DFactoryIID {};
inline constexpr Report2DFactoryIID kReport2DFactoryIID{};

// The factory of the module of that name offering the 2-D report interface: the 2-D report
// module's for "report2d" (ignoring case), null for any other name.
Report2DFactory* DoGetDllFactoryInterface(const AString& module, const Report2DFactoryIID& iid, IDesktop* desktop);
